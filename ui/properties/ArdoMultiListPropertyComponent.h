#pragma once

// The editor of multi-list properties (kind 10): a set of entries of a
// server-defined auxiliary-data list, held as their ids joined by ","
// ("3,7,12"), shown as their texts in a read-only field; "..." opens a
// check-list dialog in which the user ticks entries. Message thread only.

#include "ArdoPropertyComponent.h"
#include "TwJuceDialogComponent.h"
#include "TwSimpleListBoxModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

// The ids a multi-list value names, in its order: pieces between "," read as
// integers in the "C" locale (white space around them allowed); empty or
// unreadable pieces are skipped.
std::vector<int> ArdoMultiListIds(const std::wstring& value);
// The texts of the list's entries the value names, joined by ",".
std::wstring ArdoMultiListDisplayText(int listId, const std::wstring& value);

class InternalMultiListDialog : public TwJuceDialogComponent, public juce::Button::Listener {
public:
    InternalMultiListDialog(int listId, const std::wstring& value);
    ~InternalMultiListDialog() override;

    // The value chosen with "Ok" (empty before).
    const std::wstring& GetResult() const { return fResult; }
    ArdoCheckListBoxModel& GetModel() { return *fModel; }

    void resized() override;
    void buttonClicked(juce::Button* button) override;

private:
    void CheckAll(bool checked);

    juce::TextButton fCancel;
    juce::TextButton fOk;
    juce::TextButton fSelectAll;
    juce::TextButton fDeselectAll;
    std::unique_ptr<ArdoCheckListBoxModel> fModel;
    ArdoListBox fList;
    std::wstring fResult;
};

class ArdoMultiListPropertyComponent : public ArdoPropertyComponent {
public:
    class InternalWrapperComponent : public ArdoPropertyWrapper, public juce::Button::Listener {
    public:
        InternalWrapperComponent(ArdoMultiListPropertyComponent& owner, bool filterMode);
        void resized() override;
        void buttonClicked(juce::Button* button) override;
        juce::TextEditor fField;
        juce::TextButton fChoose{"..."};
        std::wstring fHeld;
        std::wstring fAccepted;

    private:
        ArdoMultiListPropertyComponent& fOwner;
    };

    ArdoMultiListPropertyComponent(const ArdoProperty& property, bool filterMode);
    void StoreValue() override;
    bool IsModified() override;
    void AcceptValue() override;
    void RevertValue() override;
    void SetValueText(const std::wstring& value, const std::wstring& second) override;
    virtual void NotifyChanged() { NotifyListeners(); }

    juce::TextEditor& GetField() { return fWrapper.fField; }
    juce::Button& GetChooseButton() { return fWrapper.fChoose; }
    const std::wstring& GetHeldValue() const { return fWrapper.fHeld; }

private:
    // The held value becomes `value` and the field shows its texts.
    void Hold(const std::wstring& value);
    void Choose();

    InternalWrapperComponent fWrapper;
};

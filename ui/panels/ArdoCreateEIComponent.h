#pragma once

// The dialog in which the user describes a new information entity (EI)
// made from boxes selected on the layout: its name, its EI type (the
// server's types above 100), its XML schema (the type's schemas, the type's
// default one chosen) and whether it is a template. A name is suggested
// from the type and the page until the user types one. OK checks the
// entries first; Return presses OK and Escape Cancel, from the name editor
// and the combo boxes too. The dialog creates nothing: the caller reads its
// values after a run that ended with 1. Main thread only; the server is
// asked synchronously.

#include "ArdoComboBox.h"
#include "TwJuceDialogComponent.h"
#include "UIDRef.h"

#include <cstdint>
#include <memory>
#include <string>

class ArdoCreateEIComponent : public TwJuceDialogComponent,
                              public ArdoComboBox::Listener,
                              public juce::Button::Listener {
public:
    // Return goes on to the dialog (its OK button) instead of opening the
    // list.
    class ComboBoxNoReturnKey : public ArdoComboBox {
    public:
        using ArdoComboBox::ArdoComboBox;
        bool keyPressed(const juce::KeyPress& key) override;
    };

    ArdoCreateEIComponent();
    ~ArdoCreateEIComponent() override;

    // The document and page the boxes lie on; refreshes the suggested name.
    void SetContext(const UIDRef& document, int32_t pageId, const std::wstring& pageName);

    std::wstring GetName() const;
    int32_t GetTypeId() const;
    int32_t GetSchemaId() const;
    bool IsTemplate() const;

    // Shows the first fault of the entries in a warning and answers false;
    // true when they may be sent.
    bool Validate();
    // The first fault of the entries, untranslated; null when there is none.
    const wchar_t* FindFault() const;

    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void buttonClicked(juce::Button* button) override;
    void ComboBoxChanged(ArdoComboBox* box) override;

private:
    void FillEITypes();
    void FillSchemas(int32_t typeId);
    void UpdateSuggestedName();

    std::wstring fSuggestedName;
    UIDRef fDocument = UIDRef::gNull;
    int32_t fPageId = 0;
    std::wstring fPageName;

    std::unique_ptr<juce::Label> fNameLabel;
    std::unique_ptr<juce::TextEditor> fName;
    std::unique_ptr<juce::Label> fTypeLabel;
    std::unique_ptr<ComboBoxNoReturnKey> fType;
    std::unique_ptr<juce::Label> fSchemaLabel;
    std::unique_ptr<ComboBoxNoReturnKey> fSchema;
    std::unique_ptr<juce::Label> fTemplateLabel;
    std::unique_ptr<juce::ToggleButton> fTemplate;
    std::unique_ptr<juce::TextButton> fOk;
    std::unique_ptr<juce::TextButton> fCancel;
};

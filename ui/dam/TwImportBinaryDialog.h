#pragma once

// The dialog that uploads a binary asset: a new one (id 0) or the new
// content of one the user checked out (check-in mode). It collects the
// asset's name, its editable file with file type and stage, and its
// exchange file (or the editable file serving as one), validates them and
// uploads them; a successful save ends it with 1.

#include "TwJuceDialogComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

class TwImportBinaryDialog : public TwJuceDialogComponent,
                             public juce::Button::Listener,
                             public juce::ComboBox::Listener {
public:
    TwImportBinaryDialog(int binaryId, bool checkInMode, int selector);
    ~TwImportBinaryDialog() override;

    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* combo) override;

    // What a browse button does once a file is chosen (editable or exchange).
    void SetChosenFile(bool editable, const std::wstring& path);
    // The save: validation, then the upload; true when the server took it.
    bool Save();

    int GetBinaryId() const { return fBinaryId; }

private:
    void Load();
    void EditableOptionChanged();
    void ExchangeOptionChanged();
    void SameFileOptionChanged();

    int fBinaryId;
    bool fCheckInMode;
    int fSelector;
    bool fCanChangeStage;
    std::wstring fEditablePath;
    std::wstring fExchangePath;

    juce::Label fNameLabel;
    juce::TextEditor fName;
    juce::ToggleButton fEditableOption;
    juce::GroupComponent fEditableGroup;
    juce::Label fEditableNameLabel;
    juce::TextEditor fEditableName;
    juce::TextButton fEditableBrowse;
    juce::Label fEditablePathLabel;
    juce::Label fEditableFolder;
    juce::Label fTypeLabel;
    juce::ComboBox fFileType;
    juce::Label fStageLabel;
    juce::ComboBox fStage;
    juce::ToggleButton fExchangeOption;
    juce::GroupComponent fExchangeGroup;
    juce::ToggleButton fSameFile;
    juce::Label fExchangeNameLabel;
    juce::TextEditor fExchangeName;
    juce::TextButton fExchangeBrowse;
    juce::Label fExchangePathLabel;
    juce::Label fExchangeFolder;
    juce::TextButton fCancel;
    juce::TextButton fSave;
};

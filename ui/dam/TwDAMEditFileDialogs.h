#pragma once

// The small components of the binary-asset interface: the dialog that
// gives an asset an editable file, the dialog that picks the application
// editing files of one extension, and the fixed-size image preview of the
// item lists' call-outs. A chosen file's folder is remembered under
// "ImportMainComp.LastDirForEditFile" for the next chooser.

#include "TwJuceDialogComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>
#include <utility>
#include <string>

// Asks for a file to open, starting in `folder`; false when cancelled.
bool TwDAMChooseFile(const std::wstring& title, const std::wstring& folder, const std::wstring& patterns,
                     std::wstring& chosen);
// The folder of a path, with its last separator, and its file name.
std::wstring TwDAMFolderWithSeparator(const std::wstring& path);
std::wstring TwDAMFileName(const std::wstring& path);

// A modal "Ardo" alert with JUCE's "OK" button (Return) and, when asked,
// "Cancel" (Escape): 1 for "OK", 0 otherwise. Without a display nothing is
// shown (the text is logged) and the answer is 0.
int TwDAMAlert(juce::MessageBoxIconType icon, const juce::String& text, bool withCancel);
// A validation failure: a warning box whose title is the translated text.
void TwDAMRefuse(const wchar_t* text);

// A label in the dialogs' style: 15-point plain font, left-aligned and
// vertically centred, not editable.
void TwDAMStyleLabel(juce::Label& label);
// Places each child at its bounds in `parent`, visible.
using TwDAMLayout = std::initializer_list<std::pair<juce::Component*, juce::Rectangle<int>>>;
void TwDAMPlace(juce::Component& parent, TwDAMLayout children);
// Fills a combo box with the server's binary file types (text the name, id
// the id, in list order).
void TwDAMFillFileTypes(juce::ComboBox& combo);

class TwDAMAssignEditFileDlg : public TwJuceDialogComponent, public juce::Button::Listener {
public:
    explicit TwDAMAssignEditFileDlg(int binaryId);
    ~TwDAMAssignEditFileDlg() override;

    void paint(juce::Graphics& g) override;
    void buttonClicked(juce::Button* button) override;

    // What the browse button does once a file is chosen.
    void SetChosenFile(const std::wstring& path);
    // The save: validation, then the upload; true when both succeeded.
    bool Save();

private:
    bool Upload();

    int fBinaryId;
    std::wstring fChosenPath;
    juce::GroupComponent fFrame;
    juce::ToggleButton fExchangeOption;
    juce::Label fFileLabel;
    juce::TextEditor fFileName;
    juce::TextButton fBrowse;
    juce::Label fTypeLabel;
    juce::ComboBox fFileType;
    juce::TextButton fCancel;
    juce::TextButton fSave;
};

class TwEditBinaryMainComp : public TwJuceDialogComponent, public juce::Button::Listener {
public:
    TwEditBinaryMainComp();
    ~TwEditBinaryMainComp() override;

    void SetPath(const std::wstring& path);
    std::wstring GetPath() const;
    void SetExtension(const std::wstring& extension) { fExtension = extension; }

    void buttonClicked(juce::Button* button) override;

private:
    std::wstring fExtension;
    juce::Label fLabel;
    juce::TextEditor fPath;
    juce::TextButton fChoose;
    juce::TextButton fOk;
    juce::TextButton fCancel;
};

class TwImagePreviewComponent : public juce::Component {
public:
    explicit TwImagePreviewComponent(const juce::Image& image);
    void paint(juce::Graphics& g) override;

private:
    juce::Image fImage;
};

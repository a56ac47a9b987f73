#pragma once

// The import panel's content. Frames of an editorial document record the id
// of one of the server's virtual paths and a free "registration tag", by
// which the server finds a file. The panel shows both for the selected
// frames ("(multiple values)" where they differ), writes a change into every
// selected frame at once, and its Import button downloads each frame's file
// into the document's folder and places it into the frame.

#include "DLDocument.h"
#include "DLPageItem.h"
#include "UIDRef.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class ArdoImportComponent : public juce::Component,
                            public juce::Button::Listener,
                            public juce::ComboBox::Listener,
                            public juce::TextEditor::Listener {
public:
    ArdoImportComponent();
    ~ArdoImportComponent() override;

    // Fills the virtual path list with the CE's virtual paths (with 0, those
    // of every CE the server lists); nothing when the list shows that CE.
    void FillVirtualPaths(int ceId);
    // Takes the document the selection is in (an unbound one: none). Only a
    // page document (type 1 or 3) with a server id is taken; then the list
    // and the editor show the selected frames' values.
    void SetDocument(const DLDocument& document);
    // Downloads and places the files of the selected frames (of every frame
    // of the document, when the user agrees, with none selected).
    void Import();

    int GetCEId() const { return fCEId; }
    const UIDRef& GetDocumentRef() const { return fDocument; }
    juce::ComboBox& GetVirtualPathList() { return *fVirtualPaths; }
    juce::TextEditor& GetRegistrationEditor() { return *fRegistration; }
    juce::TextButton& GetImportButton() { return *fImport; }

    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* list) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void resized() override;
    void paint(juce::Graphics& g) override;

private:
    // The selected frames of the document held, groups opened.
    std::vector<DLPageItem> SelectedFrames() const;

    std::unique_ptr<juce::Label> fVirtualPathLabel;
    std::unique_ptr<juce::ComboBox> fVirtualPaths;
    std::unique_ptr<juce::Label> fRegistrationLabel;
    std::unique_ptr<juce::TextEditor> fRegistration;
    std::unique_ptr<juce::TextButton> fImport;
    UIDRef fDocument;  // null while no editorial document is current
    int fCEId = -1;    // the CE whose virtual paths the list holds
};

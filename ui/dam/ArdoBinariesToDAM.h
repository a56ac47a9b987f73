#pragma once

// A document's image that may go into the asset store (one record per
// frame), and the dialog in which the user decides, per image, to insert
// it, ignore it or do nothing, and with which binary file type.

#include "DLPageItem.h"
#include "TwJuceDialogComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

class DLDocument;

class ArdoBinariesToDAM {
public:
    // The choices.
    enum { kInsert = 1, kNothing = 0, kIgnore = -1 };

    // Empty texts, choice 0, not mandatory, the first binary file type.
    ArdoBinariesToDAM();
    virtual ~ArdoBinariesToDAM() = default;
    ArdoBinariesToDAM(const ArdoBinariesToDAM&) = default;
    ArdoBinariesToDAM& operator=(const ArdoBinariesToDAM&) = default;

    // Fills the record from the frame; false when the frame shows no
    // linked (not embedded) image file, or lies on no page.
    bool FromPageItem(const DLDocument& document, const DLPageItem& item);
    void SetChoice(int choice) { fChoice = choice; }

    std::wstring fileName;
    std::wstring fullPath;
    std::wstring pageName;
    int32_t fChoice = kNothing;
    std::wstring linkURI;
    int32_t fileType = 0;
    bool mandatory = false;
    DLPageItem pageItem;
};

class InsertImagesDialogComp : public TwJuceDialogComponent,
                               public juce::TableListBoxModel,
                               public juce::Button::Listener,
                               public juce::TableHeaderComponent::Listener,
                               public juce::ComboBox::Listener {
public:
    explicit InsertImagesDialogComp(const std::vector<ArdoBinariesToDAM>& records);
    ~InsertImagesDialogComp() override;

    // The rows as the user left them.
    const std::vector<ArdoBinariesToDAM>& GetRows() const { return fRows; }
    ArdoBinariesToDAM& Row(int row) { return fRows[static_cast<size_t>(row)]; }

    // Sets every row's choice (mandatory rows keep 1) and refreshes.
    void ApplyBatchChoice(int menuItem);
    // Opens the batch choice menu.
    void ShowBatchMenu();
    // Checks the rows; shows the first failure and selects its row.
    bool Validate();
    // The sort the header shows (the rows keep their order).
    int GetSortColumn() const { return fSortColumn; }
    bool IsSortedForwards() const { return fSortForwards; }

    // Table model.
    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell(int row, int column, bool selected, juce::Component* existing) override;
    void sortOrderChanged(int column, bool forwards) override;

    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* combo) override;
    void tableColumnsChanged(juce::TableHeaderComponent*) override {}
    void tableColumnsResized(juce::TableHeaderComponent*) override {}
    void tableSortOrderChanged(juce::TableHeaderComponent* header) override;

    juce::TableListBox& GetTable() { return fTable; }

private:
    std::vector<ArdoBinariesToDAM> fRows;
    int fSortColumn = 0;
    bool fSortForwards = true;
    juce::Label fTitle, fSetAll;
    juce::TextButton fBatch, fOk, fCancel;
    juce::ComboBox fApplyType;
    juce::TableListBox fTable;
};

// The "Choice" cell: three radio toggles for insert, ignore and nothing.
class ToggleButtonGroupComp : public juce::Component, public juce::Button::Listener {
public:
    explicit ToggleButtonGroupComp(InsertImagesDialogComp& dialog);
    void SetRowAndColumn(int row, int column);
    void buttonClicked(juce::Button* button) override;
    void mouseDown(const juce::MouseEvent& event) override;

private:
    InsertImagesDialogComp& fDialog;
    int fRow = 0, fColumn = 0;
    juce::GroupComponent fGroup;
    juce::ToggleButton fInsert, fIgnore, fNothing;
};

// The "Binary Type" cell: the binary file types.
class ComboBoxCustomComp : public juce::Component, public juce::ComboBox::Listener {
public:
    explicit ComboBoxCustomComp(InsertImagesDialogComp& dialog);
    void SetRowAndColumn(int row, int column);
    void comboBoxChanged(juce::ComboBox* combo) override;
    void mouseDown(const juce::MouseEvent& event) override;

private:
    InsertImagesDialogComp& fDialog;
    int fRow = 0, fColumn = 0;
    juce::ComboBox fCombo;
};

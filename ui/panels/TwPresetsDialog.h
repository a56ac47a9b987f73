#pragma once

// The PDF presets dialog: the presets the server shares (with their version
// numbers) and, after them, the host's own presets the server does not have
// yet (version 0). Add stores the selected host preset on the server as a
// new preset; Edit lets the user edit the selected server preset in the host
// and stores the result. The list is read again after each.

#include "TwJuceDialogComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TwPresetsDialog : public TwJuceDialogComponent,
                        public juce::Button::Listener,
                        public juce::TableListBoxModel {
public:
    struct PresetRow {
        int32_t serverId = 0;  // 0: only in the host
        std::wstring name;
        juce::String shownName;
        int32_t version = 0;     // the server's; 0 for a host preset
        int32_t hostIndex = -1;  // the position in the host's full list; -1 for a server preset
    };

    static constexpr int kNameColumn = 1;
    static constexpr int kVersionColumn = 2;

    // `reportErrors` false: a failed server list is not shown (the dialog's
    // picture, taken along with other windows).
    explicit TwPresetsDialog(bool reportErrors = true);
    ~TwPresetsDialog() override;

    // Reads the server's presets and the host's (none when the server's
    // list cannot be had).
    void LoadPresets();

    const std::vector<PresetRow>& GetRows() const { return fRows; }
    juce::TableListBox& GetTable() { return *fTable; }
    juce::TextButton& GetAddButton() { return *fAdd; }
    juce::TextButton& GetEditButton() { return *fEdit; }
    juce::TextButton& GetExitButton() { return *fExit; }

    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell(int row, int column, bool selected,
                                             juce::Component* existing) override;
    void backgroundClicked(const juce::MouseEvent& event) override;
    void sortOrderChanged(int column, bool forwards) override;
    int getColumnAutoSizeWidth(int column) override;
    juce::String getCellTooltip(int row, int column) override;
    void selectedRowsChanged(int lastRowSelected) override;

    void buttonClicked(juce::Button* button) override;
    void resized() override;
    void paint(juce::Graphics& g) override;

private:
    void Add();
    void Edit();
    // The rows read again, the table shown afresh without a selection.
    void Reload();
    // The row selected first; null when none.
    const PresetRow* SelectedRow() const;

    bool fReportErrors = true;
    std::vector<PresetRow> fRows;
    std::unique_ptr<juce::TableListBox> fTable;
    std::unique_ptr<juce::TextButton> fAdd;
    std::unique_ptr<juce::TextButton> fEdit;
    std::unique_ptr<juce::TextButton> fExit;
};

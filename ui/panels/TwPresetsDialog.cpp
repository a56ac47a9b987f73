/*
 * Shows server presets and host-only presets in one table and lets the user upload or edit the
 * selected one. LoadPresets fills fRows, the state behind everything else: the table's callbacks
 * paint and sort it, and the selection indexes into it to decide which button is enabled. Add and
 * Edit hand the selected row to ArdoPdfPresets and then reload, so the table shows what the server
 * holds rather than what was hoped for. Pointers into fRows are good only until the next load or
 * sort.
 */
#include "TwPresetsDialog.h"

#include "ArdoPdfPresets.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "DLActionHelpers.h"

#include <algorithm>
#include <set>

namespace {

constexpr int kWarningIcon = 2;

std::unique_ptr<juce::TextButton> MakeTextButton(const char* name, const char* text)
{
    auto button = std::make_unique<juce::TextButton>(name);
    button->setButtonText(text);
    return button;
}

}  // namespace

// The table and buttons must exist before setSize, which calls resized() at once, and resized()
// dereferences all four. Rows are loaded before updateContent so that the table counts the new
// ones.
TwPresetsDialog::TwPresetsDialog(bool reportErrors) : fReportErrors(reportErrors)
{
    fTable = std::make_unique<juce::TableListBox>("Presets Table", this);
    fTable->setOutlineThickness(2);
    fTable->setHeaderHeight(22);
    juce::TableHeaderComponent& header = fTable->getHeader();
    header.setStretchToFitActive(true);
    header.addColumn("Name", kNameColumn, 250, 250, 250);
    header.addColumn("Version", kVersionColumn, 145, 145, 145);
    addAndMakeVisible(*fTable);

    fAdd = MakeTextButton("addButton", "Add");
    fEdit = MakeTextButton("editButton", "Edit");
    fExit = MakeTextButton("exitButton", "Exit");
    for (juce::TextButton* button : {fAdd.get(), fEdit.get(), fExit.get()}) {
        button->addListener(this);
        addAndMakeVisible(*button);
    }

    setSize(415, 300);
    LoadPresets();
    fTable->updateContent();
    // Nothing is selected yet, and selectedRowsChanged enables a button only once a suitable row
    // is.
    fAdd->setEnabled(false);
    fEdit->setEnabled(false);
}

TwPresetsDialog::~TwPresetsDialog()
{
    // The dialog is the table's model, so it is unhooked before the rows go and the table cannot
    // call back into a dialog being destroyed.
    fTable->setModel(nullptr);
    fRows.clear();
}

void TwPresetsDialog::LoadPresets()
{
    fRows.clear();
    std::set<std::wstring> serverNames;
    {
        SCGetPresets command;
        command.SetPresetId(0);
        command.SetWithData(true);  // the records without their files
        ArdoServerCall call;        // the reply lives as long as the call
        // A failed call leaves the list empty. Host presets are left out too, since without the
        // server's names there is no telling which of them it already has.
        if (!call.Execute(command, nullptr, fReportErrors))
            return;
        SDPresetInfo record;
        for (int i = 0; i < command.GetPresetInfoCount(); ++i) {
            if (!command.GetPresetInfo(i, record))
                continue;
            // Each row takes its own copies, because the record is reused for the next preset and
            // the reply ends with this block.
            PresetRow row;
            row.serverId = record.GetId();
            row.name = record.GetName();
            row.version = record.GetValue();
            row.shownName = juce::String(row.name.c_str());
            serverNames.insert(row.name);
            fRows.push_back(std::move(row));
        }
    }
    const ArdoPdfPresets presets;
    const std::vector<std::wstring> all = presets.ListPresetNames(true);
    for (const std::wstring& name : presets.ListPresetNames(false)) {
        if (serverNames.count(name) != 0)  // the same name in other letter case is another preset
            continue;
        PresetRow row;
        row.name = name;
        row.shownName = juce::String(name.c_str());
        const auto found = std::find(all.begin(), all.end(), name);
        // The index counts in the full list, not in the shorter one being walked: with A, B, C in
        // full and B, C in the short list, B gets 1. A name missing from the full list gets -1,
        // which Add does not upload.
        row.hostIndex = found != all.end() ? static_cast<int32_t>(found - all.begin()) : -1;
        fRows.push_back(std::move(row));
    }
}

int TwPresetsDialog::getNumRows() { return static_cast<int>(fRows.size()); }

void TwPresetsDialog::paintRowBackground(juce::Graphics& g, int row, int, int, bool selected)
{
    if (selected)
        g.fillAll(juce::Colour(0x401111EEu));
    else
        g.fillAll(row % 2 == 0 ? juce::Colour(255, 255, 255) : juce::Colour(242, 242, 242));
}

void TwPresetsDialog::paintCell(juce::Graphics& g, int row, int column, int width, int height, bool)
{
    // The table may ask for rows past the end of the data, for example to fill its empty area, so
    // the index is checked before use.
    if (row < 0 || row >= getNumRows())
        return;
    const PresetRow& preset = fRows[static_cast<size_t>(row)];
    if (column == kNameColumn)
        g.drawText(preset.shownName, 3, 0, width - 4, height, juce::Justification::centredLeft, true);
    else if (column == kVersionColumn)
        g.drawText(juce::String(preset.version), 0, 0, width - 4, height, juce::Justification::centredLeft, true);
}

juce::Component* TwPresetsDialog::refreshComponentForCell(int, int, bool, juce::Component* existing)
{
    delete existing;  // the cells are painted, never components
    return nullptr;
}

void TwPresetsDialog::backgroundClicked(const juce::MouseEvent&) { fTable->deselectAllRows(); }

void TwPresetsDialog::sortOrderChanged(int column, bool forwards)
{
    if (column == kNameColumn) {
        std::sort(fRows.begin(), fRows.end(), [forwards](const PresetRow& a, const PresetRow& b) {
            // Names compare in natural order without regard to case, so "Print 2" counts as
            // smaller than "Print 10".
            const int order = a.shownName.compareNatural(b.shownName, false);
            return forwards ? order > 0 : order < 0;
        });
    } else if (column == kVersionColumn) {
        std::sort(fRows.begin(), fRows.end(), [forwards](const PresetRow& a, const PresetRow& b) {
            return forwards ? a.version > b.version : a.version < b.version;
        });
    }
    fTable->updateContent();
    fTable->repaint();
}

int TwPresetsDialog::getColumnAutoSizeWidth(int) { return 0; }

juce::String TwPresetsDialog::getCellTooltip(int, int) { return {}; }

const TwPresetsDialog::PresetRow* TwPresetsDialog::SelectedRow() const
{
    // The selection is an index that can outlast the rows it was made on, so it is checked against
    // the present size.
    const int row = fTable->getSelectedRow(0);
    return row >= 0 && row < static_cast<int>(fRows.size()) ? &fRows[static_cast<size_t>(row)] : nullptr;
}

void TwPresetsDialog::selectedRowsChanged(int lastRowSelected)
{
    // Reload passes -1 to get here and switch both buttons off.
    if (lastRowSelected < 0 || lastRowSelected >= getNumRows()) {
        fAdd->setEnabled(false);
        fEdit->setEnabled(false);
        return;
    }
    const PresetRow* row = SelectedRow();
    // The version decides which button applies: 0 can be added, 1 or more can be edited, so the
    // two are never enabled together.
    fAdd->setEnabled(row != nullptr && row->version == 0);
    fEdit->setEnabled(row != nullptr && row->version > 0);
}

void TwPresetsDialog::Add()
{
    const PresetRow* row = SelectedRow();
    if (row == nullptr)
        return;
    // Whether it reached the server shows in the list read again.
    if (row->hostIndex >= 0)
        ArdoPdfPresets().Upload(row->hostIndex, 0, row->name);
    // This clears fRows, so the row pointer must not be used after it.
    Reload();
}

void TwPresetsDialog::Edit()
{
    const PresetRow* row = SelectedRow();
    if (row == nullptr)
        return;
    ArdoPdfPresets presets;
    // Only -1 counts as a failure and brings up the message; the list is read again in either
    // case.
    if (presets.Edit(row->serverId) == -1)
        DLShowMessage(kWarningIcon, L"Error editing preset: " + presets.GetErrorText(), L"");
    Reload();
}

void TwPresetsDialog::Reload()
{
    LoadPresets();
    fTable->deselectAllRows();
    fTable->updateContent();
    fTable->repaint();
    // Called directly so that the buttons are off even if nothing was selected and the table
    // reports no change.
    selectedRowsChanged(-1);
}

void TwPresetsDialog::buttonClicked(juce::Button* button)
{
    if (button == fExit.get())
        EndDialog(0);
    else if (button == fAdd.get())
        Add();
    else if (button == fEdit.get())
        Edit();
}

void TwPresetsDialog::resized()
{
    // Fixed places for the 415 by 300 window: the buttons are 80 wide and 10 apart, and Exit ends
    // at 325 + 80 = 405, level with the table's right edge at 5 + 400.
    fTable->setBounds(5, 5, 400, 250);
    fAdd->setBounds(145, 260, 80, 24);
    fEdit->setBounds(235, 260, 80, 24);
    fExit->setBounds(325, 260, 80, 24);
}

void TwPresetsDialog::paint(juce::Graphics& g) { g.fillAll(juce::Colours::white); }

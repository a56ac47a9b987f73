/*
 * Turns a frame with a linked image into a record and lets the user settle the records in a table.
 * The dialog works on its own copy of the records; cells know just their row number and read and
 * write the record through Row(). JUCE reuses cells for other rows, so every refresh sets the row
 * again and reloads the cell from the record. OK closes the dialog with 1 once Validate passes,
 * Cancel with 0, and the caller then reads the result with GetRows.
 */
#include "ArdoBinariesToDAM.h"
#include "TwJuceTranslate.h"

#include "ArdoCEManager.h"
#include "ArdoDAMBinaries.h"
#include "ArdoLoginData.h"
#include "DLDocument.h"
#include "HostUtils.h"
#include "IDFile.h"
#include "IDocumentStructure.h"
#include "ILinks.h"
#include "InterfacePtr.h"
#include "OxPage.h"
#include "TwDAMEditFileDialogs.h"
#include "TwMessageBox.h"
#include "TwOxLinks.h"
#include "TwTranslate.h"
#include "TwUTF8Conv.h"

#include <algorithm>

namespace {

// The list is fetched from the server once and kept. If it is empty, no id counts as a file type,
// and rows to be inserted cannot pass Validate.
bool IsFileType(int32_t id)
{
    const auto& types = ArdoDAMGetFileTypes();
    return std::any_of(types.begin(), types.end(), [id](const ArdoBinaryFileType& t) { return t.GetId() == id; });
}

// The element of the frame that holds the item as an inline, looking from
// the item up through its ancestors; 0 when none.
int32_t ParentFrameEiId(const DLPageItem& item)
{
    IDataBase* db = item.GetUIDRef().GetDataBase();
    UID uid = item.GetUIDRef().GetUID();
    // The count limits the climb to 1000 levels, so a damaged hierarchy cannot keep the loop
    // running.
    for (int guard = 0; guard < 1000 && db != nullptr && uid != kInvalidUID; ++guard) {
        UIDRef frame;
        if (OxPageItem(UIDRef(db, uid)).HasParentFrame(&frame))
            return frame == UIDRef::gNull ? 0 : DLPageItem(frame).GetEiId();
        InterfacePtr<IHierarchy> hierarchy(db, uid, IID_IHIERARCHY);
        if (!hierarchy)
            break;
        uid = hierarchy->GetParentUID();
    }
    return 0;
}

// The ids start at 1 because JUCE uses 0 for "no column", for instance when the header has no sort
// column.
enum Columns { kFileNameColumn = 1, kPageColumn = 2, kChoiceColumn = 3, kTypeColumn = 4 };

}  // namespace

ArdoBinariesToDAM::ArdoBinariesToDAM()
{
    const auto& types = ArdoDAMGetFileTypes();
    // 0 stands for no type when the server gave no list.
    fileType = types.empty() ? 0 : types.front().GetId();
}

// Fills the fields as it goes, so a false result can leave the record half filled: without a page,
// the file name, URI and path are already set. Callers must drop the record then.
bool ArdoBinariesToDAM::FromPageItem(const DLDocument& document, const DLPageItem& item)
{
    // The link's file as a URI: empty when the frame holds no placed
    // graphic, or its link is missing or embedded.
    const std::wstring uri = TwGetLinkedFileURI(item);
    if (uri.empty())
        return false;
    IDFile file;
    Utils<ILinkFileUtils> links;
    // The link hangs on the graphic inside the frame, which is the frame's first child, not on the
    // frame itself.
    if (!links || !links->GetFileOfLink(item.GetFirstChildRef(), file))
        return false;
    const std::wstring path = file.GrabWString();
    const size_t slash = path.find_last_of(L'/');
    // A path such as "a/b/photo.tif" gives "photo.tif", and a path without a slash is taken whole.
    // One that ends in a slash gives an empty name and is refused.
    fileName = slash == std::wstring::npos ? path : path.substr(slash + 1);
    if (fileName.empty())
        return false;
    linkURI = uri;
    fullPath = path;
    OxPage page;
    if (!item.OxPageItem::GetPage(page))
        return false;
    pageName = page.GetPageName();
    pageItem = item;

    mandatory = false;
    if (document.GetAssetOption() != 0) {
        int32_t eiId = item.GetEiId();
        // An inline without an element, or with one of type 1, is judged by the frame that holds
        // it. If that frame's element has type 2, the image is mandatory; if it has type 1 or
        // there is no element, it is not.
        if ((eiId == 0 || document.GetEiType(eiId) == 1) && item.IsInsideInline())
            eiId = ParentFrameEiId(item);
        mandatory = eiId != 0 && document.GetEiType(eiId) != 1;
    }
    if (mandatory)
        fChoice = item.GetBinaryId() != 0 ? kIgnore : kInsert;
    else
        fChoice = ArdoLoginData::GetInstance().GetServerPref78() ? kInsert : kNothing;
    // Replaces the constructor's default type. The value may not be a known file type, which
    // Validate checks before an insert.
    fileType = ArdoCEManager::GetInstance().GetVirtualPathValue(document.GetCeId(), item.GetVirtualPathId());
    return true;
}

// ---- The dialog ----

InsertImagesDialogComp::InsertImagesDialogComp(const std::vector<ArdoBinariesToDAM>& records)
    : fRows(records), fTable("table", this)
{
    fTitle.setText(Translated(L"Images not in DAM:"), juce::dontSendNotification);
    fSetAll.setText(Translated(L"Set all types to:"), juce::dontSendNotification);
    TwDAMStyleLabel(fTitle);
    TwDAMStyleLabel(fSetAll);
    fBatch.setButtonText(Translated(L"Batch choice"));
    fOk.setButtonText(Translated(L"Ok"));
    fCancel.setButtonText(Translated(L"Cancel"));
    for (juce::Button* button : {static_cast<juce::Button*>(&fBatch), static_cast<juce::Button*>(&fOk),
                                 static_cast<juce::Button*>(&fCancel)})
        button->addListener(this);
    // With no rows, or mandatory rows alone, there is nothing a batch choice could change.
    fBatch.setEnabled(std::any_of(fRows.begin(), fRows.end(), [](const auto& row) { return !row.mandatory; }));
    fApplyType.setName("cbApplyBinaryType");
    TwDAMFillFileTypes(fApplyType);
    fApplyType.addListener(this);

    auto& header = fTable.getHeader();
    const int flags = juce::TableHeaderComponent::defaultFlags;
    // The preferred widths add up to 580 but the table is 500 wide. This column is the only one
    // whose minimum is below its maximum, so the stretching takes the difference from it.
    header.addColumn(Translated(L"Exchange file name"), kFileNameColumn, 310, 125, 310, flags);
    header.addColumn(Translated(L"Page number"), kPageColumn, 70, 70, 70, flags);
    header.addColumn(Translated(L"Choice"), kChoiceColumn, 100, 100, 100, flags);
    header.addColumn(Translated(L"Binary Type"), kTypeColumn, 100, 100, 100, flags);
    header.setStretchToFitActive(true);
    header.addListener(this);
    fTable.setOutlineThickness(2);
    // Leaves room for the choice cell, whose group of three toggles is 70 high.
    fTable.setRowHeight(75);
    fTable.setHeaderHeight(22);

    TwDAMPlace(*this, {{&fTitle, {15, 16, 250, 22}},
                       {&fBatch, {370, 14, 140, 24}},
                       {&fSetAll, {15, 48, 130, 22}},
                       {&fApplyType, {150, 45, 360, 24}},
                       {&fTable, {10, 85, 500, 250}},
                       {&fOk, {340, 348, 80, 24}},
                       {&fCancel, {430, 348, 80, 24}}});
    setSize(520, 380);
}

// The body runs while fTable still exists, so the header can be told to forget this listener
// before both are gone.
InsertImagesDialogComp::~InsertImagesDialogComp() { fTable.getHeader().removeListener(this); }

int InsertImagesDialogComp::getNumRows() { return static_cast<int>(fRows.size()); }

void InsertImagesDialogComp::paintRowBackground(juce::Graphics& g, int row, int, int, bool selected)
{
    // The selection colour is translucent; otherwise rows with an odd index are grey and the
    // others white.
    if (selected)
        g.fillAll(juce::Colour(0x401111EEu));
    else
        g.fillAll(row % 2 == 1 ? juce::Colour::fromRGB(242, 242, 242) : juce::Colours::white);
}

void InsertImagesDialogComp::paintCell(juce::Graphics& g, int row, int column, int width, int height, bool)
{
    // The choice and type columns hold components and draw themselves. The row is checked because
    // JUCE may ask for rows past the end.
    if (row < 0 || row >= getNumRows() || (column != kFileNameColumn && column != kPageColumn))
        return;
    const ArdoBinariesToDAM& record = fRows[static_cast<size_t>(row)];
    const std::wstring& text = column == kFileNameColumn ? record.fileName : record.pageName;
    g.setColour(juce::Colours::black);
    g.drawText(juce::String(text.c_str()), 7, 8, width - 4, height, juce::Justification::topLeft, true);
}

// JUCE hands over `existing`, which has to be returned or deleted. A cell of the right class is
// reused, anything else is deleted and replaced; a null pointer fails the cast and is harmless to
// delete.
juce::Component* InsertImagesDialogComp::refreshComponentForCell(int row, int column, bool, juce::Component* existing)
{
    if (column == kChoiceColumn) {
        auto* cell = dynamic_cast<ToggleButtonGroupComp*>(existing);
        if (cell == nullptr) {
            delete existing;
            cell = new ToggleButtonGroupComp(*this);
        }
        cell->SetRowAndColumn(row, column);
        return cell;
    }
    if (column == kTypeColumn) {
        auto* cell = dynamic_cast<ComboBoxCustomComp*>(existing);
        if (cell == nullptr) {
            delete existing;
            cell = new ComboBoxCustomComp(*this);
        }
        cell->SetRowAndColumn(row, column);
        return cell;
    }
    delete existing;
    return nullptr;
}

void InsertImagesDialogComp::sortOrderChanged(int column, bool forwards)
{
    // Stored just for the getters; the rows are not rearranged, so row numbers held by cells stay
    // valid.
    fSortColumn = column;
    fSortForwards = forwards;
}

void InsertImagesDialogComp::tableSortOrderChanged(juce::TableHeaderComponent* header)
{
    // The table also passes a sort change to its model, so sortOrderChanged can run twice for one
    // click; both calls store the same values.
    sortOrderChanged(header->getSortColumnId(), header->isSortedForwards());
}

void InsertImagesDialogComp::ApplyBatchChoice(int menuItem)
{
    // Indexed by menu item, so slot 0 is a filler. The menu reports 0 when it is dismissed, and
    // the check below turns that away.
    static const int kChoices[] = {0, ArdoBinariesToDAM::kInsert, ArdoBinariesToDAM::kIgnore,
                                   ArdoBinariesToDAM::kNothing};
    if (menuItem < 1 || menuItem > 3)
        return;
    // Item 2, for example, sets optional rows to kIgnore while mandatory ones get kInsert.
    for (ArdoBinariesToDAM& row : fRows)
        row.SetChoice(row.mandatory ? ArdoBinariesToDAM::kInsert : kChoices[menuItem]);
    // Makes the table refresh its visible cells, which then load the new choice from their
    // records.
    fTable.updateContent();
    fTable.repaint();
}

void InsertImagesDialogComp::ShowBatchMenu()
{
    juce::PopupMenu menu;
    menu.addItem(1, Translated(L"Choose \"insert all\"."));
    menu.addItem(2, Translated(L"Choose \"ignore all\"."));
    menu.addItem(3, Translated(L"Choose \"none all\"."));
    // The menu is asynchronous and the dialog may be gone when the answer comes; the safe pointer
    // is null then.
    juce::Component::SafePointer<InsertImagesDialogComp> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options(), [self](int chosen) {
        if (self != nullptr)
            self->ApplyBatchChoice(chosen);
    });
}

// Stops at the first row that fails, so the user mends one row at a time. An optional row set to
// ignore or nothing passes whatever its type.
bool InsertImagesDialogComp::Validate()
{
    for (size_t i = 0; i < fRows.size(); ++i) {
        const ArdoBinariesToDAM& row = fRows[i];
        const wchar_t* failure = nullptr;
        if (row.mandatory && row.fChoice != ArdoBinariesToDAM::kInsert)
            failure = L"The exchange file name '%s' is mandatory and not being inserted.";
        else if (!IsFileType(row.fileType) && (row.mandatory || row.fChoice == ArdoBinariesToDAM::kInsert))
            failure = L"The exchange file name '%s' does not have the binary type selected.";
        if (failure == nullptr)
            continue;
        // The name is put in after the translation, so the lookup uses the fixed text as its key.
        const juce::String text =
            Translated(failure).replace("%s", juce::String(row.fileName.c_str()));
        TwShowMessage(2, Translated(L"Ardo"), text);
        // Selecting the row also scrolls it into view.
        fTable.selectRow(static_cast<int>(i));
        return false;
    }
    return true;
}

void InsertImagesDialogComp::buttonClicked(juce::Button* button)
{
    if (button == &fOk) {
        if (Validate())
            EndDialog(1);
    } else if (button == &fCancel) {
        EndDialog(0);
    } else if (button == &fBatch) {
        ShowBatchMenu();
    }
}

void InsertImagesDialogComp::comboBoxChanged(juce::ComboBox* combo)
{
    // Id 0 means that nothing is selected in a JUCE combo box and must not be written to the rows.
    if (combo != &fApplyType || combo->getSelectedId() == 0)
        return;
    // Mandatory rows are included: their choice is fixed, their type is not.
    for (ArdoBinariesToDAM& row : fRows)
        row.fileType = combo->getSelectedId();
    fTable.updateContent();
    fTable.repaint();
}

// ---- Cells ----

ToggleButtonGroupComp::ToggleButtonGroupComp(InsertImagesDialogComp& dialog) : fDialog(dialog)
{
    const std::pair<juce::ToggleButton*, const wchar_t*> toggles[] = {
        {&fInsert, L"Insert"}, {&fIgnore, L"Ignore"}, {&fNothing, L"Nothing"}};
    for (const auto& [toggle, text] : toggles) {
        toggle->setButtonText(Translated(text));
        toggle->setName(text);
        // JUCE groups radio buttons among the children of one parent, so the same number in every
        // cell does not link the rows.
        toggle->setRadioGroupId(1234);
        toggle->addListener(this);
        // The toggles cover most of the cell and receive the clicks themselves; without this a
        // right click on them would not reach mouseDown.
        toggle->addMouseListener(this, false);
    }
    TwDAMPlace(*this, {{&fGroup, {0, 0, 100, 70}},
                       {&fInsert, {5, 8, 90, 22}},
                       {&fIgnore, {5, 28, 90, 22}},
                       {&fNothing, {5, 48, 90, 22}}});
}

void ToggleButtonGroupComp::SetRowAndColumn(int row, int column)
{
    fRow = row;
    fColumn = column;
    if (row < 0 || row >= fDialog.getNumRows())
        return;
    ArdoBinariesToDAM& record = fDialog.Row(row);
    // Showing a mandatory row sets its choice to insert, also when the record started as ignored.
    if (record.mandatory)
        record.SetChoice(ArdoBinariesToDAM::kInsert);
    juce::ToggleButton& on = record.fChoice == ArdoBinariesToDAM::kInsert   ? fInsert
                             : record.fChoice == ArdoBinariesToDAM::kIgnore ? fIgnore
                                                                            : fNothing;
    // The radio group switches the other two off. No notification is sent, as loading a cell is
    // not a choice by the user.
    on.setToggleState(true, juce::dontSendNotification);
    setEnabled(!record.mandatory);
}

void ToggleButtonGroupComp::buttonClicked(juce::Button* button)
{
    // Switching one radio toggle on can make the one going off report as well; just the toggle
    // that is on may write the choice.
    if (fRow < 0 || fRow >= fDialog.getNumRows() || !button->getToggleState())
        return;
    fDialog.Row(fRow).SetChoice(button == &fInsert   ? ArdoBinariesToDAM::kInsert
                                : button == &fIgnore ? ArdoBinariesToDAM::kIgnore
                                                     : ArdoBinariesToDAM::kNothing);
}

void ToggleButtonGroupComp::mouseDown(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        fDialog.ShowBatchMenu();
}

ComboBoxCustomComp::ComboBoxCustomComp(InsertImagesDialogComp& dialog) : fDialog(dialog)
{
    fCombo.setName("tagtypecombo");
    TwDAMFillFileTypes(fCombo);
    if (fCombo.getNumItems() > 0)
        fCombo.setSelectedItemIndex(0, juce::dontSendNotification);
    fCombo.addListener(this);
    // As with the toggles, the combo box covers the cell, and right clicks have to be passed on to
    // open the batch menu.
    fCombo.addMouseListener(this, false);
    TwDAMPlace(*this, {{&fCombo, {0, 0, 100, 25}}});
}

void ComboBoxCustomComp::SetRowAndColumn(int row, int column)
{
    fRow = row;
    fColumn = column;
    if (row >= 0 && row < fDialog.getNumRows() && fDialog.Row(row).fileType != 0)
        fCombo.setSelectedId(fDialog.Row(row).fileType, juce::dontSendNotification);
}

void ComboBoxCustomComp::comboBoxChanged(juce::ComboBox* combo)
{
    // Written at once, so a later refresh or Validate sees the new type.
    if (fRow >= 0 && fRow < fDialog.getNumRows())
        fDialog.Row(fRow).fileType = combo->getSelectedId();
}

void ComboBoxCustomComp::mouseDown(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        fDialog.ShowBatchMenu();
}

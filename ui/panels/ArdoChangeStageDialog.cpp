/*
 * Loads the workflow stages of the given pages and EIs, lets the user pick another stage per row,
 * and reports the ids whose stage then differs. The constructor builds models, tables and layout,
 * then BuildRows makes one server call, hands the CE's stage lists to both models and fills
 * fPageRows and fEiRows; the tables are refreshed last. Those two vectors are the shared state:
 * the models read them to draw cells and fill the combo boxes, a combo box writes its choice back
 * by row index, and the getters compare chosen with current stage.
 */
#include "ArdoChangeStageDialog.h"
#include "TwJuceTranslate.h"

#include "ArdoCEManager.h"
#include "ArdoLayoutManager.h"
#include "ArdoPrivileges.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "DLDocument.h"
#include "DLPage.h"
#include "TwDialogManager.h"
#include "TwStaticLineComponent.h"
#include "TwTranslate.h"

#include <algorithm>

namespace {

constexpr int32_t kPageDocument = 1;
constexpr int kPageObject = 5;
constexpr int kEIObject = 6;
constexpr int32_t kMovePagePrivilege = 104;
constexpr int32_t kMoveEIPrivilege = 1100;
// Both tables give their stage column this id, so the models can test for it without asking which
// table they serve.
constexpr int kStageColumn = 2;

const juce::Colour kSelectedFocused(0xFFADD8E6);
const juce::Colour kSelected(0xFFD3D3D3);
const juce::Colour kOddRow(0xFFEEEEEE);
const juce::Colour kBackground(0xFFEDEFF1);

// The columns of the two tables, in the order they are added.
struct Column {
    // Which table gets the column: true for the pages, false for the EIs.
    bool pages;
    int id;
    const wchar_t* header;
    int width;
    int minimum;
    int maximum;
};
// A column's id decides what its cells show, its place in this array where it stands: the EI table
// reads 1, 3, 2 from left to right, so its stage comes last and still has the id the page table
// uses.
constexpr Column kColumns[] = {
    {true, 1, L"Ardo Number", 170, 50, 550},
    {true, 2, L"Stage", 330, 45, 445},
    {false, 1, L"EI Number", 110, 50, 550},
    {false, 3, L"Name", 200, 45, 445},
    {false, 2, L"Stage", 200, 45, 445},
};

// One check shared by all dialogs, created on first use and empty until SetObjectPrivilegeCheck
// fills it. It outlives the dialogs, so a replacement stays in force until it is set back.
ArdoChangeStageDialog::ObjectPrivilegeCheck& PrivilegeCheck()
{
    static ArdoChangeStageDialog::ObjectPrivilegeCheck check;
    return check;
}

bool HasObjectPrivilege(int32_t privilege, int32_t stage, int32_t ceId, int32_t groupId)
{
    if (PrivilegeCheck())
        return PrivilegeCheck()(privilege, stage, ceId, groupId);
    return ArdoPrivileges::GetInstance().HasObjectPrivilege(privilege, stage, ceId, groupId);
}

std::unique_ptr<juce::Label> MakeStageLabel(const char* name, const wchar_t* text)
{
    auto label = std::make_unique<juce::Label>(name, Translated(text));
    label->setFont(juce::Font(15.0f, juce::Font::plain));
    label->setJustificationType(juce::Justification::centredLeft);
    label->setEditable(false, false, false);
    return label;
}

// The table keeps the bare model pointer without owning it, so the model must exist before the
// table and be detached before it is destroyed.
std::unique_ptr<juce::TableListBox> MakeTable(const char* name, juce::TableListBoxModel* model, bool pages)
{
    auto table = std::make_unique<juce::TableListBox>(name, model);
    table->setOutlineThickness(2);
    juce::TableHeaderComponent& header = table->getHeader();
    table->setHeaderHeight(22);
    header.setStretchToFitActive(true);
    for (const Column& column : kColumns)
        if (column.pages == pages)
            header.addColumn(Translated(column.header), column.id, column.width, column.minimum, column.maximum);
    // With stretching off, the columns keep their own widths instead of being scaled to the width
    // of the table.
    header.setStretchToFitActive(false);
    table->setSize(200, 110);
    return table;
}

}  // namespace

// ---- the combo box of a row ----

ArdoChangeStageDialog::StageComboBox::StageComboBox(ArdoChangeStageDialog& dialog, bool pages)
    : fDialog(dialog), fPages(pages)
{
    addAndMakeVisible(fCombo);
    fCombo.addListener(this);
}

void ArdoChangeStageDialog::StageComboBox::resized() { fCombo.setBounds(getLocalBounds().reduced(2)); }

void ArdoChangeStageDialog::StageComboBox::comboBoxChanged(juce::ComboBox*)
{
    // The row index is -1 while the box is being refilled, and the range test then drops the
    // write. Otherwise the choice goes straight into the dialog's row, where the getters find it
    // after OK.
    std::vector<DataInfo>& rows = fDialog.GetRows(fPages);
    if (fRow >= 0 && fRow < static_cast<int>(rows.size()))
        rows[static_cast<size_t>(fRow)].chosenStage = fCombo.getSelectedId();
}

// ---- the table model ----

void ArdoChangeStageDialog::StageTableListBoxModel::SetCE(int32_t ceId)
{
    // The model keeps pointers into the manager's lists, not copies, so those lists must stay in
    // place while the dialog is open. Just the stage list of the model's own kind is set; the
    // other pointer stays null, and the readers test for that.
    ArdoCEManager& ces = ArdoCEManager::GetInstance();
    if (fPages) {
        fPageStages = &ces.GetPageStages(ceId);
        fNextStages = &ces.GetValidNextPageStages(ceId);
    } else {
        fEiStages = &ces.GetEiStages(ceId);
        fNextStages = &ces.GetValidNextEIStages(ceId);
    }
}

int ArdoChangeStageDialog::StageTableListBoxModel::getNumRows()
{
    return static_cast<int>(fDialog.GetRows(fPages).size());
}

// Offers the chosen stage itself and every stage one transition away from it. With transitions 3
// to 4, 3 to 5 and 4 to 6, a row at 3 is offered 3, 4 and 5. The start is the chosen stage and not
// the loaded one, so once 4 is picked, the next refill offers 4 and 6.
std::vector<std::pair<int32_t, std::wstring>>
ArdoChangeStageDialog::StageTableListBoxModel::GetOfferedStages(int32_t chosen) const
{
    std::vector<std::pair<int32_t, std::wstring>> offered;
    // Without transition records the list is empty: not even the chosen stage is offered. This is
    // also the state before SetCE has run.
    if (fNextStages == nullptr || fNextStages->empty())
        return offered;
    const auto isOffered = [&](int32_t stage) {
        return stage == chosen || std::any_of(fNextStages->begin(), fNextStages->end(), [&](const auto& record) {
                   const auto& transitions = record.GetTransitions();
                   return std::any_of(transitions.begin(), transitions.end(), [&](const ArdoValidNextStage& next) {
                       return next.from == chosen && next.to == stage;
                   });
               });
    };
    if (fPages && fPageStages != nullptr) {
        std::vector<const ArdoPageStageData*> stages;
        for (const auto& [id, stage] : *fPageStages)
            if (stage && isOffered(stage->GetId()))
                stages.push_back(stage.get());
        // The map runs by key, so the page stages are put into their own order first; stages of
        // equal order stay in key order. The EI stages below are offered as their list has them.
        std::stable_sort(stages.begin(), stages.end(), [](const ArdoPageStageData* a, const ArdoPageStageData* b) {
            return a->GetOrder() < b->GetOrder();
        });
        for (const ArdoPageStageData* stage : stages)
            offered.emplace_back(stage->GetId(), stage->GetName());
    } else if (!fPages && fEiStages != nullptr) {
        for (const ArdoEiStageData& stage : *fEiStages)
            if (isOffered(stage.GetId()))
                offered.emplace_back(stage.GetId(), stage.GetName());
    }
    return offered;
}

std::wstring ArdoChangeStageDialog::StageTableListBoxModel::GetCellText(int row, int columnId) const
{
    const std::vector<DataInfo>& rows = fDialog.GetRows(fPages);
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return {};
    const DataInfo& info = rows[static_cast<size_t>(row)];
    if (columnId == kStageColumn) {
        // A stage id the CE does not know, an entry without data or a model that has had no SetCE
        // gives an empty cell instead of an error.
        if (fPages && fPageStages != nullptr) {
            const auto found = fPageStages->find(info.chosenStage);
            return found != fPageStages->end() && found->second ? found->second->GetName() : std::wstring();
        }
        if (!fPages && fEiStages != nullptr) {
            const auto found = std::find_if(fEiStages->begin(), fEiStages->end(),
                                            [&](const ArdoEiStageData& stage) { return stage.GetId() == info.chosenStage; });
            return found != fEiStages->end() ? found->GetName() : std::wstring();
        }
        return {};
    }
    // The EI table's first column is the one that shows the id. What is left takes the row's text:
    // the page number in the page table's first column, the name in the EI table's column 3.
    if (!fPages && columnId == 1)
        return std::to_wstring(info.id);
    return info.text;
}

void ArdoChangeStageDialog::StageTableListBoxModel::paintRowBackground(juce::Graphics& g, int row, int, int,
                                                                       bool selected)
{
    // Focus on a child counts as well, so the row keeps the stronger colour while the user works
    // in one of the combo boxes.
    if (selected)
        g.fillAll(fDialog.hasKeyboardFocus(true) ? kSelectedFocused : kSelected);
    else if (row % 2 == 1)
        g.fillAll(kOddRow);
}

void ArdoChangeStageDialog::StageTableListBoxModel::paintCell(juce::Graphics& g, int row, int columnId, int width,
                                                              int height, bool)
{
    g.setColour(juce::Colours::black);
    g.drawText(juce::String(GetCellText(row, columnId).c_str()), 2, 0, width - 4, height,
               juce::Justification::centredLeft, true);
    // A faint line one pixel wide closes the cell at its right edge, at x = 169 for a width of
    // 170.
    g.setColour(juce::Colours::black.withAlpha(0.2f));
    g.fillRect(width - 1, 0, 1, height);
}

juce::Component* ArdoChangeStageDialog::StageTableListBoxModel::refreshComponentForCell(int row, int columnId,
                                                                                        bool,
                                                                                        juce::Component* existing)
{
    // JUCE hands over the cell's old component, and this method must either return it or delete
    // it. Columns without a combo box delete it and return null; the stage column reuses a
    // StageComboBox and replaces anything else.
    if (columnId != kStageColumn) {
        delete existing;
        return nullptr;
    }
    auto* box = dynamic_cast<StageComboBox*>(existing);
    if (box == nullptr) {
        delete existing;
        box = new StageComboBox(fDialog, fPages);
    }
    // Refilling is no choice of the user's: the row keeps its stage.
    box->SetRow(-1);
    juce::ComboBox& combo = box->GetComboBox();
    combo.clear(juce::dontSendNotification);
    const std::vector<DataInfo>& rows = fDialog.GetRows(fPages);
    // A row outside the list gets 0, which JUCE reads as nothing selected. Stage ids serve
    // directly as item ids, which is why comboBoxChanged can store the selected id unchanged.
    const int32_t chosen = row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row)].chosenStage : 0;
    for (const auto& [id, name] : GetOfferedStages(chosen))
        combo.addItem(juce::String(name.c_str()), id);
    box->SetRow(row);
    // Set without notification, so showing the stage does not count as a choice. If the stage is
    // not among the items, the box shows no text and the row still keeps its stage.
    combo.setSelectedId(chosen, juce::dontSendNotification);
    return box;
}

// ---- the dialog ----

ArdoChangeStageDialog::ArdoChangeStageDialog(int32_t documentId, const std::set<int32_t>& pageIds,
                                             const std::set<int32_t>& eiIds)
{
    fLayout = std::make_unique<ArdoBoxLayoutManager>(ArdoBoxLayoutManager::kColumn);
    fOk = std::make_unique<juce::TextButton>("Ok");
    fOk->setName("btOk");
    fPagesLabel = MakeStageLabel("lbPages", L"Pages");
    fEIsLabel = MakeStageLabel("lbEIs", L"Information entities");
    fSeparator = std::make_unique<TwStaticLineComponent>("slSeparator", 0, 0, 0);
    fPagesModel = std::make_unique<StageTableListBoxModel>(*this, true);
    fEIsModel = std::make_unique<StageTableListBoxModel>(*this, false);
    fPagesTable = MakeTable("Pages Table", fPagesModel.get(), true);
    fEIsTable = MakeTable("EIs Table", fEIsModel.get(), false);
    for (juce::Component* child : std::initializer_list<juce::Component*>{
             fPagesLabel.get(), fPagesTable.get(), fEIsLabel.get(), fEIsTable.get(), fSeparator.get(), fOk.get()})
        addAndMakeVisible(child);
    fOk->addListener(this);

    using L = ArdoLayoutManager;
    constexpr int kRowBorder = 3;
    constexpr int kItemBorder = 2;
    // Puts the component into a row layout of its own: the weight and the outer border of 3 apply
    // to that row within the column, the flags and the inner border of 2 to the component within
    // its row.
    const auto row = [&](juce::Component* component, int weight, int flags) {
        fLayout->AddLayout(new ArdoBoxLayoutManager(ArdoBoxLayoutManager::kRow), weight, L::kAllBorders | L::kFill,
                           kRowBorder)
            ->AddComponent(component, 1, flags | L::kAllBorders, kItemBorder);
    };
    row(fPagesLabel.get(), 0, L::kFill);
    row(fPagesTable.get(), 1, L::kFill);
    row(fEIsLabel.get(), 0, L::kFill);
    row(fEIsTable.get(), 1, L::kFill);
    fLayout->AddComponent(fSeparator.get(), 0, L::kAllBorders | L::kFill, kRowBorder);
    // The OK button's row at the right of the dialog.
    fLayout->AddLayout(new ArdoBoxLayoutManager(ArdoBoxLayoutManager::kRow), 0, L::kAllBorders | L::kAlignRight,
                       kRowBorder)
        ->AddComponent(fOk.get(), 0, L::kAllBorders, kItemBorder);
    // Setting the size calls resized() at once, which uses fLayout, so the layout has to be
    // complete by now.
    setSize(550, 340);

    BuildRows(documentId, pageIds, eiIds);
    // The tables were made while the row vectors were empty; they must be told that the number of
    // rows has changed.
    fPagesTable->updateContent();
    fEIsTable->updateContent();
}

ArdoChangeStageDialog::~ArdoChangeStageDialog()
{
    fOk->removeListener(this);
    // Members are destroyed in reverse order of declaration, so the models go before the tables.
    // Without this step the tables would hold pointers to destroyed models.
    fPagesTable->setModel(nullptr);
    fEIsTable->setModel(nullptr);
}

void ArdoChangeStageDialog::SetObjectPrivilegeCheck(ObjectPrivilegeCheck check) { PrivilegeCheck() = std::move(check); }

void ArdoChangeStageDialog::BuildRows(int32_t documentId, const std::set<int32_t>& pageIds,
                                      const std::set<int32_t>& eiIds)
{
    const DLDocument document(documentId, kPageDocument);
    // An unknown document or two empty id sets end here without a server call. The dialog then has
    // no rows, which HasRows tells the caller.
    if (!document.IsValid() || (pageIds.empty() && eiIds.empty()))
        return;
    const int32_t ceId = document.GetCeId();
    const int32_t groupId = document.GetGroupId();
    SCGetObjectStageInfo command;
    // Pages and EIs travel in the same command, told apart by their object type, so one call
    // covers both tables.
    for (const auto& [ids, type] : {std::pair{&pageIds, kPageObject}, std::pair{&eiIds, kEIObject}})
        for (int32_t id : *ids) {
            SDObjectStageInfo record;
            record.SetObjectId(id);
            record.SetObjectType(type);
            command.AddObjectStageInfoParam(record);
        }
    ArdoServerCall call;
    // After a failed call both lists stay empty and the models have no stages; the constructor
    // reports no error of its own.
    if (!call.Execute(command, nullptr, true))
        return;
    fPagesModel->SetCE(ceId);
    fEIsModel->SetCE(ceId);
    // The rows come from the command's records after the call and in their order, not from the id
    // sets. Records that cannot be read are skipped.
    for (int i = 0; i < command.GetObjectStageInfoCount(); ++i) {
        SDObjectStageInfo record;
        if (!command.GetObjectStageInfo(i, record))
            continue;
        const int32_t id = record.GetObjectId();
        const int32_t stage = record.GetStageId();
        if (record.GetObjectType() == kPageObject) {
            DLDocument holder;
            const DLPage page = DLDocument::FindPageInOpenDocuments(id, kPageDocument, holder);
            // The page number comes from an open document, so a page found in none gets no row.
            // The privilege is tested at the stage just loaded. Chosen and current stage start out
            // equal, so an untouched row is no change.
            if (page.IsValid() && HasObjectPrivilege(kMovePagePrivilege, stage, ceId, groupId))
                fPageRows.push_back({id, stage, std::to_wstring(page.GetPageNumber()), stage});
        } else if (record.GetObjectType() == kEIObject) {
            // An EI needs no open document: its name is part of the record.
            if (HasObjectPrivilege(kMoveEIPrivilege, stage, ceId, groupId))
                fEiRows.push_back({id, stage, record.GetName(), stage});
        }
    }
}

namespace {

// Compares the two stages at the moment of the call, so a row moved away and back again is left
// out. Row 7 going from 3 to 4 and row 8 staying at 3 give the single entry 7 to 4.
void CollectChanges(const std::vector<ArdoChangeStageDialog::DataInfo>& rows, std::map<int, int>& changes)
{
    for (const ArdoChangeStageDialog::DataInfo& row : rows)
        if (row.chosenStage != row.currentStage)
            changes.emplace(row.id, row.chosenStage);
}

}  // namespace

void ArdoChangeStageDialog::GetChangedPageStages(std::map<int, int>& changes) const
{
    CollectChanges(fPageRows, changes);
}

void ArdoChangeStageDialog::GetChangedEIStages(std::map<int, int>& changes) const { CollectChanges(fEiRows, changes); }

void ArdoChangeStageDialog::paint(juce::Graphics& g) { g.fillAll(kBackground); }

void ArdoChangeStageDialog::resized() { fLayout->SetBoundsAndLayout(0, 0, getWidth(), getHeight()); }

void ArdoChangeStageDialog::buttonClicked(juce::Button* button)
{
    // The choices are already in the rows, so OK has nothing to collect and just ends the dialog
    // with the result 1.
    if (button == fOk.get())
        EndDialog(1);
}

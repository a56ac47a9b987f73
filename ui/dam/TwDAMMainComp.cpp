#include "TwDAMMainComp.h"

#include "ArdoCurrentSelection.h"
#include "ArdoDAMBinaries.h"
#include "ArdoItem.h"
#include "ArdoLoginData.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "TwLocalLoginUtils.h"
#include "TwPostInitManager.h"
#include "TwTranslate.h"

#include <algorithm>

namespace {

juce::String Translated(const wchar_t* text) { return juce::String(TwTranslate(text).c_str()); }

bool SameItem(const ArdoItem* a, const ArdoItem* b)
{
    return a == b || (a != nullptr && b != nullptr && a->GetId() == b->GetId() && a->GetType() == b->GetType());
}

enum { kListMode = 1, kThumbnailMode = 2 };

juce::XmlElement::TextFormat UTF8Format()
{
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    return format;
}
constexpr int kNameColumn = 1;
constexpr int kIdColumn = 2;
const char* const kLayoutElement = "Columns";

}  // namespace

TwDAMMainLayout TwDAMMainCompLayout(int w, int h)
{
    const int t = (w - 90) / 3;
    return {{10, 5, w - 125, 25}, {w - 110, 5, 100, 25}, {10, 40, w - 20, h - 80}, {10, h - 25, 80, 20},
            {90 + t, h - 25, 2 * t, 20}};
}

// ---- The binaries list ----

TwDAMBinariesList::TwDAMBinariesList() : fTable("binaries", this)
{
    auto& header = fTable.getHeader();
    header.addColumn(Translated(L"Name"), kNameColumn, 200, 40, 1000);
    header.addColumn(Translated(L"Id"), kIdColumn, 60, 30, 200);
    fTable.setMultipleSelectionEnabled(true);
    fTable.setRowHeight(20);
    addAndMakeVisible(fTable);
}

TwDAMBinariesList::~TwDAMBinariesList() { Clear(); }

void TwDAMBinariesList::Clear()
{
    ArdoReleaseItems(fItems);
    fItems.clear();
}

int TwDAMBinariesList::RunQuery(int queryId, int page, bool countPages, const std::vector<ArdoItem*>* selection)
{
    fQueryId = queryId;
    fParameters.clear();
    return RunQueryPage(page, countPages, selection);
}

int TwDAMBinariesList::RunQueryPage(int page, bool countPages, const std::vector<ArdoItem*>* selection)
{
    fPage = page;
    Clear();
    int pages = 0;
    if (fQueryId != 0) {
        ArdoQueryExecuter executer(ArdoLoginData::GetInstance().GetUserId());
        executer.SetParameterText(fParameters);
        pages = executer.Execute(fQueryId, *this, page, countPages);
        fParameters = executer.GetParameterText();
    }
    RefreshContent();
    Select(selection);
    return pages;
}

int TwDAMBinariesList::RerunQuery(const std::vector<ArdoItem*>* selection)
{
    return RunQueryPage(fPage, false, selection);
}

void TwDAMBinariesList::ItemFound(ArdoItem* item)
{
    if (item != nullptr && item->GetType() == kBinaryType)
        AddItem(item);
}

void TwDAMBinariesList::Select(const std::vector<ArdoItem*>* selection)
{
    fTable.deselectAllRows();
    if (selection == nullptr)
        return;
    for (size_t i = 0; i < fItems.size(); ++i)
        for (const ArdoItem* wanted : *selection)
            if (SameItem(fItems[i], wanted))
                fTable.selectRow(static_cast<int>(i), false, false);
}

void TwDAMBinariesList::GetSelectedItems(std::vector<ArdoItem*>& items) const
{
    const juce::SparseSet<int> rows = fTable.getSelectedRows();
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i] >= 0 && rows[i] < static_cast<int>(fItems.size()))
            items.push_back(fItems[static_cast<size_t>(rows[i])]);
}

bool TwDAMBinariesList::ContainsAll(const std::vector<ArdoItem*>& items) const
{
    return std::all_of(items.begin(), items.end(), [this](const ArdoItem* item) {
        return std::any_of(fItems.begin(), fItems.end(), [item](const ArdoItem* listed) { return SameItem(listed, item); });
    });
}

void TwDAMBinariesList::AddItem(ArdoItem* item)
{
    if (item == nullptr || ContainsAll({item}))
        return;
    item->Retain();
    fItems.push_back(item);
}

void TwDAMBinariesList::RemoveItem(ArdoItem* item)
{
    const auto found = std::find_if(fItems.begin(), fItems.end(), [item](const ArdoItem* listed) { return SameItem(listed, item); });
    if (found == fItems.end())
        return;
    ArdoItem* listed = *found;
    fItems.erase(found);
    listed->Release();
}

void TwDAMBinariesList::RefreshContent()
{
    fTable.updateContent();
    fTable.repaint();
}

void TwDAMBinariesList::SetDisplayMode(int mode)
{
    fMode = mode;
    fTable.setRowHeight(mode == 1 ? 80 : 20);
    fTable.setHeaderHeight(mode == 1 ? 0 : 22);
    RefreshContent();
}

std::wstring TwDAMBinariesList::GetStatus() const
{
    return fTable.getHeader().toString().toWideCharPointer();
}

void TwDAMBinariesList::SetStatus(const std::wstring& status)
{
    if (!status.empty())
        fTable.getHeader().restoreFromString(juce::String(status.c_str()));
}

void TwDAMBinariesList::SaveLayout(juce::XmlElement& parent) const
{
    parent.createNewChildElement(kLayoutElement)->setAttribute("Layout", fTable.getHeader().toString());
}

void TwDAMBinariesList::RestoreLayout(const juce::XmlElement& parent)
{
    if (const juce::XmlElement* layout = parent.getChildByName(kLayoutElement))
        SetStatus(layout->getStringAttribute("Layout").toWideCharPointer());
}

int TwDAMBinariesList::getNumRows() { return static_cast<int>(fItems.size()); }

void TwDAMBinariesList::paintRowBackground(juce::Graphics& g, int row, int, int, bool selected)
{
    g.fillAll(selected ? juce::Colour(0xFFB8D0F0) : row % 2 == 1 ? juce::Colour(0xFFF2F2F2) : juce::Colours::white);
}

void TwDAMBinariesList::paintCell(juce::Graphics& g, int row, int column, int width, int height, bool)
{
    if (row < 0 || row >= getNumRows())
        return;
    const ArdoItem* item = fItems[static_cast<size_t>(row)];
    g.setColour(juce::Colours::black);
    if (fMode == 1) {
        // A cell: a frame standing for the picture, the name beside it.
        if (column == kNameColumn) {
            g.drawRect(4, 4, height - 8, height - 8);
            g.drawText(juce::String(item->GetName().c_str()), height, 0, width - height, height,
                       juce::Justification::centredLeft, true);
        }
        return;
    }
    const juce::String text = column == kNameColumn ? juce::String(item->GetName().c_str()) : juce::String(item->GetId());
    g.drawText(text, 4, 0, width - 6, height, juce::Justification::centredLeft, true);
}

void TwDAMBinariesList::resized() { fTable.setBounds(getLocalBounds()); }

// ---- The panel's content ----

TwDAMMainComp::TwDAMMainComp(int, juce::Component*) : ArdoComponentStatus(static_cast<juce::Component&>(*this))
{
    setName("TwDAMMainComponent");
    setComponentID("TwDAMMainComponent");
    fQueries = std::make_unique<QuerySelectorComp>();
    fQueries->AddListener(this);
    addAndMakeVisible(*fQueries);

    fDisplayMode = std::make_unique<juce::ComboBox>("DAM Combo");
    fDisplayMode->addItem(Translated(L"List"), kListMode);
    fDisplayMode->addItem(Translated(L"Thumbnails"), kThumbnailMode);
    fDisplayMode->setSelectedId(kListMode, juce::sendNotificationAsync);
    fDisplayMode->addListener(this);
    addAndMakeVisible(*fDisplayMode);

    fList = std::make_unique<TwDAMBinariesList>();
    fList->SetDisplayModeValue(true);
    addAndMakeVisible(*fList);

    fImport = std::make_unique<juce::TextButton>(Translated(L"Import"));
    addAndMakeVisible(*fImport);
    fImport->addListener(this);
    fImport->setEnabled(ArdoDAMCanImport());

    fPaginator = std::make_unique<ArdoPaginatorComponent>();
    addAndMakeVisible(*fPaginator);
    fPaginator->AddListener(this);

    ArdoDisplayStatusManager::GetInstance().AddComponent(this);
    if (!TwPostInitManager::GetInstance().Register(this))
        PostInit();
}

TwDAMMainComp::~TwDAMMainComp()
{
    if (fList->GetDisplayMode() == 0)
        fSavedListStatus = fList->GetStatus();
    ArdoDisplayStatusManager::GetInstance().SaveStatus(this);
    ArdoDisplayStatusManager::GetInstance().RemoveComponent(this);
    ArdoReleaseItems(fRememberedSelection);
    TwPostInitManager::GetInstance().Unregister(this);
}

void TwDAMMainComp::PostInit()
{
    if (!TwLocalLoginUtils::GetInstance().IsLocalLoginMode())
        FillQueryList();
    ArdoDisplayStatusManager::GetInstance().LoadStatus(this);
}

void TwDAMMainComp::FillQueryList()
{
    juce::ComboBox& box = fQueries->GetComboBox();
    box.clear(juce::dontSendNotification);
    SCGetQueriesBinaryData command;
    ArdoServerCall call;
    if (!call.Execute(command, nullptr, true))
        return;
    for (int i = 0; i < command.GetEntryCount(); ++i) {
        int id = 0;
        std::wstring name;
        if (command.GetEntry(i, id, name) && id != 0)
            box.addItem(juce::String(name.c_str()), id);
    }
}

void TwDAMMainComp::GetSelectedItems(std::vector<ArdoItem*>& items) const { fList->GetSelectedItems(items); }

bool TwDAMMainComp::IsMouseOverItem() const
{
    const juce::MouseInputSource mouse = juce::Desktop::getInstance().getMainMouseSource();
    juce::Component* under = mouse.getComponentUnderMouse();
    bool overItem = false;
    bool inOwnList = false;
    for (juce::Component* c = under; c != nullptr; c = c->getParentComponent()) {
        if (auto* box = dynamic_cast<juce::ListBox*>(c)) {
            const juce::Point<int> local = box->getLocalPoint(nullptr, mouse.getScreenPosition().roundToInt());
            if (box->getRowContainingPosition(local.x, local.y) >= 0)
                overItem = true;
        }
        if (c == fList.get())
            inOwnList = true;
    }
    return overItem && inOwnList;
}

void TwDAMMainComp::buttonClicked(juce::Button* button)
{
    if (button == fImport.get() && ArdoDAMShowImportDialog(0, false, -1))
        FillQueryList();
}

void TwDAMMainComp::SwitchList(int mode)
{
    if (mode == kListMode) {
        fList->SetDisplayMode(0);
        fList->SetDisplayModeValue(true);
        if (!fSavedListStatus.empty())
            fList->SetStatus(fSavedListStatus);
    } else if (mode == kThumbnailMode) {
        if (fList->GetDisplayMode() == 0)
            fSavedListStatus = fList->GetStatus();
        fList->SetDisplayMode(1);
    }
}

void TwDAMMainComp::comboBoxChanged(juce::ComboBox* combo)
{
    if (combo == fDisplayMode.get())
        SwitchList(combo->getSelectedId());
}

void TwDAMMainComp::QueryChosen(int queryId)
{
    fQueryId = queryId;
    fPaginator->SetCurrentPage(0);
    fPaginator->SetPageCount(fList->RunQuery(queryId, fPaginator->GetCurrentPage(), true, nullptr));
}

void TwDAMMainComp::RefreshClicked(juce::ModifierKeys)
{
    std::vector<ArdoItem*> copy = ArdoCurrentSelection::GetInstance().GetSelection();
    ArdoRetainItems(copy);
    if (copy.empty() || fList->ContainsAll(copy)) {
        fList->RerunQuery(&fRememberedSelection);
        ArdoReleaseItems(copy);
        return;
    }
    ArdoReleaseItems(fRememberedSelection);
    fRememberedSelection.clear();
    fList->RerunQuery(nullptr);
    fRememberedSelection = copy;
}

void TwDAMMainComp::PageChanged(int page) { fList->RunQueryPage(page, false, nullptr); }

void TwDAMMainComp::ItemsAdded(const std::vector<ArdoItem*>& items)
{
    for (ArdoItem* item : items)
        if (item != nullptr && item->GetType() == TwDAMBinariesList::kBinaryType)
            fList->AddItem(item);
    fList->RefreshContent();
}

void TwDAMMainComp::ItemsDeleted(const std::vector<ArdoItem*>& items)
{
    for (ArdoItem* item : items)
        fList->RemoveItem(item);
    fList->RefreshContent();
}

void TwDAMMainComp::ItemsModified(const std::vector<ArdoItem*>&) { fList->RefreshContent(); }

std::wstring TwDAMMainComp::GetStatus()
{
    juce::XmlElement element("DAMMainComponent");
    element.setAttribute("DisplayModeViews", fDisplayMode->getSelectedId());
    element.setAttribute("ItemsListStatus", juce::String(fSavedListStatus.c_str()));
    fList->SaveLayout(element);
    return element.toString(UTF8Format()).toWideCharPointer();
}

void TwDAMMainComp::SetStatus(const std::wstring& status)
{
    const std::unique_ptr<juce::XmlElement> element = juce::parseXML(juce::String(status.c_str()));
    if (!element || !element->hasTagName("DAMMainComponent"))
        return;
    fList->RestoreLayout(*element);
    if (element->hasAttribute("ItemsListStatus"))
        fSavedListStatus = element->getStringAttribute("ItemsListStatus").toWideCharPointer();
    if (!element->hasAttribute("DisplayModeViews"))
        return;
    const int mode = element->getStringAttribute("DisplayModeViews").getIntValue();
    if (mode == 0 || mode == fDisplayMode->getSelectedId())
        return;
    fDisplayMode->setSelectedId(mode, juce::dontSendNotification);
    if (mode == kListMode) {
        fList->SetDisplayMode(0);
        fList->SetDisplayModeValue(true);
    } else if (mode == kThumbnailMode) {
        fList->SetDisplayMode(1);
    }
}

void TwDAMMainComp::resized()
{
    const TwDAMMainLayout layout = TwDAMMainCompLayout(getWidth(), getHeight());
    fQueries->setBounds(layout.querySelector);
    fDisplayMode->setBounds(layout.displayMode);
    fList->setBounds(layout.list);
    fImport->setBounds(layout.importButton);
    fPaginator->setBounds(layout.paginator);
}

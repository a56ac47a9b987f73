/*
 * Sorts the items of a query into tabs. ExecuteQuery clears the old tabs and runs the executer
 * with the view as its listener; ItemFound then puts each item into the list for its type,
 * secondary type and CE, opening a tab when needed. Display state is saved before the old lists go
 * and loaded once the new ones exist, with the view renamed in between because the name is part of
 * the keys. List events are passed on to the view's own listeners.
 */
#include "ArdoItemsView.h"

#include "ArdoGlobalData.h"
#include "ArdoItem.h"
#include "ArdoItemTypes.h"
#include "ArdoLoginData.h"
#include "ArdoStateXml.h"

namespace {

// Items of this type are the ones split further, by function-object type.
constexpr int kObjFuncType = 4;
constexpr int kListBorder = 8;
const juce::Colour kTabColour(240, 240, 240);

// Answers 0 for other item types, so their lists differ only by type and CE.
int ViewSecondaryTypeOf(ArdoItem* item)
{
    const auto* objFunc = item->GetType() == kObjFuncType ? dynamic_cast<const ArdoItemObjFunc*>(item) : nullptr;
    return objFunc != nullptr ? objFunc->GetObjFuncType() : 0;
}

}  // namespace

// TabbedComponent is the first base and so already constructed when its Component part is handed
// to ArdoComponentStatus.
ArdoItemsView::ArdoItemsView()
    : juce::TabbedComponent(juce::TabbedButtonBar::TabsAtTop), ArdoComponentStatus(static_cast<juce::Component&>(*this))
{
    SetViewName("ItemsView");
}

ArdoItemsView::~ArdoItemsView()
{
    // Saving comes first, since GetStatus reads the front tab, which is gone after RemoveAllTabs.
    if (fStatusEnabled) {
        ArdoDisplayStatusManager::GetInstance().SaveStatus(this);
        ArdoDisplayStatusManager::GetInstance().RemoveComponent(this);
    }
    // Done here while fListeners and the overrides of this class still exist; in the base
    // destructor it would be too late.
    RemoveAllTabs();
}

// The name is the view's part of its lists' keys and of its own (the
// default key is made of component IDs).
void ArdoItemsView::SetViewName(const juce::String& name)
{
    setName(name);
    setComponentID(name);
}

std::vector<TwItemsList*> ArdoItemsView::Lists() const
{
    std::vector<TwItemsList*> lists;
    for (int i = 0; i < getNumTabs(); ++i)
        if (TwItemsList* list = GetList(i))
            lists.push_back(list);
    return lists;
}

// Null for content that is not an items list and for an index without a tab, such as -1 when no
// tab is in front.
TwItemsList* ArdoItemsView::GetList(int tab) const { return dynamic_cast<TwItemsList*>(getTabContentComponent(tab)); }

std::wstring ArdoItemsView::ExecuteQuery(int queryId, const std::wstring& parameterText, int page, bool countPages,
                                         int* pageCount, const std::vector<ArdoItem*>* selection)
{
    ArdoDisplayStatusManager& states = ArdoDisplayStatusManager::GetInstance();
    // Must run before the rename below, or the old query's layout would be stored under the new
    // query's keys. Query id 0 means nothing has run yet.
    if (fStatusEnabled && fQueryId != 0)
        SaveListsStatus();
    // Query 12 gives the name ArdoItemsView12, so each query has its own stored state.
    SetViewName("ArdoItemsView" + juce::String(queryId));
    fQueryId = queryId;
    RemoveAllTabs();
    // Hidden while tabs come and go, then set back to what it was, so a view that was hidden stays
    // hidden.
    const bool wasVisible = isVisible();
    setVisible(false);

    const int userId = ArdoLoginData::GetInstance().GetUserId();
    ArdoQueryExecuter executer(userId);
    executer.SetParameterText(parameterText);
    const int pages = executer.Execute(queryId, *this, page, countPages, selection);
    const std::wstring result = executer.GetParameterText();
    if (pageCount != nullptr)
        *pageCount = pages;
    // A query without results still shows one empty list of its object type, if that type has a
    // name.
    if (getNumTabs() == 0)
        EnsureListTab(executer.GetQueryObjectType(), 0, 0);
    // Query 1 takes the logged-in user as context; other queries take the first user among their
    // parameters.
    const int contextId = queryId == 1 ? userId : executer.GetFirstParameterUserId();
    for (TwItemsList* list : Lists())
        list->SetContextId(contextId);
    if (TwItemsList* current = GetList(getCurrentTabIndex()))
        current->RefreshContent();
    // Lists first, then the view, whose state picks the tab to bring to the front.
    if (fStatusEnabled) {
        for (TwItemsList* list : Lists())
            states.LoadStatus(list);
        states.LoadStatus(this);
    }
    setVisible(wasVisible);
    return result;
}

void ArdoItemsView::ItemFound(ArdoItem* item)
{
    FindOrCreateList(item->GetType(), ViewSecondaryTypeOf(item), item->GetTypeName(), item->GetCEId())->AddItem(item);
}

TwItemsList* ArdoItemsView::FindList(int itemType, int secondaryType, int ceId) const
{
    // All three parts must match: (4, 2, 7) and (4, 2, 9) are different lists.
    for (TwItemsList* list : Lists())
        if (list->GetItemType() == itemType && list->GetSecondaryType() == secondaryType && list->GetCEId() == ceId)
            return list;
    return nullptr;
}

TwItemsList* ArdoItemsView::FindOrCreateList(int itemType, int secondaryType, const std::wstring& label, int ceId)
{
    if (TwItemsList* found = FindList(itemType, secondaryType, ceId))
        return found;
    auto* list = new TwItemsList(itemType, secondaryType, ceId);
    list->SetBorder(kListBorder);
    // Adding the first tab makes it current and triggers currentTabChanged. The flag stops that
    // from overwriting the stored tab before it has been loaded.
    fBuilding = true;
    // The last argument gives the list to the tabbed component, which deletes it when the tab is
    // removed.
    addTab(juce::String(label.c_str()), kTabColour, list, true);
    fBuilding = false;
    list->AddListener(this);
    list->SetOwnerView(this);
    if (fStatusEnabled)
        ArdoDisplayStatusManager::GetInstance().AddComponent(list);
    return list;
}

void ArdoItemsView::EnsureListTab(int itemType, int secondaryType, int ceId)
{
    const std::wstring label = itemType == kObjFuncType ? ArdoGlobalData::GetInstance().GetObjFuncTypeName(secondaryType)
                                                        : ArdoItem::TypeName(itemType);
    // A type without a name gets no tab.
    if (!label.empty())
        FindOrCreateList(itemType, secondaryType, label, ceId);
}

void ArdoItemsView::RemoveAllTabs()
{
    // Listeners hear of the empty selection while the lists still exist, so they can let go of the
    // old item in time.
    fListeners.Call(nullptr, [](ArdoItemsViewListener& listener) { listener.SelectionChanged(nullptr); });
    // The status manager must forget the lists before clearTabs deletes them.
    if (fStatusEnabled)
        for (TwItemsList* list : Lists())
            ArdoDisplayStatusManager::GetInstance().RemoveComponent(list);
    fBuilding = true;
    clearTabs();
    fBuilding = false;
}

void ArdoItemsView::SelectItem(int itemType, int secondaryType, int ceId, int itemId, bool focus)
{
    TwItemsList* list = FindList(itemType, secondaryType, ceId);
    if (list == nullptr)
        return;
    if (focus)
        list->grabKeyboardFocus();
    list->SelectItem(itemId);
}

void ArdoItemsView::DeselectAll()
{
    // Id 0 stands for no item; only the front list is affected.
    if (TwItemsList* list = GetList(getCurrentTabIndex()))
        list->SelectItem(0);
}

ArdoItem* ArdoItemsView::GetSelectedItem() const
{
    const TwItemsList* list = GetList(getCurrentTabIndex());
    return list != nullptr ? list->GetSelectedItem() : nullptr;
}

const std::vector<ArdoItem*>& ArdoItemsView::GetItemsOfType(int itemType, int secondaryType) const
{
    // The CE is not compared, so when a type has tabs for two CEs the leftmost one answers. The
    // result refers to that list's own vector and ends with the list.
    for (TwItemsList* list : Lists())
        if (list->GetItemType() == itemType && (itemType != kObjFuncType || list->GetSecondaryType() == secondaryType))
            return list->GetItems();
    // A member rather than a local, so the returned reference outlives the call.
    return fEmptyItems;
}

void ArdoItemsView::SaveListsStatus()
{
    for (TwItemsList* list : Lists())
        ArdoDisplayStatusManager::GetInstance().SaveStatus(list);
    ArdoDisplayStatusManager::GetInstance().SaveStatus(this);
}

void ArdoItemsView::SetStatusEnabled(bool enabled)
{
    fStatusEnabled = enabled;
    if (enabled)
        ArdoDisplayStatusManager::GetInstance().AddComponent(this);
    else
        ArdoDisplayStatusManager::GetInstance().RemoveComponent(this);
}

void ArdoItemsView::currentTabChanged(int index, const juce::String&)
{
    // Index -1 means that no tab is left, so there is no choice to remember.
    if (!fBuilding && index != -1)
        ArdoDisplayStatusManager::GetInstance().SaveStatus(this);
}

void ArdoItemsView::SelectionChanged(ArdoItem* item)
{
    fListeners.Call(this, [&](ArdoItemsViewListener& listener) { listener.SelectionChanged(item); });
}

void ArdoItemsView::ItemDoubleClicked(ArdoItem* item)
{
    fListeners.Call(this, [&](ArdoItemsViewListener& listener) { listener.ItemDoubleClicked(item); });
}

std::wstring ArdoItemsView::GetStatus()
{
    juce::XmlElement element("ITEMSVIEW");
    if (const TwItemsList* current = GetList(getCurrentTabIndex())) {
        // Stores the kind of list instead of the tab index, because the tab order depends on what
        // the next run finds.
        element.setAttribute("ActiveItemType", current->GetItemType());
        element.setAttribute("ActiveObjFuncType", current->GetSecondaryType());
    }
    return element.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()).toWideCharPointer();
}

void ArdoItemsView::SetStatus(const std::wstring& status)
{
    const std::unique_ptr<juce::XmlElement> element = ArdoParseStateXml(status);
    if (element == nullptr || !element->hasTagName("ITEMSVIEW"))
        return;
    const int type = element->getIntAttribute("ActiveItemType", 0);
    const int secondary = element->getIntAttribute("ActiveObjFuncType", 0);
    // The CE is not part of the state, so the first tab of the stored kind is chosen. Without a
    // match the current tab stays.
    for (int i = 0; i < getNumTabs(); ++i)
        if (const TwItemsList* list = GetList(i); list != nullptr && list->GetItemType() == type &&
                                                  list->GetSecondaryType() == secondary) {
            setCurrentTabIndex(i, true);
            return;
        }
}

void ArdoItemsView::ItemsModified(const std::vector<ArdoItem*>& items)
{
    const std::vector<TwItemsList*> lists = Lists();
    // When one list holds one of the items, all lists are refreshed; otherwise none is.
    if (std::none_of(lists.begin(), lists.end(), [&](TwItemsList* list) { return list->ContainsAny(items); }))
        return;
    for (TwItemsList* list : lists)
        list->RefreshContent();
}

void ArdoItemsView::ItemsDeleted(const std::vector<ArdoItem*>& items)
{
    const std::vector<TwItemsList*> lists = Lists();
    if (std::none_of(lists.begin(), lists.end(), [&](TwItemsList* list) { return list->ContainsAny(items); }))
        return;
    for (TwItemsList* list : lists) {
        // Every item is offered to every list, also to those without it, and each list is
        // refreshed once at the end.
        for (ArdoItem* item : items)
            list->RemoveItem(item);
        list->RefreshContent();
    }
}

#pragma once

// The result of a stored query as tabs: one item list per kind of item
// found (item type, function-object type for function objects, and CE).
// The view follows the server's updates, remembers for each query the tab
// that was in front, and has its lists remember their column layouts, both
// as display state under keys that name the query. Message thread only.

#include "ArdoDisplayStatusManager.h"
#include "ArdoItemContainer.h"
#include "ArdoQueryExecuter.h"
#include "TwItemsList.h"
#include "TwListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

class ArdoItemsView : public juce::TabbedComponent,
                      public TwItemsList::TwItemsListListener,
                      public ArdoQueryExecuterListener,
                      public ArdoComponentStatus,
                      public ArdoItemContainer {
public:
    class ArdoItemsViewListener {
    public:
        virtual ~ArdoItemsViewListener() = default;
        virtual void SelectionChanged(ArdoItem* item) { (void)item; }
        virtual void ItemDoubleClicked(ArdoItem* item) { (void)item; }
    };

    ArdoItemsView();
    ~ArdoItemsView() override;

    // Runs the query into new tabs; answers the parameter text of the run
    // and, through `pageCount`, the number of pages the server reported.
    std::wstring ExecuteQuery(int queryId, const std::wstring& parameterText, int page, bool countPages,
                              int* pageCount, const std::vector<ArdoItem*>* selection);
    int GetQueryId() const { return fQueryId; }

    void SelectItem(int itemType, int secondaryType, int ceId, int itemId, bool focus);
    void DeselectAll();
    ArdoItem* GetSelectedItem() const;
    const std::vector<ArdoItem*>& GetItemsOfType(int itemType, int secondaryType) const;
    void SaveListsStatus();
    void SetStatusEnabled(bool enabled);
    void AddListener(ArdoItemsViewListener* listener) { fListeners.Add(listener); }
    void RemoveListener(ArdoItemsViewListener* listener) { fListeners.Remove(listener); }

    TwItemsList* FindList(int itemType, int secondaryType, int ceId) const;
    TwItemsList* FindOrCreateList(int itemType, int secondaryType, const std::wstring& label, int ceId);
    void RemoveAllTabs();
    void EnsureListTab(int itemType, int secondaryType, int ceId);
    TwItemsList* GetList(int tab) const;

    // juce::TabbedComponent
    void currentTabChanged(int index, const juce::String& name) override;
    // TwItemsList::TwItemsListListener
    void SelectionChanged(ArdoItem* item) override;
    void ItemDoubleClicked(ArdoItem* item) override;
    // ArdoQueryExecuterListener
    void ItemFound(ArdoItem* item) override;
    // ArdoComponentStatus
    std::wstring GetStatus() override;
    void SetStatus(const std::wstring& status) override;
    // ArdoItemContainer
    void ItemsModified(const std::vector<ArdoItem*>& items) override;
    void ItemsAdded(const std::vector<ArdoItem*>&) override {}
    void ItemsDeleted(const std::vector<ArdoItem*>& items) override;

private:
    void SetViewName(const juce::String& name);
    std::vector<TwItemsList*> Lists() const;

    TwListenerList<ArdoItemsViewListener> fListeners;
    bool fBuilding = false;
    int fQueryId = 0;
    bool fStatusEnabled = false;
    const std::vector<ArdoItem*> fEmptyItems;
};

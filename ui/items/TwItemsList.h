#pragma once

// The list of the items of one type: a table with the columns of the type's
// item display, or a grid of thumbnails. It runs stored queries into itself
// (with paging), sorts by the clicked column, tells its listeners the
// selection, opens the type's context menu, previews the clicked item,
// keeps its column layout as display state, shows the insertion point while
// its own rows are dragged over it, and after every query has the
// thumbnails of its items fetched in the background.
//
// Everything type-specific is asked of the type's item display each time.
// Message thread only, but RefreshContent may be called from any thread.

#include "ArdoDisplayStatusManager.h"
#include "ArdoItemSorter.h"
#include "ArdoQueryExecuter.h"
#include "ArdoThumbnailsPanel.h"
#include "TwListenerList.h"

#include <boost/thread/mutex.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

class ArdoItem;
class ArdoItemsView;

class TwItemsList : public juce::Component,
                    public juce::TableListBoxModel,
                    public ArdoQueryExecuterListener,
                    public ArdoThumbnailsPanel::ArdoThumbnailsPanelListener,
                    public juce::Timer,
                    public juce::DragAndDropContainer,
                    public juce::DragAndDropTarget,
                    public ArdoComponentStatus,
                    public juce::AsyncUpdater {
public:
    class TwItemsListListener {
    public:
        virtual ~TwItemsListListener() = default;
        virtual void SelectionChanged(ArdoItem* item) { (void)item; }
        virtual void ItemDoubleClicked(ArdoItem* item) { (void)item; }
    };

    // The insertion indicator: a red bar over the row before which a drop
    // would go, or a red frame around a row.
    class InsertPointHighlight : public juce::Component {
    public:
        InsertPointHighlight();
        void paint(juce::Graphics& g) override;
        int fRow = 0;
        bool fInsertion = true;
    };

    // The background fetch of the thumbnails of a list's items (one at a
    // time in the process).
    class ThumbnailDownloader;

    TwItemsList(int itemType, int secondaryType, int ceId);
    ~TwItemsList() override;

    void SetDisplayMode(int mode);
    int GetDisplayMode() const { return fDisplayMode; }
    void SetItemType(int type);
    int GetItemType() const { return fItemType; }
    int GetSecondaryType() const { return fSecondaryType; }
    int GetCEId() const { return fCEId; }
    void SetBorder(int pixels);
    void SetPreviewOnClick(bool on) { fPreviewOnClick = on; }
    bool GetPreviewOnClick() const { return fPreviewOnClick; }
    void SetOwnerView(ArdoItemsView* view) { fOwnerView = view; }
    void SetStatusEnabled(bool enabled) { fStatusEnabled = enabled; }
    bool IsStatusEnabled() const { return fStatusEnabled; }
    void SetContextId(int id) { fContextId = id; }
    int GetContextId() const { return fContextId; }
    void AddListener(TwItemsListListener* listener);
    void RemoveListener(TwItemsListListener* listener);

    // Items are matched by type and id. False, the item untouched, when an
    // item of its type and id is listed.
    bool AddItem(ArdoItem* item);
    bool RemoveItem(ArdoItem* item);
    void Clear();
    const std::vector<ArdoItem*>& GetItems() const { return fItems; }
    bool ContainsAll(const std::vector<ArdoItem*>& items) const;
    bool ContainsAny(const std::vector<ArdoItem*>& items) const;
    void RefreshContent();

    void GetSelectedItems(std::vector<ArdoItem*>& items) const;
    ArdoItem* GetSelectedItem() const;
    // Id 0 deselects every row (table only); another id adds its item to the
    // selection.
    bool SelectItem(int id);
    bool IsSortedForwards() const;
    bool CanReorderSelection() const;

    int RunQuery(int queryId, int page, bool countPages, const std::vector<ArdoItem*>* selection);
    int RunQueryPage(int page, bool countPages, const std::vector<ArdoItem*>* selection);
    int RerunQuery(const std::vector<ArdoItem*>* selection);

    void SaveLayout(juce::XmlElement& element) const;
    void RestoreLayout(const juce::XmlElement& element);

    void SetDropHighlight(bool on, bool insertionMode);
    void RemoveDropHighlight();
    bool IsDropHighlightOn() const { return fDropHighlightOn; }
    const InsertPointHighlight* GetHighlight() const { return fHighlight.get(); }
    const std::vector<ArdoItem*>& GetDraggedItems() const { return fDraggedItems; }

    void ShowContextMenu();
    void ShowPreview(ArdoItem* item);
    bool IsPreviewShown() const { return fPreviewBox != nullptr; }
    void UpdateName();
    void NotifySelection(ArdoItem* item);

    juce::TableListBox* GetTable() const { return fTable.get(); }
    ArdoThumbnailsPanel* GetThumbnailsPanel() const { return fThumbnails.get(); }

    // juce::Component
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    void resized() override;

    // juce::TableListBoxModel
    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell(int, int, bool, juce::Component*) override { return nullptr; }
    void cellClicked(int row, int columnId, const juce::MouseEvent& event) override;
    void cellDoubleClicked(int row, int columnId, const juce::MouseEvent& event) override;
    void sortOrderChanged(int columnId, bool forwards) override;
    int getColumnAutoSizeWidth(int) override { return 0; }
    juce::String getCellTooltip(int, int) override { return {}; }
    void selectedRowsChanged(int lastRowSelected) override;
    juce::var getDragSourceDescription(const juce::SparseSet<int>& rows) override;

    // ArdoQueryExecuterListener
    void ItemFound(ArdoItem* item) override;
    void QueryDone() override;

    // ArdoThumbnailsPanel::ArdoThumbnailsPanelListener
    void SelectionChanged() override;
    void ThumbnailClicked(ArdoThumbnailViewComp* cell, const juce::MouseEvent& event) override;

    // juce::Timer
    void timerCallback() override;

    // juce::DragAndDropTarget
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

    // ArdoComponentStatus
    std::wstring GetStatusKey() const override;
    std::wstring GetStatus() override;
    void SetStatus(const std::wstring& status) override;

    // juce::AsyncUpdater
    void handleAsyncUpdate() override;

private:
    void BuildTable();
    void BuildView();
    void UpdateContent();
    void ClosePreview();
    void SelectRowOf(ArdoItem* item);
    // Clicks of rows and cells: the context menu, or the preview of the item
    // when exactly `selectedCount` is one.
    void Clicked(const juce::MouseEvent& event, int selectedCount, ArdoItem* item);
    void StartThumbnailDownloader();
    void StopThumbnailDownloader();
    int Run(const std::vector<ArdoItem*>* selection);

    std::unique_ptr<juce::TableListBox> fTable;
    int fItemType = 0;
    int fSecondaryType = 0;
    int fQueryId = 0;
    int fCEId = 0;
    int fPage = 0;
    bool fCountPages = false;
    std::vector<ArdoItem*> fItems;
    TwListenerList<TwItemsListListener> fListeners;
    ArdoItemSorter fSorter;
    int fBorder = 0;
    int fDisplayMode = 0;
    std::unique_ptr<ArdoThumbnailsPanel> fThumbnails;
    std::unique_ptr<juce::CallOutBox> fPreviewBox;
    std::unique_ptr<juce::Component> fPreview;
    bool fPreviewOnClick = false;
    boost::mutex fListMutex;
    std::unique_ptr<InsertPointHighlight> fHighlight;
    bool fDropHighlightOn = false;
    bool fInsertionMode = true;
    std::vector<ArdoItem*> fDraggedItems;
    ArdoItemsView* fOwnerView = nullptr;
    bool fStatusEnabled = false;
    int fContextId = 0;
};

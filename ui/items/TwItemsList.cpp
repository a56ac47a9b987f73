/*
 * Lists items of one type in a sortable table or a thumbnail grid, holding one reference to each
 * entry of fItems. Running a query empties the list; ItemFound() takes in the matching results,
 * and QueryDone() starts a background thread that downloads their thumbnails. Table rows are
 * indexes into fItems, so a change to the vector must be followed by an update of the table, and
 * selections that should survive a sort are kept as item pointers. Clicks of both views meet in
 * Clicked(), which opens the menu or the preview. The list's mutex is taken before the
 * process-wide slot mutex, while the download thread takes just the latter.
 */
#include "TwItemsList.h"

#include "ArdoItem.h"
#include "ArdoItemDisplay.h"
#include "ArdoItemTypes.h"
#include "ArdoItemsView.h"
#include "ArdoLoginData.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "DLRepositorioLocal.h"
#include "SoapAttachments.h"
#include "TwLocalFolder.h"

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/thread.hpp>

#include <algorithm>
#include <atomic>

namespace {

constexpr juce::uint32 kFocusedSelection = 0xFFADD8E6;
constexpr juce::uint32 kUnfocusedSelection = 0xFFD3D3D3;
constexpr int kRightButtonFlag = 32;
constexpr int kPreviewCheckMs = 200;
constexpr int kPreviewSize = 300;

// The function-object type of an item of type 4, else 0.
int SecondaryTypeOf(ArdoItem* item)
{
    // An item of type 4 that is not an ArdoItemObjFunc makes the cast null and counts as 0 too.
    const auto* objFunc = item->GetType() == 4 ? dynamic_cast<const ArdoItemObjFunc*>(item) : nullptr;
    return objFunc != nullptr ? objFunc->GetObjFuncType() : 0;
}

// An item is its type and id: objects of two types may share an id.
bool SameItem(const ArdoItem* a, const ArdoItem* b) { return a->GetType() == b->GetType() && a->GetId() == b->GetId(); }

// The preview shown in the call-out: the image scaled into a black square.
class PreviewImage : public juce::Component {
public:
    // The call-out box fits itself around the size of its content, so the size must be set before
    // the box is made.
    explicit PreviewImage(const juce::Image& image) : fImage(image) { setSize(kPreviewSize, kPreviewSize); }
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colours::black);
        if (fImage.isValid())
            g.drawImage(fImage, getLocalBounds().toFloat(), juce::RectanglePlacement::centred);
    }

private:
    juce::Image fImage;
};

}  // namespace

// Thumbnail downloader ------------------------------------------------------------------

// One downloader runs in the process at a time; the slot that holds it is
// guarded by one process-wide mutex. The slot shares the record with a
// starter that waits for its thread, so the thread handle lives until the
// wait has returned.
class TwItemsList::ThumbnailDownloader {
public:
    ThumbnailDownloader(const std::vector<ArdoItem*>& items, TwItemsList* list) : fItems(items), fList(list)
    {
        // The thread works on its own copy of the vector with its own references, so the list may
        // be cleared while it runs.
        ArdoRetainItems(fItems);
    }
    virtual ~ThumbnailDownloader()
    {
        ArdoReleaseItems(fItems);
        // When the thread drops the last reference, this destructor runs on that very thread,
        // which cannot join itself. After a join by a waiting party the handle is no longer
        // joinable and nothing is left to do.
        if (fThread.joinable())
            fThread.detach();  // the thread's own last step
    }

    class ThumbnailDownloaderData {
    public:
        explicit ThumbnailDownloaderData(ThumbnailDownloader* downloader) : fDownloader(downloader) {}
        void operator()() const;

    private:
        // A plain pointer is enough, as the slot keeps the downloader alive until operator()
        // itself empties it.
        ThumbnailDownloader* fDownloader;
    };

    // Callers hold SlotMutex() while they use the returned reference.
    static std::shared_ptr<ThumbnailDownloader>& Slot()
    {
        static std::shared_ptr<ThumbnailDownloader> slot;
        return slot;
    }
    static boost::mutex& SlotMutex()
    {
        static boost::mutex mutex;
        return mutex;
    }

    // Clears the run flag and wakes the thread where it waits for a busy
    // item: it ends after the download it is in, if any.
    void Stop()
    {
        // The flag changes under the mutex that TakeBusy() waits with, so a stop cannot slip in
        // between its test of fRun and its wait.
        const boost::mutex::scoped_lock lock(fWaitMutex);
        fRun = false;
        fWake.notify_all();
    }

    // Takes the item's busy flag, trying again every second while another
    // party holds it; false, without the flag, once the downloader is told
    // to stop while it waits.
    bool TakeBusy(ArdoItem* item)
    {
        boost::mutex::scoped_lock lock(fWaitMutex);
        // The busy flag is tried before fRun, so a free item is taken even after a stop. Stop() is
        // what signals fWake; an item freed by another party is noticed at the next one-second
        // try.
        while (!item->TrySetBusy()) {
            if (!fRun)
                return false;
            fWake.wait_for(lock, boost::chrono::seconds(1));
        }
        return true;
    }

    boost::thread fThread;
    std::vector<ArdoItem*> fItems;
    // Used just for comparison, to tell which list started the download; the thread does not reach
    // into the list.
    TwItemsList* fList;
    // Atomic because the download loop reads it without holding fWaitMutex.
    std::atomic<bool> fRun{true};
    boost::mutex fWaitMutex;
    boost::condition_variable fWake;
};

void TwItemsList::ThumbnailDownloader::ThumbnailDownloaderData::operator()() const
{
    {
        // The inner block ends the call and its helpers before the slot is emptied below, since
        // from then on another downloader may start.
        ArdoServerCall call;
        const DLRepositorioLocal repository(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName()));
        SoapUserContext files(repository.GetBinariesPath(true));
        for (ArdoItem* item : fDownloader->fItems) {
            if (!fDownloader->fRun)
                break;
            // A separate command for each item keeps its busy flag held just for its own download
            // and lets fRun be looked at in between.
            SCDownloadBinThumbnails command;
            SDInfoBinaries record;
            record.SetId(item->GetId());
            command.AddRecordParam0(record);
            // The binaries' display and their check-in and check-out hold
            // the flag while they use the files.
            if (!fDownloader->TakeBusy(item))
                break;
            call.Execute(command, &files, false);
            item->ClearBusy();
        }
    }
    // Takes over the slot's reference, so that the downloader is deleted at the end of this
    // function unless a waiting thread still shares it. That happens after the unlock, which keeps
    // the release of the items out of the process-wide lock. fDownloader must not be used after
    // the swap.
    std::shared_ptr<ThumbnailDownloader> mine;
    boost::mutex::scoped_lock lock(SlotMutex());
    if (Slot().get() == fDownloader)
        mine.swap(Slot());
    lock.unlock();
}

// Stops the running downloader and waits for its end; the slot's lock is
// given up while waiting, as the thread takes it at its end.
static void StopRunningDownloader(boost::mutex::scoped_lock& slotLock, TwItemsList* onlyOf)
{
    std::shared_ptr<TwItemsList::ThumbnailDownloader> running = TwItemsList::ThumbnailDownloader::Slot();
    // A null onlyOf stops the downloader of whichever list runs one; otherwise another list's
    // downloader is left running.
    if (!running || (onlyOf != nullptr && running->fList != onlyOf))
        return;
    slotLock.unlock();
    running->Stop();
    // A thread that joins itself would wait for ever, so this is raised as an error instead.
    if (running->fThread.get_id() == boost::this_thread::get_id())
        throw boost::thread_resource_error(EDEADLK, "a thumbnail downloader cannot wait for itself");
    if (running->fThread.joinable())
        running->fThread.join();
    // The caller gets the lock back as it gave it, but the slot may have changed during the wait
    // and has to be read again.
    slotLock.lock();
}

void TwItemsList::StartThumbnailDownloader()
{
    // Stays held through the wait, so a start and a stop of the same list cannot overlap. The
    // thread does not take this mutex, so it can still finish.
    boost::mutex::scoped_lock listLock(fListMutex);
    boost::mutex::scoped_lock slotLock(ThumbnailDownloader::SlotMutex());
    if (ThumbnailDownloader::Slot()) {
        StopRunningDownloader(slotLock, nullptr);
        // While the slot's lock was open, another list may have put its own downloader there; this
        // start then gives way to it.
        if (ThumbnailDownloader::Slot())
            return;
    }
    auto downloader = std::make_shared<ThumbnailDownloader>(fItems, this);
    ThumbnailDownloader::Slot() = downloader;
    // The slot's lock is still held, and the thread needs it to empty the slot, so the handle is
    // stored before the thread can reach its last step.
    downloader->fThread = boost::thread(ThumbnailDownloader::ThumbnailDownloaderData(downloader.get()));
}

// Returns after the thread has ended, which can take as long as the download in progress.
void TwItemsList::StopThumbnailDownloader()
{
    boost::mutex::scoped_lock listLock(fListMutex);
    boost::mutex::scoped_lock slotLock(ThumbnailDownloader::SlotMutex());
    StopRunningDownloader(slotLock, this);
}

// The indicator ---------------------------------------------------------------------------

TwItemsList::InsertPointHighlight::InsertPointHighlight()
{
    setSize(100, 12);
    setAlwaysOnTop(true);
    // The indicator lies over the rows, so it has to let the mouse through to the table.
    setInterceptsMouseClicks(false, false);
}

void TwItemsList::InsertPointHighlight::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour(0xFFFF0000u));
    // A bar along the top edge means a drop between rows; a frame means a drop onto the row.
    if (fInsertion)
        g.fillRect(0, 0, getWidth(), 2);
    else
        g.drawRect(getLocalBounds(), 2);
}

// The list ------------------------------------------------------------------------------

TwItemsList::TwItemsList(int itemType, int secondaryType, int ceId)
    : ArdoComponentStatus(static_cast<juce::Component&>(*this)),
      fItemType(itemType),
      fSecondaryType(secondaryType),
      fCEId(ceId)
{
    UpdateName();
    BuildTable();
}

TwItemsList::~TwItemsList()
{
    // A refresh posted by another thread must not arrive once the destruction has begun.
    cancelPendingUpdate();
    StopThumbnailDownloader();
    // Dropped before Clear(), whose deselecting would otherwise report to listeners from a list
    // that is being destroyed.
    fListeners = {};
    ClosePreview();
    Clear();
    // The indicator is a child of the table and goes before it; the table uses this list as its
    // model and goes while the list is still whole.
    fHighlight.reset();
    fThumbnails.reset();
    fTable.reset();
}

void TwItemsList::UpdateName()
{
    // This name ends the key built by GetStatusKey(). Type 4, secondary type 2 and fCEId 7 give
    // "ArdoItemsList(4)(2)(7)".
    setName(juce::String::formatted("ArdoItemsList(%d)(%d)(%d)", fItemType, fSecondaryType, fCEId));
}

void TwItemsList::BuildTable()
{
    fTable = std::make_unique<juce::TableListBox>("table name", this);
    addAndMakeVisible(*fTable);
    fTable->setColour(juce::ListBox::outlineColourId, juce::Colour(0xFF808080u));
    fTable->setOutlineThickness(1);
    if (const ArdoItemDisplay* display = ArdoItemDisplay::GetDisplay(fItemType)) {
        juce::TableHeaderComponent& header = fTable->getHeader();
        const int count = display->GetColumnCount(fCEId);
        for (int i = 0; i < count; ++i) {
            // JUCE reserves column id 0 for "no column", so ids are the display's column index
            // plus one, and code that gets an id subtracts one. Columns start 60 wide, at least
            // 30, with no upper limit.
            header.addColumn(juce::String(display->GetColumnHeader(i, fCEId).c_str()), i + 1, 60, 30, -1,
                             juce::TableHeaderComponent::defaultFlags);
            // A width of 0 from the display keeps the default of 60.
            if (const int width = display->GetColumnWidth(i, fCEId); width != 0)
                header.setColumnWidth(i + 1, width);
        }
    }
    fTable->setMultipleSelectionEnabled(true);
    fTable->setRowHeight(18);
    fTable->setHeaderHeight(20);
    // The list's own size may not change after this, so the new table is given its bounds here.
    resized();
}

void TwItemsList::BuildView()
{
    // Mode 0 is the table and mode 1 the grid; another value leaves the list without a view, which
    // the other methods allow for.
    if (fDisplayMode == 0) {
        BuildTable();
    } else if (fDisplayMode == 1) {
        fThumbnails = std::make_unique<ArdoThumbnailsPanel>();
        addAndMakeVisible(*fThumbnails);
        // A change of mode keeps fItems, so the new grid is filled from what is already listed.
        for (ArdoItem* item : fItems) {
            fThumbnails->AddItem(item);
            fThumbnails->repaint();
        }
        fThumbnails->AddListener(this);
        resized();
        // Going back to the table does not turn this on again.
        fPreviewOnClick = false;
    }
}

// Rebuilds the view even when the mode stays the same; SetItemType() relies on that to get the
// columns of the new type. The items stay, but the selection is lost with the old view.
void TwItemsList::SetDisplayMode(int mode)
{
    fDropHighlightOn = false;
    if (fTable) {
        fHighlight.reset();
        fTable.reset();
    } else {
        fThumbnails.reset();
    }
    fDisplayMode = mode;
    BuildView();
}

void TwItemsList::SetItemType(int type)
{
    // Saved before anything changes, as both the status key and the column layout belong to the
    // old type.
    if (fStatusEnabled && !fItems.empty())
        ArdoDisplayStatusManager::GetInstance().SaveStatus(this);
    Clear();
    fItemType = type;
    UpdateName();
    SetDisplayMode(fDisplayMode);
}

void TwItemsList::SetBorder(int pixels)
{
    fBorder = pixels;
    resized();
}

void TwItemsList::AddListener(TwItemsListListener* listener) { fListeners.Add(listener); }

void TwItemsList::RemoveListener(TwItemsListListener* listener) { fListeners.Remove(listener); }

void TwItemsList::resized()
{
    const juce::Rectangle<int> area = getLocalBounds().reduced(fBorder);
    if (fTable)
        fTable->setBounds(area);
    else if (fThumbnails)
        fThumbnails->setBounds(area);
}

void TwItemsList::focusOfChildComponentChanged(FocusChangeType)
{
    // Runs when focus comes as well as when it goes; the repaint is needed because the colour of
    // selected rows depends on focus.
    NotifySelection(GetSelectedItem());
    repaint();
}

// Items ---------------------------------------------------------------------------------

bool TwItemsList::AddItem(ArdoItem* item)
{
    if (item == nullptr ||
        std::any_of(fItems.begin(), fItems.end(), [&](ArdoItem* listed) { return SameItem(listed, item); }))
        return false;
    // This reference belongs to fItems; a thumbnail cell takes one of its own.
    item->Retain();
    fItems.push_back(item);
    // The panel just gets a new cell here, which is placed at the next UpdateContent() or resize.
    if (fThumbnails)
        fThumbnails->AddItem(item);
    else if (fTable)
        fTable->updateContent();
    return true;
}

bool TwItemsList::RemoveItem(ArdoItem* item)
{
    if (item == nullptr)
        return false;
    const auto found = std::find_if(fItems.begin(), fItems.end(), [&](ArdoItem* listed) { return SameItem(listed, item); });
    if (found == fItems.end())
        return false;
    const int row = static_cast<int>(found - fItems.begin());
    // Deselected while the row still stands for this item; after the erase the same number would
    // mean its successor.
    if (fTable && fTable->isRowSelected(row))
        fTable->deselectRow(row);
    ArdoItem* listed = *found;
    fItems.erase(found);
    if (fThumbnails)
        fThumbnails->RemoveItem(listed);
    // Released last, since it may be the last reference and the panel still compares with the item
    // above. It is the listed object that is released, which need not be the one passed in.
    listed->Release();
    if (fTable)
        fTable->updateContent();
    return true;
}

void TwItemsList::Clear()
{
    // Deselecting comes first, while the rows still match items that exist, because it reports a
    // selection change.
    if (fTable)
        fTable->deselectAllRows();
    else if (fThumbnails)
        fThumbnails->DeselectAll();
    if (fThumbnails)
        fThumbnails->Clear();
    std::vector<ArdoItem*> items;
    // The list is already empty when the references go, so nothing called during the release can
    // find a dying item in it.
    items.swap(fItems);
    ArdoReleaseItems(items);
    if (fTable)
        fTable->updateContent();
}

bool TwItemsList::ContainsAll(const std::vector<ArdoItem*>& items) const
{
    // An empty vector gives false here, where all_of alone would say true.
    return !items.empty() && std::all_of(items.begin(), items.end(), [&](ArdoItem* item) {
        return std::any_of(fItems.begin(), fItems.end(), [&](ArdoItem* listed) { return SameItem(listed, item); });
    });
}

bool TwItemsList::ContainsAny(const std::vector<ArdoItem*>& items) const
{
    return std::any_of(items.begin(), items.end(), [&](ArdoItem* item) {
        return std::any_of(fItems.begin(), fItems.end(), [&](ArdoItem* listed) { return SameItem(listed, item); });
    });
}

void TwItemsList::UpdateContent()
{
    if (fTable)
        fTable->updateContent();
    else if (fThumbnails)
        fThumbnails->resized();
}

// Off the message thread only the asynchronous update is triggered.
void TwItemsList::RefreshContent()
{
    if (!juce::MessageManager::getInstance()->isThisTheMessageThread()) {
        // Several calls before the message thread gets to it are merged into one update, which
        // comes back here through handleAsyncUpdate().
        triggerAsyncUpdate();
        return;
    }
    UpdateContent();
    if (fTable) {
        const juce::TableHeaderComponent& header = fTable->getHeader();
        // Sorts again by the header's current column, so that added items move to their place;
        // this also restores the selection.
        sortOrderChanged(header.getSortColumnId(), header.isSortedForwards());
        fTable->repaint();
    } else if (fThumbnails) {
        fThumbnails->resized();
    }
}

void TwItemsList::handleAsyncUpdate() { RefreshContent(); }

// Selection -----------------------------------------------------------------------------

void TwItemsList::GetSelectedItems(std::vector<ArdoItem*>& items) const
{
    if (fTable) {
        // Items are appended in row order, and a selected row beyond the end of fItems is skipped.
        const juce::SparseSet<int> rows = fTable->getSelectedRows();
        for (int i = 0; i < rows.size(); ++i)
            if (const int row = rows[i]; row >= 0 && row < static_cast<int>(fItems.size()))
                items.push_back(fItems[static_cast<size_t>(row)]);
    } else if (fThumbnails) {
        fThumbnails->GetSelectedItems(items);
    }
}

ArdoItem* TwItemsList::GetSelectedItem() const
{
    if (fTable) {
        const int row = fTable->getLastRowSelected();
        return row >= 0 && row < static_cast<int>(fItems.size()) ? fItems[static_cast<size_t>(row)] : nullptr;
    }
    return fThumbnails ? fThumbnails->GetSelectedItem() : nullptr;
}

bool TwItemsList::SelectItem(int id)
{
    // Id 0 clears the selection of a table and succeeds; the thumbnail grid does not support it
    // and gives false.
    if (id == 0) {
        if (!fTable)
            return false;
        fTable->deselectAllRows();
        return true;
    }
    const auto found = std::find_if(fItems.begin(), fItems.end(), [&](ArdoItem* item) { return item->GetId() == id; });
    if (found == fItems.end())
        return false;
    // Cells are created in the order of fItems, so one index serves both views.
    const int row = static_cast<int>(found - fItems.begin());
    if (fTable) {
        // The last argument keeps other rows selected, so this adds to the selection.
        fTable->selectRow(row, false, false);
        fTable->scrollToEnsureRowIsOnscreen(row);
    } else if (fThumbnails) {
        fThumbnails->SelectIndex(row);
    }
    return true;
}

bool TwItemsList::IsSortedForwards() const { return fTable && fTable->getHeader().isSortedForwards(); }

bool TwItemsList::CanReorderSelection() const
{
    const ArdoItemDisplay* display = ArdoItemDisplay::GetDisplay(fItemType);
    if (display == nullptr || !fTable)
        return false;
    std::vector<ArdoItem*> selected;
    GetSelectedItems(selected);
    // Sort id 1 is the display's column 0; a table that is not sorted has id 0 and asks with -1.
    return display->CanReorder(fTable->getHeader().getSortColumnId() - 1, selected);
}

void TwItemsList::NotifySelection(ArdoItem* item)
{
    fListeners.Call(this, [&](TwItemsListListener& listener) { listener.SelectionChanged(item); });
}

void TwItemsList::selectedRowsChanged(int)
{
    // Both an empty and a multiple selection are reported as null.
    const bool one = fTable && fTable->getNumSelectedRows() == 1;
    NotifySelection(one ? GetSelectedItem() : nullptr);
}

void TwItemsList::SelectionChanged() { NotifySelection(GetSelectedItem()); }

// Queries -------------------------------------------------------------------------------

int TwItemsList::Run(const std::vector<ArdoItem*>* selection)
{
    // Drops the list's references before the query gets the selection, so items passed in it must
    // be held by someone else as well.
    Clear();
    ArdoQueryExecuter executer(ArdoLoginData::GetInstance().GetUserId());
    const int pages = executer.Execute(fQueryId, *this, fPage, fCountPages, selection);
    UpdateContent();
    return pages;
}

int TwItemsList::RunQuery(int queryId, int page, bool countPages, const std::vector<ArdoItem*>* selection)
{
    // Kept for RunQueryPage() and RerunQuery(), which repeat this query and therefore need one
    // call of this method first.
    fQueryId = queryId;
    fPage = page;
    fCountPages = countPages;
    return Run(selection);
}

int TwItemsList::RunQueryPage(int page, bool countPages, const std::vector<ArdoItem*>* selection)
{
    fPage = page;
    fCountPages = countPages;
    return Run(selection);
}

int TwItemsList::RerunQuery(const std::vector<ArdoItem*>* selection) { return Run(selection); }

void TwItemsList::ItemFound(ArdoItem* item)
{
    // Other results are dropped silently. A list with types 4 and 2 takes items of type 4 whose
    // function type is 2; for any other item type the list's secondary type must be 0.
    if (item->GetType() == fItemType && SecondaryTypeOf(item) == fSecondaryType)
        AddItem(item);
}

// May block until a running downloader, even another list's, has finished its current download.
void TwItemsList::QueryDone() { StartThumbnailDownloader(); }

// Painting ------------------------------------------------------------------------------

int TwItemsList::getNumRows() { return static_cast<int>(fItems.size()); }

void TwItemsList::paintRowBackground(juce::Graphics& g, int, int, int, bool selected)
{
    // Focus on a child such as the table counts as focus of the list.
    if (selected)
        g.fillAll(juce::Colour(hasKeyboardFocus(true) ? kFocusedSelection : kUnfocusedSelection));
}

void TwItemsList::paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool selected)
{
    const ArdoItemDisplay* display = ArdoItemDisplay::GetDisplay(fItemType);
    if (display == nullptr || row < 0 || row >= static_cast<int>(fItems.size()) || !fTable)
        return;
    ArdoItem* item = fItems[static_cast<size_t>(row)];
    const int column = columnId - 1;
    // A selected row keeps the background from paintRowBackground() instead of the cell's own
    // colour.
    if (!selected)
        g.fillAll(display->GetCellColour(item, column));
    int iconWidth = 0;
    const juce::TableHeaderComponent& header = fTable->getHeader();
    // The icon belongs to the first visible column, so it moves when the user reorders or hides
    // columns.
    if (header.getNumColumns(true) > 0 && header.getColumnIdOfIndex(0, true) == columnId) {
        const juce::Image icon = display->GetTypeIcon(item);
        if (icon.isValid()) {
            g.drawImageAt(icon, 0, 0);
            iconWidth = icon.getWidth();
        }
    }
    g.setFont(display->GetCellFont(item, column));
    g.setColour(display->GetTextColour(item, column));
    // Leaves two pixels on each side: a cell 100 wide with a 16-pixel icon has its text from 18 to
    // 98.
    g.drawText(juce::String(display->GetCellText(item, column).c_str()), iconWidth + 2, 0, width - iconWidth - 4,
               height, juce::Justification::centredLeft, true);
    g.setColour(juce::Colours::black.withAlpha(0.2f));
    g.fillRect(width - 1, 0, 1, height);
}

// Clicks, menu and preview --------------------------------------------------------------

void TwItemsList::Clicked(const juce::MouseEvent& event, int selectedCount, ArdoItem* item)
{
    if (fPreviewOnClick) {
        stopTimer();
        ClosePreview();
    }
    // The right button takes precedence over the preview, which needs exactly one selected item.
    if ((event.mods.getRawFlags() & kRightButtonFlag) != 0)
        ShowContextMenu();
    else if (fPreviewOnClick && selectedCount == 1)
        ShowPreview(item);
}

void TwItemsList::cellClicked(int row, int, const juce::MouseEvent& event)
{
    const int selected = fTable ? fTable->getNumSelectedRows() : 0;
    ArdoItem* item = row >= 0 && row < static_cast<int>(fItems.size()) ? fItems[static_cast<size_t>(row)] : nullptr;
    // With exactly one row selected the item comes from the selection, not from the row under the
    // mouse.
    Clicked(event, selected, selected == 1 && fTable ? GetSelectedItem() : item);
}

void TwItemsList::ThumbnailClicked(ArdoThumbnailViewComp* cell, const juce::MouseEvent& event)
{
    // The panel has updated its selection before this call, so the count already includes the
    // click.
    std::vector<ArdoThumbnailViewComp*> cells;
    if (fThumbnails)
        fThumbnails->GetSelectedCells(cells);
    Clicked(event, static_cast<int>(cells.size()), cell->GetItem());
}

void TwItemsList::cellDoubleClicked(int row, int, const juce::MouseEvent&)
{
    if (row < 0 || row >= static_cast<int>(fItems.size()))
        return;
    ArdoItem* item = fItems[static_cast<size_t>(row)];
    fListeners.Call(this, [&](TwItemsListListener& listener) { listener.ItemDoubleClicked(item); });
}

void TwItemsList::ShowContextMenu()
{
    const ArdoItemDisplay* display = ArdoItemDisplay::GetDisplay(fItemType);
    if (display == nullptr)
        return;
    std::vector<ArdoItem*> selected;
    GetSelectedItems(selected);
    // An empty selection is passed on too, and the display decides what to offer.
    display->ShowContextMenu(selected);
}

void TwItemsList::ClosePreview()
{
    // The box refers to its content without owning it, so it has to go first.
    fPreviewBox.reset();
    fPreview.reset();
}

void TwItemsList::ShowPreview(ArdoItem* item)
{
    stopTimer();
    ClosePreview();
    if (item == nullptr)
        return;
    // Remembered because showing the box can take the focus, which is handed back at the end.
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (const ArdoItemDisplay* display = ArdoItemDisplay::GetDisplay(item->GetType())) {
        fPreview = std::make_unique<PreviewImage>(display->GetPreviewImage(item));
        const juce::Rectangle<int> area = focused != nullptr ? focused->getScreenBounds() : getScreenBounds();
        // Without a parent the box opens on the desktop, which is why the area is in screen
        // coordinates.
        fPreviewBox = std::make_unique<juce::CallOutBox>(*fPreview, area, nullptr);
        fPreviewBox->setAlwaysOnTop(true);
        fPreviewBox->setWantsKeyboardFocus(false);
        fPreviewBox->setVisible(true);
        startTimer(kPreviewCheckMs);
    }
    if (focused != nullptr)
        focused->grabKeyboardFocus();
}

void TwItemsList::timerCallback()
{
    // The preview stays as long as the mouse is over the list; outside it, it closes within about
    // 200 ms.
    if (getLocalBounds().contains(getMouseXYRelative()))
        return;
    stopTimer();
    ClosePreview();
}

// Sorting -------------------------------------------------------------------------------

void TwItemsList::sortOrderChanged(int columnId, bool forwards)
{
    // Remembered as items, because the row numbers no longer fit after the sort.
    std::vector<ArdoItem*> selected;
    GetSelectedItems(selected);
    fSorter.SetSortColumn(columnId - 1, forwards);
    const ArdoItemSorter sorter(fSorter);
    // Compare() has to be a strict weak ordering, as std::sort demands, and items that compare
    // equal may change places.
    std::sort(fItems.begin(), fItems.end(), [&](ArdoItem* a, ArdoItem* b) { return sorter.Compare(a, b); });
    if (!fTable)
        return;
    fTable->updateContent();
    // The old row numbers now stand for other items, so the selection is emptied and rebuilt item
    // by item.
    fTable->deselectAllRows();
    for (ArdoItem* item : selected)
        SelectRowOf(item);
}

// Adds the row of that very item to the selection (SelectItem takes the
// first item with an id, whatever its type).
void TwItemsList::SelectRowOf(ArdoItem* item)
{
    const auto found = std::find(fItems.begin(), fItems.end(), item);
    if (found == fItems.end() || !fTable)
        return;
    const int row = static_cast<int>(found - fItems.begin());
    // Other rows stay selected, as sortOrderChanged() calls this once for each remembered item.
    fTable->selectRow(row, false, false);
    fTable->scrollToEnsureRowIsOnscreen(row);
}

// Drag and drop -------------------------------------------------------------------------

juce::var TwItemsList::getDragSourceDescription(const juce::SparseSet<int>&)
{
    // A snapshot from the start of the drag. It holds no references, so its pointers are good only
    // while something else keeps the items.
    fDraggedItems.clear();
    GetSelectedItems(fDraggedItems);
    const ArdoItemDisplay* display = ArdoItemDisplay::GetDisplay(fItemType);
    // JUCE does not start a drag for a void description, so a type without a display cannot be
    // dragged.
    return display != nullptr ? juce::var(juce::String(display->GetDragDescription(this).c_str())) : juce::var();
}

bool TwItemsList::isInterestedInDragSource(const SourceDetails& details)
{
    const ArdoItemDisplay* display = ArdoItemDisplay::GetDisplay(fItemType);
    return display != nullptr && display->IsInterestedInDrag(details, this);
}

void TwItemsList::itemDragMove(const SourceDetails& details)
{
    if (!fDropHighlightOn || !fTable)
        return;
    // The position is relative to the list. With a border of 5, the point (25, 45) is (20, 40) in
    // the table.
    const juce::Point<int> at = fTable->getLocalPoint(this, details.localPosition);
    // An insertion index is a gap between rows and may be one past the last; the other call names
    // the row under the mouse.
    const int row = fInsertionMode ? fTable->getInsertionIndexForPosition(at.x, at.y)
                                   : fTable->getRowContainingPosition(at.x, at.y);
    if (row == -1) {
        RemoveDropHighlight();
        return;
    }
    if (!fHighlight) {
        fHighlight = std::make_unique<InsertPointHighlight>();
        fTable->addAndMakeVisible(*fHighlight);
    }
    fHighlight->fRow = row;
    fHighlight->fInsertion = fInsertionMode;
    // True asks for a position relative to the table, which is the indicator's parent.
    fHighlight->setBounds(fTable->getRowPosition(row, true));
    fHighlight->repaint();
}

void TwItemsList::itemDragExit(const SourceDetails&) { RemoveDropHighlight(); }

void TwItemsList::itemDropped(const SourceDetails&)
{
    // Highlighting ends with the drop; a later drag needs SetDropHighlight() again.
    fDropHighlightOn = false;
    RemoveDropHighlight();
}

void TwItemsList::SetDropHighlight(bool on, bool insertionMode)
{
    if (!on && fHighlight)
        RemoveDropHighlight();
    // Turning it on merely arms it; the indicator appears with the next itemDragMove().
    fDropHighlightOn = on;
    fInsertionMode = insertionMode;
}

void TwItemsList::RemoveDropHighlight() { fHighlight.reset(); }

// Display state -------------------------------------------------------------------------

std::wstring TwItemsList::GetStatusKey() const
{
    juce::String key = getName();
    // Walks outwards and puts each name in front, skipping unnamed components: a list in "Left"
    // inside "Main" gets "Main/Left/" and its own name. With an owner view set, the walk starts
    // there and does not depend on the list's current parent.
    for (const juce::Component* up = fOwnerView != nullptr ? static_cast<const juce::Component*>(fOwnerView)
                                                            : getParentComponent();
         up != nullptr; up = up->getParentComponent())
        if (up->getName().isNotEmpty())
            key = up->getName() + "/" + key;
    return key.toWideCharPointer();
}

std::wstring TwItemsList::GetStatus()
{
    juce::XmlElement element("ITEMLISTLAYOUT");
    // The header's XML holds column order, widths and sorting. Without a table the element stays
    // empty, which SetStatus() ignores.
    if (fTable)
        if (auto layout = juce::parseXML(fTable->getHeader().toString()))
            element.addChildElement(layout.release());
    return element.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()).toWideCharPointer();
}

void TwItemsList::SetStatus(const std::wstring& status)
{
    if (!fTable)
        return;
    const std::unique_ptr<juce::XmlElement> element = juce::parseXML(juce::String(status.c_str()));
    // Text that does not parse, has another tag or holds no layout leaves the header as it is.
    if (element != nullptr && element->hasTagName("ITEMLISTLAYOUT") && element->getFirstChildElement() != nullptr)
        fTable->getHeader().restoreFromString(
            element->getFirstChildElement()->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()));
}

void TwItemsList::SaveLayout(juce::XmlElement& element) const
{
    // Written even without a table, so the caller's element has the tag in either mode;
    // RestoreLayout() skips it when it is empty.
    juce::XmlElement* layout = element.createNewChildElement("ITEMLISTLAYOUT");
    if (fTable)
        if (auto header = juce::parseXML(fTable->getHeader().toString()))
            layout->addChildElement(header.release());
}

void TwItemsList::RestoreLayout(const juce::XmlElement& element)
{
    if (!fTable)
        return;
    const juce::XmlElement* layout = element.getChildByName("ITEMLISTLAYOUT");
    if (layout != nullptr && layout->getFirstChildElement() != nullptr)
        fTable->getHeader().restoreFromString(
            layout->getFirstChildElement()->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()));
}

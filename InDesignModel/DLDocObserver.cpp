/*
 * Reacts to the host's commands on one document so that EI data, box ids, binary ids, tags and
 * page regions follow what the user does. Regular notifications reach Update, which sends command
 * events to OnCommand and hierarchy changes to OnItemsAdded or the page mover. Lazy ones reach
 * LazyUpdate, which settles the frames a batch command left in fPending and completes, undoes or
 * redoes the adding of a library element. fBatch, fNesting and fSavedSuspension span the events
 * before and after a command, so these events have to arrive in pairs.
 */
#include "DLDocObserver.h"

#include "ArdoAutotagPage.h"
#include "ArdoDPlaceProcessor.h"
#include "ArdoGlobalData.h"
#include "ArdoModelCommands.h"
#include "ArdoPrivileges.h"
#include "ArdoServerCall.h"
#include "DLDocumentEis.h"
#include "DLXMLContent.h"
#include "IArdoContentManager.h"
#include "IArdoEIContentManager.h"
#include "IClipboard.h"
#include "NewEiFromLibraryCmd.h"
#include "ArdoModelUtilsAccess.h"
#include "CTwDLTagIterator.h"
#include "DLDocument.h"
#include "DLItemHelpers.h"
#include "DLPageItem.h"
#include "HostClassIDs.h"
#include "HostGeometry.h"
#include "HostUtils.h"
#include "IArdoModelUtils.h"
#include "IArdoPageAutotagData.h"
#include "IArdoTagUtils.h"
#include "ICommand.h"
#include "ICommandData.h"
#include "IDataBase.h"
#include "IDocumentStructure.h"
#include "ITextModel.h"
#include "ILayoutUtils.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "OxPageItem.h"
#include "TwModelIDs.h"
#include "TwOxHostUtils.h"
#include "TwOxItemData.h"
#include "TwTranslate.h"

#include <map>
#include <set>

namespace {

// Command classes the observer follows.
enum : uint32_t {
    kCopyItemsCmd = 5126,
    kThreadCmd = 531,
    kThreadTextCmd = 25122,
    kClearPageDataCmd = 5133,
    kMovePagesToSpreadCmd = 1290,
    kMovePageInSpreadCmd = 1329,
    kMovePagesCmd = 1287,
    kShufflePagesCmd = 1332,
    kCopyMasterCmd = 5135,
    kDeleteCmd = 3843,
    kPlaceCmd = 5903,
    kReplaceContentCmd = 9484,
    kUngraphicCmd = 11294,
};
constexpr uint32_t kBatchCommands[] = {3845, 3847, 3852, 540, 530};
// Changes of the hierarchy notifications.
constexpr uint32_t kItemsAddedChange = 11289;
constexpr uint32_t kItemsRemovedChange = 1289;
// Classes of new page items and of placed content.
constexpr uint32_t kFrameClasses[] = {25089, 1025};
constexpr uint32_t kPlacedContentClasses[] = {5890, 9473, 26113, 26114, 26115, 26127};
constexpr PMIID IID_ITARGETSPREADDATA{1285};
constexpr int32_t kStateBefore = 0;
// Copies of boxes of EIs of these types get EIs of their own.
constexpr int32_t kLastSharedEiType = 100;
constexpr int32_t kCreateEisPrivilege = 52;
constexpr int32_t kEntityType = 6;
constexpr int32_t kStateDone = 2;

template <size_t N>
bool IsOneOf(uint32_t value, const uint32_t (&list)[N])
{
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

// A frame: the classes of new page items, and the stand-in host's own
// spline item, which plays their part.
bool IsFrameClass(uint32_t value) { return IsOneOf(value, kFrameClasses) || value == kSplineItemBoss.Get(); }

IArdoModelUtils* ModelUtils() { return ArdoQueryModelUtils(); }

bool Flag(bool (IArdoModelUtils::*getter)() const)
{
    InterfacePtr<IArdoModelUtils> utils(ModelUtils());
    return utils && (utils.get()->*getter)();
}

UIDRef ParentOf(const UIDRef& item) { return TwGetParentRef(item); }

void SetBinaryId(const UIDRef& item, int32_t id)
{
    TwOxItemData data(item);
    data.SetBinaryId(id);
}

}  // namespace

DLDocObserver::DLDocObserver(IPMUnknown* boss) : CObserver(boss, IID_IOBSERVER)
{
    fPageMover.SetDataBase(Document().GetDataBase());
}

UIDRef DLDocObserver::Document() const { return GetUIDRef(this); }

// Asked afresh on each call. The value 0 means no server document, and several methods below leave
// at once on it.
int32_t DLDocObserver::ServerDocumentId() const { return DLDocument(Document()).GetDocumentId(); }

namespace {

struct Protocol {
    PMIID id;
    ISubject::AttachmentType type;
};
// Attaching and detaching read the same table, because a detach must name the same attachment type
// as the attach. 11306 is attached both ways: Update handles its added items at once, LazyUpdate
// the ones collected during a batch. The last entry is lazy only and so is handled in LazyUpdate
// alone.
constexpr Protocol kProtocols[] = {{PMIID(11306), ISubject::kBothAttachments},
                                   {PMIID(11268), ISubject::kRegularAttachment},
                                   {PMIID(35841), ISubject::kRegularAttachment},
                                   {PMIID(4114), ISubject::kRegularAttachment},
                                   {PMIID(1281), ISubject::kRegularAttachment},
                                   {IID_ARDOIDCOMMANDPROTOCOL, ISubject::kLazyAttachment}};

}  // namespace

void DLDocObserver::AutoAttach()
{
    InterfacePtr<ISubject> subject(Document(), IID_ISUBJECT);
    for (const Protocol& p : kProtocols) {
        if (subject && !subject->IsAttached(this, p.id, IID_IDLDOCOBSERVER, p.type))
            subject->AttachObserver(this, p.id, IID_IDLDOCOBSERVER, p.type);
    }
}

void DLDocObserver::AutoDetach()
{
    InterfacePtr<ISubject> subject(Document(), IID_ISUBJECT);
    for (const Protocol& p : kProtocols) {
        if (subject && subject->IsAttached(this, p.id, IID_IDLDOCOBSERVER, p.type))
            subject->DetachObserver(this, p.id, IID_IDLDOCOBSERVER, p.type);
    }
}

void DLDocObserver::Update(ClassID theChange, ISubject*, PMIID protocol, void* changedBy)
{
    // Under the protocols attached here for regular notifications the changer is taken to be a
    // command. The cast is unchecked, so a new table entry must keep to that.
    auto* command = static_cast<ICommand*>(changedBy);
    if (command == nullptr)
        return;
    const uint32_t p = protocol.Get();
    if (p == 4114) {
        OnCommand(theChange, command);
        return;
    }
    const int32_t state = static_cast<int32_t>(command->GetCommandState());
    // New items are read after the command, when they exist. Regions of removed pages go before it
    // is done, while the pages can still be looked up.
    if (p == 11306 && theChange.Get() == kItemsAddedChange && state == kStateDone)
        OnItemsAdded(command);
    if ((p == 11268 || p == 11306) && theChange.Get() == kItemsRemovedChange && command->GetItemList().Length() > 0
        && state != kStateDone)
        fPageMover.DeleteRegionsOfPages(command->GetItemList());
}

// A command comes through here more than once, in different states. The tests are independent, not
// a chain, and several form pairs that open something before the command and close it afterwards.
void DLDocObserver::OnCommand(ClassID commandClass, ICommand* command)
{
    const uint32_t c = commandClass.Get();
    const int32_t state = static_cast<int32_t>(command->GetCommandState());
    const UIDList& items = command->GetItemList();
    InterfacePtr<IArdoModelUtils> utils(ModelUtils());

    // The updating flag covers the whole copy and the making of EIs after it. Meanwhile the text
    // hooks see no active story and refuse no edits.
    if (c == kCopyItemsCmd && state != kStateDone && utils)
        utils->SetUpdatingDocument(true);
    if (c == kCopyItemsCmd && state == kStateDone) {
        CreateEisForCopiedItems(command);
        if (utils)
            utils->SetUpdatingDocument(false);
    }
    // The frame a link command added to a thread takes its EI from the
    // thread at the next settling of the deferred placements.
    if (c == kThreadCmd && state == kStateDone && items.Length() == 2 && ServerDocumentId() != 0) {
        // The command names a frame or its text content.
        const UIDRef frame = TwGetEnclosingFrameOf(InterfacePtr<IPMUnknown>(items.GetRef(1), IID_IHIERARCHY));
        ArdoDPlaceProcessor::GetInstance().SetLinkedFrame(frame != UIDRef::gNull ? frame : items.GetRef(1));
    }
    if (c == kThreadTextCmd && state == kStateDone)
        PropagateThreadEi(command);
    if (c == kClearPageDataCmd && state == kStateDone) {
        for (int32_t i = 0; i < items.Length(); ++i) {
            InterfacePtr<IArdoPageAutotagData> page(items.GetRef(i), IID_IARDOPAGEAUTOTAGDATA);
            if (page)
                page->GetPage()->ClearAndSave();
        }
        Document().GetDataBase()->SetModified(true);
    }
    // Handled before the move, as the page's old spread can't be asked for afterwards. Without a
    // target in the command the present spread serves as both source and target.
    if (c == kMovePagesToSpreadCmd && state == kStateBefore && items.Length() > 0) {
        const UIDRef page = items.GetRef(0);
        Utils<IPageUtils> pages;
        const UIDRef current(page.GetDataBase(), pages ? pages->GetSpreadUID(page) : kInvalidUID);
        InterfacePtr<IUIDData> target(command, IID_ITARGETSPREADDATA);
        fPageMover.MoveToSpread(page, current, target ? target->GetRef() : current);
    }
    if (c == kMovePagesToSpreadCmd && state == kStateDone)
        fPageMover.EndMove();
    if (c == kMovePageInSpreadCmd && state == kStateDone)
        fPageMover.ShiftRegions();
    // The page mover is called on both sides of a page move or shuffle: first while the pages have
    // their old places, then when they have the new ones.
    if (c == kMovePagesCmd && state == kStateBefore)
        fPageMover.RememberPages();
    if (c == kMovePagesCmd && state == kStateDone)
        fPageMover.ShiftAndRemember();
    if (c == kShufflePagesCmd && state == kStateBefore)
        fPageMover.RememberUnlessMoving();
    if (c == kShufflePagesCmd && state == kStateDone)
        fPageMover.ShiftAndRememberUnlessMoving();
    if (c == kCopyMasterCmd && state == kStateBefore && items.Length() > 0)
        fMasterCopier.SetSource(items.GetRef(0));
    if (c == kCopyMasterCmd && state == kStateDone && items.Length() > 0)
        fMasterCopier.CopyTo(items.GetRef(0));
    // Deletes can nest. If observers were active, the outermost one saves false, suspends them and
    // sets fNesting to 1, so it can count as the user's. An inner delete raises it to 2 and does
    // not; it must not save again either, or the outer end would restore the suspended state. With
    // the count back at 0 the saved value returns. The tags are released here because the items
    // are still in place.
    if (c == kDeleteCmd && state == kStateBefore) {
        fInDeleteCommand = true;
        if (fNesting == 0 && utils) {
            fSavedSuspension = utils->GetObserversSuspended();
            utils->SetObserversSuspended(true);
        }
        ++fNesting;
        // The system's own deletions (merges, updates: observers suspended
        // or the document being updated) are never refused.
        const bool byUser = fNesting == 1 && !fSavedSuspension && !(utils && utils->GetUpdatingDocument());
        ReleaseItemTags(items, byUser);
    }
    if (c == kDeleteCmd && state != kStateBefore) {
        fInDeleteCommand = false;
        if (fNesting > 0 && --fNesting == 0 && utils)
            utils->SetObserversSuspended(fSavedSuspension);
    }
    if ((c == kPlaceCmd || c == kReplaceContentCmd) && state == kStateBefore)
        ClearParentBinaryIds(items);
    // While fBatch is set, new frames are only collected, since one batch may bring many items
    // that have to be compared with the whole document.
    if (IsOneOf(c, kBatchCommands) && state == kStateBefore)
        fBatch = true;
    if (IsOneOf(c, kBatchCommands) && state == kStateDone)
        fBatch = false;
    if (c == kUngraphicCmd && state == kStateDone) {
        for (int32_t i = 0; i < items.Length(); ++i) {
            if (!OxPageItem(items.GetRef(i)).IsGraphicFrame())
                SetBinaryId(items.GetRef(i), 0);
        }
    }
}

void DLDocObserver::OnItemsAdded(ICommand* command)
{
    const UIDList& items = command->GetItemList();
    IDataBase* db = items.GetDataBase() != nullptr ? items.GetDataBase() : Document().GetDataBase();
    const int32_t documentId = ServerDocumentId();
    for (int32_t i = 0; i < items.Length(); ++i) {
        const UIDRef item(db, items[i]);
        const uint32_t itemClass = db->GetClass(item.GetUID()).Get();
        if (IsFrameClass(itemClass)) {
            if (InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>()); tags)
                tags->NotifyItemsAdded();
            if (fBatch) {
                // An empty list may have no database yet, so it is bound to this one before the
                // first append.
                if (fPending.Length() == 0)
                    fPending = UIDList(db);
                fPending.Append(item.GetUID());
            } else {
                DLPageItem pageItem(item);
                pageItem.SetDocumentId(documentId);
                pageItem.AssignNewBoxId();
            }
        }
        if (IsOneOf(itemClass, kPlacedContentClasses) && !Flag(&IArdoModelUtils::GetPlacingFiles)) {
            const UIDRef frame = ParentOf(item);
            if (frame == UIDRef::gNull)
                continue;
            int32_t type = 0, id = 0, index = 0;
            {
                TwOxItemData data(frame);
                type = data.GetTagObjectType();
                id = data.GetTagObjectId();
                index = data.GetTagIndex();
            }
            if (index != 0) {
                if (InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>()); tags)
                    tags->UpdateContentFromItem(type, id, index, frame, TwRangeData{0, 1, 0});
            }
            if (OxPageItem(frame).IsSpreadLevelItem())
                ApplyAnchorTag(frame);
            // The old binary id belongs to the content that was there before. During a batch it is
            // left as it is.
            if (!fBatch)
                SetBinaryId(frame, 0);
        }
    }
}

// A hierarchy notice settles pending frames. An ID command notice is followed up only if it
// carries library element data, whose state tells a first run (1) from undo (2) and redo (3).
void DLDocObserver::LazyUpdate(ISubject*, PMIID protocol, const LazyNotificationData* data)
{
    if (protocol.Get() == 11306 && fPending.Length() > 0)
        ProcessPendingItems(Document());
    if (protocol != IID_ARDOIDCOMMANDPROTOCOL)
        return;
    const auto* lazy = dynamic_cast<const ArdoIDCommandDataLazy*>(data);
    auto* library = dynamic_cast<NewEiFromLibraryCmdData*>(lazy != nullptr ? lazy->FindData() : nullptr);
    if (library == nullptr)
        return;
    if (library->GetState() == 1)
        CheckNewContentElement(*library);
    else if (library->GetState() == 2)
        UndoNewContentElement(*library);
    else if (library->GetState() == 3)
        RedoNewContentElement(*library);
}

// Copies of boxes of one EI must end up in one new EI, so they are grouped by EI id first. Two
// copied boxes of EI 500, type 120, give one group and one DLCreateEiFromItems call. With type 100
// or below they are skipped and left as they are.
void DLDocObserver::CreateEisForCopiedItems(ICommand* command)
{
    InterfacePtr<ICopyList> copies(command, IID_ICOPYLIST);
    if (!copies || ServerDocumentId() == 0)
        return;
    std::map<int32_t, std::pair<int32_t, UIDList>> byEi;  // EI id: (type, items)
    for (int32_t i = 0; i < copies->Count(); ++i) {
        const UIDRef copy = copies->GetCopy(i);
        const DLPageItem item(copy);
        const int32_t eiId = item.GetEiId();
        const int32_t eiType = item.GetEiType();
        if (eiId == 0 || eiType <= kLastSharedEiType)
            continue;
        auto& [type, items] = byEi.try_emplace(eiId, eiType, UIDList(copy.GetDataBase())).first->second;
        items.Append(copy.GetUID());
        if (OxPageItem(copy).IsGroup()) {
            std::vector<OxPageItem> members;
            OxPageItem(copy).CollectItems(members, true);
            for (const OxPageItem& member : members) {
                if (member.GetUIDRef() != copy && items.Location(member.GetUIDRef().GetUID()) < 0)
                    items.Append(member.GetUIDRef().GetUID());
            }
        }
    }
    // The copies show a copy of their EI's content.
    for (auto& [eiId, entry] : byEi)
        DLCreateEiFromItems(entry.second, true, eiId, entry.first);
}

// Decides what becomes of an element taken from the library: an EI of its own, an attachment to
// the selected EI, or a refusal. The outcome is left in `data`, where undo and redo find it.
void DLDocObserver::CheckNewContentElement(NewEiFromLibraryCmdData& data)
{
    ArdoDPlaceProcessor& processor = ArdoDPlaceProcessor::GetInstance();
    // The items are saved in `data` before the processor forgets the element, because redo needs
    // them later.
    data.SetItems(processor.FindItems(data.GetEiId()));
    processor.ForgetElement(data.GetEiId());

    const auto& types = ArdoGlobalData::GetInstance().GetEITypes(false);
    const auto type = types.find(data.GetEiType());
    // 1 is a main type, 2 an additional one, 0 neither or unknown; a type that is both counts as
    // main.
    const int32_t typeKind = type == types.end() ? 0
                             : type->second.GetMainType()       ? 1
                             : type->second.GetAdditionalType() ? 2
                                                                : 0;
    const DLDocument document(Document());
    const bool mayCreate =
        typeKind == 1
        && ArdoPrivileges::GetInstance().HasPrivilege(kCreateEisPrivilege, document.GetCeId(), document.GetGroupId());
    const int32_t target = processor.GetSelectedEi();
    bool sameType = false;
    // The two server calls are made only if the decision can depend on them.
    if (typeKind == 2 && target > 0) {
        const auto serverType = [](int32_t eiId) {
            SCGetEiType command;
            command.SetEiId(eiId);
            ArdoServerCall call;
            return call.Execute(command, nullptr, true) ? command.GetIntResult(0) : -1;
        };
        const int32_t own = serverType(data.GetEiId());
        // -1 stands for a failed call. Without the test for own >= 0, two failed calls would
        // compare as equal and pass for the same type.
        sameType = own >= 0 && own == serverType(target);
    }
    const DLNewEiDecision decision = DecideNewContentElement(typeKind, mayCreate, target, sameType);
    InterfacePtr<IArdoContentManager> contents(TwQuerySessionInterface<IArdoContentManager>());
    if (decision.kind == DLNewEiDecision::kCreate) {
        // The third value is the id of the EI that changed; 0 means that none was made.
        data.SetThirdValue(processor.CreateEiFromItems(data.GetEiId(), data.GetItems(), data.GetEiType()));
        if (contents && data.GetThirdValue() != 0)
            contents->NotifyContentChanged(data.GetThirdValue());
    } else if (decision.kind == DLNewEiDecision::kAttach) {
        data.SetThirdValue(target);
        // The flag tells undo and redo that an existing EI was extended, not a new one created.
        data.SetFlag(true);
        processor.ApplyLibraryContent(data, data.GetEiId(), target);
        if (contents)
            contents->NotifyContentChanged(target);
    } else {
        Refuse(decision.refusal);
    }
}

// A pending frame keeps its data only if it already names this document and no other item has its
// box id. With document id 40, a box that names 40 and whose id 7 is unique is kept; a copy that
// shares id 7 with its original loses its data, tags and lock and gets a new box id. A frame that
// names 0 or another document is treated like the copy.
void DLDocObserver::ProcessPendingItems(const UIDRef& document)
{
    DLDocument dlDocument(document);
    const int32_t documentId = dlDocument.GetDocumentId();
    std::vector<DLPageItem> all;
    dlDocument.GetPageItems(all, true, false, true, false);
    const bool checkSuspended = Flag(&IArdoModelUtils::GetItemCheckSuspended);
    for (int32_t i = 0; i < fPending.Length(); ++i) {
        const UIDRef ref = fPending.GetRef(i);
        DLPageItem item(ref);
        const int32_t boxId = item.GetBoxId();
        bool duplicate = false;
        // Box id 0 means none given yet, so two such items are no duplicates.
        if (boxId != 0) {
            for (const DLPageItem& other : all) {
                if (other.GetUIDRef().GetUID() != ref.GetUID() && other.GetBoxId() == boxId) {
                    duplicate = true;
                    break;
                }
            }
        }
        const bool keep = item.GetDocumentId() != 0 && item.GetDocumentId() == documentId && !duplicate;
        const bool frame = IsFrameClass(ref.GetDataBase()->GetClass(ref.GetUID()).Get());
        if (!keep) {
            // With the item check suspended the old data stays, yet a frame that is not kept still
            // gets a new box id below.
            if (!checkSuspended) {
                DLPageItem(ref).ResetDataKeepBinary();
                item.SetLockState(false);
                item.SetLocked(false);
                if (InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>()); tags) {
                    tags->RemoveStoryTags(ref);
                    tags->RemoveStoryInsPoints(ref);
                }
            }
            if (frame)
                item.AssignNewBoxId(dlDocument);
        }
        if (frame)
            item.SetDocumentId(documentId);
    }
    // Emptied so that the frames are not settled again and the next batch can bind the list anew.
    fPending = UIDList();
}

// The first frame in thread order that has an EI passes it to the frames after it, even over a
// different one; frames before it stay as they are. EI ids 0, 500, 0 and 600 become 0, 500, 500
// and 500.
void DLDocObserver::PropagateThreadEi(ICommand* command)
{
    const UIDList& items = command->GetItemList();
    if (items.Length() == 0 || ServerDocumentId() == 0)
        return;
    const UIDRef story = TwGetStoryRef(items.GetRef(0));
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    InterfacePtr<IFrameList> frames(text ? text->QueryFrameList() : nullptr);
    if (!frames || frames->GetFrameCount() <= 1)
        return;
    bool found = false;
    int32_t eiType = 0;
    int32_t eiId = 0;
    for (int32_t i = 0; i < frames->GetFrameCount(); ++i) {
        InterfacePtr<IPMUnknown> column(story.GetDataBase(), frames->GetNthFrameUID(i), IID_IHIERARCHY);
        DLPageItem item(TwGetEnclosingFrameOf(column));
        if (item.GetUIDRef() == UIDRef::gNull)
            continue;
        if (found) {
            item.SetEiType(eiType);
            item.SetEiId(eiId);
        } else if (item.GetEiId() != 0) {
            found = true;
            eiType = item.GetEiType();
            eiId = item.GetEiIdRaw();
        }
    }
}

void DLDocObserver::ClearParentBinaryIds(const UIDList& items)
{
    if (fInDeleteCommand || Flag(&IArdoModelUtils::GetPlacingFiles))
        return;
    for (int32_t i = 0; i < items.Length(); ++i) {
        const UIDRef parent = ParentOf(items.GetRef(i));
        if (parent != UIDRef::gNull)
            SetBinaryId(parent, 0);
    }
}

void DLDocObserver::ReleaseItemTags(const UIDList& items, bool byUser)
{
    if (ServerDocumentId() == 0)
        return;
    InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
    if (!tags)
        return;
    for (int32_t i = 0; i < items.Length(); ++i) {
        UIDList thread(items.GetDataBase());
        OxPageItem(items.GetRef(i)).GetLinkedItems(thread);
        // Text of a threaded frame flows on into the others, so its content is reported as changed
        // only if the frame stands alone.
        if (thread.Length() <= 1)
            tags->ItemContentChanged(items.GetRef(i));
        // A box of an entity not checked out here: ArdoUI refuses the
        // deletion.
        const UIDRef item = items.GetRef(i);
        if (byUser && (!DLIsItemEditable(item, true) || !DLIsItemEditableDeep(item, true)))
            tags->NotifyAnchoredItemDeleted(item);
    }
}

void DLDocObserver::ApplyAnchorTag(const UIDRef& frame)
{
    // The story and position where the frame, or the first of its parents
    // that is, is anchored.
    Utils<IInlineUtils> inlines;
    UIDRef story;
    int32_t position = -1;
    // Climbs from the frame until an anchored ancestor gives a position. An item whose text does
    // not list it yields -1, which keeps the loop going.
    for (UIDRef item = frame; item != UIDRef::gNull && inlines && position < 0; item = ParentOf(item)) {
        UIDRef holder;
        if (!inlines->IsInline(item, &holder) || holder == UIDRef::gNull)
            continue;
        story = TwGetStoryRef(holder);
        InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
        position = text ? text->GetOwnedItemIndex(ParentOf(item).GetUID()) : -1;
    }
    if (position < 0 || story == UIDRef::gNull)
        return;
    // An anchor takes up one character, so a position of 25 asks for the run covering 25 to 26.
    // The update names the story and that run, not the frame, because the tag belongs to the text.
    CTwDLTagIterator tags(story, position, position + 1);
    InterfacePtr<IArdoTagUtils> utils(TwQuerySessionInterface<IArdoTagUtils>());
    if (utils && tags.Next())
        utils->UpdateContentFromItem(tags.GetObjectType(), tags.GetObjectId(), tags.GetTagIndex(), story,
                                  tags.GetRunRange());
}

void DLDocObserver::UndoNewContentElement(NewEiFromLibraryCmdData& data)
{
    ArdoDPlaceProcessor::GetInstance().ForgetElement(data.GetEiId());
    const int32_t result = data.GetThirdValue();
    // 0 means that the element was refused or not created, so there is nothing to take back.
    if (result == 0)
        return;
    InterfacePtr<IArdoContentManager> contents(TwQuerySessionInterface<IArdoContentManager>());
    if (data.GetFlag()) {
        // The nodes the library item added go from the target's content.
        InterfacePtr<IArdoEIContentManager> manager(TwQuerySessionInterface<IArdoEIContentManager>());
        std::set<int32_t> added = data.GetIds();
        if (manager)
            manager->RemoveNodes(result, added);
    } else {
        // An EI made for the element exists on the server, where the document's own undo does not
        // reach, so it is deleted with a call.
        SCDeleteObjects command;
        command.SetObjectType(kEntityType);
        command.AddObjectId(result);
        command.SetDeleteFlag(true);
        ArdoServerCall call;
        call.Execute(command, nullptr, false);
    }
    if (contents)
        contents->NotifyContentChanged(result);
}

// An attached element gets its nodes back from the content saved in `data`. A created EI was
// deleted by the undo, so it is made again and the new id overwrites the old one; a later undo
// reads it from there.
void DLDocObserver::RedoNewContentElement(NewEiFromLibraryCmdData& data)
{
    InterfacePtr<IArdoContentManager> contents(TwQuerySessionInterface<IArdoContentManager>());
    if (data.GetFlag()) {
        InterfacePtr<IArdoEIContentManager> manager(TwQuerySessionInterface<IArdoEIContentManager>());
        if (DLXMLContent* content = manager ? manager->GetEiContent(data.GetThirdValue()) : nullptr) {
            data.RestoreContent(*content);
            content->Release();
        }
    } else if (data.GetThirdValue() != 0) {
        data.SetThirdValue(
            ArdoDPlaceProcessor::GetInstance().CreateEiFromItems(data.GetEiId(), data.GetItems(), data.GetEiType()));
    }
    if (contents && data.GetThirdValue() != 0)
        contents->NotifyContentChanged(data.GetThirdValue());
}

// Depends on its four arguments alone, with no server or document access. `selectedTarget` is -1
// when boxes of several EIs are selected; this must be tested first, since the test for <= 0 would
// catch it too and give the message for no selection. Type kind 2, target 500 and equal server
// types attach.
DLNewEiDecision DLDocObserver::DecideNewContentElement(int32_t typeKind, bool mayCreate, int32_t selectedTarget,
                                                       bool sameServerType)
{
    if (typeKind == 1) {
        if (mayCreate)
            return {DLNewEiDecision::kCreate, L""};
        return {DLNewEiDecision::kRefuse, L"You do not have permission to create eis"};
    }
    if (typeKind == 2) {
        if (selectedTarget == -1)
            return {DLNewEiDecision::kRefuse,
                    L"You have selected boxes of more than one ei. Select boxes of one ei only."};
        if (selectedTarget <= 0)
            return {DLNewEiDecision::kRefuse,
                    L"This element is additional to another. Select a target element's box before."};
        if (sameServerType)
            return {DLNewEiDecision::kAttach, L""};
        return {DLNewEiDecision::kRefuse, L"This element is not compatible with the selected element."};
    }
    return {DLNewEiDecision::kRefuse, L"This element is not properly configured."};
}

// A global error code makes the host treat the running command as failed, with this message as the
// reason. The English text doubles as the key of the translation, and the string is marked so that
// the host does not translate it again.
void DLDocObserver::Refuse(const std::wstring& englishText)
{
    const PMString message(TwTranslate(englishText.c_str()), PMString::kDontTranslateDuringCall);
    ErrorUtils::PMSetGlobalErrorCode(ErrorCode(1), &message);
}

CREATE_PMINTERFACE(DLDocObserver, kDLDocObserverImpl.Get());

/*
 * Puts data tags and insertion points on text as character attributes, finds and removes them, and
 * keeps the content objects behind the tags in step. Text is changed through commands obtained
 * from the text model. A change to an item or run is looked up as a content object, marked as
 * modified for its document and passed to the listeners, which share one list and one mute flag.
 * Two further operations walk the page items and stories of a whole document: one spreads entity
 * ids to frames, groups and anchored items, the other gives repeated tags new indexes.
 */
#include "ArdoTagUtils.h"

#include "ArdoContentManagerUtil.h"
#include "ArdoInsPointIterator.h"
#include "CTwDLXMLGenerator.h"
#include "CTwDLTagIterator.h"
#include "DLDocument.h"
#include "DLPageItem.h"
#include "DLXMLContent.h"
#include "IArdoContentManager.h"
#include "IArdoInsPointDataAttr.h"
#include "ICommand.h"
#include "IDataBase.h"
#include "IDocumentStructure.h"
#include "ILayout.h"
#include "ITableModel.h"
#include "ITwDLDataTagTextAttr.h"
#include "ITwDLPreferences.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "OxPageItem.h"
#include "TwOxHostUtils.h"
#include "TwOxItemData.h"
#include "TwUCSConv.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMText.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <tuple>

using namespace xercesc;

namespace {

constexpr int32_t kInformationEntity = 6;
constexpr int32_t kImageNode = 3;  // "nodeType" "image"
constexpr wchar_t kTableAnchor = 0x16;
constexpr wchar_t kTableEndAnchor = 0x17;
constexpr wchar_t kObjectReplacement = 0xFFFC;
// The invisible character that InsertInsPoint puts into the text to carry the insertion point's
// attribute.
constexpr wchar_t kZeroWidthNoBreakSpace = 0xFEFF;

ErrorCode Process(ICommand* command)
{
    // Takes over the caller's reference and releases it after processing, so a newly made command
    // can be passed straight in. A null command answers 1.
    InterfacePtr<ICommand> held(command);
    return held ? CmdUtils::ProcessCommand(held) : ErrorCode(1);
}

ITextModelCmds* QueryCommands(ITextModel* model)
{
    return model != nullptr ? static_cast<ITextModelCmds*>(model->QueryInterface(IID_ITEXTMODELCMDS)) : nullptr;
}

UIDRef StoryOf(ITextModel* model) { return model != nullptr ? ::GetUIDRef(model) : UIDRef::gNull; }

// The story of a story reference or of a text frame.
UIDRef TextStoryOf(const UIDRef& item)
{
    InterfacePtr<ITextModel> text(item, IID_ITEXTMODEL);
    return text ? item : TwGetStoryRef(item);
}

// The text cells of every table anchored in the story: the cell story and
// the cell's text [start, end). `visit` answers false to stop.
template <class Visit>
void ForEachTextCell(const UIDRef& story, Visit visit)
{
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    IDataBase* db = story.GetDataBase();
    if (!text)
        return;
    // Tables are found through the items the story owns; an owned item without a table model or
    // text cells is passed over. The walk does not go on into the cell stories it finds. Each
    // cell's range is asked for just before its visit, so a visitor may change the length of the
    // text.
    for (const OwnedItemData& owned : text->GetOwnedItems(0, text->TotalLength())) {
        InterfacePtr<ITableFrame> frame(db, owned.uid, IID_ITABLEFRAME);
        InterfacePtr<ITableModel> table(frame ? frame->QueryModel() : nullptr);
        InterfacePtr<ITableTextContainer> cells(table, IID_ITABLETEXTCONTAINER);
        InterfacePtr<ITableTextModelRef> cellText(table, IID_ITABLETEXTMODELREF);
        if (!table || !cells || !cellText)
            continue;
        const UIDRef cellStory(db, cellText->GetTextModelUID());
        for (const GridAddress& anchor : table->GetCellAnchors()) {
            int32_t start = 0, end = 0;
            if (table->GetCellContentKind(anchor) == kTextCellContentBoss && cells->GetCellTextRange(anchor, start, end)
                && !visit(cellStory, start, end))
                return;
        }
    }
}

// The text thread that holds the position: a table cell's text when the
// story holds table cells, else the story's own text.
std::pair<int32_t, int32_t> ThreadOf(ITextModel* model, int32_t position)
{
    const UIDRef story = StoryOf(model);
    IDataBase* db = story.GetDataBase();
    // The pair returned is start and length, not start and end.
    const std::pair<int32_t, int32_t> whole{0, model->GetPrimaryStoryThreadSpan()};
    // The document's stories are listed; the text of table cells is not.
    InterfacePtr<IStoryList> stories(db, db != nullptr ? db->GetRootUID() : kInvalidUID, IID_ISTORYLIST);
    for (int32_t i = 0; stories && i < stories->Count(); ++i) {
        if (stories->GetNth(i) == story.GetUID())
            return whole;
    }
    // A cell story belongs to the table that names it.
    for (UID uid : db != nullptr ? db->GetUIDs() : std::vector<UID>()) {
        // This search covers the whole database, and is reached only for a story that the story
        // list does not name.
        InterfacePtr<ITableTextModelRef> ref(db, uid, IID_ITABLETEXTMODELREF);
        if (!ref || ref->GetTextModelUID() != story.GetUID())
            continue;
        InterfacePtr<ITableTextContainer> cells(ref, IID_ITABLETEXTCONTAINER);
        int32_t start = 0, end = 0;
        if (cells && cells->GetCellTextRange(cells->GetCellOfIndex(position), start, end))
            return {start, end - start};
    }
    return whole;
}

// Keeps the tag attribute alone, so that two runs compare equal when their tags do, whatever other
// formatting they carry.
AttributeBossList TagOf(const AttributeBossList& attributes) { return attributes.Select(kTwDLTagAttrBoss); }

// The active document, or an unbound one.
DLDocument ActiveDocument()
{
    DLDocument document;
    if (!document.AttachToFrontDocument())
        return DLDocument();
    return document;
}

bool HasDocument(const DLDocument& document) { return document.GetUIDRef() != UIDRef::gNull; }

int32_t Translate(const DLDocument& document, int32_t objectType, int32_t objectId)
{
    // Only ids of information entities are resolved, and only with a document at hand; other ids
    // come back unchanged.
    return objectType == kInformationEntity && HasDocument(document) ? document.ResolveEiId(objectId) : objectId;
}

// The content of the object, with one reference released on destruction.
struct ContentRef {
    ContentRef(int32_t objectType, int32_t objectId)
    {
        InterfacePtr<IArdoContentManager> contents(TwQuerySessionInterface<IArdoContentManager>());
        content = contents ? contents->GetContent(objectType, objectId, true, false) : nullptr;
    }
    ~ContentRef()
    {
        if (content != nullptr)
            content->Release();
    }
    // A copy would release the same reference a second time.
    ContentRef(const ContentRef&) = delete;
    ContentRef& operator=(const ContentRef&) = delete;
    DLXMLContent* content;
};

void MarkModified(DLXMLContent& content, const DLDocument& document)
{
    content.AddDocument(document.GetDocumentId());
    content.SetModified(true);
}

ITwDLPreferences* QueryPreferences() { return TwQuerySessionInterface<ITwDLPreferences>(); }

template <bool (ITwDLPreferences::*Get)() const>
bool ReadPreference()
{
    // Without preferences in the session the switch reads as off.
    InterfacePtr<ITwDLPreferences> preferences(QueryPreferences());
    return preferences && (preferences.get()->*Get)();
}

template <void (ITwDLPreferences::*Set)(bool)>
ErrorCode RunPreferenceCommand(ClassID commandClass, bool on)
{
    // The setter fills the preferences interface on the command, not the one on the session, so
    // the new value travels with the command and takes effect through its processing.
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(commandClass));
    InterfacePtr<ITwDLPreferences> data(command, IID_ITWDLPREFERENCES);
    if (!command || !data)
        return 1;
    (data.get()->*Set)(on);
    return CmdUtils::ProcessCommand(command);
}

}  // namespace

// ---- Tags on text ----

ITwDLDataTagTextAttr* ArdoTagUtils::FindTag(ITextModel* model, int32_t position, TwRangeData* outRange)
{
    // Finds the tag at the position and widens its range over neighbouring runs with an equal tag,
    // since other formatting can split one tagged stretch into several runs. With equally tagged
    // runs [0,4), [4,9) and [9,12) in a longer story, position 5 starts from [4,9); the backward
    // loop moves the start to 0, the forward loop moves the end to 12, and the range stored is
    // [0,12). An untagged position answers null and leaves the range alone.
    InterfacePtr<IAttributeStrand> strand(model != nullptr ? model->QueryStrand(kCharAttrStrandBoss) : nullptr);
    if (!strand || position < 0 || position >= model->TotalLength())
        return nullptr;
    int32_t length = 0;
    const AttributeBossList attributes = strand->GetLocalOverrides(position, &length);
    const AttributeBossList tag = TagOf(attributes);
    if (tag.IsEmpty())
        return nullptr;
    const int32_t total = model->TotalLength();
    // Both ends are held within the story, and the lean the caller had in the range is kept.
    auto store = [outRange, total](int32_t start, int32_t end) {
        if (outRange != nullptr)
            *outRange = {std::clamp(start, 0, total), std::clamp(end, 0, total), outRange->lean};
    };
    int32_t start = strand->GetRunStart(position);
    int32_t end = position + length;
    store(start, end);
    // Widening stops at the borders of the thread, so that a tag in one table cell is not joined
    // with an equal tag in the next cell.
    const auto [threadStart, threadSpan] = ThreadOf(model, position);
    while (threadStart < start) {
        if (TagOf(strand->GetLocalOverrides(start - 1)) != tag)
            break;
        start = strand->GetRunStart(start - 1);
    }
    // No lookup begins at the thread's last character: in a thread of 20 characters from 0 the
    // loop ends once end reaches 19. A run met earlier may still take that character in.
    while (end < threadStart + threadSpan - 1) {
        int32_t next = 0;
        // A run length of 0 would leave end where it is and keep the loop going for ever.
        if (TagOf(strand->GetLocalOverrides(end, &next)) != tag || next <= 0)
            break;
        end += next;
    }
    // The run's start comes from the strand, which knows nothing of the thread, so a start before
    // the thread is cut off here.
    store(std::max(start, threadStart), end);
    // The reference returned belongs to the caller, who must release it.
    return static_cast<ITwDLDataTagTextAttr*>(attributes.QueryByClassID(kTwDLTagAttrBoss, IID_ITWDLDATATAGTEXTATTR));
}

ITwDLDataTagTextAttr* ArdoTagUtils::CreateTag(PMString name, int32_t tagIndex, int32_t objectType, int32_t objectId)
{
    // The caller owns the new attribute, and gets null when it can't be made.
    auto* tag = CreateObject2<ITwDLDataTagTextAttr>(kTwDLTagAttrBoss, IID_ITWDLDATATAGTEXTATTR);
    if (tag != nullptr)
        tag->Set(name, tagIndex, objectType, objectId);
    return tag;
}

bool ArdoTagUtils::IsTagged(ITextModel* model, int32_t start, int32_t length)
{
    // An empty range and a story with locked attributes answer true as well, so true does not
    // prove that a tag is there. Otherwise the first run the iterator yields decides for the whole
    // range.
    if (length <= 0)
        return true;
    InterfacePtr<ILockData> lock(model, IID_ILOCKDATA);
    if (lock && lock->GetAttributeLock())
        return true;
    CTwDLTagIterator runs(StoryOf(model), start, start + length);
    return runs.Next() && runs.GetObjectId() != 0;
}

ErrorCode ArdoTagUtils::ApplyTag(ITextModel* model, const int32_t& start, int32_t length, ITwDLDataTagTextAttr* tag)
{
    InterfacePtr<ITextModelCmds> commands(QueryCommands(model));
    AttributeBossList list;
    // A missing tag, or one that the list does not take, answers 1 before any command is made.
    if (!commands || tag == nullptr || !list.ApplyAttribute(tag))
        return 1;
    return Process(commands->ApplyCmd(start, length, list, kCharAttrStrandBoss));
}

ErrorCode ArdoTagUtils::GetText(ITextModel* model, const int32_t& start, int32_t length, PMString& out)
{
    // Position -1 means no position. The range must lie wholly within the story; it is not
    // shortened to fit.
    if (model == nullptr || start == -1 || length <= 0 || start + length > model->TotalLength())
        return 1;
    std::wstring text = model->CopyRange(start, length);
    // Placeholders for tables and objects are dropped, so the result can be shorter than the
    // range. A range that holds nothing but a table anchor answers 1 and leaves the output
    // untouched.
    std::erase_if(text, [](wchar_t c) { return c == kTableAnchor || c == kTableEndAnchor || c == kObjectReplacement; });
    if (text.empty())
        return 1;
    out = PMString(text, PMString::kDontTranslateDuringCall);
    return kSuccess;
}

ErrorCode ArdoTagUtils::RemoveTag(ITextModel* model, const int32_t& start, int32_t length)
{
    InterfacePtr<ITextModelCmds> commands(QueryCommands(model));
    InterfacePtr<ICommand> command(commands ? commands->RemoveAttributesCmd(start, length, {kTwDLTagAttrBoss},
                                                                           kCharAttrStrandBoss)
                                            : nullptr);
    if (!command)
        return 1;
    // Listeners are told while the tags are still in the text, and not until a command exists.
    // Telling them after processing would leave them nothing to look up.
    Notify(true, [](Listener* listener) { listener->TagRemoving(); });
    return CmdUtils::ProcessCommand(command);
}

ErrorCode ArdoTagUtils::RemoveStoryTags(const UIDRef& item)
{
    const UIDRef story = TextStoryOf(item);
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    if (!text)
        return 1;
    ErrorCode result = RemoveTag(text, 0, text->TotalLength());
    // The text of table cells lies in stories of its own, which the removal above does not reach.
    // The first failure becomes the result, and the check at the top of the visitor then ends the
    // walk.
    ForEachTextCell(story, [this, &result](const UIDRef& cellStory, int32_t start, int32_t end) {
        if (result != kSuccess)
            return false;
        InterfacePtr<ITextModel> cellText(cellStory, IID_ITEXTMODEL);
        result = RemoveTag(cellText, start, end - start);
        return true;
    });
    return result;
}

// ---- Content-change reports ----

void ArdoTagUtils::ReportChange(int32_t objectType, int32_t objectId, int32_t tagIndex, bool needNode)
{
    // Does the work for both kinds of report. With needNode, nothing is marked and nobody is told
    // unless the content has a node for the tag; without it, the content and a document are
    // enough, and the node is emptied if there is one.
    const DLDocument document = ActiveDocument();
    const int32_t id = Translate(document, objectType, objectId);
    ContentRef held(objectType, id);
    if (held.content == nullptr)
        return;
    DLXMLContent& content = *held.content;
    if (needNode) {
        // ClearNodeText both looks up the node and empties it; null means that there is no such
        // node.
        if (content.GetDOMDocument() == nullptr || content.ClearNodeText(tagIndex) == nullptr
            || !HasDocument(document))
            return;
        MarkModified(content, document);
    } else {
        if (!HasDocument(document))
            return;
        MarkModified(content, document);
        if (content.GetDOMDocument() != nullptr)
            content.ClearNodeText(tagIndex);
    }
    // Listeners get the resolved id, not the one passed in. ContentChanged is also sent by
    // SetContentModified and UpdateContentFromItem, while ContentEdited is sent from here alone.
    Notify(true, [&](Listener* listener) { listener->ContentChanged(objectType, id, tagIndex); });
    Notify(true, [&](Listener* listener) { listener->ContentEdited(objectType, id, tagIndex); });
}

void ArdoTagUtils::ReportNodeChange(int32_t objectType, int32_t objectId, int32_t tagIndex)
{
    ReportChange(objectType, objectId, tagIndex, true);
}

void ArdoTagUtils::ReportContentChange(int32_t objectType, int32_t objectId, int32_t tagIndex)
{
    ReportChange(objectType, objectId, tagIndex, false);
}

void ArdoTagUtils::SetContentModified(int32_t objectType, int32_t objectId, int32_t tagIndex)
{
    const DLDocument document = ActiveDocument();
    const int32_t id = Translate(document, objectType, objectId);
    ContentRef held(objectType, id);
    // The node must exist, but unlike in ReportChange its text stays as it is; the content is just
    // marked and reported.
    if (held.content == nullptr || held.content->GetDOMDocument() == nullptr
        || held.content->FindNodeById(tagIndex) == nullptr || !HasDocument(document))
        return;
    MarkModified(*held.content, document);
    Notify(true, [&](Listener* listener) { listener->ContentChanged(objectType, id, tagIndex); });
}

void ArdoTagUtils::UpdateContentFromItem(int32_t objectType, int32_t objectId, int32_t tagIndex, const UIDRef& item,
                                         const TwRangeData& range)
{
    // The document is the one the item lies in, not the active one, so ids are resolved against
    // the item's own database.
    IDataBase* db = item.GetDataBase();
    const DLDocument document(db != nullptr ? UIDRef(db, db->GetRootUID()) : UIDRef::gNull);
    const int32_t id = Translate(document, objectType, objectId);
    ContentRef held(objectType, id);
    // The old text of the node is cleared first, so that what is written below takes its place.
    // The DOM is checked beforehand, as a content object can be without one.
    DOMElement* node = held.content != nullptr && held.content->GetDOMDocument() != nullptr
                           ? held.content->ClearNodeText(tagIndex)
                           : nullptr;
    if (node == nullptr)
        return;
    const int32_t nodeType = ArdoContentManagerUtil::NodeTypeFromName(
        TwUCSConv::ToWString(node->getAttribute(TwUCSConv("nodeType").GetText())).c_str());
    MarkModified(*held.content, document);
    // The node is written as the document's XML writes it: a story's text
    // with its formatting, an image node's graphic (inline).
    CTwDLXMLGenerator generator(node->getOwnerDocument(), document.GetUIDRef());
    // The range counts for stories only. For an item without a text model the node's own type
    // decides, and the range is ignored.
    if (InterfacePtr<ITextModel>(item, IID_ITEXTMODEL))
        generator.WriteTextRange(item, range.start, range.end, node, objectType, objectId);
    else if (nodeType == kImageNode)
        generator.WriteGraphic(item, node, document.GetDocumentId(), objectType, objectId, true);
    Notify(true, [&](Listener* listener) { listener->ContentChanged(objectType, id, tagIndex); });
}

void ArdoTagUtils::ItemContentChanged(const UIDRef& item)
{
    InterfacePtr<ITextModel> text(item, IID_ITEXTMODEL);
    // A story can hold many tags and reports each run by its own; another item has a single tag,
    // kept in its item data.
    if (text) {
        CTwDLTagIterator runs(item, 0, text->TotalLength());
        while (runs.Next())
            ReportContentChange(runs.GetObjectType(), runs.GetObjectId(), runs.GetTagIndex());
        return;
    }
    int32_t type = 0, id = 0, index = 0;
    std::wstring preview;
    {
        // The values are copied out and the data object is gone before the content manager and the
        // listeners are called, so none of them runs while it is open.
        TwOxItemData data(item);
        type = data.GetTagObjectType();
        id = data.GetTagObjectId();
        index = data.GetTagIndex();
        preview = data.GetPreviewName();
    }
    // Without a preview name there is no file to hand over, but the change is still reported
    // below.
    if (type != 0 && id != 0 && !preview.empty()) {
        InterfacePtr<IArdoContentManager> contents(TwQuerySessionInterface<IArdoContentManager>());
        if (contents)
            contents->AddServerContentFile(type, id, preview);
    }
    if (id != 0)
        ReportNodeChange(type, id, index);
}

bool ArdoTagUtils::IsServerDocument(const IPMUnknown* object)
{
    IDataBase* db = object != nullptr ? ::GetDataBase(object) : nullptr;
    // An object outside a database, or in one without a root, belongs to no document. Otherwise
    // any document id but 0 counts as a server document.
    if (db == nullptr || db->GetRootUID() == kInvalidUID)
        return false;
    return DLDocument(UIDRef(db, db->GetRootUID())).GetDocumentId() != 0;
}

// ---- Preferences ----

ErrorCode ArdoTagUtils::SetTagHilited(bool on)
{
    return RunPreferenceCommand<&ITwDLPreferences::SetTagHilited>(kTwDLSetTagHilitedCmdBoss, on);
}
bool ArdoTagUtils::IsTagHilited() { return ReadPreference<&ITwDLPreferences::GetTagHilited>(); }
ErrorCode ArdoTagUtils::SetContinueTag(bool on)
{
    return RunPreferenceCommand<&ITwDLPreferences::SetContinueTag>(kTwDLSetContinueTagCmdBoss, on);
}
bool ArdoTagUtils::IsContinueTag() { return ReadPreference<&ITwDLPreferences::GetContinueTag>(); }
ErrorCode ArdoTagUtils::SetShowUntaggedText(bool on)
{
    return RunPreferenceCommand<&ITwDLPreferences::SetShowUntaggedText>(kTwDLSetShowUntaggedTextCmdBoss, on);
}
bool ArdoTagUtils::IsShowUntaggedText() { return ReadPreference<&ITwDLPreferences::GetShowUntaggedText>(); }

// ---- Listeners ----

template <class Tell>
void ArdoTagUtils::Notify(bool mutable_, Tell tell)
{
    // Only calls that pass true obey the mute flag. RequestContentUpdate and FlushContentUpdates
    // pass false, so their listeners are told even while the rest is silent.
    if (mutable_ && fMuted)
        return;
    // A listener may add or remove listeners while it is told.
    const std::vector<Listener*> listeners = fListeners;
    // The round runs over the copy: a listener removed meanwhile is still told and must stay alive
    // until the round ends, and one added meanwhile is first told in the next round.
    for (Listener* listener : listeners)
        tell(listener);
}

// The list holds plain pointers and does not own them, so a listener must be removed before it is
// destroyed. Duplicates are not filtered: one added twice is told twice and needs two calls of
// RemoveListener, each of which takes out one entry.
void ArdoTagUtils::AddListener(Listener* listener) { fListeners.push_back(listener); }

void ArdoTagUtils::RemoveListener(Listener* listener)
{
    const auto it = std::find(fListeners.begin(), fListeners.end(), listener);
    if (it != fListeners.end())
        fListeners.erase(it);
}

void ArdoTagUtils::NotifyItemsAdded()
{
    Notify(true, [](Listener* listener) { listener->ItemsAdded(); });
}
void ArdoTagUtils::NotifyLibraryItemsAdded()
{
    Notify(true, [](Listener* listener) { listener->LibraryItemsAdded(); });
}
void ArdoTagUtils::NotifyAnchoredItemDeleted(const UIDRef&)
{
    Notify(true, [](Listener* listener) { listener->AnchoredItemDeleted(); });
}
void ArdoTagUtils::NotifyAnchoredTextDeleted(const void*)
{
    Notify(true, [](Listener* listener) { listener->AnchoredTextDeleted(); });
}
void ArdoTagUtils::RequestContentUpdate(int32_t objectType, int32_t objectId, int32_t tagIndex, const UIDRef* item,
                                        const TwRangeData& range)
{
    Notify(false, [&](Listener* listener) {
        listener->ContentUpdateRequested(objectType, objectId, tagIndex, item, range);
    });
}
void ArdoTagUtils::FlushContentUpdates()
{
    Notify(false, [](Listener* listener) { listener->ContentUpdatesDue(); });
}

// ---- Relinking ----

void ArdoTagUtils::RelinkDocumentItems(const UIDRef& documentRef)
{
    // Works in two steps: first the items refresh their types and the groups share one id with
    // their members, then the entity tags in the stories pass their ids to the frames and anchored
    // items. The second step can overwrite what the first gave a text frame.
    const DLDocument document(documentRef);
    std::vector<DLPageItem> items;
    document.GetPageItems(items, true, false, true, true);
    auto link = [&document](DLPageItem& item, int32_t eiId) {
        item.SetEiId(eiId);
        item.SetEiType(document.GetEiType(eiId));
    };
    // Several items can lead to the same group; the first one handles it for all of them.
    std::set<UID> handledGroups;
    for (DLPageItem& item : items) {
        // The type is looked up by the resolved id, while the raw id stored on the item stays as
        // it is.
        if (const int32_t eiId = item.GetEiIdRaw(); eiId != 0)
            item.SetEiType(document.GetEiType(document.ResolveEiId(eiId)));
        OxPageItem found;
        if (!item.FindAncestorGroup(&found, true) || !handledGroups.insert(found.GetUIDRef().GetUID()).second)
            continue;
        DLPageItem group(found.GetUIDRef());
        UIDList members(group.GetUIDRef().GetDataBase());
        TwCollectChildItems(InterfacePtr<IHierarchy>(group.GetUIDRef(), IID_IHIERARCHY), members, true, true, true,
                            true);
        int32_t eiId = group.GetEiIdRaw();
        // A group keeps its own id only if that is not 0 and its type is at least 100; otherwise
        // the first member with an id provides it. A group of type 50 with id 7 and members with
        // ids 0, 12 and 15 takes 12, and the loop below gives 12 to each member, including the one
        // that had 15.
        if ((group.GetEiType() < 100 || eiId == 0) && members.Length() > 0) {
            eiId = 0;
            for (int32_t i = 0; i < members.Length() && eiId == 0; ++i)
                eiId = DLPageItem(members.GetRef(i)).GetEiIdRaw();
        }
        // Neither the group nor a member has an id, so there is nothing to share and the group
        // stays untouched.
        if (eiId == 0)
            continue;
        link(group, eiId);
        for (int32_t i = 0; i < members.Length(); ++i) {
            DLPageItem member(members.GetRef(i));
            link(member, eiId);
        }
    }
    for (const UIDRef& story : TwListedRefs<IStoryList>(documentRef)) {
        InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
        if (!text)
            continue;
        CTwDLTagIterator runs(story, 0, text->TotalLength());
        while (runs.Next()) {
            if (runs.GetObjectType() != kInformationEntity || runs.GetObjectId() == 0)
                continue;
            const int32_t eiId = runs.GetObjectId();
            // Each matching run sets the id on all frames of the story, so the last run decides
            // for them, while anchored items accept an id only if they have none. With runs for
            // entities 12 and then 15, the frames end up with 15 and anchored items without an id
            // get 12.
            InterfacePtr<IFrameList> frames(text->QueryFrameList());
            for (int32_t i = 0; frames && i < frames->GetFrameCount(); ++i) {
                const UIDRef frame = TwColumnToFrameRef(
                    InterfacePtr<IPMUnknown>(story.GetDataBase(), frames->GetNthFrameUID(i), IID_IHIERARCHY), true);
                if (frame == UIDRef::gNull)
                    continue;
                DLPageItem item(frame);
                link(item, eiId);
            }
            UIDList anchored(story.GetDataBase());
            TwCollectStoryItems(story, anchored, true, true, true, true);
            for (int32_t i = 0; i < anchored.Length(); ++i) {
                DLPageItem item(anchored.GetRef(i));
                if (item.GetEiIdRaw() == 0)
                    link(item, eiId);
            }
        }
    }
}

// ---- Renumbering ----

int32_t ArdoTagUtils::RenumberDocumentTags(const UIDRef& documentRef)
{
    using Key = std::tuple<int32_t, int32_t, int32_t>;  // object type, object id, tag index
    // Makes each tag, meaning object type, object id and index together, belong to one owner.
    // Suppose stories A and B both use index 1 of an object and A also uses index 2: A claims
    // index 1 first, the highest index is 2, and all of B's runs with index 1 move to 3. Page
    // items claim before stories, so the order of the two lists settles who counts as first.
    const DLDocument document(documentRef);
    std::vector<DLPageItem> items;
    document.GetPageItems(items, true, false, true, true);
    const std::vector<UIDRef> stories = TwListedRefs<IStoryList>(documentRef);
    // A text frame's tag belongs with its story, shared by the frames that
    // show it; another item's with the first item of its link chain.
    const auto ownerOf = [](const DLPageItem& item) {
        // Without this a text frame and the runs in its story would count as two owners of the
        // same tag, and one of them would be renumbered. A text frame without a story falls
        // through to its link chain.
        if (item.IsTextFrame())
            if (const UIDRef story = TwGetStoryRef(item.GetUIDRef()); story != UIDRef::gNull)
                return story.GetUID();
        return item.GetFirstLinkedItem().GetUIDRef().GetUID();
    };
    const auto storyRuns = [](const UIDRef& story, const std::function<void(CTwDLTagIterator&)>& each) {
        InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
        if (!text)
            return;
        CTwDLTagIterator runs(story, 0, text->TotalLength());
        // Runs without an object, or with an index of 0 or less, take no part in the numbering.
        // Page items are filtered by the same rule in both passes.
        while (runs.Next())
            if (runs.GetObjectId() != 0 && runs.GetTagIndex() > 0)
                each(runs);
    };

    // First pass: the first owner of each tag, and each object's highest index.
    std::map<Key, UID> firstOwner;
    // Must be complete before the second pass begins: an index given out earlier could equal one
    // that is used further on in the document.
    std::map<std::pair<int32_t, int32_t>, int32_t> highest;
    const auto claim = [&](const Key& key, UID owner) {
        // emplace leaves an existing entry alone, so the first claimant stays the owner.
        firstOwner.emplace(key, owner);
        int32_t& top = highest[{std::get<0>(key), std::get<1>(key)}];
        top = std::max(top, std::get<2>(key));
    };
    for (const DLPageItem& item : items)
        if (item.GetTagObjectId() != 0 && item.GetTagIndex() > 0)
            claim({item.GetTagObjectType(), item.GetTagObjectId(), item.GetTagIndex()}, ownerOf(item));
    for (const UIDRef& story : stories)
        storyRuns(story, [&](CTwDLTagIterator& runs) {
            claim({runs.GetObjectType(), runs.GetObjectId(), runs.GetTagIndex()}, story.GetUID());
        });

    // Second pass: a later owner's runs of a tag take one new index.
    std::map<std::pair<Key, UID>, int32_t> renumbered;
    const auto indexFor = [&](const Key& key, UID owner) {
        const auto first = firstOwner.find(key);
        // A key that the first pass did not see keeps its index. That covers an index given out in
        // this pass and then read back, since it lies above all those counted before.
        if (first == firstOwner.end() || first->second == owner)
            return std::get<2>(key);
        // The entry is kept for each tag and owner, so the highest index is raised once, at the
        // first run, and further runs of that owner reuse the result.
        auto [entry, added] = renumbered.emplace(std::make_pair(key, owner), 0);
        if (added)
            entry->second = ++highest[{std::get<0>(key), std::get<1>(key)}];
        return entry->second;
    };
    for (DLPageItem& item : items) {
        if (item.GetTagObjectId() == 0 || item.GetTagIndex() <= 0)
            continue;
        const int32_t index = indexFor({item.GetTagObjectType(), item.GetTagObjectId(), item.GetTagIndex()},
                                       ownerOf(item));
        // Nothing is written when the index stays the same, so a document without repeated tags is
        // left unchanged.
        if (index != item.GetTagIndex())
            item.SetTagIndex(index);
    }
    for (const UIDRef& story : stories)
        storyRuns(story, [&](CTwDLTagIterator& runs) {
            const int32_t index =
                indexFor({runs.GetObjectType(), runs.GetObjectId(), runs.GetTagIndex()}, story.GetUID());
            if (index != runs.GetTagIndex())
                runs.Retag(runs.GetObjectType(), runs.GetObjectId(), index);
        });
    // Counts the new indexes given out, one for each tag and later owner, not the runs or items
    // changed.
    return static_cast<int32_t>(renumbered.size());
}

// ---- Insertion points ----

IArdoInsPointDataAttr* ArdoTagUtils::CreateInsPoint(int32_t id)
{
    // The new attribute belongs to the caller, as with CreateTag.
    auto* attr = CreateObject2<IArdoInsPointDataAttr>(kArdoInsPointAttrBoss, IID_IARDOINSPOINTDATAATTR);
    if (attr != nullptr)
        attr->SetId(id);
    return attr;
}

ErrorCode ArdoTagUtils::InsertInsPoint(ITextModel* model, const int32_t& position, int32_t id)
{
    InterfacePtr<ITextModelCmds> commands(QueryCommands(model));
    if (!commands)
        return 1;
    // An attribute needs a character to sit on, so the marker character goes in first. The
    // attribute is then applied to exactly that one character, which now stands at the position.
    ErrorCode result = Process(commands->InsertCmd(position, std::wstring(1, kZeroWidthNoBreakSpace)));
    if (result != kSuccess)
        return result;
    InterfacePtr<IArdoInsPointDataAttr> attr(CreateInsPoint(id));
    AttributeBossList list;
    if (!attr || !list.ApplyAttribute(attr))
        return 1;
    return Process(commands->ApplyCmd(position, 1, list, kCharAttrStrandBoss));
}

IArdoInsPointDataAttr* ArdoTagUtils::FindInsPoint(ITextModel* model, int32_t position)
{
    InterfacePtr<IAttributeStrand> strand(model != nullptr ? model->QueryStrand(kCharAttrStrandBoss) : nullptr);
    if (!strand || position < 0 || position >= model->TotalLength())
        return nullptr;
    // Looks at this one character and does not widen as FindTag does, because an insertion point
    // is a single marker character. Null means that there is none; otherwise the reference is the
    // caller's to release.
    return static_cast<IArdoInsPointDataAttr*>(
        strand->GetLocalOverrides(position).QueryByClassID(kArdoInsPointAttrBoss, IID_IARDOINSPOINTDATAATTR));
}

void ArdoTagUtils::RemoveInsPoints(ITextModel* model, const int32_t& start, int32_t length)
{
    if (model == nullptr || length <= 0)
        return;
    ArdoInsPointIterator points(StoryOf(model), start, start + length);
    // A marker that cannot go (a locked story) ends the walk.
    while (points.Next() && points.DeleteCurrent()) {
    }
}

void ArdoTagUtils::RemoveStoryInsPoints(const UIDRef& item)
{
    const UIDRef story = TextStoryOf(item);
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    if (!text)
        return;
    RemoveInsPoints(text, 0, text->TotalLength());
    // Takes the same two steps as RemoveStoryTags, but goes on to the next cell whatever happened
    // in the last. Deleting markers shortens the cell story, which is why a cell's range must not
    // be collected ahead of its visit.
    ForEachTextCell(story, [this](const UIDRef& cellStory, int32_t start, int32_t end) {
        InterfacePtr<ITextModel> cellText(cellStory, IID_ITEXTMODEL);
        RemoveInsPoints(cellText, start, end - start);
        return true;
    });
}

CREATE_PMINTERFACE(ArdoTagUtils, kArdoTagUtilsImpl.Get());

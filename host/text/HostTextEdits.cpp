// Story edits beyond the text model's commands: copying a range between
// stories with its attributes, joining stories, threading frames and taking
// a frame's text content out of its thread.

#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "HostLayoutInternal.h"
#include "HostStoryThreads.h"
#include "HostTextHooks.h"
#include "HostUtils.h"
#include "ICommandData.h"
#include "ILayout.h"
#include "ITextEdits.h"
#include "ITextModel.h"

#include <algorithm>

using namespace HostInternal;

namespace HostInternal {
ImplementationID DataImplementation(PMIID iid);
void SetMultiColumnStory(IMultiColumnTextFrame* multi, UID story);
}  // namespace HostInternal

namespace {

inline constexpr ClassID kJoinStoriesCmdBoss{0x7F0191};

// ---- Data ----

class RangeDataImpl final : public CPMUnknown<IRangeData> {
public:
    using CPMUnknown::CPMUnknown;
    // Stores the bounds unchecked, even reversed or negative ones; CopyStoryRangeCmd tests them
    // before it changes a story.
    void Set(int32_t start, int32_t end) override
    {
        fStart = start;
        fEnd = end;
    }
    int32_t Start() const override { return fStart; }
    int32_t End() const override { return fEnd; }

private:
    int32_t fStart = 0;
    int32_t fEnd = 0;
};

class StringDataImpl final : public CPMUnknown<IStringData> {
public:
    using CPMUnknown::CPMUnknown;
    void Set(const std::wstring& text) override { fText = text; }
    const std::wstring& Get() const override { return fText; }

private:
    std::wstring fText;
};

// ---- Copying runs ----

bool IsLocked(const UIDRef& story)
{
    // A story without lock data counts as unlocked.
    InterfacePtr<ILockData> lock(story, IID_ILOCKDATA);
    return lock && lock->IsLocked();
}

// Gives [to, to + (end - start)) of the destination the runs of [start,
// end) of the source on one strand; styles and UID-valued attributes of
// another document are matched there by name (or copied).
void CopyRuns(ITextModel* from, int32_t start, int32_t end, ITextModel* to, int32_t at, ClassID strandClass,
              CopyResolver& resolver)
{
    InterfacePtr<IAttributeStrand> strand(from->QueryStrand(strandClass));
    if (!strand)
        return;
    const auto map = [&resolver](UID uid) { return resolver.Resolve(uid); };
    for (int32_t index = start; index < end;) {
        int32_t runLength = 0;
        const UID style = strand->GetStyleUID(index, &runLength);
        AttributeBossList overrides = strand->GetLocalOverrides(index);
        // At least 1, so a run length of 0 cannot stall the loop, and not past the end: a run of
        // 50 reported at index 25 with end 30 gives 5.
        const int32_t length = std::min(std::max(runLength, 1), end - index);
        // The overrides hold UIDs of the source database, which mean nothing in another one, so
        // they are mapped before they reach the destination.
        overrides.RemapUIDs(map);
        const int32_t target = at + (index - start);
        to->ApplyStyle(target, length, style == kInvalidUID ? kInvalidUID : resolver.Resolve(style), strandClass);
        // The order matters: clearing takes away whatever overrides the target range had, so the
        // source's own can only be applied afterwards.
        to->ClearOverrides(target, length, strandClass);
        if (!overrides.IsEmpty())
            to->ApplyAttributes(target, length, overrides, strandClass);
        index += length;
    }
}

// Copies owned items of a story with everything they
// bring (an inline object's frames and their stories, a table's model and
// cell text) into the destination's database; answers the copies in text
// order. Stories the copies show join the destination's story list. Items
// that keep text of their own move over through their mementos (`moved`).
std::vector<UID> CopyOwnedItems(const OwnedItemDataList& owned, CopyResolver& resolver, MovedOwnedItems& moved)
{
    std::vector<UID> uids;
    std::vector<UID> stories;
    for (const auto& item : owned) {
        if (!MoveOwnedItem(resolver.source, item.uid, moved))
            CollectCopySet(resolver.source, item.uid, uids, stories);
    }
    // Makes the copies from the moves known to the resolver before anything else is resolved, so
    // that the final loop below finds them too.
    resolver.copies.insert(moved.context.copies.begin(), moved.context.copies.end());
    CopyObjects(resolver, uids);
    InterfacePtr<IStoryList> list(RootRef(resolver.target), IID_ISTORYLIST);
    for (UID story : stories) {
        const UID copy = resolver.Resolve(story);
        if (list && copy != kInvalidUID && list->IndexOf(copy) < 0)
            list->Insert(copy);
    }
    std::vector<UID> copies;
    // One entry for each owned item, in the same order, even if an item has no copy: CopyRange
    // pairs the two lists by index.
    for (const auto& item : owned)
        copies.push_back(resolver.Resolve(item.uid));
    return copies;
}

// Inserts the text at the position; the anchor characters at the offsets
// of `anchors` get the owned items (which are told their story).
bool InsertWithOwnedItems(ITextModel* to, UID story, int32_t at, const std::wstring& text,
                          const std::vector<std::pair<int32_t, UID>>& anchors)
{
    // Counts the characters of the text already inserted. For five characters with an anchor at
    // offset 2, two go in at `at`, the item at at + 2, then done is 3 and the last two follow at
    // at + 3. This relies on anchors with rising, distinct offsets.
    int32_t done = 0;
    auto insertUpTo = [&](int32_t offset) {
        if (offset > done && !to->Insert(at + done, text.substr(static_cast<size_t>(done), size_t(offset - done))))
            return false;
        done = offset;
        return true;
    };
    for (const auto& [offset, item] : anchors) {
        if (!insertUpTo(offset))
            return false;
        InterfacePtr<IOwnedItem> owned(::GetDataBase(to), item, IID_IOWNEDITEM);
        if (owned)
            owned->SetTextModelUID(story);
        // An owned item with no valid copy ends the insert here with false, as does a refusal by
        // the model.
        if (item == kInvalidUID || !to->InsertOwnedItem(at + offset, text[static_cast<size_t>(offset)], item))
            return false;
        done = offset + 1;
    }
    return insertUpTo(static_cast<int32_t>(text.size()));
}

// Replaces [at, at + length) of `to` with [start, end) of `from`: the
// characters with copies of the items they own, then their character and
// paragraph runs.
bool CopyRange(const UIDRef& fromRef, int32_t start, int32_t end, const UIDRef& toRef, int32_t at, int32_t length)
{
    InterfacePtr<ITextModel> from(fromRef, IID_ITEXTMODEL);
    InterfacePtr<ITextModel> to(toRef, IID_ITEXTMODEL);
    if (!from || !to)
        return false;
    const std::wstring text = from->CopyRange(start, end - start);
    CopyResolver resolver;
    resolver.source = fromRef.GetDataBase();
    resolver.target = toRef.GetDataBase();
    // The owned items are copied before the destination range goes, which
    // may hold them when both are one story.
    const OwnedItemDataList owned = from->GetOwnedItems(start, end);
    MovedOwnedItems moved;
    moved.context.destination = toRef;
    const std::vector<UID> copies = CopyOwnedItems(owned, resolver, moved);
    std::vector<std::pair<int32_t, UID>> anchors;
    // Turns story positions into offsets in the copied text: an item at 42 with start 40 gets
    // offset 2.
    for (size_t i = 0; i < owned.size(); ++i)
        anchors.emplace_back(owned[i].at - start, copies[i]);
    if ((length > 0 && !to->Delete(at, length)) || !InsertWithOwnedItems(to, toRef.GetUID(), at, text, anchors))
        return false;
    // Styles and overrides are applied to positions, so the characters must be in the destination
    // first; each strand takes a pass of its own.
    CopyRuns(from, start, end, to, at, kParaAttrStrandBoss, resolver);
    CopyRuns(from, start, end, to, at, kCharAttrStrandBoss, resolver);
    RestoreMovedItems(moved);
    return true;
}

}  // namespace

namespace HostInternal {

// Adds a return at the end of the receiving text and copies the other text behind it. The source
// keeps its text, which the caller has to delete if it wants a move.
void AppendStoryText(IDataBase* db, UID to, UID from)
{
    InterfacePtr<ITextModel> toText(db, to, IID_ITEXTMODEL);
    InterfacePtr<ITextModel> fromText(db, from, IID_ITEXTMODEL);
    // The stories' own text: threads of their other texts stay where they are.
    const int32_t length = fromText ? fromText->GetPrimaryStoryThreadSpan() - 1 : 0;
    if (!toText || length <= 0)
        return;
    // The insert goes in before the final character, which stays last. With spans of 11 and 6, the
    // return goes to 10 and five characters follow from 11 on.
    const int32_t end = toText->GetPrimaryStoryThreadSpan() - 1;
    toText->Insert(end, std::wstring(1, kTextChar_CR));
    CopyRange(UIDRef(db, from), 0, length, UIDRef(db, to), end + 1, 0);
}

}  // namespace HostInternal

namespace {

// ---- Commands ----

class CopyStoryRangeCmd final : public Command {
public:
    using Command::Command;
    // The item list holds the destination story, the IUIDData the source story, and the two ranges
    // the positions in them. A failed copy is reported only after the hooks have been told of the
    // end.
    void Do() override
    {
        InterfacePtr<IUIDData> source(this, IID_IUIDDATA);
        InterfacePtr<IRangeData> sourceRange(this, IID_ISOURCERANGEDATA);
        InterfacePtr<IRangeData> destinationRange(this, IID_IDESTRANGEDATA);
        const UIDList& items = GetItemList();
        if (!source || !sourceRange || !destinationRange || items.Length() != 1) {
            Fail("the copy names no source or destination");
            return;
        }
        const UIDRef from = source->GetRef();
        const UIDRef to = items.GetRef(0);
        InterfacePtr<ITextModel> fromText(from, IID_ITEXTMODEL);
        InterfacePtr<ITextModel> toText(to, IID_ITEXTMODEL);
        if (!fromText || !toText) {
            Fail("the copy names no story");
            return;
        }
        const int32_t start = sourceRange->Start();
        // Both ranges must stop before the story's last character: with a total length of 20, the
        // end may be 19 at most, and so may the insertion point. An empty source range fails as
        // well.
        const int32_t end = sourceRange->End();
        const int32_t at = destinationRange->Start();
        const int32_t replaced = destinationRange->End() - at;
        // Everything is checked before the destination changes.
        if (start < 0 || end <= start || end > fromText->TotalLength() - 1 || at < 0 || replaced < 0 ||
            at + replaced > toText->TotalLength() - 1) {
            Fail("the text range is not in the story");
            return;
        }
        // Only the destination's lock counts; a locked source can still be copied from.
        if (IsLocked(to)) {
            Fail("the story is locked");
            return;
        }
        // A paste of text: the text-command hooks see it.
        const TextHooks hooks;
        hooks.Begin(this);
        for (const auto& hook : hooks.pre)
            hook->PastePreProcess(toText, at, end - start, replaced);
        const bool copied = CopyRange(from, start, end, to, at, replaced);
        // The post hooks run only after a successful copy, but End goes out in both cases, so
        // hooks that saw Begin get its counterpart.
        if (copied) {
            for (const auto& hook : hooks.post)
                hook->PastePostProcess(toText, at, end - start, replaced);
        }
        hooks.End(this);
        if (!copied)
            Fail("the text could not be copied");
    }
};

// The items are frame contents whose parents are the frames to thread. Each later frame is paired
// with the first one, so items a, b, c give the calls (a, b) and (a, c), not (b, c). The first
// refusal ends the loop, and pairs threaded before it are not undone here.
class ThreadTextFrameCmd final : public Command {
public:
    using Command::Command;
    void Do() override
    {
        const UIDList& items = GetItemList();
        IDataBase* db = items.GetDataBase();
        if (db == nullptr || items.Length() < 2) {
            Fail("threading needs two text frames");
            return;
        }
        for (int32_t i = 1; i < items.Length(); ++i) {
            if (!HostLayout::ThreadFrames(db, Parent(db, items[0]), Parent(db, items[i]))) {
                Fail("the frames cannot be threaded");
                return;
            }
        }
    }
};

// Gives each listed frame content a story of its own: its columns leave the old frame list, a new
// story is created, and the same columns join that story's list. No text is deleted or copied
// here, so the text stays with the old story.
class RemoveTextContentCmd final : public Command {
public:
    using Command::Command;
    void Do() override
    {
        IDataBase* db = GetItemList().GetDataBase();
        for (UID content : GetItemList()) {
            InterfacePtr<IMultiColumnTextFrame> multi(db, content, IID_IMULTICOLUMNTEXTFRAME);
            InterfacePtr<IFrameList> frames(multi ? multi->QueryFrameList() : nullptr);
            if (!frames) {
                Fail("no text content");
                return;
            }
            const auto columns = Children(db, content);
            for (UID column : columns)
                frames->RemoveColumn(column);
            const UID story = HostLayout::NewStory(db);
            SetMultiColumnStory(multi, story);
            InterfacePtr<IFrameList> own(db, story, IID_IFRAMELIST);
            own->InsertColumns(columns, -1);
        }
    }
};

// Appends the second story's text to the first, then deletes it from the second; the emptied story
// itself remains with its final character.
class JoinStoriesCmd final : public Command {
public:
    using Command::Command;
    void Do() override
    {
        const UIDList& items = GetItemList();
        if (items.Length() != 2) {
            Fail("joining needs two stories");
            return;
        }
        const UIDRef to = items.GetRef(0);
        const UIDRef from = items.GetRef(1);
        InterfacePtr<ITextModel> toText(to, IID_ITEXTMODEL);
        InterfacePtr<ITextModel> fromText(from, IID_ITEXTMODEL);
        // Joining a story with itself is refused, because the delete at the end would take
        // characters out of the story just extended.
        if (!toText || !fromText || to == from) {
            Fail("joining needs two stories");
            return;
        }
        // Both stories change, one by gaining text and the other by losing it, so a lock on either
        // stops the join.
        if (IsLocked(to) || IsLocked(from)) {
            Fail("the story is locked");
            return;
        }
        const int32_t length = fromText->GetPrimaryStoryThreadSpan() - 1;
        if (length <= 0)
            return;
        AppendStoryText(to.GetDataBase(), to.GetUID(), from.GetUID());
        fromText->Delete(0, length);
    }
};

class StoryJoinUtilsImpl final : public CPMUnknown<IStoryJoinUtils> {
public:
    using CPMUnknown::CPMUnknown;
    ICommand* CreateJoinStoriesCmd(const UIDRef& to, const UIDRef& from) const override
    {
        // Stories of different databases are refused because the command opens both texts through
        // the first one's database. Items without a text model give nullptr too.
        if (!InterfacePtr<ITextModel>(to, IID_ITEXTMODEL) || !InterfacePtr<ITextModel>(from, IID_ITEXTMODEL) ||
            to.GetDataBase() != from.GetDataBase())
            return nullptr;
        ICommand* command = CmdUtils::CreateCommand(kJoinStoriesCmdBoss);
        if (command != nullptr) {
            // The order is the command's contract: the receiving story first, the story to be
            // emptied second. The command is only prepared here, not run.
            UIDList items(to);
            items.Append(from.GetUID());
            command->SetItemList(items);
        }
        return command;
    }
};

enum : uint32_t {
    // The entries below count on from this value, kStringDataImpl being 0x7F0691, so a new one
    // belongs at the end; in the middle it would renumber those after it.
    kRangeDataImpl = 0x7F0690,
    kStringDataImpl,
    kCopyStoryRangeCmdImpl,
    kThreadTextFrameCmdImpl,
    kRemoveTextContentCmdImpl,
    kJoinStoriesCmdImpl,
    kStoryJoinUtilsImpl,
};

template <class Impl>
constexpr ImplementationRecord Record(uint32_t id, const char* name)
{
    return MakeImplementationRecord<Impl, ImplKind::kPlain>(id, name);
}

const ImplementationRecord kRecords[] = {
    Record<RangeDataImpl>(kRangeDataImpl, "RangeDataImpl"),
    Record<StringDataImpl>(kStringDataImpl, "StringDataImpl"),
    Record<CopyStoryRangeCmd>(kCopyStoryRangeCmdImpl, "CopyStoryRangeCmd"),
    Record<ThreadTextFrameCmd>(kThreadTextFrameCmdImpl, "ThreadTextFrameCmd"),
    Record<RemoveTextContentCmd>(kRemoveTextContentCmdImpl, "RemoveTextContentCmd"),
    Record<JoinStoriesCmd>(kJoinStoriesCmdImpl, "JoinStoriesCmd"),
    Record<StoryJoinUtilsImpl>(kStoryJoinUtilsImpl, "StoryJoinUtilsImpl"),
};

BossInterface I(PMIID iid, uint32_t impl) { return {iid, ImplementationID(impl)}; }

// Built on the first call and then kept, so the reference stays valid for later callers. The last
// list puts the join utility on kUtilsBoss.
const PluginResources& Resources()
{
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {
            {kCopyStoryRangeCmdBoss,
             kInvalidClass,
             {I(IID_ICOMMAND, kCopyStoryRangeCmdImpl), {IID_IUIDDATA, DataImplementation(IID_IUIDDATA)},
              I(IID_ISOURCERANGEDATA, kRangeDataImpl), I(IID_IDESTRANGEDATA, kRangeDataImpl)},
             "kCopyStoryRangeCmdBoss"},
            {kThreadTextFrameCmdBoss, kInvalidClass, {I(IID_ICOMMAND, kThreadTextFrameCmdImpl)},
             "kThreadTextFrameCmdBoss"},
            {kRemoveTextContentCmdBoss, kInvalidClass, {I(IID_ICOMMAND, kRemoveTextContentCmdImpl)},
             "kRemoveTextContentCmdBoss"},
            {kJoinStoriesCmdBoss, kInvalidClass, {I(IID_ICOMMAND, kJoinStoriesCmdImpl)}, "kJoinStoriesCmdBoss"},
        },
        {
            {kUtilsBoss, {I(IID_ISTORYJOINUTILS, kStoryJoinUtilsImpl)}},
        }};
    return resources;
}

}  // namespace

// The string datum of other parts' commands.
ImplementationID HostStringDataImplementation() { return ImplementationID(kStringDataImpl); }

void RegisterHostTextEdits(HostObjectModel& model)
{
    RegisterHostPart(model, Resources(), kRecords, std::size(kRecords));
}

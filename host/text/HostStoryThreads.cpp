// Story threads: the story's thread-dictionary hierarchy with the extents of
// its secondary threads, the owned-item strand, the copy utility, the
// commands that make and delete single objects, and the way owned items with
// text of their own leave a story or move into another.

#include "HostStoryThreads.h"

#include "HostLayoutInternal.h"
#include "HostUtils.h"
#include "ICommandData.h"
#include "ILayout.h"
#include "ITextEdits.h"
#include "ImplementationRegistry.h"

#include <optional>

using namespace HostInternal;

ImplementationID HostStringDataImplementation();
namespace HostInternal {
ImplementationID DataImplementation(PMIID iid);
}

// String data has an implementation of its own; every other interface goes to the general lookup.
ImplementationID HostDataImplementation(PMIID iid)
{
    return iid == IID_ISTRINGDATA ? HostStringDataImplementation() : DataImplementation(iid);
}

namespace {

// Bounds what a damaged story can make the reader allocate.
constexpr int32_t kMaxStoredEntries = 1 << 16;

// The dictionary and the key together name a thread. The length counts the thread's closing
// return; the start is not stored but worked out from the lengths.
struct Thread {
    UID dictionary;
    UID key;
    int32_t length = 0;
};

// The text of a story is the primary thread followed by the secondary threads, back to back up to
// the end. Only the secondary lengths are kept, so the primary thread is whatever remains. With
// 100 characters and lengths 10 and 20, the primary thread has 70 and the others start at 70 and
// 80.
class StoryThreadDictHierImpl final : public CPMUnknown<ITextStoryThreadDictHier>, public HostUIDHolder {
public:
    using CPMUnknown::CPMUnknown;

    std::vector<UID> GetDictionaries() const override { return fDictionaries; }
    bool IsRegistered(UID dictionary) const override
    {
        return std::find(fDictionaries.begin(), fDictionaries.end(), dictionary) != fDictionaries.end();
    }
    bool Register(UID dictionary) override
    {
        // The invalid UID and a dictionary already listed are refused, so each dictionary stands
        // in the list once and one erase takes it out.
        if (dictionary == kInvalidUID || IsRegistered(dictionary))
            return false;
        PreDirty();
        fDictionaries.push_back(dictionary);
        return true;
    }
    bool Unregister(UID dictionary) override
    {
        if (!IsRegistered(dictionary))
            return false;
        PreDirty();
        std::erase(fDictionaries, dictionary);
        return true;
    }

    // Gives 0 when the lengths do not fit the text, so FindThread and FindThreadAt then find
    // nothing.
    int32_t GetThreadCount() const override { return SecondaryLength(Total()) > 0 ? Count() : 0; }
    StoryThreadInfo GetNthThread(int32_t n) const override
    {
        const int32_t total = Total();
        if (n < 0 || n >= Count() || SecondaryLength(total) == 0)
            return {};
        // Counts from the end of the primary thread. For 100 characters and lengths 10 and 20,
        // thread 1 starts at 100 - 30 + 10 = 80.
        int32_t start = total - SecondaryLength(total);
        for (int32_t i = 0; i < n; ++i)
            start += fThreads[static_cast<size_t>(i)].length;
        const Thread& thread = fThreads[static_cast<size_t>(n)];
        return {thread.dictionary, thread.key, start, thread.length};
    }
    // The info may be null when only the answer matters, and it is left untouched when the thread
    // is not found.
    bool FindThread(UID dictionary, UID key, StoryThreadInfo* info) const override
    {
        for (int32_t n = 0; n < GetThreadCount(); ++n) {
            const StoryThreadInfo found = GetNthThread(n);
            if (found.dictionary == dictionary && found.key == key) {
                if (info != nullptr)
                    *info = found;
                return true;
            }
        }
        return false;
    }
    // Looks through the secondary threads only: an index in the primary thread gives false. A
    // thread's end belongs to the next one, so an index on the border finds the later thread.
    bool FindThreadAt(int32_t index, StoryThreadInfo* info) const override
    {
        for (int32_t n = 0; n < GetThreadCount(); ++n) {
            const StoryThreadInfo found = GetNthThread(n);
            if (index >= found.start && index < found.start + found.length) {
                if (info != nullptr)
                    *info = found;
                return true;
            }
        }
        return false;
    }
    // The table knows only UIDs, so the thread itself comes from its dictionary object by key. The
    // result is null in the primary thread.
    ITextStoryThread* QueryThreadAt(int32_t index) const override
    {
        StoryThreadInfo info;
        if (!FindThreadAt(index, &info))
            return nullptr;
        InterfacePtr<ITextStoryThreadDict> dictionary(::GetDataBase(this), info.dictionary,
                                                      IID_ITEXTSTORYTHREADDICT);
        return dictionary ? dictionary->QueryThread(info.key) : nullptr;
    }

    // Needs a registered dictionary, a key it does not use yet, and text that ends with a return.
    // Nothing changes when one of these is missing or the model refuses the text.
    bool InsertThread(UID dictionary, UID key, const std::wstring& text) override
    {
        InterfacePtr<ITextModel> model(this, IID_ITEXTMODEL);
        if (!model || !IsRegistered(dictionary) || FindThread(dictionary, key, nullptr) || text.empty() ||
            text.back() != kTextChar_CR)
            return false;
        // A return and the text without its own go in front of the story's
        // final return: the last thread keeps its length and return, the
        // new thread ends with the final one.
        std::wstring inserted(1, kTextChar_CR);
        // With the story "ab" and its return, adding "xy" and a return inserts a return and "xy"
        // at index 2. The first thread still has 3 characters, and the new one has 3 as well,
        // starting at 3.
        inserted.append(text, 0, text.size() - 1);
        const int32_t total = model->TotalLength();
        // While this is set, Edited leaves the lengths alone and ThreadEnd treats the story as one
        // thread. Otherwise the insertion, which falls inside the last thread, would be counted as
        // growth of that thread.
        fStructural = true;
        const bool done = model->Insert(total - 1, inserted);
        fStructural = false;
        if (!done)
            return false;
        PreDirty();
        // Added only once the text is in. The full text size is right, though a different return
        // was inserted than the one that now closes the thread.
        fThreads.push_back({dictionary, key, static_cast<int32_t>(text.size())});
        return true;
    }
    // Removes the text first and the entry after it, so a refusal by the model leaves the table
    // matching the text.
    bool DeleteThread(UID dictionary, UID key) override
    {
        InterfacePtr<ITextModel> model(this, IID_ITEXTMODEL);
        StoryThreadInfo info;
        if (!model || !FindThread(dictionary, key, &info))
            return false;
        const bool last = info.start + info.length == model->TotalLength();
        // The last thread goes with the return in front of it (the story's
        // final return stays, now the return of the thread before).
        fStructural = true;
        // Both cases delete info.length characters. In a story of 6 with a last thread of 3 at
        // index 3, the deletion starts at 2 and leaves the final return to the first thread.
        const bool done = model->Delete(last ? info.start - 1 : info.start, info.length);
        fStructural = false;
        if (!done)
            return false;
        PreDirty();
        std::erase_if(fThreads, [&](const Thread& t) { return t.dictionary == dictionary && t.key == key; });
        return true;
    }

    // ---- For the text model ----

    int32_t SecondaryLength(int32_t total) const
    {
        // Summed in 64 bits, since damaged lengths could overflow 32.
        int64_t sum = 0;
        for (const Thread& thread : fThreads)
            sum += thread.length;
        // A table that does not fit the text (a damaged story) is ignored.
        return sum > 0 && sum < total ? static_cast<int32_t>(sum) : 0;
    }
    // The end, exclusive, of the thread that holds the index. With 100 characters and lengths 10
    // and 20, index 50 gives 70, index 75 gives 80 and index 80 gives 100.
    int32_t ThreadEnd(int32_t total, int32_t index) const
    {
        if (fStructural)
            return total;
        int32_t end = total - SecondaryLength(total);
        if (index < end || SecondaryLength(total) == 0)
            return end;
        for (const Thread& thread : fThreads) {
            end += thread.length;
            if (index < end)
                return end;
        }
        return total;
    }
    // Keeps the lengths in step with an ordinary edit. They still describe the text before the
    // edit, so total has to be the length from before it too.
    void Edited(int32_t total, int32_t at, int32_t delta)
    {
        if (fStructural || SecondaryLength(total) == 0)
            return;
        int32_t end = total - SecondaryLength(total);
        // An edit in the primary thread needs no change here, because its length is what the
        // others leave over.
        if (at < end)
            return;
        for (Thread& thread : fThreads) {
            end += thread.length;
            if (at < end) {
                PreDirty();
                // With 100 characters and lengths 10 and 20, an edit at 75 with a delta of 3 makes
                // the first length 13.
                thread.length += delta;
                return;
            }
        }
    }

    // Stores the dictionaries and then the threads, each list behind its count; this order is the
    // format. The count read may be any number, so the loops also stop at the limit and at the
    // first stream error.
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        int32_t count = std::min(static_cast<int32_t>(fDictionaries.size()), kMaxStoredEntries);
        stream->XferInt32(count);
        if (stream->IsReading())
            fDictionaries.clear();
        for (int32_t i = 0; i < count && i < kMaxStoredEntries && stream->GetStreamState() == IPMStream::kStreamStateGood;
             ++i) {
            UID dictionary = stream->IsWriting() ? fDictionaries[static_cast<size_t>(i)] : kInvalidUID;
            XferUID(stream, dictionary);
            // Kept only if the stream is still good, so an entry cut short by an error does not
            // enter the list.
            if (stream->IsReading() && stream->GetStreamState() == IPMStream::kStreamStateGood)
                fDictionaries.push_back(dictionary);
        }
        count = std::min(static_cast<int32_t>(fThreads.size()), kMaxStoredEntries);
        stream->XferInt32(count);
        if (stream->IsReading())
            fThreads.clear();
        for (int32_t i = 0; i < count && i < kMaxStoredEntries && stream->GetStreamState() == IPMStream::kStreamStateGood;
             ++i) {
            Thread thread = stream->IsWriting() ? fThreads[static_cast<size_t>(i)] : Thread{};
            XferUID(stream, thread.dictionary);
            XferUID(stream, thread.key);
            stream->XferInt32(thread.length);
            // A length of zero or less is dropped: a negative one would move the starts of the
            // threads after it.
            if (stream->IsReading() && stream->GetStreamState() == IPMStream::kStreamStateGood && thread.length > 0)
                fThreads.push_back(thread);
        }
    }
    // A thread's key is a UID just like its dictionary, so both are mapped; the lengths do not
    // depend on the database.
    void RemapUIDs(const UIDMap& map) override
    {
        RemapList(fDictionaries, map);
        for (Thread& thread : fThreads) {
            thread.dictionary = map(thread.dictionary);
            thread.key = map(thread.key);
        }
    }

private:
    int32_t Count() const { return static_cast<int32_t>(fThreads.size()); }
    // Without a text model the total is 0, which no lengths fit, so the story then reports no
    // secondary threads.
    int32_t Total() const
    {
        InterfacePtr<ITextModel> model(this, IID_ITEXTMODEL);
        return model ? model->TotalLength() : 0;
    }

    std::vector<UID> fDictionaries;
    std::vector<Thread> fThreads;  // in text order, after the primary thread
    bool fStructural = false;      // adding or removing a whole thread
};

// Gives access to the methods that are not in the interface. The pointer carries no reference, so
// callers must not release it or keep it beyond the story. Null means that the story has no
// hierarchy of this class.
StoryThreadDictHierImpl* HierOf(const ITextModel* story)
{
    InterfacePtr<ITextStoryThreadDictHier> hier(story, IID_ITEXTSTORYTHREADDICTHIER);
    return dynamic_cast<StoryThreadDictHierImpl*>(hier.get());
}

// Keeps no data itself: both methods pass the story's text model on to the shared owned-item
// functions.
class OwnedItemStrandImpl final : public CPMUnknown<IOwnedItemStrand> {
public:
    using CPMUnknown::CPMUnknown;
    bool Attach(int32_t index, UID item) override
    {
        InterfacePtr<ITextModel> model(this, IID_ITEXTMODEL);
        return model && AttachOwnedItemAt(model, index, item);
    }
    UID Detach(int32_t index) override
    {
        InterfacePtr<ITextModel> model(this, IID_ITEXTMODEL);
        return model ? DetachOwnedItemAt(model, index) : kInvalidUID;
    }
};

// ---- Copy utility ----

class CopyUtilsImpl final : public CPMUnknown<ICopyUtils> {
public:
    using CPMUnknown::CPMUnknown;
    // Brackets nest. Only the outermost one sets up the resolver, so the inner ones share its
    // copies, and the source and target they name are not used.
    void BeginCopyBracket(IDataBase* source, IDataBase* target) override
    {
        Bracket& bracket = TheBracket();
        if (bracket.depth++ == 0)
            bracket.resolver = CopyResolver{source, target, {}};
    }
    void EndCopyBracket() override
    {
        Bracket& bracket = TheBracket();
        // The copies are forgotten with the outermost bracket. An end without a begin is ignored,
        // which keeps the depth from going below zero.
        if (bracket.depth > 0 && --bracket.depth == 0)
            bracket.resolver.reset();
    }
    // Works only inside a bracket and for an object of the bracket's source. The new UID is read
    // from the resolver, where CopyObjects records what it copied.
    UID CopyObject(UID object) override
    {
        Bracket& bracket = TheBracket();
        if (!bracket.resolver || bracket.resolver->source == nullptr ||
            !bracket.resolver->source->IsValidUID(object))
            return kInvalidUID;
        CopyObjects(*bracket.resolver, {object});
        const auto found = bracket.resolver->copies.find(object);
        return found == bracket.resolver->copies.end() ? kInvalidUID : found->second;
    }

private:
    struct Bracket {
        int depth = 0;
        std::optional<CopyResolver> resolver;
    };
    // One bracket for the session (each query of the utilities may make a
    // new object).
    static Bracket& TheBracket()
    {
        static Bracket bracket;
        return bracket;
    }
};

// ---- Commands ----

class DeleteObjectsCmd final : public Command {
public:
    using Command::Command;
    void Do() override
    {
        IDataBase* db = GetItemList().GetDataBase();
        if (db == nullptr) {
            Fail("the objects to delete are in no database");
            return;
        }
        for (UID item : GetItemList()) {
            // Tested as each item comes up, because deleting an earlier item's tree may have taken
            // this one along.
            if (db->IsValidUID(item))
                DeleteTree(db, item);
        }
    }
};

// Before the run, the item list only tells the database and the integer data holds the class.
// Afterwards the item list holds the object made, which is how a caller learns its UID.
class CreateObjectCmd final : public Command {
public:
    using Command::Command;
    void Do() override
    {
        IDataBase* db = GetItemList().GetDataBase();
        InterfacePtr<IIntData> classData(this, IID_IINTDATA);
        const UID made = db != nullptr && classData ? db->NewUID(ClassID(static_cast<uint32_t>(classData->Get())))
                                                    : kInvalidUID;
        if (made == kInvalidUID) {
            Fail("no object of that class can be made");
            return;
        }
        SetItemList(UIDList(UIDRef(db, made)));
    }
};

enum : uint32_t {
    kStoryThreadDictHierImpl = 0x7F0B80,
    kOwnedItemStrandImpl,
    kCopyUtilsImpl,
    kDeleteObjectsCmdImpl,
    kCreateObjectCmdImpl,
};

const ImplementationRecord kRecords[] = {
    MakeImplementationRecord<StoryThreadDictHierImpl, ImplKind::kPersistent>(kStoryThreadDictHierImpl,
                                                                             "StoryThreadDictHierImpl"),
    MakeImplementationRecord<OwnedItemStrandImpl, ImplKind::kPlain>(kOwnedItemStrandImpl, "OwnedItemStrandImpl"),
    MakeImplementationRecord<CopyUtilsImpl, ImplKind::kPlain>(kCopyUtilsImpl, "CopyUtilsImpl"),
    MakeImplementationRecord<DeleteObjectsCmd, ImplKind::kPlain>(kDeleteObjectsCmdImpl, "DeleteObjectsCmd"),
    MakeImplementationRecord<CreateObjectCmd, ImplKind::kPlain>(kCreateObjectCmdImpl, "CreateObjectCmd"),
};

BossInterface I(PMIID iid, uint32_t impl) { return {iid, ImplementationID(impl)}; }

// Built once, on the first call. Beside the two command bosses, it adds the thread hierarchy and
// the owned-item strand to the text story boss and the copy utility to the utilities boss.
const PluginResources& Resources()
{
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {
            {kDeleteObjectsCmdBoss, kInvalidClass, {I(IID_ICOMMAND, kDeleteObjectsCmdImpl)}, "kDeleteObjectsCmdBoss"},
            {kCreateObjectCmdBoss,
             kInvalidClass,
             {I(IID_ICOMMAND, kCreateObjectCmdImpl), {IID_IINTDATA, DataImplementation(IID_IINTDATA)}},
             "kCreateObjectCmdBoss"},
        },
        {
            {kTextStoryBoss,
             {I(IID_ITEXTSTORYTHREADDICTHIER, kStoryThreadDictHierImpl),
              I(IID_IOWNEDITEMSTRAND, kOwnedItemStrandImpl)}},
            {kUtilsBoss, {I(IID_ICOPYUTILS, kCopyUtilsImpl)}},
        }};
    return resources;
}

}  // namespace

namespace HostInternal {

// The story's full length less this is the length of its primary thread.
int32_t SecondaryThreadsLength(const ITextModel* story)
{
    const StoryThreadDictHierImpl* hier = HierOf(story);
    return hier != nullptr ? hier->SecondaryLength(story->TotalLength()) : 0;
}

// The total comes from the caller and is not read from the story. A story without a hierarchy is
// one thread that ends there.
int32_t ThreadEndAt(const ITextModel* story, int32_t total, int32_t index)
{
    const StoryThreadDictHierImpl* hier = HierOf(story);
    return hier != nullptr ? hier->ThreadEnd(total, index) : total;
}

void ThreadsEdited(const ITextModel* story, int32_t total, int32_t at, int32_t delta)
{
    if (StoryThreadDictHierImpl* hier = HierOf(story))
        hier->Edited(total, at, delta);
}

// An item with a delete command of its own goes through that command. Any other item is deleted
// directly, after its threads have left the story.
void DeleteOwnedItem(IDataBase* db, UID item)
{
    InterfacePtr<IOwnedItem> owned(db, item, IID_IOWNEDITEM);
    InterfacePtr<ICommand> remove(owned ? owned->CreateDeleteCommand() : nullptr);
    if (!remove) {
        // An item that keeps its threads in its story without a command of
        // its own (a footnote) takes them along.
        InterfacePtr<ITextStoryThreadDictHier> hier(db, owned ? owned->GetTextModelUID() : kInvalidUID,
                                                    IID_ITEXTSTORYTHREADDICTHIER);
        if (hier && hier->IsRegistered(item)) {
            InterfacePtr<ITextStoryThreadDict> dictionary(db, item, IID_ITEXTSTORYTHREADDICT);
            // The keys come from the item's dictionary, so this has to happen before DeleteTree
            // removes the item. The loop runs over a vector of its own, which the deletions do not
            // touch.
            for (UID key : dictionary ? dictionary->GetKeys() : std::vector<UID>{})
                hier->DeleteThread(item, key);
            hier->Unregister(item);
        }
        DeleteTree(db, item);
        return;
    }
    InterfacePtr<ITextModelMemento> memento(owned->CreateMemento());
    // The memento has to be saved and detached while the item still exists. If saving fails, the
    // detaching is skipped but the item is deleted all the same.
    if (memento && memento->Save() == kSuccess)
        memento->Detach();
    CmdUtils::ProcessCommand(remove);
}

// Succeeds only if the transfer has recorded a copy of the item in the shared context. The memento
// is then kept for RestoreMovedItems; on failure none is added.
bool MoveOwnedItem(IDataBase* db, UID item, MovedOwnedItems& moved)
{
    InterfacePtr<IOwnedItem> owned(db, item, IID_IOWNEDITEM);
    InterfacePtr<ITextModelMemento> memento(owned ? owned->CreateMemento() : nullptr);
    if (!memento || memento->Save() != kSuccess || memento->Transfer(moved.context) != kSuccess ||
        moved.context.copies.count(item) == 0)
        return false;
    moved.mementos.push_back(memento);
    return true;
}

// Finishes the moves in the order in which they were made. The list is emptied afterwards, so a
// second call restores nothing twice.
void RestoreMovedItems(MovedOwnedItems& moved)
{
    for (const auto& memento : moved.mementos)
        memento->Restore();
    moved.mementos.clear();
}

}  // namespace HostInternal

void RegisterHostStoryThreads(HostObjectModel& model)
{
    RegisterHostPart(model, Resources(), kRecords, std::size(kRecords));
}

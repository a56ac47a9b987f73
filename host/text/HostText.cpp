// Stories: the text model with its strands and owned items, the frame list
// that composes the text into the frames, the text commands and the text
// utility.

#include "HostDataBase.h"
#include "HostLayoutInternal.h"
#include "HostTextSetting.h"
#include "HostSession.h"
#include "HostSharedAttributes.h"
#include "HostUtils.h"
#include "IK2ServiceRegistry.h"
#include "ILayout.h"
#include "IStyles.h"
#include "ITextCommandHooks.h"
#include "ITextModel.h"
#include "HostTextHooks.h"
#include "HostStoryThreads.h"
#include "HostUndo.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

using namespace HostInternal;

namespace {

// A style of kInvalidUID means none was set; StrandView::StyleOf then gives a paragraph run the
// default paragraph style. Neighbours with equal style and overrides become one run when runs are
// merged, whatever their lengths.
struct Run {
    int32_t length = 0;
    UID style;
    AttributeBossList overrides;

    bool SameAttributes(const Run& other) const { return style == other.style && overrides == other.overrides; }
};

// Runs covering the text, in order.
class Runs {
public:
    // One character long, to match the single return that a new TextModelImpl holds.
    Runs() { fRuns.push_back(Run{1, kInvalidUID, {}}); }

    const std::vector<Run>& Get() const { return fRuns; }
    int32_t Total() const { return fTotal; }
    // The run holding the index (the last run for the end), and its start.
    // Edits happen mostly near the end of a story (an import appends), so
    // an index in the second half is looked for from the end.
    size_t Locate(int32_t index, int32_t* start = nullptr) const
    {
        size_t found = 0;
        int32_t foundStart = 0;
        // With runs of 3, 4 and 5 characters (total 12), index 8 is not below 6, so the search
        // goes from the end: the last run starts at 12 - 5 = 7, and 8 >= 7 finds it. Index 2 is
        // looked for from the front and lies in the first run.
        if (index >= fTotal / 2) {
            int32_t at = fTotal;
            for (size_t i = fRuns.size(); i-- > 0;) {
                at -= fRuns[i].length;
                if (index >= at || i == 0) {
                    found = i;
                    foundStart = i == 0 ? 0 : at;
                    break;
                }
            }
        } else {
            int32_t at = 0;
            for (size_t i = 0; i < fRuns.size(); ++i) {
                // A negative index lands in the first run, and an index at or past the end was
                // given the last one above, so the answer can index fRuns as long as there is a
                // run in it.
                if (index < at + fRuns[i].length || i + 1 == fRuns.size()) {
                    found = i;
                    foundStart = at;
                    break;
                }
                at += fRuns[i].length;
            }
        }
        if (start != nullptr)
            *start = foundStart;
        return found;
    }
    // Lengthens the run holding `index` by `count`.
    void Grow(int32_t index, int32_t count)
    {
        fRuns[Locate(index)].length += count;
        fTotal += count;
    }
    void Erase(int32_t position, int32_t count)
    {
        // After the two cuts there are run borders at both ends, so whole runs can be kept or
        // dropped. From runs of 5 and 5, erasing 4 at 3 cuts them into 3, 2, 2, 3 and keeps the
        // outer two, 6 characters in all.
        Split(position);
        Split(position + count);
        int32_t at = 0;
        std::vector<Run> kept;
        for (Run& run : fRuns) {
            if (at < position || at >= position + count)
                kept.push_back(std::move(run));
            at += run.length;
        }
        fRuns = std::move(kept);
        Normalise();
    }
    // Changes every run of [start, end), split at both ends. The runs were
    // merged before, so only the changed ones and their neighbours can merge.
    template <class F>
    void Change(int32_t start, int32_t end, F&& change)
    {
        Split(start);
        Split(end);
        int32_t at = 0;
        size_t i = Locate(start, &at);
        const size_t none = fRuns.size();
        size_t first = none, last = 0;
        for (; i < fRuns.size() && at < end; ++i) {
            if (at >= start) {
                // The callback may set style and overrides but must leave the length alone: the
                // walk goes on with it, and the merge below does not count fTotal again.
                change(fRuns[i]);
                first = std::min(first, i);
                last = i;
            }
            at += fRuns[i].length;
        }
        if (first == none) {
            Normalise();
            return;
        }
        // One neighbour on each side is taken in. With runs A, B, A, giving B the attributes of A
        // makes all three one run.
        MergeBetween(first > 0 ? first - 1 : 0, std::min(last + 1, fRuns.size() - 1));
    }
    // The runs of [start, end), cut at both ends.
    std::vector<Run> Slice(int32_t start, int32_t end) const
    {
        std::vector<Run> slice;
        int32_t at = 0;
        for (size_t i = Locate(start, &at); i < fRuns.size() && at < end; ++i) {
            // The piece is clipped to the asked range: from runs of 5 and 5, the slice [3, 7) gets
            // two pieces of 2 characters. The stored runs themselves are not cut.
            const int32_t from = std::max(at, start);
            const int32_t to = std::min(at + fRuns[i].length, end);
            if (to > from) {
                slice.push_back(fRuns[i]);
                slice.back().length = to - from;
            }
            at += fRuns[i].length;
        }
        return slice;
    }
    // Puts `runs` in place of the runs of the `count` characters at
    // `position`; only the runs at both ends can merge.
    void Splice(int32_t position, int32_t count, std::vector<Run> runs)
    {
        Split(position);
        Split(position + count);
        int32_t at = 0;
        size_t first = Locate(position, &at);
        if (at < position)
            ++first;  // at the end
        size_t last = first;
        // Counts whole runs off until the removed characters are covered, which the two splits
        // make exact. With a count of 0 nothing is erased.
        for (int32_t removed = 0; last < fRuns.size() && removed < count; ++last)
            removed += fRuns[last].length;
        fRuns.erase(fRuns.begin() + static_cast<std::ptrdiff_t>(first), fRuns.begin() + static_cast<std::ptrdiff_t>(last));
        std::erase_if(runs, [](const Run& run) { return run.length <= 0; });
        int32_t added = 0;
        for (const Run& run : runs)
            added += run.length;
        fRuns.insert(fRuns.begin() + static_cast<std::ptrdiff_t>(first), std::make_move_iterator(runs.begin()),
                     std::make_move_iterator(runs.end()));
        fTotal += added - count;
        // The elements were moved out, but the vector keeps its size, so first + runs.size() is
        // the first old run after the new ones.
        if (!fRuns.empty())
            MergeBetween(first > 0 ? first - 1 : 0, std::min(first + runs.size(), fRuns.size() - 1));
    }
    // Closes up the runs from one index to the other in place: kept is the last run written, i the
    // run being read. A2 A3 B1 becomes A5 B1: the second run adds its length to the first, the
    // third moves one place down, and the leftover place is erased. Both bounds are included and
    // must be valid indexes. Merging keeps the sum of the lengths, so fTotal is not touched.
    void MergeBetween(size_t from, size_t to)
    {
        size_t kept = from;
        for (size_t i = from + 1; i <= to; ++i) {
            if (fRuns[i].length <= 0)
                continue;
            if (fRuns[kept].SameAttributes(fRuns[i])) {
                fRuns[kept].length += fRuns[i].length;
            } else if (++kept != i) {
                fRuns[kept] = std::move(fRuns[i]);
            }
        }
        fRuns.erase(fRuns.begin() + static_cast<std::ptrdiff_t>(kept) + 1,
                    fRuns.begin() + static_cast<std::ptrdiff_t>(to) + 1);
    }
    // Leaves a run border at the position and changes neither attributes nor total. A position
    // already on a border, or outside the text, needs no cut.
    void Split(int32_t position)
    {
        int32_t start = 0;
        const size_t index = Locate(position, &start);
        if (position <= start || position >= start + fRuns[index].length)
            return;
        Run tail = fRuns[index];
        // Worked out before the head is shortened: a run of 10 at 0, cut at 4, gives a tail of 0 +
        // 10 - 4 = 6 and a head of 4.
        tail.length = start + fRuns[index].length - position;
        fRuns[index].length = position - start;
        fRuns.insert(fRuns.begin() + static_cast<std::ptrdiff_t>(index) + 1, std::move(tail));
    }
    void Normalise()
    {
        std::vector<Run> merged;
        for (Run& run : fRuns) {
            if (run.length <= 0)
                continue;
            if (!merged.empty() && merged.back().SameAttributes(run))
                merged.back().length += run.length;
            else
                merged.push_back(std::move(run));
        }
        fRuns = std::move(merged);
        Recount();
    }
    void Reset(int32_t length)
    {
        fRuns.clear();
        fRuns.push_back(Run{length, kInvalidUID, {}});
        fTotal = length;
    }
    void Assign(std::vector<Run> runs)
    {
        fRuns = std::move(runs);
        Normalise();
    }

    // Stored as the count, then length, style and overrides of each run. A read takes the lengths
    // as they come; TextModelImpl::Repair compares their sum with the text afterwards.
    void ReadWrite(IPMStream* stream)
    {
        int32_t count = static_cast<int32_t>(fRuns.size());
        stream->XferInt32(count);
        if (stream->IsWriting()) {
            for (Run& run : fRuns) {
                stream->XferInt32(run.length);
                XferUID(stream, run.style);
                run.overrides.ReadWrite(stream);
            }
            return;
        }
        fRuns.clear();
        for (int32_t i = 0; i < count && stream->GetStreamState() == IPMStream::kStreamStateGood; ++i) {
            Run run;
            stream->XferInt32(run.length);
            XferUID(stream, run.style);
            run.overrides.ReadWrite(stream);
            fRuns.push_back(std::move(run));
        }
        Recount();
    }
    void RemapUIDs(const HostUIDHolder::UIDMap& map)
    {
        for (Run& run : fRuns) {
            run.style = run.style == kInvalidUID ? kInvalidUID : map(run.style);
            run.overrides.RemapUIDs(map);
        }
        // Two styles can be mapped to the same one, which makes neighbours equal that were not.
        Normalise();
    }

private:
    void Recount()
    {
        fTotal = 0;
        for (const Run& run : fRuns)
            fTotal += run.length;
    }

    // In text order. Between edits the lengths add up to fTotal, and in a story that is also the
    // length of its text.
    std::vector<Run> fRuns;
    int32_t fTotal = 1;  // the sum of the runs' lengths
};

class TextModelImpl;

// The text, runs and owned items of a stretch of a story.
struct TextRegion {
    int32_t start = 0;
    std::wstring text;
    std::vector<Run> chars;
    std::vector<Run> paras;
    std::vector<std::pair<int32_t, UID>> owned;  // at offsets from the start
};

// A change of a story's text recorded for undo: what a stretch held before,
// and how long the stretch is now. Applied, it puts the stretch back and
// answers the change that puts it forward again.
class TextEdit final : public HostSlotEdit {
public:
    // Undoing an insertion of 3 characters at 10: the region is empty with start 10, and the
    // length is 3. Apply takes the 3 characters out, puts nothing in, and answers an edit whose
    // region holds them and whose length is 0, which is the redo.
    TextEdit(TextRegion region, int32_t length) : fRegion(std::move(region)), fLength(length) {}
    std::unique_ptr<HostSlotEdit> Apply(IPMUnknown* implementation) override;

private:
    TextRegion fRegion;
    int32_t fLength;
};

// What a story's reads found out about its database's styles: the default
// paragraph style, and for a style and an attribute class the list in its
// chain that sets the class. Kept while the database's objects and the
// object model stay as they were; each read would otherwise walk the style
// chain through the database.
class StyleMemo {
public:
    // Whether lookups in the database can be kept (a stand-in database);
    // what was kept before a change is dropped.
    bool Ready(IDataBase* db)
    {
        if (db != fDataBase) {
            fDataBase = db;
            fHost = dynamic_cast<const HostDataBase*>(db);
            Clear();
        }
        // A database that is not a HostDataBase (or none at all) has no change count to check
        // against, so nothing can be kept and reads walk the style chain.
        if (fHost == nullptr)
            return false;
        // The kept sources point into lists that belong to the styles. Once an object or the
        // object model has changed, such a pointer may lead nowhere or to old values, so both
        // counters are compared before the memo is handed out.
        const uint64_t changes = fHost->GetChangeCount();
        const uint32_t generation = HostSession::GetObjectModel().GetGeneration();
        if (changes != fChanges || generation != fGeneration) {
            Clear();
            fChanges = changes;
            fGeneration = generation;
        }
        return true;
    }
    UID DefaultParagraphStyle()
    {
        if (!fDefaultKnown) {
            fDefaultParagraph = DefaultStyle(fDataBase, 1);
            fDefaultKnown = true;
        }
        return fDefaultParagraph;
    }
    // False when nothing is kept for the style and class.
    bool Find(UID style, ClassID attributeClass, const AttributeBossList*& source) const
    {
        // The table has no places until the first Keep, and PlaceOf needs at least one, so an
        // empty memo must not get that far.
        if (fCount == 0)
            return false;
        const Place& place = PlaceOf(Key(style, attributeClass));
        if (place.epoch != fEpoch)
            return false;
        // A null source is an answer too: no style in the chain sets the class. That is why the
        // return value tells whether something was found.
        source = place.source;
        return true;
    }
    void Keep(UID style, ClassID attributeClass, const AttributeBossList* source)
    {
        // A story reads the classes of a few styles; past this the kept
        // lookups start again.
        constexpr size_t kMost = 4096;
        if (fCount >= kMost)
            Clear();
        // Keeps the table at most half full, so PlaceOf meets an empty place. 64 places take 32
        // lookups; the 33rd gives 2 * 33 = 66 > 64 and doubles the table first.
        if (2 * (fCount + 1) > fPlaces.size())
            Grow();
        Place& place = PlaceOf(Key(style, attributeClass));
        if (place.epoch != fEpoch)
            ++fCount;
        place = Place{Key(style, attributeClass), source, fEpoch};
    }

private:
    // An open table: a place holds a lookup while its epoch is the table's
    // (so that dropping every lookup is one step).
    struct Place {
        uint64_t key = 0;
        const AttributeBossList* source = nullptr;
        // 0 is not an epoch of the table (fEpoch starts at 1 and skips 0), so a fresh place counts
        // as empty.
        uint32_t epoch = 0;
    };

    static uint64_t Key(UID style, ClassID attributeClass)
    {
        return (static_cast<uint64_t>(style.Get()) << 32) | attributeClass.Get();
    }
    // The place of the key, or the empty place where it would go (the
    // table is never full).
    Place& PlaceOf(uint64_t key) const
    {
        // The mask reaches all places only when their number is a power of two; the table starts
        // at 64 and doubles, so it is one.
        const size_t mask = fPlaces.size() - 1;
        // The product carries the low bits of the key up, and the shift takes its top 24 bits to
        // choose the first place. A place taken by another key sends the search to the next one,
        // and past the end back to the start. It stops at the key itself or at an empty place,
        // which is then where the key belongs.
        for (size_t at = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & mask;; at = (at + 1) & mask) {
            Place& place = fPlaces[at];
            if (place.epoch != fEpoch || place.key == key)
                return place;
        }
    }
    void Grow()
    {
        std::vector<Place> places = std::move(fPlaces);
        fPlaces.assign(std::max<size_t>(64, places.size() * 2), Place{});
        // Remembered before NewEpoch moves on, as the old epoch tells which of the old places are
        // live. NewEpoch also sets fCount to 0, and the loop counts the moved lookups up again.
        const uint32_t epoch = fEpoch;
        NewEpoch();
        for (const Place& place : places) {
            if (place.epoch == epoch) {
                PlaceOf(place.key) = Place{place.key, place.source, fEpoch};
                ++fCount;
            }
        }
    }
    void Clear()
    {
        NewEpoch();
        fDefaultKnown = false;
    }
    // Empties every place.
    void NewEpoch()
    {
        fCount = 0;
        // When the counter wraps round, places from long ago could match a new epoch, so they are
        // wiped and the count goes on from 1.
        if (++fEpoch == 0) {
            std::fill(fPlaces.begin(), fPlaces.end(), Place{});
            fEpoch = 1;
        }
    }

    IDataBase* fDataBase = nullptr;
    const HostDataBase* fHost = nullptr;
    uint64_t fChanges = 0;
    uint32_t fGeneration = 0;
    bool fDefaultKnown = false;
    UID fDefaultParagraph = kInvalidUID;
    mutable std::vector<Place> fPlaces;
    uint32_t fEpoch = 1;
    size_t fCount = 0;
};

// The view of one strand of a text model.
class StrandView final : public IAttributeStrand {
public:
    StrandView(const TextModelImpl* owner, ClassID strand) : fOwner(owner), fStrand(strand) {}

    IPMUnknown* QueryInterface(PMIID interfaceId) const override;
    void AddRef() const override;
    void Release() const override;

    ClassID GetStrandClass() const override { return fStrand; }
    int32_t GetRunCount() const override;
    int32_t GetRunStart(int32_t index) const override;
    int32_t GetRunLength(int32_t index) const override;
    UID GetStyleUID(int32_t index, int32_t* runLength) const override;
    AttributeBossList GetLocalOverrides(int32_t index, int32_t* runLength) const override;
    IPMUnknown* QueryAttributeAt(int32_t index, ClassID attributeClass, PMIID interfaceId,
                                 int32_t* runLength) const override;
    int32_t FindAttribute(ClassID attributeClass, const IPMUnknown* value, int32_t start, int32_t end,
                          int32_t* length) const override;

private:
    const Runs& TheRuns() const;
    AttributeBossList EffectiveAttribute(int32_t index, ClassID attributeClass) const;
    // The list the attribute in force at the index is read from (the run's
    // overrides or the kept list of a style in its chain; `copy` when a
    // style's list had to be copied); null when nothing sets it.
    // (`db`: the story's database, looked up once by the caller.)
    const AttributeBossList* EffectiveSource(IDataBase* db, int32_t index, ClassID attributeClass,
                                             AttributeBossList& copy) const;
    // The run's style (the default paragraph style for a paragraph without
    // one); `memo` when lookups can be kept.
    UID StyleOf(IDataBase* db, const Run& run, StyleMemo* memo) const;
    // The list in the style's chain that sets the class, null when none;
    // `kept` is false when a style's list had to be copied into `copy`.
    static const AttributeBossList* ChainSource(IDataBase* db, UID style, ClassID attributeClass,
                                                AttributeBossList& copy, bool& kept);
    // Not counted: the two views a story hands out are members of the model they point to, and
    // their AddRef and Release go to it, so holding a view holds the model.
    const TextModelImpl* fOwner;
    ClassID fStrand;
};

class TextModelImpl final : public CPMUnknown<ITextModel>, public HostUIDHolder {
public:
    // A story starts as one return, which ends its only paragraph. The methods below count on the
    // last character being a return and do not insert behind it.
    explicit TextModelImpl(IPMUnknown* boss)
        : CPMUnknown(boss), fText(1, kTextChar_CR), fCharView(this, kCharAttrStrandBoss),
          fParaView(this, kParaAttrStrandBoss)
    {
    }

    int32_t TotalLength() const override { return static_cast<int32_t>(fText.size()); }
    int32_t GetPrimaryStoryThreadSpan() const override { return TotalLength() - SecondaryThreadsLength(this); }
    std::wstring CopyRange(int32_t start, int32_t length) const override
    {
        if (start < 0 || start >= TotalLength() || length <= 0)
            return std::wstring();
        return fText.substr(static_cast<size_t>(start), static_cast<size_t>(length));
    }
    wchar_t GetChar(int32_t index) const override
    {
        return index >= 0 && index < TotalLength() ? fText[static_cast<size_t>(index)] : 0;
    }
    int32_t GetParagraphStart(int32_t index) const override
    {
        index = std::clamp(index, 0, TotalLength() - 1);
        // A return belongs to the paragraph it ends, so the search starts one before the index. In
        // "ab", return, "cd", return, index 2 (the first return) answers 0 and index 4 answers 3.
        const auto found = index == 0 ? std::wstring::npos : fText.rfind(kTextChar_CR, static_cast<size_t>(index - 1));
        return found == std::wstring::npos ? 0 : static_cast<int32_t>(found) + 1;
    }
    int32_t GetParagraphEnd(int32_t index) const override
    {
        index = std::clamp(index, 0, TotalLength() - 1);
        // One past the return. The search finds one because the text ends in a return; otherwise
        // the sum would come out as 0, and NormaliseParagraphs, which steps from end to end, would
        // not finish.
        return static_cast<int32_t>(fText.find(kTextChar_CR, static_cast<size_t>(index))) + 1;
    }
    IFrameList* QueryFrameList() const override
    {
        return static_cast<IFrameList*>(QueryInterface(IID_IFRAMELIST));
    }
    IAttributeStrand* QueryStrand(ClassID strand, PMIID interfaceId) const override
    {
        if (interfaceId != IID_IATTRIBUTESTRAND)
            return nullptr;
        const StrandView* view = strand == kCharAttrStrandBoss ? &fCharView
                                 : strand == kParaAttrStrandBoss ? &fParaView
                                                                 : nullptr;
        if (view != nullptr)
            view->AddRef();
        return const_cast<StrandView*>(view);
    }
    OwnedItemDataList GetOwnedItems(int32_t start, int32_t end) const override
    {
        OwnedItemDataList items;
        IDataBase* db = ::GetDataBase(this);
        for (auto it = fOwned.lower_bound(start); it != fOwned.end() && it->first < end; ++it)
            items.push_back({it->first, it->second, db != nullptr ? db->GetClass(it->second) : kInvalidClass});
        return items;
    }
    UID GetOwnedItemAt(int32_t index) const override
    {
        auto it = fOwned.find(index);
        return it == fOwned.end() ? kInvalidUID : it->second;
    }
    int32_t GetOwnedItemIndex(UID item) const override
    {
        for (const auto& [at, uid] : fOwned) {
            if (uid == item)
                return at;
        }
        return -1;
    }

    bool Insert(int32_t position, const std::wstring& text) override
    {
        // The position must hold a character: text can go before the last return but not behind
        // it.
        if (position < 0 || position >= TotalLength() || text.empty())
            return false;
        const auto count = static_cast<int32_t>(text.size());
        // The threads are told the old total length while the text is still unchanged; Delete
        // keeps to the same order.
        ThreadsEdited(this, TotalLength(), position, count);
        PreDirtyStretch(position, position, count);
        fText.insert(static_cast<size_t>(position), text);
        // New text goes on in the run of the character before it (at 0, of the first character),
        // while the paragraph strand goes by the paragraph at the position. If the text holds
        // returns, the paragraphs it makes share that paragraph's attributes.
        fChar.Grow(std::max(0, position - 1), count);
        fPara.Grow(position, count);
        // An item anchored at the position itself moves too, as the new text goes before it.
        ShiftOwned(position, count);
        HostMoveHyperlinks(::GetDataBase(this), ::GetUID(this), position, count);
        return true;
    }
    bool Delete(int32_t position, int32_t length) override
    {
        // The thread's last return cannot be deleted. In a thread that ends at 10, deleting 1
        // character at 8 passes (9 is not above 9), deleting 2 is refused (10 > 9).
        if (position < 0 || length <= 0 || position + length > ThreadEndAt(this, TotalLength(), position) - 1)
            return false;
        ThreadsEdited(this, TotalLength(), position, -length);
        {
            // The paragraph that the deletion joins takes the attributes of
            // its first character: the stretch is whole paragraphs.
            const int32_t start = GetParagraphStart(position);
            // The end is that of the paragraph holding the first character after the deletion. In
            // "ab", return, "cd", return, deleting 2 at 1 joins the paragraphs: the stretch is [0,
            // 6) and leaves 4 characters.
            const int32_t end = GetParagraphEnd(position + length);
            PreDirtyStretch(start, end, end - start - length);
        }
        std::vector<UID> gone;
        // The items leave the map now but are deleted at the end, when text, runs and positions
        // agree again. Taking them out first also frees their places for the items that ShiftOwned
        // moves left.
        for (auto it = fOwned.lower_bound(position); it != fOwned.end() && it->first < position + length;)
            gone.push_back(it->second), it = fOwned.erase(it);
        ShiftOwned(position + length, -length);
        fText.erase(static_cast<size_t>(position), static_cast<size_t>(length));
        fChar.Erase(position, length);
        fPara.Erase(position, length);
        // The runs may now join the head of one paragraph to the tail of another with different
        // attributes; this makes the joined paragraph uniform again.
        NormaliseParagraphs();
        HostMoveHyperlinks(::GetDataBase(this), ::GetUID(this), position, -length);
        for (UID item : gone)
            DeleteOwnedItem(::GetDataBase(this), item);
        return true;
    }
    bool Replace(int32_t position, int32_t length, const std::wstring& text) override
    {
        if (position < 0 || length < 0 || position + length > ThreadEndAt(this, TotalLength(), position) - 1)
            return false;
        if (length == 0)
            return text.empty() || Insert(position, text);
        const size_t runIndex = fChar.Locate(position);
        // A copy, as Delete changes the runs. Insert alone would give the new text the look of the
        // character before it: a bold word replaced after a plain space would turn plain. The
        // Change below gives the text the style and overrides of the first replaced character.
        const Run kept = fChar.Get()[runIndex];
        if (!Delete(position, length))
            return false;
        if (text.empty())
            return true;
        Insert(position, text);
        fChar.Change(position, position + static_cast<int32_t>(text.size()), [&kept](Run& run) {
            run.style = kept.style;
            run.overrides = kept.overrides;
        });
        return true;
    }
    bool InsertOwnedItem(int32_t position, wchar_t anchor, UID item) override
    {
        if (item == kInvalidUID || !Insert(position, std::wstring(1, anchor)))
            return false;
        fOwned[position] = item;
        return true;
    }
    bool MoveOwnedItem(int32_t from, int32_t to) override
    {
        const auto found = fOwned.find(from);
        // Both places must lie in the primary thread, and the target names the character that the
        // anchor will stand before.
        if (found == fOwned.end() || to < 0 || to >= GetPrimaryStoryThreadSpan() || from >= GetPrimaryStoryThreadSpan())
            return false;
        // The target counts in the text before the move, so the places just before and just after
        // the anchor both mean where it already is.
        if (to == from || to == from + 1)
            return true;
        const UID item = found->second;
        const wchar_t anchor = fText[static_cast<size_t>(from)];
        PreDirty();
        // Out of the text without deleting the item, then in again.
        fOwned.erase(found);
        ShiftOwned(from + 1, -1);
        fText.erase(static_cast<size_t>(from), 1);
        fChar.Erase(from, 1);
        fPara.Erase(from, 1);
        NormaliseParagraphs();
        HostMoveHyperlinks(::GetDataBase(this), ::GetUID(this), from, -1);
        // Taking the anchor out moved the later text one to the left. Moved from 3 to 7, it goes
        // in at 6, which is before the character that was at 7.
        return InsertOwnedItem(to > from ? to - 1 : to, anchor, item);
    }
    bool ApplyAttributes(int32_t start, int32_t length, const AttributeBossList& attributes, ClassID strand) override
    {
        return ChangeRuns(start, length, strand, [&attributes](Run& run) { run.overrides.ApplyAttributes(attributes); });
    }
    bool RemoveAttributes(int32_t start, int32_t length, const std::vector<ClassID>& classes, ClassID strand) override
    {
        return ChangeRuns(start, length, strand, [&classes](Run& run) {
            for (ClassID c : classes)
                run.overrides.ClearOverride(c);
        });
    }
    bool ApplyStyle(int32_t start, int32_t length, UID style, ClassID strand) override
    {
        // Local overrides are left as they are and go on winning over the new style;
        // ClearOverrides removes them.
        return ChangeRuns(start, length, strand, [style](Run& run) { run.style = style; });
    }
    bool ClearOverrides(int32_t start, int32_t length, ClassID strand) override
    {
        return ChangeRuns(start, length, strand, [](Run& run) { run.overrides.ClearAllOverrides(); });
    }

    // Takes the item out of the map only: the anchor character stays in the text, and the item is
    // not deleted. AttachOwned is the way back.
    UID DetachOwned(int32_t index)
    {
        const auto found = fOwned.find(index);
        if (found == fOwned.end())
            return kInvalidUID;
        PreDirty();
        const UID item = found->second;
        fOwned.erase(found);
        return item;
    }
    bool AttachOwned(int32_t index, UID item)
    {
        // One item per position, and none at the last character of the primary thread: with a span
        // of 10 the last place allowed is 8.
        if (item == kInvalidUID || index < 0 || index >= GetPrimaryStoryThreadSpan() - 1 || fOwned.count(index) != 0)
            return false;
        PreDirty();
        fOwned[index] = item;
        return true;
    }

    // What [start, end) holds.
    TextRegion Capture(int32_t start, int32_t end) const
    {
        TextRegion region;
        region.start = start;
        region.text = fText.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
        region.chars = fChar.Slice(start, end);
        region.paras = fPara.Slice(start, end);
        for (auto it = fOwned.lower_bound(start); it != fOwned.end() && it->first < end; ++it)
            region.owned.emplace_back(it->first - start, it->second);
        return region;
    }
    // Puts the region in place of the `length` characters at its start, and
    // answers what they were; nothing when the story is too short for them.
    std::optional<TextRegion> Splice(const TextRegion& region, int32_t length)
    {
        const int32_t start = region.start;
        if (start < 0 || length < 0 || start + length > TotalLength())
            return std::nullopt;
        // Has to come before the replacements, as it becomes the content of the reverse edit.
        TextRegion was = Capture(start, start + length);
        fText.replace(static_cast<size_t>(start), static_cast<size_t>(length), region.text);
        fChar.Splice(start, length, region.chars);
        fPara.Splice(start, length, region.paras);
        // The order matters. The items of the stretch go first, then the later ones are shifted by
        // the change in length (4 characters replaced by 7: +3), and the region's items come last.
        // Put in earlier, a restored item at offset 5 would count as one of the later ones and be
        // shifted along with them.
        fOwned.erase(fOwned.lower_bound(start), fOwned.lower_bound(start + length));
        ShiftOwned(start + length, static_cast<int32_t>(region.text.size()) - length);
        for (const auto& [offset, item] : region.owned)
            fOwned[start + offset] = item;
        return was;
    }

    const Runs& CharRuns() const { return fChar; }
    // The objects the story's attribute values are read through.
    HostSharedAttributes& SharedAttributes() const { return fShared; }
    // The story's kept style lookups in its database; null when none can be
    // kept.
    StyleMemo* Styles(IDataBase* db) const { return fStyles.Ready(db) ? &fStyles : nullptr; }
    const Runs& ParaRuns() const { return fPara; }

    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        // wchar_t is wider than 16 bits on some platforms, so the text is stored as UTF-16 units
        // and converted both ways.
        std::u16string units;
        if (stream->IsWriting())
            units = HostUTF16FromWide(fText);
        stream->XferUTF16(units);
        if (stream->IsReading())
            fText = HostWideFromUTF16(units);
        fChar.ReadWrite(stream);
        fPara.ReadWrite(stream);
        int32_t count = static_cast<int32_t>(fOwned.size());
        stream->XferInt32(count);
        if (stream->IsWriting()) {
            for (auto& [at, uid] : fOwned) {
                int32_t position = at;
                UID item = uid;
                stream->XferInt32(position);
                XferUID(stream, item);
            }
            return;
        }
        fOwned.clear();
        for (int32_t i = 0; i < count && stream->GetStreamState() == IPMStream::kStreamStateGood; ++i) {
            int32_t position = 0;
            UID item;
            stream->XferInt32(position);
            XferUID(stream, item);
            if (stream->GetStreamState() == IPMStream::kStreamStateGood)
                fOwned[position] = item;
        }
        // Comes last, as it measures the runs and items against the text and needs all of them
        // read.
        Repair();
    }
    void RemapUIDs(const UIDMap& map) override
    {
        fChar.RemapUIDs(map);
        fPara.RemapUIDs(map);
        std::map<int32_t, UID> owned;
        for (const auto& [at, uid] : fOwned) {
            const UID to = map(uid);
            if (to != kInvalidUID)
                owned[at] = to;
        }
        fOwned = std::move(owned);
    }

private:
    // Before a change of [start, end) that leaves `length` characters there:
    // undo keeps what the stretch holds, not the whole story.
    void PreDirtyStretch(int32_t start, int32_t end, int32_t length)
    {
        // Must be called before the text changes: Capture reads the story as it stands when
        // HostPreDirtyEdit calls the function.
        HostPreDirtyEdit(GetBoss(), this, [&] { return std::make_unique<TextEdit>(Capture(start, end), length); });
    }

    template <class F>
    bool ChangeRuns(int32_t start, int32_t length, ClassID strand, F&& change)
    {
        if (start < 0 || length < 0 || start + length > TotalLength())
            return false;
        if (strand != kCharAttrStrandBoss && strand != kParaAttrStrandBoss)
            return false;
        int32_t end = start + length;
        if (strand == kParaAttrStrandBoss) {
            // Paragraph attributes hold for whole paragraphs, so the range is widened. The end is
            // exclusive, hence end - 1: in "ab", return, "cd", return, the range [0, 3) stays one
            // paragraph and [1, 4) becomes [0, 6). An empty range at 4 becomes [3, 6), so a caret
            // still changes its paragraph.
            start = GetParagraphStart(start);
            end = GetParagraphEnd(std::max(start, end - 1));
        }
        // An empty character range is a success without a change and without anything recorded for
        // undo.
        if (end <= start)
            return true;
        PreDirtyStretch(start, end, end - start);
        (strand == kCharAttrStrandBoss ? fChar : fPara).Change(start, end, change);
        return true;
    }

    // Moves the items from `from` on by `by` (a moved item takes the place
    // of one already there); only the items after the edit are touched.
    void ShiftOwned(int32_t from, int32_t by)
    {
        const auto first = fOwned.lower_bound(from);
        if (by == 0 || first == fOwned.end())
            return;
        // The keys of a map cannot be changed in place, so the entries are taken out and put in
        // again. With items at 4 and 9, a shift by 3 from 5 on leaves them at 4 and 12.
        std::vector<std::pair<int32_t, UID>> moved(first, fOwned.end());
        fOwned.erase(first, fOwned.end());
        for (const auto& [at, uid] : moved)
            fOwned.insert_or_assign(at + by, uid);
    }

    // Every paragraph takes the attributes of its first character.
    void NormaliseParagraphs()
    {
        std::vector<Run> runs;
        for (int32_t start = 0; start < TotalLength();) {
            const int32_t end = GetParagraphEnd(start);
            Run run = fPara.Get()[fPara.Locate(start)];
            run.length = end - start;
            runs.push_back(std::move(run));
            start = end;
        }
        fPara.Assign(std::move(runs));
    }

    // A damaged stream leaves a text model that still holds together.
    void Repair()
    {
        // The text comes first, since the lengths below are measured against it and the search for
        // paragraphs needs the closing return.
        if (fText.empty() || fText.back() != kTextChar_CR)
            fText.push_back(kTextChar_CR);
        if (fChar.Total() != TotalLength())
            fChar.Reset(TotalLength());
        if (fPara.Total() != TotalLength())
            fPara.Reset(TotalLength());
        else
            NormaliseParagraphs();
        // The last character is the closing return and cannot be an anchor.
        std::erase_if(fOwned, [this](const auto& item) { return item.first < 0 || item.first >= TotalLength() - 1; });
    }

    // The rules the methods keep: the text ends in a return, fChar and fPara each add up to its
    // length, a paragraph has one set of attributes throughout, and fOwned holds the items by the
    // position of their anchor character.
    std::wstring fText;
    Runs fChar;
    Runs fPara;
    std::map<int32_t, UID> fOwned;
    StrandView fCharView;
    StrandView fParaView;
    mutable HostSharedAttributes fShared;
    mutable StyleMemo fStyles;
};

std::unique_ptr<HostSlotEdit> TextEdit::Apply(IPMUnknown* implementation)
{
    auto* model = dynamic_cast<TextModelImpl*>(implementation);
    if (model == nullptr)
        return nullptr;
    std::optional<TextRegion> was = model->Splice(fRegion, fLength);
    if (!was)
        return nullptr;
    // The region's text now stands in the story, so its length is what the reverse edit has to
    // take out.
    const auto length = static_cast<int32_t>(fRegion.text.size());
    return std::make_unique<TextEdit>(std::move(*was), length);
}

IPMUnknown* StrandView::QueryInterface(PMIID interfaceId) const
{
    // The strand interface is answered by the view itself; any other is asked of the model, so a
    // caller can get from a strand to its story.
    if (interfaceId == IID_IATTRIBUTESTRAND) {
        AddRef();
        return const_cast<StrandView*>(this);
    }
    return fOwner->QueryInterface(interfaceId);
}
void StrandView::AddRef() const { fOwner->AddRef(); }
void StrandView::Release() const { fOwner->Release(); }

const Runs& StrandView::TheRuns() const
{
    return fStrand == kCharAttrStrandBoss ? fOwner->CharRuns() : fOwner->ParaRuns();
}

int32_t StrandView::GetRunCount() const { return static_cast<int32_t>(TheRuns().Get().size()); }

int32_t StrandView::GetRunStart(int32_t index) const
{
    int32_t start = 0;
    TheRuns().Locate(index, &start);
    return start;
}

int32_t StrandView::GetRunLength(int32_t index) const
{
    int32_t start = 0;
    const size_t run = TheRuns().Locate(index, &start);
    // Counts from the index to the end of the run: a run of 5 at 10 gives 10 + 5 - 12 = 3 for
    // index 12. At the end of the text the answer is 0.
    return start + TheRuns().Get()[run].length - std::max(index, start);
}

UID StrandView::GetStyleUID(int32_t index, int32_t* runLength) const
{
    if (runLength != nullptr)
        *runLength = GetRunLength(index);
    IDataBase* db = ::GetDataBase(fOwner);
    return StyleOf(db, TheRuns().Get()[TheRuns().Locate(index)], fOwner->Styles(db));
}

UID StrandView::StyleOf(IDataBase* db, const Run& run, StyleMemo* memo) const
{
    // Only a paragraph has a default; a character run without a style keeps kInvalidUID, and
    // EffectiveSource goes on to the paragraph.
    if (run.style == kInvalidUID && fStrand == kParaAttrStrandBoss)
        return memo != nullptr ? memo->DefaultParagraphStyle() : DefaultStyle(db, 1);
    return run.style;
}

AttributeBossList StrandView::GetLocalOverrides(int32_t index, int32_t* runLength) const
{
    if (runLength != nullptr)
        *runLength = GetRunLength(index);
    return TheRuns().Get()[TheRuns().Locate(index)].overrides;
}

AttributeBossList StrandView::EffectiveAttribute(int32_t index, ClassID attributeClass) const
{
    AttributeBossList copy;
    const AttributeBossList* source = EffectiveSource(::GetDataBase(fOwner), index, attributeClass, copy);
    return source != nullptr ? source->Select(attributeClass) : AttributeBossList();
}

const AttributeBossList* StrandView::EffectiveSource(IDataBase* db, int32_t index, ClassID attributeClass,
                                                     AttributeBossList& copy) const
{
    const Run& run = TheRuns().Get()[TheRuns().Locate(index)];
    // The order of precedence: the run's own override, then its style and the styles that one is
    // based on, then, for characters, the paragraph at the same index by the same steps.
    if (run.overrides.ContainsClass(attributeClass))
        return &run.overrides;
    StyleMemo* memo = fOwner->Styles(db);
    const UID style = StyleOf(db, run, memo);
    if (style != kInvalidUID) {
        const AttributeBossList* source = nullptr;
        if (memo == nullptr || !memo->Find(style, attributeClass, source)) {
            bool kept = true;
            source = ChainSource(db, style, attributeClass, copy, kept);
            // A source in the caller's copy dies with it, so it must not be kept. A null source is
            // kept, which saves walking the chain again for a class that no style in it sets.
            if (memo != nullptr && kept)
                memo->Keep(style, attributeClass, source);
        }
        if (source != nullptr)
            return source;
    }
    if (fStrand == kParaAttrStrandBoss)
        return nullptr;
    // What the character strand does not set comes from the paragraph.
    return StrandView(fOwner, kParaAttrStrandBoss).EffectiveSource(db, index, attributeClass, copy);
}

const AttributeBossList* StrandView::ChainSource(IDataBase* db, UID style, ClassID attributeClass,
                                                 AttributeBossList& copy, bool& kept)
{
    // The guard ends a chain that runs in a circle; after 32 styles the class counts as not set.
    for (int guard = 0; guard < 32 && style != kInvalidUID; ++guard) {
        InterfacePtr<ITextAttributes> attributes(db, style, IID_ITEXTATTRIBUTES);
        if (!attributes)
            break;
        // (A style can hold a hundred attributes: they are not copied to
        // find one.)
        const AttributeBossList* list = StyleAttributeList(attributes.get());
        if (list == nullptr) {
            // The copy is overwritten for each such style on the way up. The kept flag stays false
            // from the first copy on, whichever style sets the class in the end.
            copy = attributes->GetAttributes();
            list = &copy;
            kept = false;
        }
        if (list->ContainsClass(attributeClass))
            return list;
        InterfacePtr<IStyleInfo> info(db, style, IID_ISTYLEINFO);
        style = info ? info->GetBasedOn() : kInvalidUID;
    }
    return nullptr;
}

IPMUnknown* StrandView::QueryAttributeAt(int32_t index, ClassID attributeClass, PMIID interfaceId,
                                         int32_t* runLength) const
{
    if (runLength != nullptr)
        *runLength = GetRunLength(index);
    AttributeBossList copy;
    const AttributeBossList* source = EffectiveSource(::GetDataBase(fOwner), index, attributeClass, copy);
    if (source == nullptr)
        return nullptr;
    // A style's list that had to be copied (the style's attributes are not
    // the host's) is new on every read: its values are not kept.
    if (source == &copy)
        return copy.QueryByClassID(attributeClass, interfaceId);
    return fOwner->SharedAttributes().Query(*source, attributeClass, interfaceId);
}

int32_t StrandView::FindAttribute(ClassID attributeClass, const IPMUnknown* value, int32_t start, int32_t end,
                                  int32_t* length) const
{
    AttributeBossList wanted;
    // The value is wrapped in a list of its own, so values can be compared as lists; one of
    // another class than the class asked for is refused at once.
    if (!wanted.ApplyAttribute(value) || wanted.GetClassN(0) != attributeClass)
        return -1;
    end = std::min(end, fOwner->TotalLength());
    for (int32_t at = std::max(0, start); at < end;) {
        const int32_t runLength = GetRunLength(at);
        if (EffectiveAttribute(at, attributeClass) == wanted) {
            // Counted from the hit and cut at the end of the search: a hit at 12 in a run that
            // ends at 15, with the search ending at 14, gives 2.
            if (length != nullptr)
                *length = std::min(at + runLength, end) - at;
            return at;
        }
        // At least one step, so the search moves on even if a run reports no length.
        at += std::max(1, runLength);
    }
    return -1;
}

// ---- Frame list ----

class FrameListImpl final : public CPMUnknown<IFrameList>, public HostUIDHolder {
public:
    using CPMUnknown::CPMUnknown;
    // The frame list sits on the same boss as the text model, so its own UID is the story's.
    UID GetTextModelUID() const override { return ::GetUID(this); }
    int32_t GetFrameCount() const override { return static_cast<int32_t>(fColumns.size()); }
    UID GetNthFrameUID(int32_t index) const override
    {
        return index >= 0 && static_cast<size_t>(index) < fColumns.size() ? fColumns[static_cast<size_t>(index)]
                                                                           : kInvalidUID;
    }
    int32_t GetFrameIndex(UID column) const override
    {
        auto it = std::find(fColumns.begin(), fColumns.end(), column);
        return it == fColumns.end() ? -1 : static_cast<int32_t>(it - fColumns.begin());
    }
    int32_t GetTextStart(int32_t index) const override { return Compose(index).first; }
    int32_t GetTextSpan(int32_t index) const override { return Compose(index).second; }
    bool IsOverset() const override
    {
        InterfacePtr<ITextModel> text(this, IID_ITEXTMODEL);
        if (!text || fColumns.empty())
            return false;
        // The text is overset when the last column ends before the primary thread does. A story
        // without columns has answered false above.
        const auto [start, span] = Compose(static_cast<int32_t>(fColumns.size()) - 1);
        return start + span < text->GetPrimaryStoryThreadSpan();
    }
    void InsertColumns(const std::vector<UID>& columns, int32_t index) override
    {
        if (columns.empty())
            return;
        PreDirty();
        // An index below 0 or past the end appends. The iterator is taken after PreDirty and used
        // at once, as the insertion can make it invalid.
        const auto at = index < 0 || static_cast<size_t>(index) > fColumns.size() ? fColumns.end()
                                                                                    : fColumns.begin() + index;
        fColumns.insert(at, columns.begin(), columns.end());
    }
    void RemoveColumn(UID column) override
    {
        if (GetFrameIndex(column) < 0)
            return;
        PreDirty();
        std::erase(fColumns, column);
    }
    void ReadWrite(IPMStream* stream, ImplementationID) { XferUIDVector(stream, fColumns); }
    void RemapUIDs(const UIDMap& map) override { RemapList(fColumns, map); }

private:
    // The start and span of the column at the index: the text fills the
    // columns in order, each with the lines that show in it as the text
    // setting sets them; the final return goes with the last character
    // that fits.
    std::pair<int32_t, int32_t> Compose(int32_t index) const
    {
        InterfacePtr<ITextModel> text(this, IID_ITEXTMODEL);
        if (!text || index < 0 || static_cast<size_t>(index) >= fColumns.size())
            return {0, 0};
        const int32_t end = text->GetPrimaryStoryThreadSpan();
        int32_t start = 0;
        for (int32_t i = 0; i <= index; ++i) {
            int32_t span = start < end ? HostFitColumn(::GetDataBase(this), fColumns[static_cast<size_t>(i)], *text,
                                                       start, end)
                                       : 0;
            // With an end of 100, a start of 60 and a fit of 39, one character is left (100 - 60 -
            // 39 = 1), so the span becomes 40 and the column takes the final return. Without this
            // a text that fits would count as overset. A story of a single return (end 1, fit 0)
            // gives its first column a span of 1.
            if (end - start - span == 1)
                ++span;
            if (i == index)
                return {start, span};
            start += span;
        }
        return {start, 0};
    }

    std::vector<UID> fColumns;
};

// ---- Commands ----

class TextModelCmdsImpl final : public CPMUnknown<ITextModelCmds> {
public:
    using CPMUnknown::CPMUnknown;
    ICommand* InsertCmd(int32_t position, const std::wstring& text) const override
    {
        // The arguments are captured by value, since the action can run after this method has
        // returned.
        return Edit("Typing", [=](ITextModel* model, const TextHooks& hooks) {
            std::wstring inserted = text;
            for (const auto& hook : hooks.pre) {
                // A hook sees the text as the hooks before it left it; one that answers nothing
                // leaves it alone.
                if (auto instead = hook->InsertPreProcess(model, position, inserted))
                    inserted = std::move(*instead);
            }
            if (inserted.empty())
                return true;  // a hook refused the text
            if (!model->Insert(position, inserted))
                return false;
            for (const auto& hook : hooks.post)
                hook->InsertPostProcess(model, position, inserted);
            return true;
        });
    }
    ICommand* DeleteCmd(int32_t position, int32_t length, int16_t) const override
    {
        return Edit("Delete Text", [=](ITextModel* model, const TextHooks& hooks) {
            // Working copies for the hooks. If the count is 0 or less when they are done, the
            // model is not asked and the command succeeds.
            int32_t at = position;
            int32_t count = length;
            for (const auto& hook : hooks.pre)
                hook->DeletePreProcess(model, at, count);
            // The post-process hooks hear of every delete their pre-process
            // hooks saw, also one that failed (with nothing deleted).
            const bool deleted = count <= 0 || model->Delete(at, count);
            for (const auto& hook : hooks.post)
                hook->DeletePostProcess(model, at, deleted ? std::max(count, 0) : 0);
            return deleted;
        });
    }
    ICommand* ReplaceCmd(int32_t position, int32_t length, const std::wstring& text) const override
    {
        return ReplaceCmd(std::vector<Replacement>{{position, length, text}});
    }
    ICommand* ReplaceCmd(const std::vector<Replacement>& replacements) const override
    {
        return Edit("Replace Text", [replacements](ITextModel* model, const TextHooks& hooks) {
            // The hooks see each replacement in list order before any is
            // made; the text changes from the last position to the first.
            auto edits = replacements;
            for (auto& item : edits) {
                for (const auto& hook : hooks.pre) {
                    if (auto instead = hook->ReplacePreProcess(model, item.position, item.length, item.text))
                        item.text = std::move(*instead);
                }
            }
            auto sorted = edits;
            // An edit moves only the text behind it. With 1 character replaced by 3 at 2 and
            // another replacement at 10, starting at 10 leaves both positions right; starting at 2
            // would move the other to 12. Equal positions keep their list order.
            std::stable_sort(sorted.begin(), sorted.end(),
                             [](const Replacement& a, const Replacement& b) { return a.position > b.position; });
            for (const auto& item : sorted) {
                if (!model->Replace(item.position, item.length, item.text))
                    return false;
            }
            // Built from the unsorted edits, so the hooks get the caller's order, with positions
            // from before the replacements and both the old and the new lengths. They share one
            // list.
            auto done = std::make_shared<std::vector<TextReplacement>>();
            for (const auto& item : edits)
                done->push_back({item.position, item.length, static_cast<int32_t>(item.text.size())});
            const TextReplacementList list = done;
            for (const auto& hook : hooks.post)
                hook->ReplacePostProcess(model, list);
            return true;
        });
    }
    ICommand* ApplyCmd(int32_t start, int32_t length, const AttributeBossList& attributes,
                       ClassID strand) const override
    {
        return Edit("Apply Attributes", [=](ITextModel* model, const TextHooks& hooks) {
            for (const auto& hook : hooks.pre)
                hook->ApplyOverridesPreProcess(model, start, length, attributes, strand);
            // A refused range ends here: the post-process hooks hear only of attributes that were
            // applied, unlike in DeleteCmd.
            if (!model->ApplyAttributes(start, length, attributes, strand))
                return false;
            for (const auto& hook : hooks.post)
                hook->ApplyOverridesPostProcess(model, start, length, attributes, strand);
            return true;
        });
    }
    ICommand* RemoveAttributesCmd(int32_t start, int32_t length, const std::vector<ClassID>& classes,
                                  ClassID strand) const override
    {
        // Runs the hooks for clearing overrides, though only some classes go. The hooks are not
        // told which, as ClearCmd hands them an empty list.
        return ClearCmd("Remove Attributes", start, length, strand, [=](ITextModel* model) {
            return model->RemoveAttributes(start, length, classes, strand);
        });
    }
    ICommand* ApplyStyleCmd(int32_t start, int32_t length, UID style, ClassID strand) const override
    {
        return Edit("Apply Style", [=](ITextModel* model, const TextHooks& hooks) {
            for (const auto& hook : hooks.pre)
                hook->ApplyStylePreProcess(model, start, length, style, strand);
            if (!model->ApplyStyle(start, length, style, strand))
                return false;
            for (const auto& hook : hooks.post)
                hook->ApplyStylePostProcess(model, start, length, style, strand);
            return true;
        });
    }
    ICommand* ClearOverridesCmd(int32_t start, int32_t length, ClassID strand) const override
    {
        return ClearCmd("Clear Overrides", start, length, strand,
                        [=](ITextModel* model) { return model->ClearOverrides(start, length, strand); });
    }
    // An anchor goes in without the typing hooks.
    ICommand* InsertOwnedItemCmd(int32_t position, wchar_t anchor, UID item) const override
    {
        return Edit("Insert", [=](ITextModel* model, const TextHooks&) {
            return model->InsertOwnedItem(position, anchor, item);
        });
    }
    ICommand* MoveOwnedItemCmd(int32_t from, int32_t to) const override
    {
        return Edit("Move", [=](ITextModel* model, const TextHooks&) { return model->MoveOwnedItem(from, to); });
    }

private:
    using Action = std::function<bool(ITextModel*, const TextHooks&)>;

    ICommand* ClearCmd(const char* name, int32_t start, int32_t length, ClassID strand,
                       std::function<bool(ITextModel*)> clear) const
    {
        return Edit(name, [=](ITextModel* model, const TextHooks& hooks) {
            const AttributeBossList none;
            for (const auto& hook : hooks.pre)
                hook->ClearOverridesPreProcess(model, start, length, none, strand);
            if (!clear(model))
                return false;
            for (const auto& hook : hooks.post)
                hook->ClearOverridesPostProcess(model, start, length, none, strand);
            return true;
        });
    }

    ICommand* Edit(const char* name, Action edit) const
    {
        // The command holds the story's database and UID, not a pointer to the object, and looks
        // the interfaces up when it runs, so a story deleted in between gives an error.
        const UIDRef story = ::GetUIDRef(this);
        // The command, for the hooks' begin and end calls (set once made).
        auto self = std::make_shared<ICommand*>(nullptr);
        // The command does not exist yet when its action is made, so the action gets a shared cell
        // that is filled below. The cell holds a plain pointer; a counted one would make the
        // command keep itself alive.
        ICommand* command = NewEditCommand(UIDList(story), PMString(name), [story, edit = std::move(edit), self] {
            InterfacePtr<ITextModel> model(story, IID_ITEXTMODEL);
            InterfacePtr<ILockData> lock(story, IID_ILOCKDATA);
            if (!model) {
                Fail("the story is gone");
                return false;
            }
            // A story without ILockData counts as unlocked. Both checks come before the hooks are
            // made, so a refused command calls none of them.
            if (lock && lock->IsLocked()) {
                Fail("the story is locked");
                return false;
            }
            const TextHooks hooks;
            hooks.Begin(*self);
            const bool done = edit(model, hooks);
            // End is called whether or not the edit worked, so that Begin and End stay paired;
            // only then is the failure reported.
            hooks.End(*self);
            if (!done) {
                Fail("the text range is not in the story");
                return false;
            }
            return true;
        });
        *self = command;
        return command;
    }
};

// ---- Text utility ----

class TextUtilsImpl final : public CPMUnknown<ITextUtils> {
public:
    using CPMUnknown::CPMUnknown;
    OwnedItemDataList GetOwnedItems(const UIDRef& story, int32_t start, int32_t end) const override
    {
        InterfacePtr<ITextModel> model(story, IID_ITEXTMODEL);
        return model ? model->GetOwnedItems(start, end) : OwnedItemDataList();
    }
    bool IsOverset(const IFrameList* frames) const override { return frames != nullptr && frames->IsOverset(); }
    UIDRef GetFrameOfIndex(const UIDRef& story, int32_t index) const override
    {
        InterfacePtr<IFrameList> frames(story, IID_IFRAMELIST);
        IDataBase* db = story.GetDataBase();
        for (int32_t i = 0; frames && i < frames->GetFrameCount(); ++i) {
            const int32_t start = frames->GetTextStart(i);
            // The frame is two parents up from the column. With spans of 40 and 25, index 45 lies
            // in the second column (40 <= 45 < 65), while index 70 is in none and answers gNull.
            if (index >= start && index < start + frames->GetTextSpan(i))
                return UIDRef(db, Parent(db, Parent(db, frames->GetNthFrameUID(i))));
        }
        return UIDRef::gNull;
    }
    std::vector<TextAdornmentRequest> GetRunAdornments(const UIDRef& story, int32_t index) const override
    {
        struct Collect final : ITextAdornmentStyle {
            void AddTextAdornment(ClassID adornment, ClassID attributeClass, IPMUnknown*) override
            {
                requests.push_back({{adornment, attributeClass}, priority});
            }
            std::vector<std::pair<TextAdornmentRequest, int32_t>> requests;
            int32_t priority = 0;
        } collect;
        ForEachReport(story, index, [&collect](IAttrReport* report) {
            // Set before the report adds its adornments, so that AddTextAdornment can put this
            // report's priority on them.
            collect.priority = report->GetAdornmentPriority();
            report->AddAdornment(&collect);
        });
        // Lower priorities come first; the sort is stable, so adornments of equal priority stay in
        // the order of the overrides.
        std::stable_sort(collect.requests.begin(), collect.requests.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
        std::vector<TextAdornmentRequest> requests;
        for (const auto& [request, priority] : collect.requests)
            requests.push_back(request);
        return requests;
    }
    PMString DescribeRunAttributes(const UIDRef& story, int32_t index) const override
    {
        PMString description;
        ForEachReport(story, index, [&description](IAttrReport* report) { report->AppendDescription(description); });
        return description;
    }

private:
    template <class Visit>
    static void ForEachReport(const UIDRef& story, int32_t index, Visit visit)
    {
        InterfacePtr<ITextModel> model(story, IID_ITEXTMODEL);
        InterfacePtr<IAttributeStrand> strand(model ? model->QueryStrand(kCharAttrStrandBoss) : nullptr);
        if (!strand || index < 0 || index >= model->TotalLength())
            return;
        // Only the overrides set on the run itself are visited; attributes from a style or from
        // the paragraph are not reported.
        const AttributeBossList overrides = strand->GetLocalOverrides(index);
        for (int32_t i = 0; i < overrides.CountBosses(); ++i) {
            InterfacePtr<IAttrReport> report(static_cast<IAttrReport*>(overrides.QueryBossN(i, IID_IATTRREPORT)));
            if (report)
                visit(report.get());
        }
    }
};

// ---- Stand-aside query ----

// The databases whose text the hooks leave alone (the session's utilities
// live as long as the session).
class TextHookStandAsideImpl final : public CPMUnknown<ITextHookStandAside> {
public:
    using CPMUnknown::CPMUnknown;
    bool IsStandingAside(const IDataBase* db) const override { return Databases().count(db) != 0; }
    void SetStandingAside(const IDataBase* db, bool standAside) override
    {
        // A set does not count: two calls that turn standing aside on are undone by one that turns
        // it off.
        if (standAside)
            Databases().insert(db);
        else
            Databases().erase(db);
    }

private:
    // Shared by every utilities object of the process (each query of the
    // utilities boss may make a new one).
    static std::set<const IDataBase*>& Databases()
    {
        static std::set<const IDataBase*> databases;
        return databases;
    }
};

// ---- Registration ----

enum : uint32_t {
    // The ids run on from here, 0x7F0280 to 0x7F0284, and the assertion below ties the last one to
    // the id of the hook provider, which is declared elsewhere. A new entry here moves the last id
    // and stops the build until the two agree again.
    kTextModelImpl = 0x7F0280,
    kFrameListImpl,
    kTextModelCmdsImpl,
    kTextUtilsImpl,
    kTextHookStandAsideImpl,
};
static_assert(kTextHookStandAsideImpl + 1 == kTextCommandHookProviderImpl.Get());

class TextCommandHookProviderImpl final : public CServiceProvider {
public:
    using CServiceProvider::CServiceProvider;
    ServiceID GetServiceID() override { return kTextCommandHookService; }
};

const ImplementationRecord kRecords[] = {
    MakeImplementationRecord<TextModelImpl, ImplKind::kPersistent>(kTextModelImpl, "TextModelImpl"),
    MakeImplementationRecord<FrameListImpl, ImplKind::kPersistent>(kFrameListImpl, "FrameListImpl"),
    MakeImplementationRecord<TextModelCmdsImpl, ImplKind::kPlain>(kTextModelCmdsImpl, "TextModelCmdsImpl"),
    MakeImplementationRecord<TextUtilsImpl, ImplKind::kPlain>(kTextUtilsImpl, "TextUtilsImpl"),
    MakeImplementationRecord<TextHookStandAsideImpl, ImplKind::kPlain>(kTextHookStandAsideImpl,
                                                                        "TextHookStandAsideImpl"),
    MakeImplementationRecord<TextCommandHookProviderImpl, ImplKind::kPlain>(kTextCommandHookProviderImpl.Get(),
                                                                             "TextCommandHookProviderImpl"),
};

BossInterface I(PMIID iid, uint32_t impl) { return {iid, ImplementationID(impl)}; }

const PluginResources& Resources()
{
    // The model, frame list, commands and lock sit on one boss, so the frame list and the commands
    // reach the text model through their own object. The resources are made on the first call and
    // kept.
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {},
        {
            {kTextStoryBoss,
             {I(IID_ITEXTMODEL, kTextModelImpl), I(IID_IFRAMELIST, kFrameListImpl),
              I(IID_ITEXTMODELCMDS, kTextModelCmdsImpl), I(IID_ILOCKDATA, kHostLockDataImpl)}},
            {kUtilsBoss, {I(IID_ITEXTUTILS, kTextUtilsImpl), I(IID_ITEXTHOOKSTANDASIDE, kTextHookStandAsideImpl)}},
        }};
    return resources;
}

}  // namespace

namespace HostInternal {

UID DetachOwnedItemAt(ITextModel* story, int32_t index)
{
    // A null story, or another implementation of ITextModel, comes out of the cast as null, and
    // the answer is then kInvalidUID.
    auto* model = dynamic_cast<TextModelImpl*>(story);
    return model != nullptr ? model->DetachOwned(index) : kInvalidUID;
}

bool AttachOwnedItemAt(ITextModel* story, int32_t index, UID item)
{
    auto* model = dynamic_cast<TextModelImpl*>(story);
    return model != nullptr && model->AttachOwned(index, item);
}

}  // namespace HostInternal

void RegisterHostText(HostObjectModel& model)
{
    RegisterHostPart(model, Resources(), kRecords, std::size(kRecords));
    // The story threads are registered along with the text, as Insert, Delete and the primary span
    // depend on them.
    RegisterHostStoryThreads(model);
}

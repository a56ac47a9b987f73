// Hyperlinks of documents (sdk/IHyperlinks.h): the document's table, the
// hyperlinks, their text sources, text-anchor and URL destinations and the
// bookmarks, each an object of the document saved with it.

#include "CPMUnknown.h"
#include "HostLayoutInternal.h"
#include "HostUtils.h"
#include "IDataBase.h"
#include "IHyperlinks.h"
#include "IPMStream.h"
#include "ImplementationRegistry.h"

#include <algorithm>

using HostInternal::XferUID;
using HostInternal::XferUIDVector;

namespace {

constexpr ClassID kHyperlinkBoss{0x7F0150};
constexpr ClassID kHyperlinkTextSourceBoss{0x7F0151};
constexpr ClassID kHyperlinkTextDestinationBoss{0x7F0152};
constexpr ClassID kHyperlinkURLDestinationBoss{0x7F0153};
constexpr ClassID kHyperlinkBookmarkBoss{0x7F0154};

class HyperlinkTableImpl final : public CPMUnknown<IHyperlinkTable> {
public:
    using CPMUnknown::CPMUnknown;
    int32_t GetHyperlinkCount() const override { return static_cast<int32_t>(fHyperlinks.size()); }
    // Hyperlinks and bookmarks are numbered in the order they were added. An index out of range
    // gives kInvalidUID.
    UID GetNthHyperlinkUID(int32_t index) const override { return Nth(fHyperlinks, index); }
    std::vector<UID> GetDestinations() const override { return fDestinations; }
    int32_t GetBookmarkCount() const override { return static_cast<int32_t>(fBookmarks.size()); }
    UID GetNthBookmarkUID(int32_t index) const override { return Nth(fBookmarks, index); }

    enum List { kHyperlinks, kDestinations, kBookmarks };
    void Add(List list, UID uid)
    {
        // The object is announced as changing before the first write; the setters below keep the
        // same order.
        PreDirty();
        if (list == kHyperlinks) {
            fHyperlinks.push_back(uid);
        } else if (list == kBookmarks) {
            fBookmarks.push_back(uid);
        } else {
            // Inserting at the upper bound keeps the list ascending without sorting again: adding
            // 5 to 3 and 7 gives 3, 5, 7.
            fDestinations.insert(std::upper_bound(fDestinations.begin(), fDestinations.end(), uid), uid);
        }
    }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        // One routine serves both reading and writing, so the order of these calls is the stored
        // format. Changing it would misread saved documents; the same holds for the other
        // ReadWrite methods here.
        XferUIDVector(stream, fHyperlinks);
        XferUIDVector(stream, fDestinations);
        XferUIDVector(stream, fBookmarks);
    }

private:
    static UID Nth(const std::vector<UID>& list, int32_t index)
    {
        // The negative case is tested before the cast, which would otherwise turn it into a huge
        // index.
        return index >= 0 && index < static_cast<int32_t>(list.size()) ? list[static_cast<size_t>(index)]
                                                                        : kInvalidUID;
    }
    std::vector<UID> fHyperlinks;
    std::vector<UID> fDestinations;  // ascending
    std::vector<UID> fBookmarks;
};

class HyperlinkImpl final : public CPMUnknown<IHyperlink> {
public:
    using CPMUnknown::CPMUnknown;
    // Only the destination's UID is stored. It is paired with the hyperlink's own database, so a
    // destination in another document cannot be expressed.
    UIDRef GetDestinationRef() const override { return UIDRef(::GetUIDRef(this).GetDataBase(), fDestination); }
    UID GetSourceUID() const override { return fSource; }
    PMString GetName() const override { return fName; }
    // Sets the hyperlink's side of the link. The source keeps the hyperlink's UID in turn, so
    // whoever calls this must set that side too.
    void Set(UID source, UID destination, const PMString& name)
    {
        PreDirty();
        fSource = source;
        fDestination = destination;
        fName = name;
    }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        XferUID(stream, fSource);
        XferUID(stream, fDestination);
        fName.ReadWrite(stream);
    }

private:
    UID fSource;
    UID fDestination;
    PMString fName;
};

// The base of the implementations that keep one value.
template <class Interface, class Value>
class OneFieldImpl : public CPMUnknown<Interface> {
public:
    using CPMUnknown<Interface>::CPMUnknown;
    void Set(Value value)
    {
        // The base depends on a template parameter, so the method is found only through this->.
        this->PreDirty();
        fValue = value;
    }
    void ReadWrite(IPMStream* stream, ImplementationID) { HostInternal::XferValue(stream, fValue); }

protected:
    // The braces give a number the value 0 before the first Set or read.
    Value fValue{};
};

// A text source: its hyperlink, its story and its range (the range object
// is the source itself).
class HyperlinkSourceImpl final : public OneFieldImpl<IHyperlinkSource, UID> {
public:
    using OneFieldImpl::OneFieldImpl;
    UID GetHyperlinkUID() const override { return fValue; }
};

class HyperlinkSourceDataImpl final : public OneFieldImpl<IHyperlinkSourceData, UID> {
public:
    using OneFieldImpl::OneFieldImpl;
    UID GetStoryUID() const override { return fValue; }
    // The range is an interface of this same object, so the object refers to itself and the index
    // is 0.
    UIDRef GetRangeRef() const override { return ::GetUIDRef(this); }
    int32_t GetRangeIndex() const override { return 0; }
};

class TextRangeDataImpl final : public CPMUnknown<ITextRangeData> {
public:
    using CPMUnknown::CPMUnknown;
    // The range covers the story positions from start up to, but not including, start + length.
    // HostMoveHyperlinks keeps it in step with edits.
    int32_t GetStart() const override { return fStart; }
    int32_t GetLength() const override { return fLength; }
    void Set(int32_t start, int32_t length)
    {
        PreDirty();
        fStart = start;
        fLength = length;
    }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        stream->XferInt32(fStart);
        stream->XferInt32(fLength);
    }

private:
    int32_t fStart = 0;
    int32_t fLength = 0;
};

class HyperlinkDestinationImpl final : public CPMUnknown<IHyperlinkDestination> {
public:
    using CPMUnknown::CPMUnknown;
    // Text and URL destinations share this class, and the kind tells them apart. For a URL
    // destination the text holds the URL.
    int32_t GetKind() const override { return fKind; }
    PMString GetText() const override { return fText; }
    PMString GetName() const override { return fName; }
    void Set(int32_t kind, const PMString& name, const PMString& text)
    {
        PreDirty();
        fKind = kind;
        fName = name;
        fText = text;
    }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        stream->XferInt32(fKind);
        fName.ReadWrite(stream);
        fText.ReadWrite(stream);
    }

private:
    int32_t fKind = kTextAnchor;
    PMString fName;
    PMString fText;
};

// A text anchor's story and position (the anchor object is the destination
// itself).
class HyperlinkDestinationDataImpl final : public OneFieldImpl<IHyperlinkDestinationData, UID> {
public:
    using OneFieldImpl::OneFieldImpl;
    UID GetStoryUID() const override { return fValue; }
    UID GetAnchorUID() const override { return ::GetUIDRef(this).GetUID(); }
};

class HyperlinkTextAnchorImpl final : public OneFieldImpl<IHyperlinkTextAnchor, int32_t> {
public:
    using OneFieldImpl::OneFieldImpl;
    // A character index in the story named by the destination data on the same object;
    // HostMoveHyperlinks shifts it when text before it changes.
    int32_t GetPosition() const override { return fValue; }
};

class HyperlinkBookmarkImpl final : public CPMUnknown<IHyperlinkBookmark> {
public:
    using CPMUnknown::CPMUnknown;
    // A bookmark points at a destination and not at a text position, so it needs no update when
    // the text is edited.
    UID GetDestinationUID() const override { return fDestination; }
    PMString GetName() const override { return fName; }
    void Set(UID destination, const PMString& name)
    {
        PreDirty();
        fDestination = destination;
        fName = name;
    }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        XferUID(stream, fDestination);
        fName.ReadWrite(stream);
    }

private:
    UID fDestination;
    PMString fName;
};

// The implementation behind interface `iid` of the object (this file's own).
template <class Impl, class Interface>
Impl* ImplOf(IDataBase* db, UID uid)
{
    // The cast to the implementation is unchecked: it is valid only for objects whose interface is
    // served by exactly this class. The caller owns the reference and must release it.
    return static_cast<Impl*>(static_cast<Interface*>(db->Instantiate(uid, Interface::kDefaultIID)));
}

// Runs `make` in a transaction of the document; the new object's UID.
template <class Make>
UID InTransaction(IDataBase* db, Make make)
{
    // The class of the root object tells whether the database is a document. Otherwise nothing is
    // created and no transaction is opened.
    if (db == nullptr || db->GetClass(db->GetRootUID()) != kDocBoss)
        return kInvalidUID;
    db->BeginTransaction();
    const UID made = make();
    db->EndTransaction();
    return made;
}

void AddToTable(IDataBase* db, HyperlinkTableImpl::List list, UID uid)
{
    // The table sits on the document's root object. Call this inside a transaction, as the
    // creating methods below do.
    HyperlinkTableImpl* table = ImplOf<HyperlinkTableImpl, IHyperlinkTable>(db, db->GetRootUID());
    table->Add(list, uid);
    table->Release();
}

// Does the part that both kinds of destination share and lists the new object in the table. It
// opens no transaction, so it has to run within the caller's.
UID NewDestination(IDataBase* db, ClassID kind, int32_t type, const PMString& name, const PMString& text)
{
    const UID uid = db->NewUID(kind);
    HyperlinkDestinationImpl* destination = ImplOf<HyperlinkDestinationImpl, IHyperlinkDestination>(db, uid);
    destination->Set(type, name, text);
    destination->Release();
    AddToTable(db, HyperlinkTableImpl::kDestinations, uid);
    return uid;
}

class HyperlinkUtilsImpl final : public CPMUnknown<IHyperlinkUtils> {
public:
    using CPMUnknown::CPMUnknown;
    UID NewTextDestination(IDataBase* db, UID story, int32_t position, const PMString& name,
                           const PMString& text) const override
    {
        return InTransaction(db, [&] {
            const UID uid = NewDestination(db, kHyperlinkTextDestinationBoss, IHyperlinkDestination::kTextAnchor,
                                           name, text);
            // Story and position live in two more interfaces of the same object, so they are set
            // through the UID just made. Only the text kind of destination has them.
            auto* data = ImplOf<HyperlinkDestinationDataImpl, IHyperlinkDestinationData>(db, uid);
            data->Set(story);
            data->Release();
            auto* anchor = ImplOf<HyperlinkTextAnchorImpl, IHyperlinkTextAnchor>(db, uid);
            anchor->Set(position);
            anchor->Release();
            return uid;
        });
    }
    UID NewURLDestination(IDataBase* db, const PMString& name, const PMString& url) const override
    {
        // A URL destination has no place in a text, so the shared part is all it needs.
        return InTransaction(db, [&] {
            return NewDestination(db, kHyperlinkURLDestinationBoss, IHyperlinkDestination::kURL, name, url);
        });
    }
    UID NewTextHyperlink(IDataBase* db, UID story, int32_t start, int32_t length, UID destination,
                         const PMString& name) const override
    {
        return InTransaction(db, [&] {
            // Both objects are made before either is filled in, because the hyperlink stores the
            // source's UID and the source the hyperlink's.
            const UID source = db->NewUID(kHyperlinkTextSourceBoss);
            const UID hyperlink = db->NewUID(kHyperlinkBoss);
            auto* link = ImplOf<HyperlinkImpl, IHyperlink>(db, hyperlink);
            link->Set(source, destination, name);
            link->Release();
            auto* sourceImpl = ImplOf<HyperlinkSourceImpl, IHyperlinkSource>(db, source);
            sourceImpl->Set(hyperlink);
            sourceImpl->Release();
            // Story and range are separate interfaces of the source. Both must be set, since
            // HostMoveHyperlinks compares the story before it touches the range.
            auto* data = ImplOf<HyperlinkSourceDataImpl, IHyperlinkSourceData>(db, source);
            data->Set(story);
            data->Release();
            auto* range = ImplOf<TextRangeDataImpl, ITextRangeData>(db, source);
            range->Set(start, length);
            range->Release();
            // The source is not listed in the table; it is reached through its hyperlink.
            AddToTable(db, HyperlinkTableImpl::kHyperlinks, hyperlink);
            return hyperlink;
        });
    }
    UID NewBookmark(IDataBase* db, UID destination, const PMString& name) const override
    {
        return InTransaction(db, [&] {
            const UID uid = db->NewUID(kHyperlinkBookmarkBoss);
            auto* bookmark = ImplOf<HyperlinkBookmarkImpl, IHyperlinkBookmark>(db, uid);
            bookmark->Set(destination, name);
            bookmark->Release();
            // Bookmarks are appended, so their index in the table is the order of creation.
            AddToTable(db, HyperlinkTableImpl::kBookmarks, uid);
            return uid;
        });
    }
};

// Where a position of a story's text goes when `delta` characters are
// inserted at `at` (delta > 0) or deleted from it (delta < 0). A position at
// the insertion point goes after the new text when `after` says so; one
// inside deleted text goes to where the deletion was.
int32_t Moved(int32_t position, int32_t at, int32_t delta, bool after)
{
    // Inserting 3 characters at 10 takes position 12 to 15 and leaves 9 alone. Position 10 becomes
    // 13 with the flag set and stays 10 without it.
    if (delta >= 0)
        return position > at || (position == at && after) ? position + delta : position;
    // The change is negative here, so subtracting it gives the exclusive end of the deleted text.
    // Deleting 4 characters at 5 gives end 9: position 3 stays, 7 falls back to 5, 9 becomes 5 and
    // 12 becomes 8.
    const int32_t end = at - delta;
    return position <= at ? position : position >= end ? position + delta : at;
}

enum : uint32_t {
    // The values count up from here to 0x7F0629. Add new entries at the end so that the existing
    // IDs do not shift.
    kHyperlinkTableImpl = 0x7F0620,
    kHyperlinkImpl,
    kHyperlinkSourceImpl,
    kHyperlinkSourceDataImpl,
    kTextRangeDataImpl,
    kHyperlinkDestinationImpl,
    kHyperlinkDestinationDataImpl,
    kHyperlinkTextAnchorImpl,
    kHyperlinkBookmarkImpl,
    kHyperlinkUtilsImpl,
};

template <class Impl>
constexpr ImplementationRecord Persistent(uint32_t id, const char* name)
{
    // The persistent kind is for the classes with a ReadWrite method. The utilities hold no state
    // and are registered as plain.
    return MakeImplementationRecord<Impl, ImplKind::kPersistent>(id, name);
}

const ImplementationRecord kRecords[] = {
    Persistent<HyperlinkTableImpl>(kHyperlinkTableImpl, "HyperlinkTableImpl"),
    Persistent<HyperlinkImpl>(kHyperlinkImpl, "HyperlinkImpl"),
    Persistent<HyperlinkSourceImpl>(kHyperlinkSourceImpl, "HyperlinkSourceImpl"),
    Persistent<HyperlinkSourceDataImpl>(kHyperlinkSourceDataImpl, "HyperlinkSourceDataImpl"),
    Persistent<TextRangeDataImpl>(kTextRangeDataImpl, "TextRangeDataImpl"),
    Persistent<HyperlinkDestinationImpl>(kHyperlinkDestinationImpl, "HyperlinkDestinationImpl"),
    Persistent<HyperlinkDestinationDataImpl>(kHyperlinkDestinationDataImpl, "HyperlinkDestinationDataImpl"),
    Persistent<HyperlinkTextAnchorImpl>(kHyperlinkTextAnchorImpl, "HyperlinkTextAnchorImpl"),
    Persistent<HyperlinkBookmarkImpl>(kHyperlinkBookmarkImpl, "HyperlinkBookmarkImpl"),
    MakeImplementationRecord<HyperlinkUtilsImpl, ImplKind::kPlain>(kHyperlinkUtilsImpl, "HyperlinkUtilsImpl"),
};

BossInterface I(PMIID iid, uint32_t impl) { return {iid, ImplementationID(impl)}; }

const PluginResources& Resources()
{
    // The URL destination has neither destination data nor a text anchor, which is how
    // HostMoveHyperlinks tells it from a text destination. The table is added to the document's
    // boss and the utilities to the shared one, both defined elsewhere.
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {
            {kHyperlinkBoss, kInvalidClass, {I(IID_IHYPERLINK, kHyperlinkImpl)}, "kHyperlinkBoss"},
            {kHyperlinkTextSourceBoss,
             kInvalidClass,
             {I(IID_IHYPERLINKSOURCE, kHyperlinkSourceImpl), I(IID_IHYPERLINKSOURCEDATA, kHyperlinkSourceDataImpl),
              I(IID_ITEXTRANGEDATA, kTextRangeDataImpl)},
             "kHyperlinkTextSourceBoss"},
            {kHyperlinkTextDestinationBoss,
             kInvalidClass,
             {I(IID_IHYPERLINKDESTINATION, kHyperlinkDestinationImpl),
              I(IID_IHYPERLINKDESTINATIONDATA, kHyperlinkDestinationDataImpl),
              I(IID_IHYPERLINKTEXTANCHOR, kHyperlinkTextAnchorImpl)},
             "kHyperlinkTextDestinationBoss"},
            {kHyperlinkURLDestinationBoss,
             kInvalidClass,
             {I(IID_IHYPERLINKDESTINATION, kHyperlinkDestinationImpl)},
             "kHyperlinkURLDestinationBoss"},
            {kHyperlinkBookmarkBoss,
             kInvalidClass,
             {I(IID_IHYPERLINKBOOKMARK, kHyperlinkBookmarkImpl)},
             "kHyperlinkBookmarkBoss"},
        },
        {
            {kDocBoss, {I(IID_IHYPERLINKTABLE, kHyperlinkTableImpl)}},
            {kUtilsBoss, {I(IID_IHYPERLINKUTILS, kHyperlinkUtilsImpl)}},
        }};
    return resources;
}

}  // namespace

void RegisterHostHyperlinks(HostObjectModel& model)
{
    RegisterHostPart(model, Resources(), kRecords, std::size(kRecords));
}

void HostMoveHyperlinks(IDataBase* db, UID story, int32_t at, int32_t delta)
{
    // A change of length 0 moves nothing. Otherwise the amount is positive for inserted and
    // negative for deleted text. No transaction is opened here, so the writes below belong to
    // whatever the caller has open.
    if (db == nullptr || delta == 0)
        return;
    InterfacePtr<IHyperlinkTable> table(db, db->GetRootUID(), IID_IHYPERLINKTABLE);
    if (!table)
        return;
    // Text put at a source's start goes before it, at its end after it; text
    // put at an anchor goes before the character the anchor marks.
    for (int32_t i = 0; i < table->GetHyperlinkCount(); ++i) {
        InterfacePtr<IHyperlink> hyperlink(db, table->GetNthHyperlinkUID(i), IID_IHYPERLINK);
        // A hyperlink that cannot be found leads to an invalid source, and the test below then
        // passes over it, as it does for sources in other stories.
        const UID source = hyperlink ? hyperlink->GetSourceUID() : kInvalidUID;
        InterfacePtr<IHyperlinkSourceData> data(db, source, IID_IHYPERLINKSOURCEDATA);
        InterfacePtr<ITextRangeData> range(db, source, IID_ITEXTRANGEDATA);
        if (!data || !range || data->GetStoryUID() != story)
            continue;
        // The start moves with text put at it and the end does not. For a source at 10 with length
        // 5, inserting 3 characters at 10 gives start 13 and length 5, at 12 start 10 and length
        // 8, and at 15 no change.
        const int32_t start = Moved(range->GetStart(), at, delta, true);
        // The maximum matters for an empty source: at 10 with 3 characters inserted there, the
        // start goes to 13 while the end stays at 10, and the length would become -3 instead of 0.
        const int32_t end = std::max(start, Moved(range->GetStart() + range->GetLength(), at, delta, false));
        // Unmoved sources are not written, so they are not marked as changed. A source whose text
        // is wholly deleted is kept with length 0: deleting 8 to 20 leaves one from 10 to 15 empty
        // at 8.
        if (start != range->GetStart() || end - start != range->GetLength()) {
            auto* impl = ImplOf<TextRangeDataImpl, ITextRangeData>(db, source);
            impl->Set(start, end - start);
            impl->Release();
        }
    }
    for (UID destination : table->GetDestinations()) {
        InterfacePtr<IHyperlinkDestinationData> data(db, destination, IID_IHYPERLINKDESTINATIONDATA);
        InterfacePtr<IHyperlinkTextAnchor> anchor(db, destination, IID_IHYPERLINKTEXTANCHOR);
        // URL destinations lack both interfaces and are passed over here, together with anchors in
        // other stories.
        if (!data || !anchor || data->GetStoryUID() != story)
            continue;
        // An anchor at 10 moves to 13 when 3 characters are put at 10, so it still marks the same
        // character. If that character is deleted, the anchor goes to the start of the deletion.
        const int32_t position = Moved(anchor->GetPosition(), at, delta, true);
        if (position != anchor->GetPosition()) {
            auto* impl = ImplOf<HyperlinkTextAnchorImpl, IHyperlinkTextAnchor>(db, destination);
            impl->Set(position);
            impl->Release();
        }
    }
}

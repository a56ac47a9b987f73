// Footnotes: a reference owned by the story at its anchor character, with
// the host's numbering as its marker text. The reference is also the
// footnote: a thread dictionary of its story with one thread (keyed by the
// reference's own UID) that holds the footnote's text, starting with the
// footnote's marker character (U+0004). The thread's extent is kept by the
// story, so it is saved, reopened and undone with it; the stand-in never
// composes footnote text.

#include "HostLayoutEdit.h"
#include "HostLayoutInternal.h"
#include "ILayout.h"
#include "ITextModel.h"
#include "ITextStoryThread.h"
#include "ImplementationRegistry.h"

namespace {

class FootnoteReferenceImpl final : public CPMUnknown<IFootnoteReference> {
public:
    using CPMUnknown::CPMUnknown;
    // The number is worked out on each call and not stored, so adding or removing an earlier
    // footnote renumbers the later ones. With references at 5, 20 and 42, the one at 42 finds two
    // before it and gives \"3\".
    PMString GetMarkerText(int32_t) const override
    {
        IDataBase* db = ::GetDataBase(this);
        InterfacePtr<IOwnedItem> owned(this, IID_IOWNEDITEM);
        InterfacePtr<ITextModel> text(db, owned ? owned->GetTextModelUID() : kInvalidUID, IID_ITEXTMODEL);
        // A reference without an anchor has no number, and its marker text is empty.
        const int32_t at = owned ? owned->GetTextIndex() : -1;
        if (!text || at < 0)
            return PMString();
        int32_t number = 1;
        for (const OwnedItemData& item : text->GetOwnedItems(0, at)) {
            // Other kinds of owned items can be anchored in the same text and must not be counted.
            if (item.classId == kFootnoteReferenceBoss)
                ++number;
        }
        return PMString(std::to_wstring(number), PMString::kDontTranslateDuringCall);
    }
};

// The story the footnote's reference is anchored in.
InterfacePtr<ITextModel> StoryOf(const IPMUnknown* footnote)
{
    // The owned item on the same object knows its story. Without one the lookup is made with an
    // invalid UID, and callers test the result.
    InterfacePtr<IOwnedItem> owned(footnote, IID_IOWNEDITEM);
    return InterfacePtr<ITextModel>(::GetDataBase(footnote), owned ? owned->GetTextModelUID() : kInvalidUID,
                                    IID_ITEXTMODEL);
}

class FootnoteThreadDictImpl final : public CPMUnknown<ITextStoryThreadDict> {
public:
    using CPMUnknown::CPMUnknown;
    bool GetAnchorTextSpan(int32_t* start, int32_t* length) const override
    {
        InterfacePtr<IOwnedItem> owned(this, IID_IOWNEDITEM);
        // The anchor is the single marker character in the story, hence the length of 1. On
        // failure the caller's variables are not written.
        const int32_t anchor = owned ? owned->GetTextIndex() : -1;
        if (anchor < 0)
            return false;
        *start = anchor;
        *length = 1;
        return true;
    }
    bool GetThreadTextSpan(UID key, int32_t* start, int32_t* length) const override
    {
        const UID self = ::GetUID(this);
        InterfacePtr<ITextStoryThreadDictHier> hier(StoryOf(this), IID_ITEXTSTORYTHREADDICTHIER);
        StoryThreadInfo info;
        // The object is both dictionary and key, so its own UID is passed twice and a different
        // key is refused. The extent comes from the story, which keeps it.
        if (key != self || !hier || !hier->FindThread(self, self, &info))
            return false;
        *start = info.start;
        *length = info.length;
        return true;
    }
    std::vector<UID> GetKeys() const override
    {
        int32_t start = 0, length = 0;
        // The key is reported only once the story holds the thread; the extent itself is not
        // needed here.
        if (!GetThreadTextSpan(::GetUID(this), &start, &length))
            return {};
        return {::GetUID(this)};
    }
    ITextStoryThread* QueryThread(UID key) const override
    {
        if (key != ::GetUID(this))
            return nullptr;
        // The thread is another interface of this same object. The reference from QueryInterface
        // passes to the caller.
        return static_cast<ITextStoryThread*>(QueryInterface(IID_ITEXTSTORYTHREAD));
    }
};

class FootnoteThreadImpl final : public CPMUnknown<ITextStoryThread> {
public:
    using CPMUnknown::CPMUnknown;
    UID GetDictKey() const override { return ::GetUID(this); }
    int32_t GetTextStart() const override { return Span().first; }
    int32_t GetTextEnd() const override
    {
        const auto [start, length] = Span();
        // The end is exclusive: start 120 with length 8 gives 128. Without a thread both start and
        // end are -1.
        return start < 0 ? -1 : start + length;
    }
    int32_t GetTextSpan() const override { return Span().second; }
    ITextModel* QueryTextModel() const override
    {
        InterfacePtr<ITextModel> story = StoryOf(this);
        // The local pointer gives up its reference on return, so the caller needs one of its own.
        if (story)
            story->AddRef();
        return story.get();
    }
    // Footnote text is not composed: no parcels.
    IParcelList* QueryParcelList() const override { return nullptr; }

private:
    std::pair<int32_t, int32_t> Span() const
    {
        // The extent is asked for each time and not cached, so edits that move the thread cannot
        // leave an old value here.
        InterfacePtr<ITextStoryThreadDict> dictionary(this, IID_ITEXTSTORYTHREADDICT);
        int32_t start = -1, length = 0;
        if (!dictionary || !dictionary->GetThreadTextSpan(GetDictKey(), &start, &length))
            return {-1, 0};
        return {start, length};
    }
};

enum : uint32_t {
    kFootnoteReferenceImpl = 0x7F0AC0,
    kFootnoteThreadDictImpl,
    kFootnoteThreadImpl,
};

const ImplementationRecord kRecords[] = {
    MakeImplementationRecord<FootnoteReferenceImpl, ImplKind::kPlain>(kFootnoteReferenceImpl,
                                                                     "FootnoteReferenceImpl"),
    MakeImplementationRecord<FootnoteThreadDictImpl, ImplKind::kPlain>(kFootnoteThreadDictImpl,
                                                                      "FootnoteThreadDictImpl"),
    MakeImplementationRecord<FootnoteThreadImpl, ImplKind::kPlain>(kFootnoteThreadImpl, "FootnoteThreadImpl"),
};

BossInterface I(PMIID iid, uint32_t impl) { return {iid, ImplementationID(impl)}; }

const PluginResources& Resources()
{
    // The four interfaces have to share one boss: the code above goes between anchor, dictionary
    // and thread by querying the same object.
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {{kFootnoteReferenceBoss,
          kInvalidClass,
          {I(IID_IOWNEDITEM, kHostOwnedItemImpl), I(IID_IFOOTNOTEREFERENCE, kFootnoteReferenceImpl),
           I(IID_ITEXTSTORYTHREADDICT, kFootnoteThreadDictImpl), I(IID_ITEXTSTORYTHREAD, kFootnoteThreadImpl)},
          "kFootnoteReferenceBoss"}},
        {}};
    return resources;
}

}  // namespace

void RegisterHostFootnotes(HostObjectModel& model)
{
    RegisterHostPart(model, Resources(), kRecords, std::size(kRecords));
}

namespace HostLayout {

UID NewFootnote(IDataBase* db, UID story, int32_t index, const std::wstring& footnoteText)
{
    InterfacePtr<ITextModel> text(db, story, IID_ITEXTMODEL);
    InterfacePtr<ITextStoryThreadDictHier> hier(text, IID_ITEXTSTORYTHREADDICTHIER);
    // References stand in the story's own text only (no footnote in a
    // footnote).
    if (!HostInternal::UsableDocument(db) || !text || !hier || index < 0 || index >= text->GetPrimaryStoryThreadSpan())
        return kInvalidUID;
    // Creation, anchoring and the footnote's text are one transaction, so they belong to a single
    // change of the document.
    return HostInternal::InTransaction(db, [&] {
        const UID reference = db->NewUID(kFootnoteReferenceBoss);
        InterfacePtr<IOwnedItem> owned(db, reference, IID_IOWNEDITEM);
        owned->SetTextModelUID(story);
        // If the anchor character cannot be inserted, the new object is deleted again so that no
        // reference without an anchor remains.
        if (!text->InsertOwnedItem(index, 0x0004, reference)) {
            db->DeleteUID(reference);
            return kInvalidUID;
        }
        // The thread starts with the marker and ends with one return: \"abc\" is stored as five
        // characters, and an empty text as two. A text that already ends in a return gets no
        // second one.
        std::wstring own(1, wchar_t(0x0004));
        own += footnoteText;
        if (own.back() != kTextChar_CR)
            own += kTextChar_CR;
        // The reference is first made known as a dictionary and then given its thread. Dictionary
        // and key are both its own UID, the pair that GetThreadTextSpan looks up.
        hier->Register(reference);
        hier->InsertThread(reference, reference, own);
        return reference;
    });
}

}  // namespace HostLayout

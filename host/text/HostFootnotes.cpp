// Footnotes: a reference owned by the story at its anchor character, with
// the host's numbering as its marker text.

#include "HostLayoutEdit.h"
#include "HostLayoutInternal.h"
#include "ILayout.h"
#include "ITextModel.h"
#include "ImplementationRegistry.h"

namespace {

class FootnoteReferenceImpl final : public CPMUnknown<IFootnoteReference> {
public:
    using CPMUnknown::CPMUnknown;
    PMString GetMarkerText(int32_t) const override
    {
        IDataBase* db = ::GetDataBase(this);
        InterfacePtr<IOwnedItem> owned(this, IID_IOWNEDITEM);
        InterfacePtr<ITextModel> text(db, owned ? owned->GetTextModelUID() : kInvalidUID, IID_ITEXTMODEL);
        const int32_t at = owned ? owned->GetTextIndex() : -1;
        if (!text || at < 0)
            return PMString();
        int32_t number = 1;
        for (const OwnedItemData& item : text->GetOwnedItems(0, at)) {
            if (item.classId == kFootnoteReferenceBoss)
                ++number;
        }
        return PMString(std::to_wstring(number), PMString::kDontTranslateDuringCall);
    }
};

enum : uint32_t {
    kFootnoteReferenceImpl = 0x7F0AC0,
};

const ImplementationRecord kRecords[] = {
    MakeImplementationRecord<FootnoteReferenceImpl, ImplKind::kPlain>(kFootnoteReferenceImpl,
                                                                     "FootnoteReferenceImpl"),
};

BossInterface I(PMIID iid, uint32_t impl) { return {iid, ImplementationID(impl)}; }

const PluginResources& Resources()
{
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {{kFootnoteReferenceBoss,
          kInvalidClass,
          {I(IID_IOWNEDITEM, kHostOwnedItemImpl), I(IID_IFOOTNOTEREFERENCE, kFootnoteReferenceImpl)},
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

UID NewFootnote(IDataBase* db, UID story, int32_t index)
{
    InterfacePtr<ITextModel> text(db, story, IID_ITEXTMODEL);
    if (!HostInternal::UsableDocument(db) || !text || index < 0 || index >= text->TotalLength())
        return kInvalidUID;
    return HostInternal::InTransaction(db, [&] {
        const UID reference = db->NewUID(kFootnoteReferenceBoss);
        InterfacePtr<IOwnedItem> owned(db, reference, IID_IOWNEDITEM);
        owned->SetTextModelUID(story);
        if (!text->InsertOwnedItem(index, 0x0004, reference)) {
            db->DeleteUID(reference);
            return kInvalidUID;
        }
        return reference;
    });
}

}  // namespace HostLayout

/*
 * Keeps a page's id set in step with the blob stored on that page. Added ids stay in memory until
 * a save writes them. The revision noted at each load and save tells a later follow whether
 * another blob has taken the place of the one last used.
 */
#include "ArdoAutotagPage.h"

#include "ITwDataPersist.h"
#include "InterfacePtr.h"
#include "TwBlackBoxSerializer.h"
#include "TwModelIDs.h"

namespace {
constexpr int32_t kPageVersion = 1;
}

ArdoAutotagPage::ArdoAutotagPage(const UIDRef& page) : fPage(page)
{
    if (page != UIDRef::gNull)
        Load();
}

uint64_t ArdoAutotagPage::StoredRevision() const
{
    InterfacePtr<ITwDataPersist> stored(fPage, IID_ITWPAGEAUTOTAGDATAPERSIST);
    return stored ? stored->GetRevision() : 0;
}

void ArdoAutotagPage::Load()
{
    fRevision = StoredRevision();
    TwBlackBoxSerializer in(fPage, false, IID_ITWPAGEAUTOTAGDATAPERSIST);
    if (in.HasData())
        Read(in);
}

void ArdoAutotagPage::FollowStored()
{
    // With equal revisions a reload would only lose ids added since the last save.
    if (fPage == UIDRef::gNull || StoredRevision() == fRevision)
        return;
    // Load leaves the set alone when the page has no data, so old ids must go first.
    fIds.clear();
    Load();
}

bool ArdoAutotagPage::Write(TwSerializer& s)
{
    if (!s.WriteInt32(kPageVersion) || !s.WriteInt32(static_cast<int32_t>(fIds.size())))
        return false;
    for (int32_t id : fIds) {
        if (!s.WriteInt32(id))
            return false;
    }
    return true;
}

bool ArdoAutotagPage::Read(TwSerializer& s)
{
    int32_t version = 0;
    int32_t count = 0;
    if (!s.ReadInt32(version) || !s.ReadInt32(count) || count < 0)
        return false;
    fIds.clear();
    for (int32_t i = 0; i < count; ++i) {
        int32_t id = 0;
        if (!s.ReadInt32(id))
            return false;
        fIds.insert(id);
    }
    return true;
}

void ArdoAutotagPage::Save()
{
    if (fPage == UIDRef::gNull)
        return;
    {
        // The block ends the serializer's life before the stored revision is read below.
        TwBlackBoxSerializer out(fPage, true, IID_ITWPAGEAUTOTAGDATAPERSIST);
        Write(out);
    }
    fRevision = StoredRevision();
}

void ArdoAutotagPage::ClearAndSave()
{
    fIds.clear();
    Save();
}

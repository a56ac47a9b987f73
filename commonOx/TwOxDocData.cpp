/*
 * Holds a document's data in memory between loading its record and writing it back. The
 * constructor reads the record, the changing methods mark the object dirty, and Save, which the
 * destructor also calls, writes only a dirty object that is neither removed nor detached. Write
 * and Read depend on the same field order, and Read stops early for older versions. The functions
 * at the end share one object among its users through the model utilities and delete it when the
 * last reference is given back.
 */
#include "TwOxDocData.h"

#include "ArdoModelUtilsAccess.h"
#include "IArdoModelUtils.h"
#include "InterfacePtr.h"
#include "TwBlackBoxSerializer.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int32_t kHeaderVersion = 1;

}  // namespace

TwOxDocData::TwOxDocData(const UIDRef& document) : fDocument(document)
{
    TwDocBlackBoxSerializer serializer(fDocument, false, kHeaderVersion, kTwDocDataKey);
    // Read fills the fields directly and leaves fDirty false, so a document that is only looked at
    // is not written again.
    if (serializer.HasData())
        Read(serializer);  // a record that fails to read keeps what was read
}

TwOxDocData::~TwOxDocData() { Save(); }

void TwOxDocData::Save()
{
    if (fDirty && !fRemoved && !fDetached)
        WriteBlob();
    // Cleared even when the write was skipped, so a removed or detached object does not stay
    // dirty.
    fDirty = false;
}

void TwOxDocData::WriteBlob()
{
    TwDocBlackBoxSerializer serializer(fDocument, true, kHeaderVersion, kTwDocDataKey);
    Write(serializer);
}

void TwOxDocData::RemoveBlob()
{
    if (!fDetached)
        TwDocBlackBoxSerializer(fDocument, false, kHeaderVersion, kTwDocDataKey).Erase();
    // Blocks each later Save, including the destructor's, which would otherwise bring the erased
    // record back if the object was dirty. Only Clear lifts it.
    fRemoved = true;
}

void TwOxDocData::Clear()
{
    if (!fDetached)
        TwDocBlackBoxSerializer(fDocument, false, kHeaderVersion, kTwDocDataKey).Erase();
    fDocumentId = 0;
    fDocumentType = 0;
    fLinkedToServer = false;
    fLastId = 0;
    std::fill(std::begin(fReserved), std::end(fReserved), false);
    fVersion = 0;
    fEis.clear();
    fPublicationId = 0;
    fPublicationId2 = 0;
    fDocumentName.clear();
    fFirstPageId = 0;
    fLastTextFlowId = 0;
    fPreviews.clear();
    fServerValue27 = 0;
    // The erased store and the default fields now agree, so nothing is pending. References and the
    // detached state are left alone: a detached object stays detached.
    fDirty = false;
    fRemoved = false;
}

void TwOxDocData::Detach()
{
    fDetached = true;
    // GetDataBaseKey is derived from this reference, so the cache entry has to be released before
    // this point.
    fDocument = UIDRef::gNull;
}

bool TwOxDocData::Write(TwSerializer& s)
{
    // The version goes first because Read decides by it which fields follow. A new field belongs
    // at the end, with a higher kVersion and a matching check in Read. The reserved flags are
    // written back as they were read.
    if (!(s.WriteInt32(kVersion) && s.WriteInt32(fDocumentId) && s.WriteInt32(fDocumentType)
          && s.WriteBool(fLinkedToServer) && s.WriteInt32(fLastId) && s.WriteBool(fReserved[0])
          && s.WriteBool(fReserved[1]) && s.WriteBool(fReserved[2]) && s.WriteBool(fReserved[3])
          && s.WriteInt32(fVersion) && s.WriteInt32(static_cast<int32_t>(fEis.size()))))
        return false;
    for (const auto& [id, entry] : fEis)
        if (!entry->Write(s))
            break;
    if (!(s.WriteInt32(fPublicationId) && s.WriteInt32(fPublicationId2) && s.WriteWString(fDocumentName)
          && s.WriteInt32(fFirstPageId) && s.WriteInt32(fLastTextFlowId)
          && s.WriteInt32(static_cast<int32_t>(fPreviews.size()))))
        return false;
    for (auto& [id, preview] : fPreviews)
        if (!preview.Write(s))
            break;
    return s.WriteInt32(fServerValue27);
}

bool TwOxDocData::Read(TwSerializer& s)
{
    int32_t version = 0;
    int32_t count = 0;
    if (!(s.ReadInt32(version) && s.ReadInt32(fDocumentId) && s.ReadInt32(fDocumentType)
          && s.ReadBool(fLinkedToServer) && s.ReadInt32(fLastId) && s.ReadBool(fReserved[0])
          && s.ReadBool(fReserved[1]) && s.ReadBool(fReserved[2]) && s.ReadBool(fReserved[3])
          && s.ReadInt32(fVersion)))
        return false;
    fEis.clear();
    if (!s.ReadInt32(count))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<TwDocEiInfo>();
        if (!entry->Read(s))
            break;
        const int32_t id = entry->GetId();
        fEis[id] = std::move(entry);  // a later entry of the same id replaces the earlier one
    }
    if (version == 1)
        fEis.clear();  // version-1 entries are read past, not kept
    if (!(s.ReadInt32(fPublicationId) && s.ReadInt32(fPublicationId2) && s.ReadWString(fDocumentName)
          && s.ReadInt32(fFirstPageId)))
        return false;
    // Each early return leaves the later fields as they were, which during construction means
    // their defaults. A version 3 record, for example, supplies the text-flow counter and then
    // stops, while versions 4 and 5 go on through the previews.
    if (version <= 2)
        return true;
    if (!s.ReadInt32(fLastTextFlowId))
        return false;
    if (version == 3)
        return true;
    fPreviews.clear();
    if (!s.ReadInt32(count))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        TwDocTablePreviewInfo preview;
        if (!preview.Read(s))
            break;
        fPreviews[preview.GetTableId()] = preview;
    }
    if (version <= 5)
        return true;
    return s.ReadInt32(fServerValue27);
}

// EIs ----------------------------------------------------------------------------------

TwDocEiInfo* TwOxDocData::FindEi(int32_t id) const
{
    // The result points at the stored entry, which the map owns, and is valid until that entry is
    // erased or the table is cleared or read again. Nothing here sets fDirty for a change made
    // through it; PutEi does.
    auto found = fEis.find(id);
    return found != fEis.end() ? found->second.get() : nullptr;
}

TwDocEiInfo* TwOxDocData::FindEiByLinkedId(int32_t linkedId) const
{
    for (const auto& [id, entry] : fEis)
        if (entry->GetLinkedId() == linkedId)
            return entry.get();
    return nullptr;
}

void TwOxDocData::PutEi(const TwDocEiInfo& entry)
{
    std::unique_ptr<TwDocEiInfo>& slot = fEis[entry.GetId()];
    // An existing entry is overwritten in place, so pointers from FindEi stay valid and show the
    // new values. An empty slot means the id is new.
    if (slot)
        *slot = entry;
    else
        slot = std::make_unique<TwDocEiInfo>(entry);
    fDirty = true;
}

void TwOxDocData::EraseEi(int32_t id)
{
    if (fEis.erase(id) != 0)
        fDirty = true;
}

void TwOxDocData::ClearEiTable()
{
    fEis.clear();
    fDirty = true;
}

void TwOxDocData::ResetEiPlacements()
{
    for (auto& [id, entry] : fEis) {
        // Only types 0 and 1 keep their page. As unsigned, -1 becomes 4294967295 and so passes the
        // test.
        if (static_cast<uint32_t>(entry->GetType()) > 1)  // negative types too
            entry->SetPageId(0);
        entry->SetPlaced(false);
    }
    fDirty = true;
}

void TwOxDocData::GetEiIds(std::set<int32_t>& ids) const
{
    // Ids are added to whatever the set already holds, so a caller can gather several documents or
    // must clear it first.
    for (const auto& [id, entry] : fEis)
        ids.insert(id);
}

void TwOxDocData::GetEiIdsWithEditFlag(std::set<int32_t>& ids) const
{
    for (const auto& [id, entry] : fEis)
        if (entry->GetEditFlag())
            ids.insert(id);
}

void TwOxDocData::GetEiIdsWithEditFlag2(std::set<int32_t>& ids) const
{
    for (const auto& [id, entry] : fEis)
        if (entry->GetEditFlag2())
            ids.insert(id);
}

int32_t TwOxDocData::CountEditableEis() const
{
    int32_t count = 0;
    // An entry with both flags counts once.
    for (const auto& [id, entry] : fEis)
        if (entry->GetEditFlag() || entry->GetEditFlag2())
            ++count;
    return count;
}

void TwOxDocData::GetEisOfPages(const std::set<int32_t>& pageIds, std::set<int32_t>& result, bool onlyEditable) const
{
    for (const auto& [id, entry] : fEis) {
        if (pageIds.count(entry->GetPageId()) == 0)
            continue;
        if (onlyEditable && !entry->GetEditFlag() && !entry->GetEditFlag2())
            continue;
        result.insert(id);
    }
}

// Table previews -----------------------------------------------------------------------

void TwOxDocData::PutTablePreview(const UIDRef& table, const std::wstring& fileName, int32_t objectId,
                                  int32_t objectType)
{
    // The table's UID is the key, so a second preview for the same table replaces the first.
    const auto tableId = static_cast<int32_t>(table.GetUID().Get());
    fPreviews[tableId] = TwDocTablePreviewInfo(tableId, fileName, objectId, objectType);
    fDirty = true;
}

void TwOxDocData::EraseTablePreview(int32_t tableId)
{
    fPreviews.erase(tableId);
    fDirty = true;
}

const TwDocTablePreviewInfo* TwOxDocData::FindTablePreview(int32_t tableId) const
{
    auto found = fPreviews.find(tableId);
    return found != fPreviews.end() ? &found->second : nullptr;
}

// The cache's protocol -----------------------------------------------------------------

TwOxDocData* ArdoAcquireDocData(const UIDRef& document)
{
    InterfacePtr<IArdoModelUtils> utils(ArdoQueryModelUtils());
    return utils ? utils->GetDocData(document) : nullptr;
}

namespace {

void ForgetDocData(const TwOxDocData& data)
{
    InterfacePtr<IArdoModelUtils> utils(ArdoQueryModelUtils());
    if (utils)
        utils->ReleaseDocData(data.GetDataBaseKey());
}

}  // namespace

void ArdoReleaseDocData(TwOxDocData* data)
{
    // With two holders the first release lowers the count to 1 and returns here; the second
    // reaches 0 and goes on to delete.
    if (data == nullptr || data->DropReference() > 0)
        return;
    // The cache must let go before the delete, or it would keep a pointer to a destroyed object. A
    // detached object has already left it and no longer has its key.
    if (!data->IsDetached())
        ForgetDocData(*data);
    // The destructor saves pending changes, so the document must still be open here unless the
    // data was detached.
    delete data;
}

void ArdoDetachDocData(TwOxDocData* data)
{
    if (data == nullptr || data->IsDetached())
        return;
    // Comes before Detach, which clears the document reference that the key is taken from. Changes
    // not saved by now are not written.
    ForgetDocData(*data);
    data->Detach();
}

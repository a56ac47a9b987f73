/*
 * Gives a host page item its editorial side: field access to the item and math records, the search
 * for an EI up the page hierarchy, and the operations that number, copy, reset, fill and dump a
 * box. Nothing is cached, so what one DLPageItem sets is seen by the next getter of another over
 * the same item. The larger operations are built from these accessors and from DLDocument, which
 * is found anew from the item's own reference and supplies box ids, resolved EI ids and downloaded
 * files.
 */
#include "DLPageItem.h"

#include "DLDocument.h"
#include "DLDump.h"
#include "DLPage.h"
#include "IDocumentStructure.h"
#include "ILayout.h"
#include "InterfacePtr.h"
#include "TwOxItemData.h"
#include "TwOxMathData.h"
#include "TwException.h"
#include "TwTranslate.h"

#include <boost/throw_exception.hpp>

#include <algorithm>

namespace {

// The depth of frames in frames and groups in groups the search for an EI
// follows before it gives up (a guard against a damaged hierarchy).
constexpr int kMaxEiSearchDepth = 256;

// A page item's ancestor the search for an EI may read: a page item, not
// its spread or spread layer (whose stores hold other records).
bool IsPageItemAncestor(const UIDRef& ref)
{
    if (ref.GetDataBase() == nullptr || ref.GetUID() == kInvalidUID)
        return false;
    // The climb from a top-level item reaches its spread layer, which is refused here and so ends
    // the search.
    return InterfacePtr<IGeometry>(ref, IID_IGEOMETRY) && !InterfacePtr<ISpread>(ref, IID_ISPREAD)
           && !InterfacePtr<ISpreadLayer>(ref, IID_ISPREADLAYER);
}

int32_t FindEiIdOf(const UIDRef& item, int depth)
{
    // Depth counts from 0 at the item itself, so items at depths 0 to 256 are read and the next
    // one gives 0.
    if (depth > kMaxEiSearchDepth)
        return 0;
    // The nearest stored id wins: a box with an EI of its own hides that of its group.
    const int32_t stored = TwOxItemData(item).GetEiId();
    if (stored != 0)
        return stored;
    // An inline item takes the EI of the frame that shows its anchor.
    UIDRef frame = UIDRef::gNull;
    // When a showing frame exists it alone decides: if nothing is found from there on, the answer
    // is 0 and the item's own hierarchy parent is not tried.
    if (OxPageItem(item).HasParentFrame(&frame) && frame != UIDRef::gNull)
        return FindEiIdOf(frame, depth + 1);
    // Without a hierarchy the parent becomes kInvalidUID, which IsPageItemAncestor turns down, so
    // the result is 0.
    InterfacePtr<IHierarchy> hierarchy(item, IID_IHIERARCHY);
    const UIDRef parent(item.GetDataBase(), hierarchy ? hierarchy->GetParentUID() : kInvalidUID);
    return IsPageItemAncestor(parent) ? FindEiIdOf(parent, depth + 1) : 0;
}

}  // namespace

// Item record --------------------------------------------------------------------------------

int32_t DLPageItem::GetType() const { return TwOxItemData(fRef).GetType(); }
void DLPageItem::SetType(int32_t value) { TwOxItemData(fRef).SetType(value); }
int32_t DLPageItem::GetId() const { return TwOxItemData(fRef).GetId(); }
void DLPageItem::SetId(int32_t value) { TwOxItemData(fRef).SetId(value); }
bool DLPageItem::IsTemplate() const { return TwOxItemData(fRef).GetTemplate(); }
void DLPageItem::SetTemplate(bool value) { TwOxItemData(fRef).SetTemplate(value); }
int32_t DLPageItem::GetBoxId() const { return TwOxItemData(fRef).GetBoxId(); }
void DLPageItem::SetBoxId(int32_t value) { TwOxItemData(fRef).SetBoxId(value); }
int32_t DLPageItem::GetEiIdRaw() const { return TwOxItemData(fRef).GetEiId(); }

int32_t DLPageItem::GetEiId() const
{
    const int32_t stored = GetEiIdRaw();
    if (stored == 0)
        return 0;
    return DLDocument(DLDocument::DocumentOfObject(fRef)).ResolveEiId(stored);
}

// For callers that already hold the document, so that no DLDocument is made for each item. An id
// of 0 goes to ResolveEiId here as well, unlike in the overload above.
int32_t DLPageItem::GetEiId(const DLDocument& document) const { return document.ResolveEiId(GetEiIdRaw()); }
// The id comes back as stored, not resolved through the EI table as GetEiId does.
int32_t DLPageItem::FindEiId() const { return FindEiIdOf(fRef, 0); }
void DLPageItem::SetEiId(int32_t value) { TwOxItemData(fRef).SetEiId(value); }
bool DLPageItem::IsEiAutomatic() const { return TwOxItemData(fRef).GetEiAutomatic(); }
int32_t DLPageItem::GetTagObjectType() const { return TwOxItemData(fRef).GetTagObjectType(); }
void DLPageItem::SetTagObjectType(int32_t value) { TwOxItemData(fRef).SetTagObjectType(value); }
int32_t DLPageItem::GetTagObjectId() const { return TwOxItemData(fRef).GetTagObjectId(); }
void DLPageItem::SetTagObjectId(int32_t value) { TwOxItemData(fRef).SetTagObjectId(value); }
int32_t DLPageItem::GetTagIndex() const { return TwOxItemData(fRef).GetTagIndex(); }
void DLPageItem::SetTagIndex(int32_t value) { TwOxItemData(fRef).SetTagIndex(value); }
void DLPageItem::SetTagName(const std::wstring& value) { TwOxItemData(fRef).SetTagName(value); }
bool DLPageItem::HasPreview() const { return TwOxItemData(fRef).GetHasPreview(); }
void DLPageItem::SetHasPreview(bool value) { TwOxItemData(fRef).SetHasPreview(value); }
std::wstring DLPageItem::GetPreviewName() const { return TwOxItemData(fRef).GetPreviewName(); }
void DLPageItem::SetPreviewName(const std::wstring& value) { TwOxItemData(fRef).SetPreviewName(value); }
bool DLPageItem::IsPreviewChanged() const { return TwOxItemData(fRef).GetPreviewChanged(); }
void DLPageItem::SetPreviewChanged(bool value) { TwOxItemData(fRef).SetPreviewChanged(value); }
int32_t DLPageItem::GetBinaryId() const { return TwOxItemData(fRef).GetBinaryId(); }
void DLPageItem::SetBinaryId(int32_t value) { TwOxItemData(fRef).SetBinaryId(value); }
std::wstring DLPageItem::GetUUID() const { return TwOxItemData(fRef).GetUUID(); }
bool DLPageItem::HasNoUUID() const { return TwOxItemData(fRef).HasNoUUID(); }
void DLPageItem::SetUUID(const std::array<uint8_t, 16>& bytes) { TwOxItemData(fRef).SetUUID(bytes); }
int32_t DLPageItem::GetEiType() const { return TwOxItemData(fRef).GetEiType(); }
void DLPageItem::SetEiType(int32_t value) { TwOxItemData(fRef).SetEiType(value); }
int32_t DLPageItem::GetDocumentId() const { return TwOxItemData(fRef).GetDocumentId(); }
void DLPageItem::SetDocumentId(int32_t value) { TwOxItemData(fRef).SetDocumentId(value); }
int32_t DLPageItem::GetAutotagId() const { return TwOxItemData(fRef).GetAutotagId(); }
void DLPageItem::SetAutotagId(int32_t value) { TwOxItemData(fRef).SetAutotagId(value); }
int32_t DLPageItem::GetVirtualPathId() const { return TwOxItemData(fRef).GetVirtualPathId(); }
void DLPageItem::SetVirtualPathId(int32_t value) { TwOxItemData(fRef).SetVirtualPathId(value); }
std::wstring DLPageItem::GetTagRegistration() const { return TwOxItemData(fRef).GetTagRegistration(); }
void DLPageItem::SetTagRegistration(const std::wstring& value) { TwOxItemData(fRef).SetTagRegistration(value); }
bool DLPageItem::IsReplaceTags() const { return TwOxItemData(fRef).GetReplaceTags(); }
void DLPageItem::SetReplaceTags(bool value) { TwOxItemData(fRef).SetReplaceTags(value); }

// Math record --------------------------------------------------------------------------------

bool DLPageItem::IsMath() const { return TwOxMathData(fRef).IsMath(); }
void DLPageItem::SetIsMath(bool value) { TwOxMathData(fRef).SetIsMath(value); }
std::string DLPageItem::GetMathEquation() const { return TwOxMathData(fRef).GetEquation(); }
void DLPageItem::SetMathEquation(const std::string& value) { TwOxMathData(fRef).SetEquation(value); }

// Operations ---------------------------------------------------------------------------------

DLBoxKey DLPageItem::GetBoxKey() const
{
    // One record object serves both fields, so the pair is read from a single opening of the
    // record.
    const TwOxItemData record(fRef);
    return DLBoxKey(record.GetEiId(), record.GetBoxId());
}

int32_t DLPageItem::AssignNewBoxId()
{
    DLDocument document(DLDocument::DocumentOfObject(fRef));
    return AssignNewBoxId(document);
}

int32_t DLPageItem::AssignNewBoxId(DLDocument& document)
{
    // A new id is drawn on each call, also for an item that already has one; the old id is
    // overwritten.
    const int32_t id = document.AllocateId();
    SetBoxId(id);
    return id;
}

void DLPageItem::ResetDataKeepBinary()
{
    int32_t binaryId = 0;
    int32_t autotagId = 0;
    {
        // The inner block closes the old record before the next one opens on the same item.
        // Without it this object would be the last to close, after the two ids had been written
        // through the other.
        TwOxItemData record(fRef);
        binaryId = record.GetBinaryId();
        autotagId = record.GetAutotagId();
        record.RemoveBlob();
    }
    TwOxItemData fresh(fRef);
    fresh.SetBinaryId(binaryId);
    fresh.SetAutotagId(autotagId);
}

bool DLPageItem::CopyDataFrom(DLPageItem& source, bool flag)
{
    // The binary id and math data are written before the content is copied, so they stay changed
    // even when CopyContentFrom reports failure. The source's box id and EI id are not taken over
    // here.
    SetBinaryId(source.GetBinaryId());
    SetIsMath(source.IsMath());
    SetMathEquation(source.GetMathEquation());
    return CopyContentFrom(source, flag ? 1 : 0);
}

void DLPageItem::GetLinkedItems(std::vector<DLPageItem>& items) const
{
    UIDList frames(fRef.GetDataBase());
    OxPageItem::GetLinkedItems(frames);
    for (UID uid : frames)
        items.emplace_back(UIDRef(frames.GetDataBase(), uid));
}

bool DLPageItem::GetPage(DLPage& page) const
{
    const UID uid = GetPageUID();
    if (uid == kInvalidUID)
        return false;
    page = DLPage(UIDRef(fRef.GetDataBase(), uid));
    return true;
}

bool DLPageItem::PlaceVirtualPathFile(bool reportErrors)
{
    const int32_t id = GetVirtualPathId();
    const std::wstring registration = GetTagRegistration();
    // DLPage::ImportFiles makes this same test before it calls. PlaceAdvertisements does not, so
    // for an advertisement that names no file the call ends here and the box keeps the content it
    // had.
    if (id == 0 || registration.empty())
        return false;
    DLDocument document(DLDocument::DocumentOfObject(fRef));
    std::wstring local;
    // A failed download is an ordinary false, while a file that arrived but cannot be placed
    // throws further down; callers must expect both.
    if (!document.DownloadVirtualPathFile(id, registration, local, reportErrors))
        return false;
    // The binary id is cleared only after a successful placing. DLPage::ImportFiles tests that id
    // first, so one left behind would send the next import to PlaceBinary instead of to this file.
    if (PlaceFile(local, true, false)) {
        // The frame shows the virtual path's file now, no asset it was
        // remembered by (an asset's update would put that back).
        SetBinaryId(0);
        return true;
    }
    BOOST_THROW_EXCEPTION(TwImportImageException(TwTranslate(L"Placing: ") + local));
}

std::wstring DLPageItem::Dump() const
{
    // This record serves the stored fields. The EI line calls GetEiId instead and so shows the
    // resolved id, which may differ from the stored one. The UUID and the math record are not
    // listed.
    const TwOxItemData record(fRef);
    return DLDumpLines({
        {L"PageItem\nTipo: %d\n", record.GetType()},
        {L"ID: %d\n", record.GetId()},
        {L"ID de caja: %d\n", record.GetBoxId()},
        {L"ID de documento: %d\n", record.GetDocumentId()},
        {L"ID autotag: %d\n", record.GetAutotagId()},
        {L"ID EI: %d\n", GetEiId()},
        {L"EI Automatica : %d\n", record.GetEiAutomatic()},
        {L"Tipo EI: %d\n", record.GetEiType()},
        {L"Tag Tipo Objeto: %d\n", record.GetTagObjectType()},
        {L"Tag Id objeto: %d\n", record.GetTagObjectId()},
        {L"Nombre del Previo: %s\n", record.GetPreviewName()},
        {L"Tag Index: %d\n", record.GetTagIndex()},
        {L"Tag Nombre: %s\n", record.GetTagName()},
        {L"ID de binario: %d\n", record.GetBinaryId()},
        {L"Es plantilla: %d\n", record.GetTemplate()},
        {L"ID virtual path: %d\n", record.GetVirtualPathId()},
        {L"Tag registration: %s\n", record.GetTagRegistration()},
        {L"Es Replace tags: %d\n\n", record.GetReplaceTags()},
    });
}

std::vector<DLPageItem>::const_iterator DLFindPageItem(const std::vector<DLPageItem>& items, const OxPageItem& item)
{
    // A linear search by the host item's equality; the editorial data plays no part in the match.
    return std::find_if(items.begin(), items.end(), [&item](const DLPageItem& each) { return each == item; });
}

std::vector<DLPageItem>::iterator DLFindPageItem(std::vector<DLPageItem>& items, const OxPageItem& item)
{
    return std::find_if(items.begin(), items.end(), [&item](const DLPageItem& each) { return each == item; });
}

/*
 * Applies selection, deletion, reset and collection to the autotag layers of a document by walking
 * its spreads and master spreads through ForEachLayer. It also hands out shape ids from a counter
 * stored in the document itself. For the side file, ArdoAutotagFile opens the path and handles the
 * version, then calls the virtual WriteContent or ReadContent, which stream the counter and the
 * layer records. LayerOf is the common gate from a spread's UID to its layer.
 */
#include "ArdoAutotagDoc.h"

#include "ArdoAutotagLayer.h"
#include "HostUtils.h"
#include "IArdoSpreadAutotagData.h"
#include "IDataBase.h"
#include "ILayout.h"
#include "ILayoutUtils.h"
#include "IDocumentStructure.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "OxDocument.h"
#include "TwAnnotDoc.h"
#include "TwBlackBoxSerializer.h"
#include "TwFileSerializer.h"
#include "TwModelIDs.h"
#include "TwOxHostUtils.h"

#include <filesystem>

void (*gArdoAutotagSelectionCleared)() = nullptr;

namespace {

// Version of the counter record inside the document, separate from the side file's fVersion.
constexpr int32_t kCounterVersion = 1;

ArdoAutotagLayer* LayerOf(const UIDRef& spread)
{
    IDataBase* db = spread.GetDataBase();
    // The UID may come from a side file, so it is checked against the database before any
    // interface is asked for.
    if (db == nullptr || !db->IsValidUID(spread.GetUID()))
        return nullptr;
    // Spreads and master spreads alike.
    InterfacePtr<ISpread> isSpread(spread, IID_ISPREAD);
    InterfacePtr<IArdoSpreadAutotagData> data(spread, IID_IARDOSPREADAUTOTAGDATA);
    // A valid UID can belong to another kind of object, so being a spread is required as well as
    // having the data.
    if (!isSpread)
        return nullptr;
    return data ? data->GetLayer() : nullptr;
}

std::vector<UIDRef> MasterSpreads(const UIDRef& document)
{
    std::vector<UIDRef> refs;
    InterfacePtr<IMasterSpreadList> list(document, IID_IMASTERSPREADLIST);
    // The list is tested in the loop condition, so a document without one gives an empty result.
    for (int32_t i = 0; list && i < list->GetMasterSpreadCount(); ++i)
        refs.emplace_back(document.GetDataBase(), list->GetNthMasterSpreadUID(i));
    return refs;
}

// The UID and layer record of each spread listed; false at the first write
// that fails or the first spread without autotag data.
bool WriteSpreads(TwSerializer& s, const std::vector<UIDRef>& spreads)
{
    // The count goes first so that a reader knows how many records follow. Two spreads give 2,
    // UID, layer, UID, layer.
    if (!s.WriteInt32(static_cast<int32_t>(spreads.size())))
        return false;
    for (const UIDRef& spread : spreads) {
        ArdoAutotagLayer* layer = LayerOf(spread);
        if (layer == nullptr || !s.WriteInt32(static_cast<int32_t>(spread.GetUID().Get())) || !layer->Write(s))
            return false;
    }
    return true;
}

}  // namespace

bool ArdoAutotagFile::WriteAt(const std::wstring& path)
{
    if (path.empty())
        return false;
    TwFileSerializer out(path, true);
    return out.HasData() && out.WriteInt32(fVersion) && WriteContent(out);
}

bool ArdoAutotagFile::ReadAt(const std::wstring& path)
{
    std::error_code error;
    // With the error code, a file system failure counts as a missing file instead of throwing.
    if (path.empty() || !std::filesystem::exists(std::filesystem::path(path), error))
        return false;
    TwFileSerializer in(path, false);
    return in.HasData() && in.ReadInt32(fVersion) && ReadContent(in);
}

ArdoAutotagDoc::ArdoAutotagDoc(IPMUnknown* boss) : CPMUnknown<IArdoAutotagDoc>(boss)
{
    const UIDRef document = GetDocument();
    if (document.GetDataBase() == nullptr)
        return;
    TwBlackBoxSerializer in(document, false, IID_ITWDOCAUTOTAGDATAPERSIST);
    int32_t version = 0;
    int32_t counter = 0;
    // The counter is taken only when both numbers were read. Otherwise it stays 0 and the first id
    // handed out is 1.
    if (in.HasData() && in.ReadInt32(version) && in.ReadInt32(counter))
        fCounter = counter;
}

UIDRef ArdoAutotagDoc::GetDocument() const { return ::GetUIDRef(this); }

void ArdoAutotagDoc::ForEachLayer(Order order, const std::function<void(ArdoAutotagLayer&)>& work) const
{
    // Both lists are gathered before any work runs; the order only decides which is walked first,
    // and spreads without a layer are skipped.
    std::vector<UIDRef> first = TwListedRefs<ISpreadList>(GetDocument());
    std::vector<UIDRef> second = MasterSpreads(GetDocument());
    if (order == Order::kMastersFirst)
        first.swap(second);
    for (const auto* spreads : {&first, &second}) {
        for (const UIDRef& spread : *spreads) {
            if (ArdoAutotagLayer* layer = LayerOf(spread))
                work(*layer);
        }
    }
}

void ArdoAutotagDoc::DeselectAll()
{
    ForEachLayer(Order::kSpreadsFirst, [this](ArdoAutotagLayer& layer) {
        std::vector<ArdoAutotagShape*> selected;
        // Taken before deselecting, because afterwards the layer could no longer tell which shapes
        // need redrawing.
        layer.GetSelection(selected);
        layer.DeselectAll();
        for (ArdoAutotagShape* shape : selected)
            InvalidateShape(shape);
    });
}

void ArdoAutotagDoc::DeleteSelected()
{
    ForEachLayer(Order::kSpreadsFirst, [this](ArdoAutotagLayer& layer) {
        std::vector<ArdoAutotagShape*> selected;
        layer.GetSelection(selected);
        layer.DeleteSelected();
        layer.Save();
        for (ArdoAutotagShape* shape : selected)
            InvalidateShape(shape);
    });
    InterfacePtr<IMasterSpreadList> masters(GetDocument(), IID_IMASTERSPREADLIST);
    if (!masters)
        return;
    if (IDataBase* db = GetDocument().GetDataBase())
        db->SetModified(true);
    if (gArdoAutotagSelectionCleared != nullptr)
        gArdoAutotagSelectionCleared();
}

void ArdoAutotagDoc::GetSelectedShapes(std::vector<ArdoAutotagShape*>& shapes)
{
    // One vector goes through all the layers, so this relies on GetSelection appending to it and
    // not clearing it.
    ForEachLayer(Order::kMastersFirst, [&shapes](ArdoAutotagLayer& layer) { layer.GetSelection(shapes); });
}

void ArdoAutotagDoc::GetAllShapes(std::vector<ArdoAutotagShape*>& shapes)
{
    ForEachLayer(Order::kMastersFirst, [&shapes](ArdoAutotagLayer& layer) { layer.CollectShapes(shapes); });
}

void ArdoAutotagDoc::InvalidateShape(ArdoAutotagShape* shape)
{
    if (shape == nullptr)
        return;
    double x = 0, y = 0, width = 0, height = 0;
    shape->GetStrokeBounds(x, y, width, height);
    TwInvalidateFrontSpreadRect(x, y, width, height);
}

int32_t ArdoAutotagDoc::NextShapeId()
{
    // Counts up first, so a counter of 0 gives 1, then 2. The new value is stored at once, so that
    // a reopened document continues after it; without a database it lives only in this object.
    ++fCounter;
    const UIDRef document = GetDocument();
    if (document.GetDataBase() != nullptr) {
        TwBlackBoxSerializer out(document, true, IID_ITWDOCAUTOTAGDATAPERSIST);
        // Version, then counter: the constructor reads them back in this order.
        out.WriteInt32(kCounterVersion);
        out.WriteInt32(fCounter);
    }
    return fCounter;
}

void ArdoAutotagDoc::ResetAutotagEi()
{
    ForEachLayer(Order::kMastersFirst, [](ArdoAutotagLayer& layer) {
        layer.SetAutotagEiId(0);
        layer.SetAutotagEiSecondId(0);
        layer.Save();
    });
}

bool ArdoAutotagDoc::WriteContent(TwSerializer& s)
{
    // The && chain fixes the order of the parts and stops at the first failed write. Spreads and
    // master spreads each get their own count.
    return s.WriteInt32(fCounter) && WriteSpreads(s, TwListedRefs<ISpreadList>(GetDocument()))
        && WriteSpreads(s, MasterSpreads(GetDocument()));
}

bool ArdoAutotagDoc::ReadContent(TwSerializer& s)
{
    int32_t count = 0;
    // A negative count is refused here, since the loop would simply be skipped and the read
    // reported as a success.
    if (!s.ReadInt32(fCounter) || !s.ReadInt32(count) || count < 0)
        return false;
    IDataBase* db = GetDocument().GetDataBase();
    // Nothing is reserved from the count, so one that is too large ends at the first read that
    // fails.
    for (int32_t i = 0; i < count; ++i) {
        int32_t uid = 0;
        if (!s.ReadInt32(uid))
            return false;
        ArdoAutotagLayer* layer = LayerOf(UIDRef(db, UID(static_cast<uint32_t>(uid))));
        if (layer == nullptr || !layer->Read(s))
            return false;
    }
    return true;
}

std::wstring ArdoAutotagDoc::GetFilePath()
{
    std::wstring path;
    // A document without a path gives an empty string, which WriteAt and ReadAt answer with false.
    if (!OxDocument(GetDocument()).GetFilePath(path) || path.empty())
        return std::wstring();
    std::filesystem::path file(path);
    // Only the last extension is replaced: "Report.v2.indd" becomes "Report.v2.xau".
    file.replace_extension(".xau");
    return file.wstring();
}

CREATE_PMINTERFACE(ArdoAutotagDoc, kArdoAutotagDocImpl.Get());

/*
 * Applies annotation operations to the layers of all spreads in a document and stores those layers
 * in a file beside it. Most operations go through ForEachLayer, which finds each layer by way of
 * AnnotLayerOf. For the file, TwAnnotFile opens the path and handles the version, then hands the
 * open serializer to WriteContent or ReadContent. Those two must agree on the order of count, UID
 * and layer record.
 */
#include "TwAnnotDoc.h"

#include "HostClassIDs.h"
#include "HostUtils.h"
#include "IControlView.h"
#include "IDataBase.h"
#include "ILayout.h"
#include "ILayoutUtils.h"
#include "IDocumentStructure.h"
#include "IViewUtils.h"
#include "ITwAnnotDataPersist.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "OxDocument.h"
#include "TwAnnotLayer.h"
#include "TwFileSerializer.h"
#include "TwOxHostUtils.h"

#include <algorithm>

void (*gTwAnnotSelectionCleared)() = nullptr;

namespace {

TwAnnotLayer* AnnotLayerOf(const UIDRef& spread)
{
    IDataBase* db = spread.GetDataBase();
    // The UID may come straight from an annotation file, so it must be known to the database and
    // belong to a spread before an interface is queried on it.
    if (db == nullptr || !db->IsValidUID(spread.GetUID()) || db->GetClass(spread.GetUID()) != kSpreadBoss)
        return nullptr;
    InterfacePtr<ITwAnnotDataPersist> annotations(spread, IID_ITWANNOTDATAPERSIST);
    return annotations ? annotations->GetLayer() : nullptr;
}

}  // namespace

bool TwAnnotFile::Write()
{
    const std::wstring path = FilePath();
    if (path.empty())
        return false;
    TwFileSerializer out(path, true);
    // HasData is tested first, so nothing is written when the file could not be opened.
    return out.HasData() && out.WriteUInt32(1) && WriteContent(out);
}

bool TwAnnotFile::Read()
{
    const std::wstring path = FilePath();
    if (path.empty())
        return false;
    TwFileSerializer in(path, false);  // not open when there is no file
    return in.HasData() && in.ReadUInt32(fVersion) && ReadContent(in);
}

UIDRef TwAnnotDoc::GetDocument() const { return ::GetUIDRef(this); }

void TwAnnotDoc::ForEachLayer(const std::function<void(TwAnnotLayer&)>& work) const
{
    for (const UIDRef& spread : TwListedRefs<ISpreadList>(GetDocument())) {
        if (TwAnnotLayer* layer = AnnotLayerOf(spread))
            work(*layer);
    }
}

void TwAnnotDoc::DeselectAll()
{
    ForEachLayer([this](TwAnnotLayer& layer) {
        // The selection is copied first, because deselecting empties it and the shapes still have
        // to be redrawn without their selection marks.
        const std::vector<TwAnnotShape*> selected = layer.GetSelection();
        layer.DeselectAll();
        for (TwAnnotShape* shape : selected)
            InvalidateShape(shape);
    });
}

void TwAnnotDoc::DeleteSelected()
{
    ForEachLayer([this](TwAnnotLayer& layer) {
        // Deleted shapes move to the layer's removed shapes, so the copied pointers can still be
        // used for the redraw.
        const std::vector<TwAnnotShape*> selected = layer.GetSelection();
        layer.DeleteSelected();
        for (TwAnnotShape* shape : selected)
            InvalidateShape(shape);
    });
    // Called once after all layers, even if nothing was selected; the pointer is null while no
    // panel has set it.
    if (gTwAnnotSelectionCleared != nullptr)
        gTwAnnotSelectionCleared();
}

void TwAnnotDoc::CollectShapes(std::vector<TwAnnotShape*>& shapes)
{
    ForEachLayer([&shapes](TwAnnotLayer& layer) { layer.CollectShapes(shapes); });
}

void TwAnnotDoc::CollectRemovedShapes(std::vector<TwAnnotShape*>& shapes)
{
    ForEachLayer([&shapes](TwAnnotLayer& layer) { layer.CollectRemovedShapes(shapes); });
}

void TwAnnotDoc::GetSelection(std::vector<TwAnnotShape*>& shapes)
{
    ForEachLayer([&shapes](TwAnnotLayer& layer) {
        const std::vector<TwAnnotShape*> selected = layer.GetSelection();
        shapes.insert(shapes.end(), selected.begin(), selected.end());
    });
}

bool TwAnnotDoc::CanEditSelection()
{
    std::vector<TwAnnotShape*> selected;
    GetSelection(selected);
    // One locked shape is enough to refuse the whole selection, while an empty selection counts as
    // editable.
    for (const TwAnnotShape* shape : selected) {
        if (!TwAnnotShape::CanEdit(*shape))
            return false;
    }
    return true;
}

void TwInvalidateFrontSpreadRect(double x, double y, double width, double height)
{
    Utils<ILayoutUIUtils> layout;
    InterfacePtr<ILayoutControlData> data(layout ? layout->QueryFrontLayoutData() : nullptr);
    InterfacePtr<IControlView> view(layout ? layout->QueryFrontView() : nullptr);
    InterfacePtr<IViewInvalidation> invalidation(view, IID_IVIEWINVALIDATION);
    InterfacePtr<IPMUnknown> spread(data ? data->GetSpreadRef() : UIDRef::gNull, IID_ISPREAD);
    // The view needs no test of its own, since invalidation was queried from it and would be null
    // without it.
    if (!invalidation || !spread)
        return;
    const PMMatrix toPasteboard = InnerToPasteboardMatrix(spread.get());
    const PMPoint a = toPasteboard.Transform(PMPoint(x, y));
    // The extra unit covers the right and bottom edges: x 10 with width 20 is redrawn up to 31.
    const PMPoint b = toPasteboard.Transform(PMPoint(x + width + 1, y + height + 1));
    // The transform may swap which corner is left or top, so the corners are sorted again before
    // the rectangle is built.
    const PMRect pasteboard(std::min(a.X(), b.X()), std::min(a.Y(), b.Y()), std::max(a.X(), b.X()),
                            std::max(a.Y(), b.Y()));
    invalidation->InvalidateRect(view->GetContentToWindowMatrix().Transform(pasteboard), false);
}

void TwAnnotDoc::InvalidateShape(TwAnnotShape* shape)
{
    if (shape == nullptr)
        return;
    double x = 0, y = 0, width = 0, height = 0;
    shape->GetStrokeBounds(x, y, width, height);
    TwInvalidateFrontSpreadRect(x, y, width, height);
}

void TwAnnotDoc::DeleteAll()
{
    ForEachLayer([](TwAnnotLayer& layer) { layer.DeleteAll(); });
}

bool TwAnnotDoc::WriteContent(TwSerializer& s)
{
    InterfacePtr<ISpreadList> list(GetDocument(), IID_ISPREADLIST);
    if (!list)
        return false;
    const std::vector<UIDRef> spreads = TwListedRefs<ISpreadList>(GetDocument());
    if (!s.WriteUInt32(static_cast<uint32_t>(spreads.size())))
        return false;
    for (const UIDRef& spread : spreads) {
        if (!s.WriteUInt32(spread.GetUID().Get()))
            return false;
        TwAnnotLayer* layer = AnnotLayerOf(spread);
        // The count already written promises an entry for every spread, so a spread without a
        // layer fails the write here, whereas ForEachLayer passes over it.
        if (layer == nullptr || !layer->Write(s))
            return false;
    }
    return true;
}

bool TwAnnotDoc::ReadContent(TwSerializer& s)
{
    uint32_t count = 0;
    if (!s.ReadUInt32(count))
        return false;
    IDataBase* db = GetDocument().GetDataBase();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t uid = 0;
        // From here on a failure only ends the loop, and the result is still true, so layers
        // already read are kept. An entry that cannot be read cannot be skipped either: no length
        // is stored with it, so the start of the next one is unknown.
        if (!s.ReadUInt32(uid))
            break;
        TwAnnotLayer* layer = AnnotLayerOf(UIDRef(db, UID(uid)));
        if (layer == nullptr || !layer->Read(s))
            break;
    }
    return true;
}

std::wstring TwAnnotDoc::FilePath()
{
    std::wstring path;
    // An empty path stands for a document without a file, and makes both Write and Read return
    // false.
    if (!OxDocument(GetDocument()).GetFilePath(path) || path.empty())
        return std::wstring();
    const size_t name = path.find_last_of(L'/');
    const size_t dot = path.find_last_of(L'.');
    // A dot counts only after the first character of the file name. "/a/x.indd" becomes
    // "/a/x.xal", but "/a.b/doc" and "/a/.doc" have no extension to replace and become
    // "/a.b/doc.xal" and "/a/.doc.xal".
    const bool hasExtension = dot != std::wstring::npos && (name == std::wstring::npos || dot > name + 1);
    return (hasExtension ? path.substr(0, dot) : path) + L".xal";
}

CREATE_PMINTERFACE(TwAnnotDoc, kTwAnnotDocImpl.Get());

// The drawing of a spread's annotations and autotag regions as a document
// holds them: the bytes go where the host keeps the spread's annotation
// stream or autotag blob, the layer is asked for as the layout's drawing
// asks for it, and drawn (its shapes, the selection of every shape, the
// master regions brought onto the page) through the drawing context the
// layout uses, on a port that records what is drawn; for the regions the
// autotag engine's cells are made too. The first byte chooses:
//   0  the spread's annotation stream (header, payload size, the layer's
//      record);
//   1  the spread's autotag blob (header, payload size, the layer's record).
// Whatever the data says, the drawing stays in proportion to the input (a
// region cut into two thousand million cells must not hold the drawing),
// and a layer that could not be read is dropped whole.

#include "ArdoAutotagEngine.h"
#include "ArdoAutotagLayer.h"
#include "FuzzHostDocument.h"
#include "FuzzSupport.h"
#include "HostGraphicsPort.h"
#include "IArdoSpreadAutotagData.h"
#include "ITwAnnotDataPersist.h"
#include "InterfacePtr.h"
#include "TwAnnotLayer.h"
#include "TwDrawContext.h"
#include "TwDrawContextInDesignImpl.h"
#include "TwModelIDs.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "layer drawing: %s\n", what);
    std::abort();
}

// The operations a layer may draw for its input: a few dozen for each
// shape (whose record takes at least 90 bytes), one for each point of a
// stroke (16 bytes) or line of a note (2 bytes a unit), a hundred for a
// region's cells.
void CheckDrawn(const HostGraphicsPort& port, size_t inputSize)
{
    if (port.GetOperations().size() > 4 * inputSize + 64)
        Fail("the drawing is out of proportion to the data");
}

struct Drawing {
    Drawing()
    {
        static_cast<TwDrawContextInDesignImpl*>(context.GetImplementation())->SetPort(&port);
        port.gsave();
    }
    ~Drawing() { port.grestore(); }
    HostGraphicsPort port;
    TwDrawContext context;
};

void DrawAnnotations(const ardofuzz::HostDocument& doc, const std::string& bytes)
{
    ardofuzz::StreamIn(doc.spread, IID_ITWANNOTDATAPERSIST, bytes);
    InterfacePtr<ITwAnnotDataPersist> holder(doc.spread, IID_ITWANNOTDATAPERSIST);
    TwAnnotLayer* layer = holder ? holder->GetLayer() : nullptr;
    if (layer == nullptr)
        Fail("the spread has no annotations");
    std::vector<TwAnnotShape*> shapes;
    layer->CollectShapes(shapes);
    if (layer->WasDropped() && !shapes.empty())
        Fail("a dropped layer holds shapes");
    for (TwAnnotShape* shape : shapes)
        layer->SelectShape(shape);
    Drawing drawing;
    layer->Draw(drawing.context);
    CheckDrawn(drawing.port, bytes.size());
    layer->DeselectAll();
}

void DrawRegions(const ardofuzz::HostDocument& doc, const std::string& bytes)
{
    ardofuzz::StreamIn(doc.spread, IID_ITWSPREADAUTOTAGDATAPERSIST, bytes);
    InterfacePtr<IArdoSpreadAutotagData> holder(doc.spread, IID_IARDOSPREADAUTOTAGDATA);
    ArdoAutotagLayer* layer = holder ? holder->GetLayer() : nullptr;
    if (layer == nullptr)
        Fail("the spread has no autotag layer");
    std::vector<ArdoAutotagShape*> shapes;
    layer->CollectShapes(shapes);
    if (layer->WasDropped() && (!shapes.empty() || layer->GetDeletedCount() != 0))
        Fail("a dropped layer holds regions");
    for (ArdoAutotagShape* shape : shapes)
        layer->SelectShape(shape);
    {
        Drawing drawing;
        std::vector<std::unique_ptr<ArdoAutotagShape>> masters;
        layer->CollectMasterShapes(masters);
        for (const auto& master : masters)
            master->Draw(drawing.context);
        layer->Draw(drawing.context);
        CheckDrawn(drawing.port, bytes.size());
    }
    const std::vector<const ArdoAutotagShape*> regions(shapes.begin(), shapes.end());
    if (ArdoAutotagCells(regions).size() > 100 * regions.size())
        Fail("a region has more cells than a region may have");
    layer->DeselectAll();
    ardofuzz::StreamIn(doc.spread, IID_ITWSPREADAUTOTAGDATAPERSIST, std::string());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::ReadChosen(data, size, {DrawAnnotations, DrawRegions});
    return 0;
}

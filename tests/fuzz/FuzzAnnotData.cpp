// The annotation data of a spread, from the bytes a document holds: the
// stream the host hands the spread's annotation holder (header, payload
// size, the layer's record with its text notes and strokes), and the layer
// and shape records on their own. The first byte chooses:
//   0  the stream as the host loads it into a new holder: what it streams
//      out must stream in again as the same bytes, every shape read
//      belongs to the holder's layer, and loading leaves the document
//      unchanged;
//   1  the stream read into a holder that already has a layer: a short
//      header, a size of 0 or a payload the stream does not hold in full
//      leaves that layer as it was;
//   2  the layer's record read from memory, written and read again;
//   3  one shape's record (its kind from the data): a stroke that fails to
//      read keeps its points.
// Nothing read may hold more points or text than the input has bytes.

#include "FuzzHostDocument.h"
#include "FuzzRecords.h"
#include "FuzzSupport.h"
#include "HostMemStream.h"
#include "IDataBase.h"
#include "ITwAnnotDataPersist.h"
#include "InterfacePtr.h"
#include "TwAnnotBezier.h"
#include "TwAnnotDataPersist.h"
#include "TwAnnotLayer.h"
#include "TwAnnotTextShape.h"
#include "TwModelIDs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "annotation data: %s\n", what);
    std::abort();
}

// Each point takes 16 bytes of the record, each text unit 2.
void CheckShape(const TwAnnotShape& shape, size_t inputSize)
{
    size_t units = shape.GetAuthorName().size();
    if (shape.GetKind() == TwAnnotShape::kStroke) {
        const auto& points = static_cast<const TwAnnotBezier&>(shape).GetPoints();
        if (points.size() > inputSize / 16 + 1)
            Fail("a stroke holds more points than its data");
    } else if (shape.GetKind() == TwAnnotShape::kTextNote) {
        units += static_cast<const TwAnnotTextShape&>(shape).GetText().size();
    }
    if (units > inputSize / 2)
        Fail("a shape holds more text than its data");
}

void CheckLayer(const TwAnnotLayer& layer, size_t inputSize)
{
    std::vector<TwAnnotShape*> shapes;
    layer.CollectShapes(shapes);
    std::vector<TwAnnotShape*> removed;
    layer.CollectRemovedShapes(removed);
    if (shapes.size() + removed.size() > inputSize / 8)
        Fail("the layer holds more shapes than its data");
    for (const TwAnnotShape* shape : shapes) {
        if (shape->GetLayer() != &layer)
            Fail("a shape read does not know its layer");
        CheckShape(*shape, inputSize);
    }
}

TwAnnotDataPersist* Holder(const InterfacePtr<ITwAnnotDataPersist>& holder)
{
    if (!holder)
        Fail("the spread has no annotation holder");
    return static_cast<TwAnnotDataPersist*>(holder.get());
}

std::string StreamedOut(TwAnnotDataPersist* holder)
{
    HostMemWriteStream out;
    holder->ReadWrite(&out, kTwAnnotDataPersistImpl);
    return std::string(out.GetBytes().begin(), out.GetBytes().end());
}

// The stream holds its header and the whole payload the header announces.
bool HoldsWholePayload(const std::string& stream)
{
    if (stream.size() < 8)
        return false;
    int32_t length = 0;
    std::memcpy(&length, stream.data() + 4, sizeof length);
    return length > 0 && static_cast<size_t>(length) <= stream.size() - 8;
}

void LoadIntoNewHolder(const ardofuzz::HostDocument& doc, const std::string& bytes)
{
    ardofuzz::StreamIn(doc.spread, IID_ITWANNOTDATAPERSIST, bytes);
    IDataBase* db = doc.spread.GetDataBase();
    db->SetModified(false);
    {
        InterfacePtr<ITwAnnotDataPersist> holder(doc.spread, IID_ITWANNOTDATAPERSIST);
        CheckLayer(*Holder(holder)->GetLayer(), bytes.size());
    }
    if (db->IsModified())
        Fail("loading the layer changed the document");
    ardofuzz::CheckStreamsBack(doc.spread, IID_ITWANNOTDATAPERSIST);
}

void LoadIntoHolderWithLayer(const ardofuzz::HostDocument& doc, const std::string& bytes)
{
    ardofuzz::StreamIn(doc.spread, IID_ITWANNOTDATAPERSIST, std::string());
    InterfacePtr<ITwAnnotDataPersist> holder(doc.spread, IID_ITWANNOTDATAPERSIST);
    TwAnnotDataPersist* persist = Holder(holder);
    auto stroke = std::make_unique<TwAnnotBezier>(10, 20);
    stroke->AddPoint(30, 40);
    persist->GetLayer()->AddShape(std::move(stroke));
    const std::string before = StreamedOut(persist);

    HostMemReadStream in(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    persist->ReadWrite(&in, kTwAnnotDataPersistImpl);
    if (!HoldsWholePayload(bytes) && StreamedOut(persist) != before)
        Fail("a stream without a whole payload changed the layer");
    if (HoldsWholePayload(bytes))
        CheckLayer(*persist->GetLayer(), bytes.size());
}

void ReadLayer(const ardofuzz::HostDocument&, const std::string& data)
{
    std::string bytes = data;
    TwAnnotLayer layer;
    TwMemSerializer in = ardofuzz::Reader(bytes);
    layer.Read(in);
    CheckLayer(layer, bytes.size());
    ardofuzz::CheckReadsBack(layer);
}

void ReadShape(const ardofuzz::HostDocument&, const std::string& data)
{
    std::string bytes = data;
    int32_t kind = 0;
    if (bytes.size() >= sizeof kind)
        std::memcpy(&kind, bytes.data(), sizeof kind);
    std::unique_ptr<TwAnnotShape> shape = TwAnnotCreateShape(kind);
    if (!shape)
        return;
    auto* stroke = kind == TwAnnotShape::kStroke ? static_cast<TwAnnotBezier*>(shape.get()) : nullptr;
    if (stroke != nullptr)
        stroke->AddPoint(1, 2);
    const std::vector<TwAnnotPoint> before = stroke != nullptr ? stroke->GetPoints() : std::vector<TwAnnotPoint>();
    TwMemSerializer in = ardofuzz::Reader(bytes);
    if (!shape->Read(in)) {
        if (stroke != nullptr && stroke->GetPoints() != before)
            Fail("a stroke that failed to read lost its points");
        return;
    }
    CheckShape(*shape, bytes.size());
    std::string once = ardofuzz::Written(*shape);
    std::unique_ptr<TwAnnotShape> again = TwAnnotCreateShape(kind);
    TwMemSerializer reread = ardofuzz::Reader(once);
    if (!again->Read(reread) || ardofuzz::Written(*again) != once)
        Fail("a shape read back from its own bytes wrote other bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::ReadChosen(data, size, {LoadIntoNewHolder, LoadIntoHolderWithLayer, ReadLayer, ReadShape});
    return 0;
}

// The autotag side file ".xau" read into a document, from untrusted bytes:
// its version and counter, then each spread's UID and layer record, read
// into the document's spreads (stopping at a UID that is no spread with
// autotag data, or at a record that does not read). The layers then hold no
// more regions than the data has room for, every region read writes itself
// back as a record of its own length, and the layers are emptied again.

#include "ArdoAutotagDoc.h"
#include "ArdoAutotagLayer.h"
#include "FuzzHostDocument.h"
#include "FuzzRecords.h"
#include "FuzzSupport.h"
#include "IArdoSpreadAutotagData.h"
#include "IDocument.h"
#include "ILayout.h"
#include "IDocumentStructure.h"
#include "InterfacePtr.h"
#include "TwOxHostUtils.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "autotag file: %s\n", what);
    std::abort();
}

// A region's record takes 97 bytes.
constexpr size_t kRegionRecord = 97;

// The document's spreads and master spreads.
std::vector<UIDRef> AllSpreads(const ardofuzz::HostDocument& doc)
{
    std::vector<UIDRef> all = TwListedRefs<ISpreadList>(doc.document);
    InterfacePtr<IMasterSpreadList> masters(doc.document, IID_IMASTERSPREADLIST);
    for (int32_t i = 0; masters && i < masters->GetMasterSpreadCount(); ++i)
        all.emplace_back(doc.document.GetDataBase(), masters->GetNthMasterSpreadUID(i));
    return all;
}

void ReadAutotagFile(const ardofuzz::HostDocument& doc, const std::string& data)
{
    std::string bytes = data;
    {
        InterfacePtr<IDocument> document(doc.document, IID_IDOCUMENT);
        ArdoAutotagDoc autotag(document.get());
        TwMemSerializer in = ardofuzz::Reader(bytes);
        int32_t version = 0;
        if (in.ReadInt32(version))
            autotag.ReadContent(in);
    }
    size_t regions = 0;
    for (const UIDRef& spread : AllSpreads(doc)) {
        InterfacePtr<IArdoSpreadAutotagData> autotag(spread, IID_IARDOSPREADAUTOTAGDATA);
        ArdoAutotagLayer* layer = autotag ? autotag->GetLayer() : nullptr;
        if (layer == nullptr)
            continue;
        std::vector<ArdoAutotagShape*> shapes;
        layer->CollectShapes(shapes);
        regions += shapes.size() + layer->GetDeletedCount();
        for (ArdoAutotagShape* shape : shapes) {
            if (ardofuzz::Written(*shape).size() != kRegionRecord)
                Fail("a region read writes a record of another length");
        }
    }
    if (regions * kRegionRecord > bytes.size())
        Fail("the layers hold more regions than the file");
    // The layers go; the spreads make them again, empty, for the next input.
    for (const UIDRef& spread : AllSpreads(doc))
        ardofuzz::StreamIn(spread, IID_IARDOSPREADAUTOTAGDATA, std::string());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::ReadChosen(data, size, {ReadAutotagFile});
    return 0;
}

// The autotag data of spreads and pages, from the bytes a document holds:
// the spread's blob with its layer of regions and the page's blob with its
// set of master region ids, as the spread's and the page's autotag data
// load them when made, and both records on their own. The first byte
// chooses:
//   0  the spread's blob: the layer saved and loaded again writes the same
//      bytes, and a copy of each region (as a copied master spread gets)
//      writes what the region writes;
//   1  the page's blob: the set saved and loaded again is the same;
//   2  the layer's record read from memory, written and read again;
//   3  the page's record read from memory into a set that holds an id: a
//      record that fails before its count leaves the set as it was.
// Nothing read may hold more regions or ids than the input has bytes.

#include "ArdoAutotagLayer.h"
#include "ArdoAutotagPage.h"
#include "ArdoPageAutotagData.h"
#include "ArdoSpreadAutotagData.h"
#include "FuzzHostDocument.h"
#include "FuzzRecords.h"
#include "FuzzSupport.h"
#include "HostBoss.h"
#include "TwModelIDs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "autotag data: %s\n", what);
    std::abort();
}

// A region's record takes 97 bytes, an id 4.
void CheckLayer(ArdoAutotagLayer& layer, size_t inputSize)
{
    std::vector<ArdoAutotagShape*> regions;
    layer.CollectShapes(regions);
    if ((regions.size() + layer.GetDeletedCount()) * 97 > inputSize)
        Fail("the layer holds more regions than its data");
    for (ArdoAutotagShape* region : regions) {
        const std::unique_ptr<ArdoAutotagShape> copy = region->Clone();
        if (ardofuzz::Written(*copy) != ardofuzz::Written(*region))
            Fail("a copy of a region writes other bytes than the region");
    }
}

// `held`: ids the page held before it read.
void CheckPage(const ArdoAutotagPage& page, size_t inputSize, size_t held = 0)
{
    if (page.GetIds().size() > inputSize / 4 + held)
        Fail("the page holds more ids than its data");
}

void LoadSpread(const ardofuzz::HostDocument& doc, const std::string& bytes)
{
    HostBoss* boss = ardofuzz::HostDocument::Boss(doc.spread);
    ardofuzz::StreamIn(doc.spread, IID_ITWSPREADAUTOTAGDATAPERSIST, bytes);
    std::string written;
    {
        ArdoSpreadAutotagData data(boss);
        CheckLayer(*data.GetLayer(), bytes.size());
        written = ardofuzz::Written(*data.GetLayer());
        data.GetLayer()->Save();
    }
    ArdoSpreadAutotagData again(boss);
    if (ardofuzz::Written(*again.GetLayer()) != written)
        Fail("a layer saved and loaded again writes other bytes");
    ardofuzz::StreamIn(doc.spread, IID_ITWSPREADAUTOTAGDATAPERSIST, std::string());
}

void LoadPage(const ardofuzz::HostDocument& doc, const std::string& bytes)
{
    HostBoss* boss = ardofuzz::HostDocument::Boss(doc.page);
    ardofuzz::StreamIn(doc.page, IID_ITWPAGEAUTOTAGDATAPERSIST, bytes);
    std::set<int32_t> ids;
    {
        ArdoPageAutotagData data(boss);
        CheckPage(*data.GetPage(), bytes.size());
        ids = data.GetPage()->GetIds();
        data.GetPage()->Save();
    }
    ArdoPageAutotagData again(boss);
    if (again.GetPage()->GetIds() != ids)
        Fail("a page's ids saved and loaded again are other ids");
    ardofuzz::StreamIn(doc.page, IID_ITWPAGEAUTOTAGDATAPERSIST, std::string());
}

void ReadLayer(const ardofuzz::HostDocument&, const std::string& data)
{
    std::string bytes = data;
    ArdoAutotagLayer layer;
    TwMemSerializer in = ardofuzz::Reader(bytes);
    layer.Read(in);
    CheckLayer(layer, bytes.size());
    ardofuzz::CheckReadsBack(layer);
}

void ReadPage(const ardofuzz::HostDocument&, const std::string& data)
{
    std::string bytes = data;
    constexpr int32_t kHeld = 7;
    ArdoAutotagPage page;
    page.AddId(kHeld);
    TwMemSerializer in = ardofuzz::Reader(bytes);
    const bool read = page.Read(in);
    int32_t count = -1;
    if (bytes.size() >= 8)
        std::memcpy(&count, bytes.data() + 4, sizeof count);
    if (count < 0 && (read || page.GetIds() != std::set<int32_t>{kHeld}))
        Fail("a page record without a count changed the set");
    CheckPage(page, bytes.size(), 1);
    ardofuzz::CheckReadsBack(page);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::ReadChosen(data, size, {LoadSpread, LoadPage, ReadLayer, ReadPage});
    return 0;
}

// What stories, the session workspace and pages hold for tagging, from the
// bytes a document or the workspace streams in: the tag text attribute's
// stored form, the tag-display preferences' stored form, and a page's data
// read as the page data stream. The first byte chooses; the rest is the
// data. A value read must write, read back and write the same bytes.

#include "CTwDLDataTagTextAttr.h"
#include "CTwDLPreferences.h"
#include "FuzzHostDocument.h"
#include "FuzzSupport.h"
#include "HostMemStream.h"
#include "ITwPageData.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwModelIDs.h"
#include "TwPageBlackBoxXferBytes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// ReadWrite serves both directions and the stream decides which; with a write stream it puts out
// the object's present value.
template <class Impl>
HostBytes Written(Impl* impl, ImplementationID id)
{
    HostMemWriteStream out;
    impl->ReadWrite(&out, id);
    return out.TakeBytes();
}

// Reads the input into one object, writes it, reads those bytes into a second object and compares
// what both write. The input itself is not compared, since it may be malformed; the first output
// is the reference. `Impl` must be the class that the boss creates for `interfaceId`, because the
// casts are unchecked.
template <class Impl, class Interface>
void ReadWriteRead(ClassID boss, PMIID interfaceId, ImplementationID id, const std::string& bytes)
{
    InterfacePtr<Interface> first(CreateObject2<Interface>(boss, interfaceId));
    InterfacePtr<Interface> second(CreateObject2<Interface>(boss, interfaceId));
    if (!first || !second)
        std::abort();
    HostMemReadStream in(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    static_cast<Impl*>(first.get())->ReadWrite(&in, id);
    const HostBytes once = Written(static_cast<Impl*>(first.get()), id);
    HostMemReadStream again(once);
    static_cast<Impl*>(second.get())->ReadWrite(&again, id);
    if (Written(static_cast<Impl*>(second.get()), id) != once) {
        std::fprintf(stderr, "a value read back from its own bytes wrote other bytes\n");
        std::abort();
    }
}

void PageStream(const ardofuzz::HostDocument& doc, ardofuzz::Input& input)
{
    // Mode and offset take the first five bytes, ahead of the page data; on a short input the
    // missing ones read as zero.
    const uint8_t seekMode = input.Byte();
    // The cast lets offsets be negative: four bytes of 0xFF give -1.
    const int32_t seekOffset = static_cast<int32_t>(input.U32());
    const std::string bytes = input.Rest();
    InterfacePtr<ITwPageData> data(doc.page, IID_ITWPAGEDATA);
    doc.page.GetDataBase()->BeginTransaction();
    data->SetData(bytes.data(), static_cast<int32_t>(bytes.size()));
    doc.page.GetDataBase()->EndTransaction();

    TwPageBlackBoxXferBytes stream(doc.page);
    // The buffer is 16 bytes larger than the stream and all of it is asked for, so a read that
    // runs past the end shows up as a count above GetSize.
    std::string read(stream.GetSize() + 16, '\0');
    const uint32_t count = stream.Read(read.data(), static_cast<uint32_t>(read.size()));
    if (count != stream.GetSize() || bytes.compare(0, count, read.data(), count) != 0) {
        std::fprintf(stderr, "the stream did not give the page's bytes\n");
        std::abort();
    }
    const uint64_t position = stream.Seek(seekOffset, IXferBytes::SeekFromWhere(seekMode % 6));
    char buffer[32];
    // The position is checked first because the subtraction is unsigned and would wrap if it lay
    // beyond the end. With a size of 100 and a position of 90, the read may give at most 10 of the
    // 32 bytes asked for.
    if (position > stream.GetSize() || stream.Read(buffer, sizeof buffer) > stream.GetSize() - position)
        std::abort();
    doc.DropUndo();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::Init();
    const ardofuzz::HostDocument& doc = ardofuzz::TheHostDocument();
    ardofuzz::Input input(data, size);
    // The remainder picks the form: 0 the tag text attribute, 1 the preferences, 2 the page
    // stream. An empty input gives byte 0, so it tests the attribute with no data.
    switch (input.Byte() % 3) {
    case 0:
        ReadWriteRead<CTwDLDataTagTextAttr, ITwDLDataTagTextAttr>(kTwDLTagAttrBoss, IID_ITWDLDATATAGTEXTATTR,
                                                                 kTwDLDataTagTextAttrImpl, input.Rest());
        break;
    case 1:
        ReadWriteRead<CTwDLPreferences, ITwDLPreferences>(kTwDLSetShowRedPageCmdBoss, IID_ITWDLPREFERENCES,
                                                         kTwDLPreferencesImpl, input.Rest());
        break;
    default: PageStream(doc, input); break;
    }
    return 0;
}

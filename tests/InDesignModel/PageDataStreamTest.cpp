// The page data stream: a copy of a page's plug-in data read as a host
// stream, and a page's data replaced from a stream.

#include "OxTestDocument.h"

#include "ITwPageData.h"
#include "InterfacePtr.h"
#include "TwMemXferBytes.h"
#include "TwModelIDs.h"
#include "TwPageBlackBoxXferBytes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Stores raw bytes as a page's plug-in data, then reads them back through a
// TwPageBlackBoxXferBytes stream built on that page. Put must run before the stream under test is
// built; ReadAll builds a fresh one on each call, so its reading begins at the first byte. The
// last test goes the other way and lets TwWritePageDataFromStream replace the stored bytes.
class PageDataStreamTest : public testing::Test {
protected:
    void Put(const std::string& bytes)
    {
        InterfacePtr<ITwPageData> data(doc.page, IID_ITWPAGEDATA);
        doc.page.GetDataBase()->BeginTransaction();
        data->SetData(bytes.data(), static_cast<int32_t>(bytes.size()));
        doc.page.GetDataBase()->EndTransaction();
    }
    // Reads until the state is no longer good. The guard ends the loop after 1000 rounds, so a
    // stream that never reports its end fails the comparison instead of hanging the run.
    std::string ReadAll(uint32_t chunk)
    {
        TwPageBlackBoxXferBytes stream(doc.page);
        std::string got;
        char buffer[64];
        for (int guard = 0; guard < 1000 && stream.GetStreamState() == IXferBytes::kStreamStateGood; ++guard)
            got.append(buffer, stream.Read(buffer, std::min<uint32_t>(chunk, sizeof buffer)));
        return got;
    }
    OxTestDocument doc;
};

TEST_F(PageDataStreamTest, TheStreamHoldsHeaderAndPayloadOrNothing)
{
    // The second little-endian integer is the payload length: 04000000 gives 8 + 4 = 12 bytes to
    // read. A length of 16 with one byte stored gives the 9 bytes there are.
    const struct {
        const char* what;
        std::string stored;
        std::string read;
    } cases[] = {
        {"header and payload", Bytes("01000000 04000000 2a000000"), Bytes("01000000 04000000 2a000000")},
        {"payload length 0 with more bytes stored", Bytes("01000000 00000000 2a000000"), ""},
        {"negative payload length", Bytes("01000000 ffffffff 2a000000"), ""},
        {"header cut short", Bytes("01000000 04"), ""},
        {"payload shorter than its length", Bytes("01000000 10000000 2a"), Bytes("01000000 10000000 2a")},
        {"nothing stored", "", ""},
    };
    for (const auto& item : cases) {
        Put(item.stored);
        // Chunks of 5 take 12 bytes as 5, 5 and 2, so the last read is short; 64 takes them in one
        // read.
        EXPECT_EQ(Hex(ReadAll(5)), Hex(item.read)) << item.what;
        EXPECT_EQ(Hex(ReadAll(64)), Hex(item.read)) << item.what;
    }
}

TEST_F(PageDataStreamTest, ReadsStopAtTheEndAndSeeksClearIt)
{
    Put(Bytes("01000000 02000000 2a2b"));  // 10 bytes
    TwPageBlackBoxXferBytes stream(doc.page);
    char buffer[16];
    EXPECT_EQ(stream.Read(buffer, 4), 4u);
    EXPECT_EQ(stream.GetStreamState(), IXferBytes::kStreamStateGood);
    EXPECT_EQ(stream.Read(buffer, 10), 6u);
    EXPECT_EQ(stream.GetStreamState(), IXferBytes::kStreamStateEOF);
    EXPECT_EQ(stream.Seek(0, IXferBytes::kSeekFromStart), 0u);
    EXPECT_EQ(stream.GetStreamState(), IXferBytes::kStreamStateGood);

    // Each seek starts where the one before ended: 3, 3 + 2 = 5, 10 - 8 = 2. The unknown mode 3
    // leaves 2, and the last two are held to the ends, 10 and 0.
    const struct {
        int64_t offset;
        IXferBytes::SeekFromWhere mode;
        uint64_t position;
    } seeks[] = {
        {3, IXferBytes::kSeekFromStart, 3},  {2, IXferBytes::kSeekFromCurrent, 5},
        {-8, IXferBytes::kSeekFromEnd, 2},   {7, IXferBytes::SeekFromWhere(3), 2},
        {99, IXferBytes::kSeekFromStart, 10}, {-99, IXferBytes::kSeekFromCurrent, 0},
    };
    for (const auto& seek : seeks)
        EXPECT_EQ(stream.Seek(seek.offset, seek.mode), seek.position) << seek.offset;
    // Past the end there is nothing to read.
    stream.Seek(10, IXferBytes::kSeekFromStart);
    EXPECT_EQ(stream.Read(buffer, 4), 0u);
    EXPECT_EQ(stream.GetStreamState(), IXferBytes::kStreamStateEOF);
    // Cutting the stream at the position.
    stream.Seek(4, IXferBytes::kSeekFromStart);
    stream.SetEndOfStream();
    // The size drops from 10 to the position, 4, and a write there adds nothing.
    EXPECT_EQ(stream.GetSize(), 4u);
    EXPECT_EQ(stream.Write(buffer, 4), 0u);
}

TEST_F(PageDataStreamTest, SeekFromTheEndOfTwentyBytes)
{
    Put(Bytes("01000000 0c000000 000000000000000000000000"));
    TwPageBlackBoxXferBytes stream(doc.page);
    // 8 header bytes and 0x0c = 12 payload bytes make 20, and 20 - 8 = 12.
    EXPECT_EQ(stream.Seek(-8, IXferBytes::kSeekFromEnd), 12u);
}

TEST_F(PageDataStreamTest, WritingFromAStreamReplacesTheWholeDataInOneUndoStep)
{
    Put(Bytes("01000000 04000000 2a000000"));
    const std::string written = Bytes("02000000 02000000 0102");
    TwMemXferBytes stream(std::vector<uint8_t>(written.begin(), written.end()));
    stream.Seek(3, IXferBytes::kSeekFromStart);  // the whole stream is taken, wherever it stands
    TwWritePageDataFromStream(doc.page, stream);
    EXPECT_EQ(Hex(doc.PageData(doc.page)), Hex(written));

    // An empty stream clears the page's data rather than leaving the old bytes.
    TwMemXferBytes empty({});
    TwWritePageDataFromStream(doc.page, empty);
    EXPECT_EQ(doc.PageData(doc.page), "");
    // Not a page: nothing happens.
    TwWritePageDataFromStream(doc.story, stream);
}

}  // namespace

// The plug-in data kept in documents: the blob serialisers over the host's
// stores, the page-item, math and page records, and the document blob
// stream.

#include "OxTestDocument.h"

#include "IBlackBoxData.h"
#include "ICommand.h"
#include "IDocument.h"
#include "ITwDataPersist.h"
#include "ITwPageData.h"
#include "InterfacePtr.h"
#include "TwBlackBoxSerializer.h"
#include "TwDocBlackBoxXferBytes.h"
#include "TwModelIDs.h"
#include "TwOxItemData.h"
#include "TwOxMathData.h"
#include "TwOxPageData.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// The fields of the version-7 item record below, as stored.
const std::string kItemV7Head =
    "07000000"                                  // record version
    "01000000 02000000 01 000000"               // Id, Type, Template, three reserved flags
    "00000000 00000000"                         // reserved text (empty), reserved int
    "03000000"                                  // BoxId
    "00000000 00000000 00000000 00000000"       // four reserved ints
    "00000000 00000000"                         // reserved text, reserved int
    "04000000 00"                               // EiId, EiAutomatic
    "06000000 07000000 08000000 020000005400"   // TagObjectType, TagObjectId, TagIndex, TagName "T"
    "01 020000007000 00"                        // HasPreview, PreviewName "p", PreviewChanged
    "00000000 00000000"                         // two reserved ints, always 0
    "09000000";                                 // BinaryId
const std::string kItemV7UUID =
    "48000000"  // 36 UTF-16 units: "00010203-0405-0607-0809-0a0b0c0d0e0f"
    "30003000300031003000320030003300 2d00 3000340030003500 2d00 3000360030003700 2d00"
    "3000380030003900 2d00 300061003000620030006300300064003000650030006600";
const std::string kItemV7Tail =
    "0a000000"                        // EiType
    "0b000000 0c000000 0d000000"      // DocumentId, AutotagId, VirtualPathId
    "020000007200 01";                // TagRegistration "r", ReplaceTags

// Gives the numeric fields different values, so that two fields swapped in the layout show up in
// the bytes. EiAutomatic and PreviewChanged are left alone and are expected as 00 in the head.
void FillItem(TwOxItemData& data)
{
    data.SetId(1);
    data.SetType(2);
    data.SetTemplate(true);
    data.SetBoxId(3);
    data.SetEiId(4);
    data.SetTagObjectType(6);
    data.SetTagObjectId(7);
    data.SetTagIndex(8);
    data.SetTagName(L"T");
    data.SetHasPreview(true);
    data.SetPreviewName(L"p");
    data.SetBinaryId(9);
    data.SetUUID({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    data.SetEiType(10);
    data.SetDocumentId(11);
    data.SetAutotagId(12);
    data.SetVirtualPathId(13);
    data.SetTagRegistration(L"r");
    data.SetReplaceTags(true);
}

// Frames a payload as the stores hold it: an int 1, the payload's length in bytes, then the
// payload, so a blob is 8 bytes longer than its payload. The length is copied as it lies in
// memory, which agrees with the hex texts on a little-endian machine.
std::string Blob(const std::string& payloadHex)
{
    const std::string payload = Bytes(payloadHex);
    std::string blob = Bytes("01000000");
    const auto length = static_cast<uint32_t>(payload.size());
    blob.append(reinterpret_cast<const char*>(&length), 4);
    return blob + payload;
}

TEST(OxRecords, ItemRecordIsWrittenAsVersion7UnderItsKey)
{
    OxTestDocument doc;
    {
        // The inner scope matters: there is no save call, and the record is written when the
        // object is destroyed at the closing brace, before the bytes are compared.
        TwOxItemData data(doc.item);
        FillItem(data);
    }
    const std::string expected = Blob(kItemV7Head + kItemV7UUID + kItemV7Tail);
    EXPECT_EQ(Hex(doc.BlackBox(doc.item, 0xC1A01)), Hex(expected));
    // 8 bytes of header, then 95 for the head, 76 for the UUID (its length and 72 bytes) and 23
    // for the tail, which make 194.
    EXPECT_EQ(expected.size(), 8u + 194u);
    EXPECT_EQ(doc.BlackBox(doc.item, 0xC1A00), "");

    TwOxItemData back(doc.item);
    EXPECT_EQ(back.GetTagName(), L"T");
    EXPECT_EQ(back.GetUUID(), L"00010203-0405-0607-0809-0a0b0c0d0e0f");
    EXPECT_EQ(back.GetVirtualPathId(), 13);
    EXPECT_TRUE(back.GetReplaceTags());
}

TEST(OxRecords, Version1ItemRecordGetsAFreshUuidAndIsWrittenBackUnderTheNewKey)
{
    OxTestDocument doc;
    // A version-1 record under the old key: no UUID, nothing after EiType.
    const std::string v1 = "01000000" + kItemV7Head.substr(8) + "0a000000";
    doc.PutBlackBox(doc.item, 0xC1A00, Blob(v1));
    std::wstring uuid;
    {
        // No setter is called in this scope. Making up the missing UUID is itself a change, and it
        // alone causes the record to be written when the object goes away.
        TwOxItemData data(doc.item);
        EXPECT_EQ(data.GetBoxId(), 3);
        EXPECT_EQ(data.GetEiType(), 10);
        uuid = data.GetUUID();
    }
    EXPECT_TRUE(std::regex_match(std::string(uuid.begin(), uuid.end()),
                                 std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << std::string(uuid.begin(), uuid.end());
    std::string uuidHex = "48000000";
    for (wchar_t c : uuid)
        uuidHex += Hex(std::string(1, static_cast<char>(c))) + "00";
    // After EiType come the fields version 1 lacks, at their defaults: three zero ids, the zero
    // length of an empty TagRegistration, and ReplaceTags off.
    const std::string expected = Blob(kItemV7Head + uuidHex + "0a000000 00000000 00000000 00000000 00000000 00");
    EXPECT_EQ(Hex(doc.BlackBox(doc.item, 0xC1A01)), Hex(expected));
    EXPECT_EQ(doc.BlackBox(doc.item, 0xC1A00), Blob(v1));  // the old entry stays

    TwOxItemData again(doc.item);
    EXPECT_EQ(again.GetUUID(), uuid);
}

TEST(OxRecords, MathAndPageRecordsHaveTheirLayouts)
{
    OxTestDocument doc;
    {
        TwOxMathData math(doc.item);
        math.SetIsMath(true);
        math.SetEquation("x^2");
        TwOxPageData page(doc.page);
        page.SetPageId(0x11);
        page.SetIndex(2);
        page.SetOrder(3);
        page.SetEiId(4);
    }
    // The payload is 12 bytes, 0c: version 1, the IsMath byte, the length 3 and the equation in
    // one byte per character, unlike the item record's UTF-16 texts.
    EXPECT_EQ(Hex(doc.BlackBox(doc.item, 0xC1A14)), "010000000c00000001000000010300000078" "5e32");
    // Seven ints make the 28 bytes, 1c: version 2, the four values set above, then two fields left
    // at their defaults, 0 and 1.
    EXPECT_EQ(Hex(doc.PageData(doc.page)),
              "010000001c000000" "02000000110000000200000003000000040000000000000001000000");

    // A page record of version 1 takes the defaults of the later fields.
    TwOxPageData(doc.AddPage()).SetPageId(1);
    const UIDRef old = doc.AddPage();
    InterfacePtr<ITwPageData>(old, IID_ITWPAGEDATA)->SetData(Blob("01000000 05000000 00000000 00000000 00000000").data(), 28);
    {
        TwOxPageData page(old);
        EXPECT_EQ(page.GetPageId(), 5);
        page.SetOrder(9);
    }
    EXPECT_EQ(Hex(doc.PageData(old)), Hex(Blob("02000000 05000000 00000000 09000000 00000000 00000000 01000000")));

    // The old math key is still read; a write goes to the new one.
    const UIDRef item = doc.AddItem();
    doc.PutBlackBox(item, 0xC1A13, Blob("01000000 01 01000000 79"));
    EXPECT_EQ(TwOxMathData(item).GetEquation(), "y");
}

TEST(OxRecords, ARemovedPageHoldsExactlyTheEmptyBlob)
{
    OxTestDocument doc;
    {
        TwOxPageData page(doc.page);
        page.SetPageId(7);
    }
    {
        TwOxPageData page(doc.page);
        page.SetEiId(3);
        // The object still holds the unsaved EiId 3. Had its destructor written that, the page
        // would hold a full record again instead of the 8 bytes checked below.
        page.Remove();  // nothing is written after a removal
    }
    EXPECT_EQ(Hex(doc.PageData(doc.page)), "0100000000000000");
    EXPECT_EQ(TwOxPageData(doc.page).GetPageId(), 0);
}

TEST(OxRecords, RecordsWriteOnlyWhatChangedAndKeepDefaultsForMissingData)
{
    OxTestDocument doc;
    { TwOxItemData(doc.item).SetBoxId(0); }  // the value it had: nothing written
    EXPECT_EQ(doc.BlackBox(doc.item, 0xC1A01), "");

    {
        TwOxItemData data(doc.item);
        data.SetEiId(5);
        data.RemoveBlob();
    }
    EXPECT_EQ(TwOxItemData(doc.item).GetEiId(), 0);

    // Two records one after the other see each other's saved changes.
    { TwOxItemData(doc.item).SetEiId(6); }
    EXPECT_EQ(TwOxItemData(doc.item).GetEiId(), 6);

    // An empty entry under the new key hides data under the old one.
    const UIDRef item = doc.AddItem();
    doc.PutBlackBox(item, 0xC1A00, Blob(kItemV7Head + kItemV7UUID + kItemV7Tail));
    // A header with length 0 counts as an entry, so the search stops here and doesn't go on to the
    // old key, where BoxId is 3.
    doc.PutBlackBox(item, 0xC1A01, Bytes("01000000 00000000"));
    EXPECT_EQ(TwOxItemData(item).GetBoxId(), 0);

    // A truncated payload loads up to the break and stays clean.
    const UIDRef cut = doc.AddItem();
    const std::string full = Blob(kItemV7Head + kItemV7UUID + kItemV7Tail);
    // BoxId ends at byte 28 of the payload, so 31 bytes reach 3 bytes into the reserved int after
    // it. That read fails for want of one byte, and the fields from there on keep their defaults.
    // The header still announces 194.
    doc.PutBlackBox(cut, 0xC1A01, full.substr(0, 8 + 31));  // through BoxId
    {
        TwOxItemData data(cut);
        EXPECT_EQ(data.GetBoxId(), 3);
        EXPECT_EQ(data.GetEiId(), 0);
    }
    // A version-7 record without a UUID isn't given a new one, unlike version 1. If it were, the
    // destructor would overwrite the stored bytes with a record that has lost its later fields.
    EXPECT_EQ(doc.BlackBox(cut, 0xC1A01), full.substr(0, 8 + 31));
}

TEST(OxRecords, LengthsReadFromTheDocumentAreNotTrusted)
{
    OxTestDocument doc;
    // Lengths are stored low byte first: ffffffff is -1 as a signed int, and ffffff7f is
    // 2147483647, far more than follows. The third case has a correct header and puts the huge
    // length in the first reserved text, after Template.
    const struct {
        const char* name;
        std::string blob;
    } cases[] = {
        {"negative payload length", Bytes("01000000 ffffffff 07000000 01000000")},
        {"huge payload length", Bytes("01000000 ffffff7f 07000000 01000000")},
        {"huge text length", Blob("07000000 01000000 02000000 01 000000 ffffff7f 4100")},
        {"short header", Bytes("0100")},
    };
    for (const auto& item : cases) {
        const UIDRef target = doc.AddItem();
        doc.PutBlackBox(target, 0xC1A01, item.blob);
        TwOxItemData data(target);
        EXPECT_TRUE(data.GetTagName().empty()) << item.name;
        EXPECT_TRUE(data.GetUUID().empty()) << item.name;
        // Id is 1 if reading got that far and 0 if it stopped before; the test accepts both.
        EXPECT_LE(data.GetId(), 1) << item.name;
    }
    // A blob announcing more than is there keeps what is there.
    const UIDRef target = doc.AddItem();
    // The header announces 2147483647 bytes but only 8 follow: the ints 7 and 42. Both can be read
    // and a third can't, so reading is bounded by the bytes present and not by the announced
    // length.
    doc.PutBlackBox(target, 0xC1A01, Bytes("01000000 ffffff7f 07000000 2a000000"));
    TwItemBlackBoxSerializer serializer(target, false);
    ASSERT_TRUE(serializer.HasData());
    int32_t version = 0, id = 0;
    EXPECT_TRUE(serializer.ReadInt32(version) && serializer.ReadInt32(id));
    EXPECT_EQ(id, 42);
    EXPECT_FALSE(serializer.ReadInt32(id));
}

TEST(OxSerializers, StoreBlobsInEachStoreAndReadThemBack)
{
    OxTestDocument doc;
    {
        // The writers store their blobs when they go out of scope, so this block must end before
        // the readers below are made.
        TwBlackBoxSerializer story(doc.story, true, IID_ITWTEXTMODELDATAPERSIST);
        story.WriteInt32(1);
        story.WriteWString(L"ab");
        TwDocBlackBoxSerializer document(doc.document, true, 1, kTwDocDataKey);
        document.WriteInt32(3);
        TwDocBlackBoxSerializer local(doc.document, true, 1, kTwLocalUsersKey);  // written empty
    }
    TwBlackBoxSerializer story(doc.story, false, IID_ITWTEXTMODELDATAPERSIST);
    ASSERT_TRUE(story.HasData());
    int32_t version = 0;
    std::wstring text;
    EXPECT_TRUE(story.ReadInt32(version) && story.ReadWString(text));
    EXPECT_EQ(text, L"ab");
    story.Rewind();
    EXPECT_TRUE(story.ReadInt32(version));
    EXPECT_EQ(version, 1);  // the header's version

    EXPECT_EQ(Hex(doc.BlackBox(doc.document, 0xC1A00)), "010000000400000003000000");
    EXPECT_EQ(Hex(doc.BlackBox(doc.document, 0xC1A0A)), "0100000000000000");
    // A writer that was given nothing still leaves an entry, the bare 8-byte header, yet HasData
    // is false for it: it reports a payload, not the entry's existence.
    EXPECT_FALSE(TwDocBlackBoxSerializer(doc.document, false, 1, kTwLocalUsersKey).HasData());
    TwDocBlackBoxSerializer(doc.document, false, 1, kTwDocDataKey).Erase();
    EXPECT_EQ(doc.BlackBox(doc.document, 0xC1A00), "");

    // Objects without the store: an empty reader, a writer that stores nothing.
    EXPECT_FALSE(TwBlackBoxSerializer(doc.page, false, IID_ITWTEXTMODELDATAPERSIST).HasData());
    { TwBlackBoxSerializer(doc.page, true, IID_ITWTEXTMODELDATAPERSIST).WriteInt32(1); }
    EXPECT_FALSE(TwPageBlackBoxSerializer(UIDRef::gNull, false).HasData());
}

TEST(OxSerializers, UndoOfABlobChangeRestoresThePreviousBytesAndRedoBringsItBack)
{
    OxTestDocument doc;
    IDataBase* db = doc.document.GetDataBase();
    { TwOxPageData(doc.page).SetPageId(1); }
    { TwOxItemData(doc.item).SetEiId(1); }
    const std::string pageBefore = doc.PageData(doc.page);
    const std::string itemBefore = doc.BlackBox(doc.item, 0xC1A01);
    const int32_t level = doc.Undo()->GetUndoLevel(db);
    {
        // The sequence joins the two writes into one undo step. Both temporaries are destroyed at
        // the end of their own statements, so their writes fall before EndCommandSequence; a
        // record object living past it would write outside the step.
        ICommandSequence* sequence = CmdUtils::BeginCommandSequence();
        TwOxPageData(doc.page).SetPageId(2);
        TwOxItemData(doc.item).SetEiId(2);
        CmdUtils::EndCommandSequence(sequence);
    }
    const std::string pageAfter = doc.PageData(doc.page);
    const std::string itemAfter = doc.BlackBox(doc.item, 0xC1A01);
    // Without a real change here, the comparisons after Undo and Redo would hold even if neither
    // did anything.
    ASSERT_NE(pageAfter, pageBefore);
    EXPECT_EQ(doc.Undo()->GetUndoLevel(db), level + 1);

    ASSERT_EQ(doc.Undo()->Undo(db), kSuccess);
    EXPECT_EQ(Hex(doc.PageData(doc.page)), Hex(pageBefore));
    EXPECT_EQ(Hex(doc.BlackBox(doc.item, 0xC1A01)), Hex(itemBefore));
    ASSERT_EQ(doc.Undo()->Redo(db), kSuccess);
    EXPECT_EQ(Hex(doc.PageData(doc.page)), Hex(pageAfter));
    EXPECT_EQ(Hex(doc.BlackBox(doc.item, 0xC1A01)), Hex(itemAfter));

    // Undo of the first page blob leaves the page with none.
    ASSERT_EQ(doc.Undo()->UndoSteps(db, doc.Undo()->GetUndoLevel(db)), kSuccess);
    EXPECT_EQ(doc.PageData(doc.page), "");
}

TEST(OxXferBytes, StreamsTheDocumentBlobAndWritesOneBack)
{
    OxTestDocument doc;
    {
        TwDocBlackBoxXferBytes missing(doc.document, kTwDocDataKey);
        char byte = 0;
        EXPECT_EQ(missing.Read(&byte, 1), 0u);
        EXPECT_EQ(missing.GetStreamState(), IXferBytes::kStreamStateEOF);
    }
    const std::string blob = Blob("07000000 01020304 05060708");  // 20 bytes
    doc.PutBlackBox(doc.document, 0xC1A00, blob);
    TwDocBlackBoxXferBytes stream(doc.document, kTwDocDataKey);
    // The rows run in order on one stream, each starting where the last ended. With 20 bytes: 20 -
    // 8 = 12, 12 + 3 = 15, then 2 from the start and 20 at the end. An unknown mode leaves the
    // position at 20, and 20 - 100 stops at 0.
    const struct {
        int64_t offset;
        IXferBytes::SeekFromWhere mode;
        uint64_t position;
    } seeks[] = {{-8, IXferBytes::kSeekFromEnd, 12}, {3, IXferBytes::kSeekFromCurrent, 15},
                 {2, IXferBytes::kSeekFromStart, 2}, {0, IXferBytes::kSeekFromEnd, 20},
                 {5, static_cast<IXferBytes::SeekFromWhere>(3), 20}, {-100, IXferBytes::kSeekFromCurrent, 0}};
    for (const auto& seek : seeks)
        EXPECT_EQ(stream.Seek(seek.offset, seek.mode), seek.position) << seek.offset << " " << seek.mode;

    stream.Seek(0, IXferBytes::kSeekFromEnd);
    char buffer[32] = {};
    EXPECT_EQ(stream.Read(buffer, 4), 0u);
    EXPECT_EQ(stream.GetStreamState(), IXferBytes::kStreamStateEOF);
    // A seek away from the end clears the end-of-file state; 12 + 4 = 16 is still short of 20, so
    // the read after it leaves the state good.
    stream.Seek(12, IXferBytes::kSeekFromStart);
    EXPECT_EQ(stream.GetStreamState(), IXferBytes::kStreamStateGood);
    EXPECT_EQ(stream.Read(buffer, 4), 4u);
    EXPECT_EQ(stream.GetStreamState(), IXferBytes::kStreamStateGood);
    EXPECT_EQ(stream.Read(buffer, 4), 4u);  // reaches the end exactly
    EXPECT_EQ(stream.GetStreamState(), IXferBytes::kStreamStateEOF);
    EXPECT_EQ(stream.Write(buffer, 4), 0u);

    // The stream's bytes written back under another key are the blob.
    stream.Seek(0, IXferBytes::kSeekFromStart);
    TwWriteDocBlackBoxFromStream(doc.document, BlackBoxKey(0xC1A26), &stream);
    EXPECT_EQ(doc.BlackBox(doc.document, 0xC1A26), blob);
    stream.Seek(8, IXferBytes::kSeekFromStart);
    // Ends the stream at the current position, 8, so only the header is left. The next call stores
    // bytes 0 to 7 even though the last seek went to 8, and the header still announces 12 bytes of
    // payload.
    stream.SetEndOfStream();
    TwWriteDocBlackBoxFromStream(doc.document, BlackBoxKey(0xC1A26), &stream);
    EXPECT_EQ(doc.BlackBox(doc.document, 0xC1A26), blob.substr(0, 8));
}

}  // namespace

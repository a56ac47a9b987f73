/*
 * Checks that tar and zip archives survive being written and read back, that XML can be parsed
 * straight out of an archive entry, and that tabs and line breaks are escaped on output. Archives
 * are written to a temporary folder by ArdoCompression or TwZip, then read by the project's own
 * classes, by libarchive or by the system's tools, so that an error shared by writer and reader
 * still shows. Other tests feed in unusable paths, a full device and damaged files. Xerces has to
 * be initialised before its classes are used, either by the fixture or by the test itself.
 */
#include "ArdoCompression.h"
#include "ArdoXercesMemBufFormatTarget.h"
#include "TestSupport.h"
#include "TwUTF8Conv.h"
#include "TwZip.h"
#include "XercesArchiveInputSource.h"
#include "XercesArchiveInputStream.h"

#include <boost/filesystem/operations.hpp>

#include <archive.h>
#include <archive_entry.h>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <gtest/gtest.h>

#include <locale.h>

#include <algorithm>

#include <random>
#include <regex>
#include <string>
#include <vector>

using namespace xercesc;

namespace {

// The archive classes take wide strings, while the tests keep names as UTF-8 bytes so they can be
// compared directly with what libarchive and the tools return.
std::wstring W(const std::string& text) { return TwUTF8Conv::Wide(text); }

struct Entry {
    std::string name;
    unsigned type = 0;
    unsigned perm = 0;
    int64_t size = 0;
    bool hasMtime = false;
    std::string content;
};

// Reads every entry of an archive with libarchive's own reader (which
// converts non-ASCII names only under a UTF-8 character type).
std::vector<Entry> ReadWithLibarchive(const std::string& path, int* format = nullptr)
{
    const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    // uselocale changes the calling thread only, so the rest of the process keeps its locale.
    const locale_t previous = uselocale(utf8);
    std::vector<Entry> entries;
    archive* reader = archive_read_new();
    archive_read_support_filter_all(reader);
    archive_read_support_format_all(reader);
    // This has to be EXPECT, because ASSERT cannot be used in a function that returns a value.
    // After a failed open the loop ends at its first header and the result is empty.
    EXPECT_EQ(archive_read_open_filename(reader, path.c_str(), 10240), ARCHIVE_OK);
    archive_entry* header = nullptr;
    // A warning still delivers a usable header, so reading goes on; the end of the archive or a
    // worse result stops the loop.
    for (int r; (r = archive_read_next_header(reader, &header)) == ARCHIVE_OK || r == ARCHIVE_WARN;) {
        Entry e;
        const char* name = archive_entry_pathname_utf8(header);
        // The name is null when it cannot be converted, and building a string from null is
        // undefined. The placeholder makes the comparison fail readably instead.
        e.name = name != nullptr ? name : "(no name)";
        e.type = archive_entry_filetype(header);
        e.perm = archive_entry_perm(header);
        e.size = archive_entry_size(header);
        // A tar header has a time field even when nobody set a time, so a time of zero counts as
        // none.
        e.hasMtime = archive_entry_mtime_is_set(header) && archive_entry_mtime(header) != 0;
        char buffer[4096];
        // Zero marks the end of the data and a negative value an error. Both end the loop, so a
        // damaged entry shows up as content that is too short.
        for (la_ssize_t n; (n = archive_read_data(reader, buffer, sizeof buffer)) > 0;)
            e.content.append(buffer, static_cast<size_t>(n));
        // The format is known once a header has been read, so it is taken at the first entry and
        // describes that entry, not later ones that may need extended headers.
        if (format != nullptr && entries.empty())
            *format = archive_format(reader);
        entries.push_back(e);
    }
    archive_read_free(reader);
    // The earlier locale must be back in place before the other is freed, since freeing a locale
    // that is in use is undefined.
    uselocale(previous);
    freelocale(utf8);
    return entries;
}

// An outside tool in the system's program folder, or empty.
std::string Tool(const std::string& name)
{
    for (const char* folder : {"/usr/bin/", "/bin/"}) {
        if (boost::filesystem::exists(folder + name))
            return folder + name;
    }
    // Callers skip their comparison when the name is empty, so the tests also pass on a system
    // without the tool.
    return {};
}

std::string RandomBytes(size_t size)
{
    // The fixed seed gives the same bytes in each run. Random bytes hardly compress, so an archive
    // of them stays about as large as its data, which the cut and full-device tests rely on.
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

std::string LargeXml(int items)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<content>\n";
    for (int i = 0; i < items; ++i)
        xml += "  <item id=\"" + std::to_string(i) + "\">Texto n\xc3\xbamero " + std::to_string(i) + "</item>\n";
    return xml + "</content>\n";
}

// Keeps Xerces initialised for the whole suite. Parsers and documents have to be gone before
// Terminate, so tests should hold them as locals, not as static objects.
class XmlLibrary : public testing::Test {
protected:
    static void SetUpTestSuite() { XMLPlatformUtils::Initialize(); }
    static void TearDownTestSuite() { XMLPlatformUtils::Terminate(); }
};

}  // namespace

TEST(TarArchive, EntriesReadBackWithTheirModeAndNames)
{
    ardotest::TempDir dir;
    // Neither folder exists yet, so OpenForWriting has to create them.
    const std::string path = dir / "new/folders/package.ardoe";
    // The part after the slash has 124 bytes, more than the 100 of the ustar name field, and
    // splitting the path at the slash does not shorten it. This entry therefore needs more than a
    // plain ustar header.
    const std::string longName = "images/" + std::string(120, 'x') + ".jpg";
    // The second name is written as two literals because "a" is a hex digit and would otherwise be
    // read as part of the \xb1 escape.
    const std::vector<std::pair<std::string, std::string>> written = {
        {"content.xml", "<a/>"},
        {"im\xc3\xa1genes/\xc3\xb1" "and\xc3\xba \xe2\x82\xac.jpg", RandomBytes(30000)},
        {longName, "long"},
        {"empty.txt", ""},
    };
    ArdoCompression archive(W(path));
    ASSERT_TRUE(archive.OpenForWriting());
    for (const auto& [name, data] : written)
        EXPECT_TRUE(archive.AddEntry(W(name), data.data(), data.size()));
    EXPECT_TRUE(archive.Close());
    EXPECT_EQ(ardotest::ReadFile(path).substr(0, 2), "\x1f\x8b");  // gzip

    int format = 0;
    const std::vector<Entry> read = ReadWithLibarchive(path, &format);
    // This is the format at the first entry, content.xml, whose short ASCII name fits in ustar;
    // the long name comes later.
    EXPECT_EQ(format, ARCHIVE_FORMAT_TAR_USTAR);  // no pax header where ustar suffices
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(read[i].name);
        EXPECT_EQ(read[i].name, written[i].first);
        EXPECT_EQ(read[i].type, static_cast<unsigned>(AE_IFREG));
        EXPECT_EQ(read[i].perm, 0644u);
        EXPECT_EQ(read[i].size, static_cast<int64_t>(written[i].second.size()));
        EXPECT_EQ(read[i].content, written[i].second);
        EXPECT_FALSE(read[i].hasMtime);
    }

    // GNU tar agrees.
    if (const std::string tar = Tool("tar"); !tar.empty()) {
        // The character type makes tar print non-ASCII names as they are instead of escaping them,
        // and UTC keeps a zero time at 1970-01-01 00:00 whatever the machine's zone.
        auto listing = ardotest::RunProcess({tar, "-tvzf", path}, {{"LC_ALL", "C.UTF-8"}, {"TZ", "UTC"}});
        ASSERT_EQ(listing.exitCode, 0) << listing.output;
        EXPECT_TRUE(std::regex_search(listing.output, std::regex("-rw-r--r-- 0/0 +4 1970-01-01 00:00 content\\.xml\n")))
            << listing.output;
        EXPECT_NE(listing.output.find(longName), std::string::npos) << listing.output;
        EXPECT_NE(listing.output.find(written[1].first), std::string::npos) << listing.output;
    }

    // Found by name, exactly, and read back block by block.
    ArdoCompression reader(W(path));
    ASSERT_TRUE(reader.OpenForReading());
    ASSERT_TRUE(reader.FindEntry(W(written[1].first)));
    std::string data;
    const void* block = nullptr;
    size_t size = 0;
    int64_t offset = -1;
    while (reader.ReadBlock(block, size, offset)) {
        // Blocks must follow each other without gap or overlap: each starts where the bytes
        // collected so far end.
        EXPECT_EQ(offset, static_cast<int64_t>(data.size()));
        data.append(static_cast<const char*>(block), size);
    }
    EXPECT_EQ(data, written[1].second);
    EXPECT_FALSE(reader.FindEntry(L"Content.xml"));
    EXPECT_TRUE(reader.Close());

    // A new reader is needed because a search only moves forward. The one above is already past
    // content.xml, so its miss could not show that case matters.
    ArdoCompression caseCheck(W(path));
    ASSERT_TRUE(caseCheck.OpenForReading());
    EXPECT_FALSE(caseCheck.FindEntry(L"Content.xml"));
    EXPECT_FALSE(caseCheck.FindEntry(L"content.xml"));  // the search left it at the end
}

// An entry is read up to the reader's bound: one that declares more is not
// found, and data that runs past it stop at the bound (the 1 MiB entry here
// is read with a bound of 64 KiB set once the entry was found), in a tar as
// in a zip archive.
TEST(TarArchive, EntriesAreReadUpToTheBound)
{
    ardotest::TempDir dir;
    const std::string data = RandomBytes(1 << 20);
    const std::string tar = dir / "big.ardoe";
    {
        ArdoCompression writer(W(tar));
        ASSERT_TRUE(writer.OpenForWriting());
        ASSERT_TRUE(writer.AddEntry(L"big.bin", data.data(), data.size()));
        ASSERT_TRUE(writer.Close());
    }
    const std::string zip = dir / "big.zip";
    {
        const std::vector<uint8_t> bytes(data.begin(), data.end());
        TwZip writer(W(zip), true);
        ASSERT_TRUE(writer.AddBuffer(L"big.bin", bytes));
        writer.Close();
    }
    for (const std::string& path : {tar, zip}) {
        SCOPED_TRACE(path);
        ArdoCompression declared(W(path));
        // One byte below the declared size, 1,048,575 against 1,048,576, so the entry is refused
        // before any of its data is read.
        declared.SetMaxEntrySize(data.size() - 1);
        ASSERT_TRUE(declared.OpenForReading());
        EXPECT_FALSE(declared.FindEntry(L"big.bin"));
        EXPECT_TRUE(declared.EntryTooLarge());

        ArdoCompression running(W(path));
        ASSERT_TRUE(running.OpenForReading());
        ASSERT_TRUE(running.FindEntry(L"big.bin"));
        EXPECT_FALSE(running.EntryTooLarge());
        // Lowered after the entry was found, so the declared size has already passed and the limit
        // has to take effect while reading.
        running.SetMaxEntrySize(64 << 10);
        uint64_t delivered = 0;
        const void* block = nullptr;
        size_t size = 0;
        int64_t offset = 0;
        // ReadBlock answers false at the end of the data as well as at the bound; EntryTooLarge
        // tells the two apart. The highest end offset is kept, so a block that began beyond the
        // bound would be noticed too.
        while (running.ReadBlock(block, size, offset))
            delivered = std::max<uint64_t>(delivered, static_cast<uint64_t>(offset) + size);
        EXPECT_TRUE(running.EntryTooLarge());
        EXPECT_LE(delivered, uint64_t(64) << 10);
    }
}

TEST(TarArchive, FailuresAreReported)
{
    ardotest::TempDir dir;
    ardotest::WriteFile(dir / "file", "mine");
    // "file" is a regular file, so no folder can be made below it. The failed open must leave it
    // unchanged, and adding to the unopened archive must fail as well.
    ArdoCompression underFile(W(dir / "file/sub/a.ardoe"));
    EXPECT_FALSE(underFile.OpenForWriting());
    EXPECT_FALSE(underFile.AddEntry(L"a", "x", 1));
    EXPECT_EQ(ardotest::ReadFile(dir / "file"), "mine");

    ArdoCompression missing(W(dir / "missing.ardoe"));
    EXPECT_FALSE(missing.OpenForReading());
    EXPECT_FALSE(missing.FindEntry(L"a"));

    // A device that takes no data: the entry and the archive fail.
    const std::string data = RandomBytes(1 << 20);
    ArdoCompression full(L"/dev/full");
    ASSERT_TRUE(full.OpenForWriting());
    // The device can be opened but refuses each write. A mebibyte of incompressible data is more
    // than buffers are likely to hold back, so the error already appears here and not just in
    // Close.
    EXPECT_FALSE(full.AddEntry(L"big.bin", data.data(), data.size()));
    EXPECT_FALSE(full.Close());
}

TEST(TarArchive, CorruptArchivesGiveNoData)
{
    ardotest::TempDir dir;
    ardotest::WriteFile(dir / "garbage.ardoe", RandomBytes(5000));
    ArdoCompression garbage(W(dir / "garbage.ardoe"));
    // Either answer to opening is accepted, since random bytes might pass for some format; what
    // counts is that no entry is found.
    if (garbage.OpenForReading()) {
        EXPECT_FALSE(garbage.FindEntry(L"content.xml"));
    }
    EXPECT_FALSE(XercesArchiveInputStream(W(dir / "garbage.ardoe"), L"content.xml").Found());

    // A package cut short: the entry's data ends early, nothing crashes and
    // the file stays as it is.
    const std::string whole = dir / "whole.ardoe";
    const std::string payload = RandomBytes(200000);
    {
        ArdoCompression writer(W(whole));
        ASSERT_TRUE(writer.OpenForWriting());
        ASSERT_TRUE(writer.AddEntry(L"content.bin", payload.data(), payload.size()));
        ASSERT_TRUE(writer.Close());
    }
    // The compressed archive is about 200,000 bytes long, so the cut at 100,000 falls inside the
    // entry's data and leaves its header readable.
    const std::string cut = ardotest::ReadFile(whole).substr(0, 100000);
    ardotest::WriteFile(dir / "cut.ardoe", cut);
    XercesArchiveInputStream stream(W(dir / "cut.ardoe"), L"content.bin");
    size_t total = 0;
    std::vector<XMLByte> buffer(8192);
    if (stream.Found()) {
        for (XMLSize_t n; (n = stream.readBytes(buffer.data(), buffer.size())) > 0;)
            total += n;
    }
    // Holds whether or not the entry was found: the stream may deliver the part before the cut,
    // but not the full payload.
    EXPECT_LT(total, payload.size());
    EXPECT_EQ(ardotest::ReadFile(dir / "cut.ardoe"), cut);
}

TEST_F(XmlLibrary, LargeXmlIsParsedStraightFromATarEntry)
{
    ardotest::TempDir dir;
    const std::string path = dir / "package.ardoe";
    const std::string xml = LargeXml(5000);
    // An item with a four-digit number takes 44 bytes, so 5000 items come to about 218,000 bytes,
    // well over the 102,400 required. A small document could arrive in one read and would not test
    // reading in pieces.
    ASSERT_GT(xml.size(), 10u * 10240u);
    {
        ArdoCompression writer(W(path));
        ASSERT_TRUE(writer.OpenForWriting());
        // Placed ahead of the wanted entry so that the stream has to skip one first.
        ASSERT_TRUE(writer.AddEntry(L"other.xml", "<x/>", 4));
        ASSERT_TRUE(writer.AddEntry(L"content.xml", xml.data(), xml.size()));
        ASSERT_TRUE(writer.Close());
    }

    // In pieces of at most the requested size, whole.
    XercesArchiveInputStream stream(W(path), L"content.xml");
    ASSERT_TRUE(stream.Found());
    std::string read;
    XMLByte buffer[1000];
    for (XMLSize_t n; (n = stream.readBytes(buffer, sizeof buffer)) > 0;) {
        EXPECT_LE(n, sizeof buffer);
        read.append(reinterpret_cast<const char*>(buffer), n);
    }
    EXPECT_EQ(read, xml);
    // Reading again after the end must keep answering 0, which Xerces takes as the end of the
    // input.
    EXPECT_EQ(stream.readBytes(buffer, sizeof buffer), 0u);

    XercesDOMParser parser;
    HandlerBase errors;
    // HandlerBase throws on a fatal error, so a damaged document would surface as an exception in
    // the parse below.
    parser.setErrorHandler(&errors);
    XercesArchiveInputSource source(W(path), L"content.xml");
    ASSERT_NO_THROW(parser.parse(source));
    // The parser owns the document, so it is not released here and is valid only as long as the
    // parser.
    DOMDocument* document = parser.getDocument();
    ASSERT_NE(document, nullptr);
    DOMNodeList* items = document->getElementsByTagName(u"item");
    ASSERT_EQ(items->getLength(), 5000u);
    EXPECT_EQ(std::u16string(items->item(4999)->getTextContent()), u"Texto n\u00famero 4999");

    // A missing entry: the library reports a source it cannot open.
    XercesDOMParser missing;
    missing.setErrorHandler(&errors);
    XercesArchiveInputSource absent(W(path), L"Content.xml");
    EXPECT_ANY_THROW(missing.parse(absent));
}

TEST(ZipArchive, EntriesAreListedByIndependentReaders)
{
    ardotest::TempDir dir;
    const std::string path = dir / "package.zip";
    // Opening for writing must replace this file, not try to read it as an archive.
    ardotest::WriteFile(path, "an old file that is not a zip");
    ardotest::WriteFile(dir / "content.pdf", "%PDF-1.4 pretend");
    {
        TwZip zip(W(path), true);
        {
            const std::vector<uint8_t> xml = {'<', 'a', '/', '>'};
            EXPECT_TRUE(zip.AddBuffer(L"xml\\content.xml", xml));
        }  // the caller's bytes are gone before the archive is written
        EXPECT_TRUE(zip.AddBuffer(L"p\u00e1rrafo.xml", {'<', 'p', '/', '>'}));
        // The backslash in the first name was turned into a slash, so this is the same entry again
        // and is refused; the content checked below is still the first one.
        EXPECT_FALSE(zip.AddBuffer(L"xml/content.xml", {'x'}));
        // With an empty name the entry takes the file's own name, content.pdf, without its folder.
        EXPECT_TRUE(zip.AddFile(W(dir / "content.pdf"), L""));
        EXPECT_FALSE(zip.AddFile(W(dir / "missing.pdf"), L"missing.pdf"));
        EXPECT_TRUE(zip.Close());
    }

    if (const std::string unzip = Tool("unzip"); !unzip.empty()) {
        auto listing = ardotest::RunProcess({unzip, "-l", path});
        EXPECT_EQ(listing.exitCode, 0) << listing.output;
        EXPECT_NE(listing.output.find("xml/content.xml"), std::string::npos) << listing.output;
        EXPECT_NE(listing.output.find("content.pdf"), std::string::npos) << listing.output;
        // The refused duplicate and the missing file must leave no entry behind: five calls, three
        // files.
        EXPECT_NE(listing.output.find("3 files"), std::string::npos) << listing.output;
    }

    const std::vector<Entry> read = ReadWithLibarchive(path);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].name, "xml/content.xml");
    EXPECT_EQ(read[0].content, "<a/>");
    EXPECT_EQ(read[1].name, "p\xc3\xa1rrafo.xml");
    EXPECT_EQ(read[2].name, "content.pdf");
    EXPECT_EQ(read[2].content, "%PDF-1.4 pretend");
}

TEST(ZipArchive, FailuresAreReported)
{
    ardotest::TempDir dir;
    // libzip makes the file only when it writes the archive.
    TwZip nowhere(W(dir / "no/folder/a.zip"), true);
    nowhere.AddBuffer(L"a.xml", {'a'});
    EXPECT_FALSE(nowhere.Close());

    TwZip notThere(W(dir / "missing.zip"), false);
    // Opened without permission to create, a missing archive gives nothing to add to.
    EXPECT_FALSE(notThere.AddBuffer(L"a.xml", {'a'}));

    // The folder goes before the archive is written: Close reports it.
    boost::filesystem::create_directory(dir / "doomed");
    TwZip zip(W(dir / "doomed/a.zip"), true);
    // Succeeds because nothing is written to disk yet, so a caller has to check Close to know
    // whether the archive exists.
    EXPECT_TRUE(zip.AddBuffer(L"a.xml", {'a'}));
    boost::filesystem::remove_all(dir / "doomed");
    EXPECT_FALSE(zip.Close());
}

TEST(FormatTarget, WritesTabsAndLineBreaksAsReferences)
{
    // This test does not use the XML fixture, so it starts and ends Xerces itself; the targets
    // inside the loop are destroyed before Terminate.
    XMLPlatformUtils::Initialize();
    // Written literally, these characters would not survive a reader: XML turns CR LF into LF, and
    // tabs and line breaks in attribute values into spaces. As references they are kept.
    const std::pair<std::string, std::string> cases[] = {
        {"a\tb\r\n", "a&#x9;b&#xD;&#xA;"},
        {"plain text", "plain text"},
        {"\n", "&#xA;"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) {
        ArdoXercesMemBufFormatTarget target;
        target.writeChars(reinterpret_cast<const XMLByte*>(in.data()), in.size(), nullptr);
        // The string is built from the reported length, so it does not depend on a terminator, and
        // the empty case has to report a length of 0.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen()), out);
    }
    XMLPlatformUtils::Terminate();
}

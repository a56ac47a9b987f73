// Times the Corvel package export of a 50-page document against libzip alone
// writing the same members into a zip in the same run. Not a test: a person
// runs it, best on an optimised build without sanitizers.
//
//     corvel-bench [--pages N] [--runs R]
//
// Each page holds a text frame with a few paragraphs and a 4 x 3 table in
// its story, and a graphic frame; the package also carries a 2 MB file as
// its PDF. Each side runs R times (default 5); the best time counts. The
// export side is the whole writer (stories, layout, serialising, zip), and
// its split into building the XML and writing the package is printed too;
// the libzip side adds the members the export produced, from memory, and
// closes.

#include "CTwDLXMLGenerator.h"
#include "../../support/BenchSupport.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "HostSession.h"
#include "HostUtils.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "ILayout.h"
#include "ISession.h"
#include "ITextModel.h"
#include "InterfacePtr.h"

#include <boost/filesystem.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <archive.h>
#include <archive_entry.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

IDataBase* MakeDocument(int pages)
{
    InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
    InterfacePtr<IDocFileHandler> files(static_cast<IDocFileHandler*>(app->QueryInterface(IID_IDOCFILEHANDLER)));
    IDataBase* db = files->NewDocument(PMString("Bench")).GetDataBase();
    InterfacePtr<ISpreadList> spreads(db, db->GetRootUID(), IID_ISPREADLIST);
    const std::wstring paragraph =
        L"The quick brown fox jumps over the lazy dog while the editor checks the page proofs once more.\r";
    for (int p = 0; p < pages; ++p) {
        const UID spread = p == 0 ? spreads->GetNth(0) : HostLayout::NewSpread(db);
        if (p > 0)
            HostLayout::AddPage(db, spread);
        const UID layer = HostLayout::GetSpreadLayer(db, spread, kInvalidUID);
        std::wstring text;
        for (int i = 0; i < 8; ++i)
            text += paragraph;
        const UID frame = HostLayout::NewTextFrame(db, layer, PMRect(36, 36, 576, 500), 2, text);
        const UID story = HostLayout::GetStoryOfFrame(db, frame);
        HostLayout::NewTable(db, story, static_cast<int32_t>(paragraph.size()), 4, 3);
        HostLayout::NewGraphicFrame(db, layer, PMRect(36, 520, 300, 750));
    }
    return db;
}

std::vector<char> ReadMember(const std::string& archivePath, const std::string& name)
{
    std::vector<char> bytes;
    archive* reader = archive_read_new();
    archive_read_support_format_zip(reader);
    archive_read_open_filename(reader, archivePath.c_str(), 10240);
    archive_entry* header = nullptr;
    while (archive_read_next_header(reader, &header) == ARCHIVE_OK) {
        if (name != archive_entry_pathname(header))
            continue;
        char buffer[65536];
        for (la_ssize_t n; (n = archive_read_data(reader, buffer, sizeof buffer)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + n);
    }
    archive_read_free(reader);
    return bytes;
}

bool WriteWithLibzip(const std::string& path, const std::vector<std::pair<std::string, std::vector<char>>>& members,
                     const std::string& pdf)
{
    boost::filesystem::remove(path);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr)
        return false;
    for (const auto& [name, bytes] : members) {
        void* copy = std::malloc(std::max<size_t>(bytes.size(), 1));
        std::memcpy(copy, bytes.data(), bytes.size());
        zip_source_t* source = zip_source_buffer(archive, copy, bytes.size(), 1);
        zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    }
    zip_file_add(archive, "content.pdf", zip_source_file(archive, pdf.c_str(), 0, -1), ZIP_FL_ENC_UTF_8);
    return zip_close(archive) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    int pages = 50;
    int runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--pages") == 0)
            pages = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::atoi(argv[i + 1]);
    }
    xercesc::XMLPlatformUtils::Initialize();
    int result = 0;
    {
        HostSession session;
        IDataBase* db = MakeDocument(pages);
        const boost::filesystem::path dir = boost::filesystem::temp_directory_path() /
                                            boost::filesystem::unique_path("corvel-bench-%%%%%%");
        boost::filesystem::create_directories(dir);
        const std::string pdf = (dir / "Bench.pdf").string();
        {
            std::vector<char> bytes(2 << 20);
            std::mt19937 random(7);
            for (char& b : bytes)
                b = static_cast<char>(random());
            std::ofstream(pdf, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        const std::string package = (dir / "Bench.zip").string();
        bool exported = true;
        // The split of the quickest run: building the XML from the document,
        // and writing the package (serialising, deflating, the zip).
        double quickest = 1e300;
        double xmlPart = 0;
        double packagePart = 0;
        const ardobench::Timing exportTime = ardobench::BestOf(runs, [&] {
            const double start = ardobench::ProcessorSeconds();
            CTwDLXMLGenerator generator(nullptr, UIDRef(db, db->GetRootUID()));
            generator.WriteStories();
            generator.WriteLayout(L"Bench.pdf");
            const double built = ardobench::ProcessorSeconds();
            exported = generator.WritePackage(boost::filesystem::path(package).wstring(),
                                              boost::filesystem::path(pdf).wstring()) && exported;
            const double written = ardobench::ProcessorSeconds();
            if (written - start < quickest) {
                quickest = written - start;
                xmlPart = built - start;
                packagePart = written - built;
            }
        });
        std::vector<std::pair<std::string, std::vector<char>>> members;
        for (const char* name : {"character.xml", "paragraph.xml", "content.xml"})
            members.emplace_back(name, ReadMember(package, name));
        const std::string plain = (dir / "Plain.zip").string();
        bool zipped = true;
        const ardobench::Timing zipTime = ardobench::BestOf(runs, [&] { zipped = WriteWithLibzip(plain, members, pdf) && zipped; });

        std::printf("pages %d, content.xml %zu bytes, package %ju bytes\n", pages, members[2].second.size(),
                    static_cast<uintmax_t>(boost::filesystem::file_size(package)));
        std::printf("Corvel export  %.3f s (best of %d)%s\n", exportTime.seconds, runs, exported ? "" : "  FAILED");
        std::printf("  of which     XML %.3f s, package %.3f s (processor time of the quickest run)\n", xmlPart,
                    packagePart);
        std::printf("libzip alone   %.3f s (best of %d)%s\n", zipTime.seconds, runs, zipped ? "" : "  FAILED");
        std::printf("ratio          %.2f (processor time: %.2f)\n", exportTime.seconds / zipTime.seconds,
                    exportTime.processor / zipTime.processor);
        boost::filesystem::remove_all(dir);
        result = exported && zipped ? 0 : 1;
    }
    xercesc::XMLPlatformUtils::Terminate();
    return result;
}

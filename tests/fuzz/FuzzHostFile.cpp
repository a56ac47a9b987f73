// The stand-in host's document file. The first byte chooses the form of the
// rest: 0 a whole file as it is; otherwise the data of a file, to which a
// correct header (with its checksums) is put, so that the object table and
// the data of every interface are reached. A file that loads is read into
// every implementation (the host's and ArdoModel's), its pages are listed
// as the host numbers them, and it is saved and loaded again: the second
// load must hold the same data.

#include "FuzzHostDocument.h"
#include "FuzzSupport.h"
#include "HostDataBase.h"
#include "HostDocumentFile.h"
#include "HostDump.h"
#include "IDocumentStructure.h"
#include "InterfacePtr.h"

#include <boost/crc.hpp>

#include <cstdio>
#include <cstdlib>

namespace {

void Put(HostBytes& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t Crc32(const uint8_t* data, size_t size)
{
    boost::crc_32_type crc;
    crc.process_bytes(data, size);
    return crc.checksum();
}

HostBytes WithHeader(const uint8_t* payload, size_t size)
{
    HostBytes file{'A', 'R', 'D', 'O', 'H', 'D', 'O', 'C'};
    Put(file, 1, 4);
    Put(file, 0, 4);
    Put(file, size, 8);
    Put(file, Crc32(payload, size), 4);
    Put(file, Crc32(file.data(), file.size()), 4);
    file.insert(file.end(), payload, payload + size);
    return file;
}

void ListPages(IDataBase* db)
{
    const UIDRef root(db, db->GetRootUID());
    InterfacePtr<IPageList> pages(root, IID_IPAGELIST);
    if (!pages)
        return;
    for (int32_t i = 0; i < pages->Count() && i < 64; ++i) {
        PMString text;
        pages->GetPageString(pages->GetNth(i), &text, true, false, 0, true);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::Init();
    (void)ardofuzz::TheHostDocument();  // the session, with ArdoModel's classes
    ardofuzz::Input input(data, size);
    const bool raw = input.Byte() == 0;
    const HostBytes file = raw ? HostBytes(input.Here(), input.Here() + input.Left())
                               : WithHeader(input.Here(), input.Left());

    std::string error;
    std::unique_ptr<HostDataBase> loaded = HostDocumentFile::Parse(file, error);
    if (!loaded)
        return 0;
    // Listing the pages may make interfaces the file lacked: before the dump.
    ListPages(loaded.get());
    const std::string first = HostDumpDocument(loaded.get());

    const std::string path = ardofuzz::FreshFolder("document") + "/saved.indd";
    if (!HostDocumentFile::Write(*loaded, path, error)) {
        std::fprintf(stderr, "a loaded document cannot be saved: %s\n", error.c_str());
        std::abort();
    }
    std::unique_ptr<HostDataBase> again = HostDocumentFile::Read(path, error);
    if (!again) {
        std::fprintf(stderr, "a saved document cannot be loaded: %s\n", error.c_str());
        std::abort();
    }
    const std::string second = HostDumpDocument(again.get());
    if (second != first) {
        size_t at = 0;
        while (at < first.size() && at < second.size() && first[at] == second[at])
            ++at;
        const size_t line = first.rfind('\n', at) == std::string::npos ? 0 : first.rfind('\n', at) + 1;
        std::fprintf(stderr, "a saved document loads with other data:\n  loaded: %s\n  saved:  %s\n",
                     first.substr(line, first.find('\n', at) - line).c_str(),
                     second.substr(line, second.find('\n', at) - line).c_str());
        std::abort();
    }
    return 0;
}

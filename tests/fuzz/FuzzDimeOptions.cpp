// The options of a received DIME attachment ("name:size"), which name the
// file the attachment is saved as. The runtime hands the options over as it
// reads them: their bytes and a NUL, in memory of the context (none at all
// when the record has no options). The input's first two bytes say how many
// of the following bytes are the options; the rest is the attachment's data.
// A name comes only from a well-formed option (a 4-byte header and exactly
// the text it declares), and the file lands inside the target folder under
// a plain name.

#include "FuzzSupport.h"
#include "SoapAttachments.h"
#include "TwUTF8Conv.h"

#include <stdsoap2.h>

#include <boost/filesystem/operations.hpp>

#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool condition, const char* what, const std::wstring& name)
{
    if (!condition) {
        std::fprintf(stderr, "attachment name \"%s\": %s\n", TwUTF8Conv::Narrow(name).c_str(), what);
        std::abort();
    }
}

void CheckPlain(const std::wstring& name)
{
    if (name.empty())
        return;
    Check(name.find(L'/') == std::wstring::npos, "holds a folder separator", name);
    Check(name != L"." && name != L"..", "names a folder", name);
    Check(name.find(L'\0') == std::wstring::npos, "holds a NUL", name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::Init();
    ardofuzz::Input input(data, size);
    const size_t wanted = input.Byte() | static_cast<size_t>(input.Byte()) << 8;
    const size_t count = wanted < input.Left() ? wanted : input.Left();
    const std::string field(reinterpret_cast<const char*>(input.Here()), count);
    ardofuzz::Input rest(input.Here() + count, input.Left() - count);
    const std::string body = rest.Rest();

    struct soap* soap = soap_new();
    char* options = nullptr;
    if (count > 0) {
        options = static_cast<char*>(soap_malloc(soap, count + 1));
        field.copy(options, count);
        options[count] = '\0';
    }

    int64_t announced = 0;
    const std::wstring name = TwAttachmentFileName(options, announced);
    CheckPlain(name);
    const size_t declared = count >= 4 ? (static_cast<unsigned char>(field[2]) << 8 | static_cast<unsigned char>(field[3])) : 0;
    if (count < 4 + declared || field.find('\0', 4) < 4 + declared)
        Check(name.empty(), "comes from a malformed option", name);

    const std::string folder = ardofuzz::FreshFolder("dime");
    {
        SoapUserContext files(TwUTF8Conv::Wide(folder));
        soap->user = &files;
        TwInstallAttachmentCallbacks(soap);
        if (void* handle = soap->fdimewriteopen(soap, "id", "application/octet-stream", options)) {
            if (soap->fdimewrite(soap, handle, body.data(), body.size()) == SOAP_OK)
                soap->fdimewriteclose(soap, handle);
            else
                files.DiscardOpenFiles();
        }
        for (const std::wstring& received : files.fReceivedFiles) {
            const boost::filesystem::path path(TwUTF8Conv::Narrow(received));
            Check(path.parent_path() == folder, "was saved outside the target folder", received);
            CheckPlain(path.filename().wstring());
        }
        soap->user = nullptr;
    }
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
    return 0;
}

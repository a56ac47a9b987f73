// The options of a received DIME attachment ("name:size"), which name the
// file the attachment is saved as. The runtime hands the options over as a
// buffer of exactly their bytes and a terminating NUL (none at all when the
// record has no options); the input is those bytes, the first byte choosing
// how much of the input they take (the rest is the attachment's data). The
// file must land inside the target folder, under a plain name.

#include "FuzzSupport.h"
#include "SoapAttachments.h"
#include "TwUTF8Conv.h"

#include <stdsoap2.h>

#include <boost/filesystem/operations.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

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
    std::unique_ptr<char[]> options;
    if (count > 0) {
        options.reset(new char[count + 1]);
        std::memcpy(options.get(), input.Here(), count);
        options[count] = '\0';
    }
    ardofuzz::Input rest(input.Here() + count, input.Left() - count);
    const std::string body = rest.Rest();

    int64_t announced = 0;
    CheckPlain(TwAttachmentFileName(options.get(), announced));

    const std::string folder = ardofuzz::FreshFolder("dime");
    struct soap* soap = soap_new();
    {
        SoapUserContext files(TwUTF8Conv::Wide(folder));
        soap->user = &files;
        TwInstallAttachmentCallbacks(soap);
        if (void* handle = soap->fdimewriteopen(soap, "id", "application/octet-stream", options.get())) {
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

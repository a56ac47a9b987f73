// The desktop client's answer to the session call ("cdl:GetDatosSesion"),
// as the connection delivers it; what the model's start-up takes from it
// goes where the start-up puts it: the user's name names the user's local
// repository, which is a folder inside the local folder or none at all.

#include "DLClientServerCall.h"
#include "FuzzContent.h"
#include "FuzzSoapWire.h"
#include "FuzzSupport.h"
#include "TwLocalFolder.h"
#include "TwUTF8Conv.h"

#include <boost/filesystem/operations.hpp>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::InitContent();
    static const std::string local = ardofuzz::ProcessFolder() + "/local";
    cdl__DatosSesion_Response session{};
    int status = SOAP_OK;
    {
        DLClientServerCall call(1);
        ardofuzz::AttachWire(&call, std::string(reinterpret_cast<const char*>(data), size));
        status = call.GetDatosSesion(session);
    }
    if (status != SOAP_OK || session.m_nIDUsuario < 1)
        return 0;
    try {
        const std::string folder = TwUTF8Conv::Narrow(TwGetLocalFolderIn(TwUTF8Conv::Wide(local), session.m_sUsuario));
        if (boost::filesystem::path(folder).parent_path() != boost::filesystem::path(local)) {
            std::fprintf(stderr, "the user's repository %s is not inside the local folder\n", folder.c_str());
            std::abort();
        }
    } catch (const std::exception&) {
        // A name that is no folder's name: no repository.
    }
    ardofuzz::ClearFolder(local);
    return 0;
}

/*
 * Runs the general start-up on every call, but starts the XML library and rewrites the client
 * configuration only once per process.
 */
#include "FuzzContent.h"

#include "FuzzSupport.h"
#include "TwUserProfile.h"

#include <xercesc/util/PlatformUtils.hpp>

#include <boost/filesystem/operations.hpp>

#include <fstream>
#include <mutex>

namespace ardofuzz {

void InitContent()
{
    static std::once_flag once;
    Init();
    std::call_once(once, [] {
        xercesc::XMLPlatformUtils::Initialize();
        // An ofstream creates the file but not its folder, so the folder comes first.
        boost::filesystem::create_directories(TwGetConfigFolder());
        std::ofstream config(TwGetConfigFolder() + "/ArdoClient.cfg");
        config << "[HOST]\nHost=127.0.0.1\nPort=1\nConnectTimeout=1\n";
    });
}

}  // namespace ardofuzz

// Writes log records the way a plug-in does, for the log tests:
//   log_probe ui|model [--thread] [--debug] MESSAGE...
// Each MESSAGE (UTF-8) becomes one info record.

#include "ArdoLog.h"
#include "ArdoPluginKind.h"
#include "TwUTF8Conv.h"

#include <cstring>
#include <iostream>
#include <thread>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    ArdoSetPluginKind(std::strcmp(argv[1], "model") == 0 ? ArdoPluginKind::Model : ArdoPluginKind::UI);
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--thread") == 0) {
            std::thread worker([] { ARDO_LOG(info) << L"from worker"; });
            worker.join();
        } else if (std::strcmp(argv[i], "--debug") == 0) {
            ARDO_LOG(debug) << L"debug record";
        } else {
            ARDO_LOG(info) << TwUTF8Conv::Wide(argv[i]);
        }
    }
    std::cout << ArdoLogFilePath() << std::endl;
    return 0;
}

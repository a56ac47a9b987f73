// Reports errors through the error manager the way a plug-in does, for the
// tests of the logged reports:
//   error_probe ui|model report|soap-null [RESOURCES]
// "report" reports code 7 with a detail and two information entries;
// "soap-null" reports the fault of a null SOAP context with an additional
// text. With RESOURCES the Spanish catalogue of that folder is used.
// Prints the log file's path.

#include "ArdoErrorManager.h"
#include "ArdoLog.h"
#include "ArdoPluginKind.h"
#include "TwTranslate.h"

#include <cstring>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    ArdoSetPluginKind(std::strcmp(argv[1], "model") == 0 ? ArdoPluginKind::Model : ArdoPluginKind::UI);
    if (argc > 3)
        TwSetUILocale("es", "ArdoClient", argv[3]);
    ARDO_LOG(info) << L"probe started";

    ArdoErrorManager* manager = ArdoErrorManager::GetInstance();
    if (std::strcmp(argv[2], "report") == 0)
        manager->ReportError(7, L"Connection lost", {{1, L"first"}, {2, L"second"}});
    else if (std::strcmp(argv[2], "soap-null") == 0)
        manager->ReportSoapFaultWithInfo(nullptr, L"while checking out");
    else
        return 2;
    std::cout << ArdoLogFilePath() << std::endl;
    return 0;
}

// demo-tour --home RUN_HOME --out DIR [--skip-pending] [--step NAME]...
// demo-tour --free-port | --list
//
// Walks through the README in the running demo (scripts/run.sh --tour, see
// DemoTour.h). --free-port prints a free loopback port (the run's mini
// servers take them in the test command); --list names the steps, those
// pending a fix with the reason.

#include "DemoTour.h"

#include <iostream>
#include <string>

namespace {

int Usage()
{
    std::cerr << "usage: demo-tour --home RUN_HOME --out DIR [--skip-pending] [--step NAME]...\n"
                 "       demo-tour --free-port | --list\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    ardodemo::TourRun run;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--free-port") {
            const int port = ardodemo::FreeLoopbackPort();
            if (port <= 0)
                return 1;
            std::cout << port << std::endl;
            return 0;
        } else if (argument == "--list") {
            for (const std::string& name : ardodemo::TourStepNames()) {
                std::cout << name;
                for (const auto& [pending, why] : ardodemo::PendingTourSteps())
                    if (pending == name)
                        std::cout << " (pending: " << why << ")";
                std::cout << "\n";
            }
            return 0;
        } else if (argument == "--home" && hasValue) {
            run.home = argv[++i];
        } else if (argument == "--out" && hasValue) {
            run.out = argv[++i];
        } else if (argument == "--step" && hasValue) {
            run.only.insert(argv[++i]);
        } else if (argument == "--skip-pending") {
            run.skipPending = true;
        } else {
            return Usage();
        }
    }
    if (run.home.empty() || run.out.empty())
        return Usage();
    run.say = [](const std::string& line) { std::cout << line << std::endl; };
    return ardodemo::RunDemoTour(run) ? 0 : 1;
}

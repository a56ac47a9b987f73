// Runs the demo's round trip through two running clients (see
// DemoRoundTrip.h) and prints one line per step:
//
//     demo-round-trip --publication FOLDER --store FOLDER
//                     --first USER:MINI_PORT:HOME --second USER:MINI_PORT:HOME [--wait SECONDS]
//                     [--measure ENDPOINT --first-pid-file FILE]
//
// HOME is the client's home folder; its shell reads script requests from
// HOME/shell-requests and answers in HOME/shell-answers. With --measure
// (the stand-in server's endpoint) the first user's check-out and check-in
// also say their time and the memory of that user's shell (whose process id
// is in the file) beside a bare transfer of the same bytes (DemoMeasure.h).
// Exit status 0 when the whole round trip succeeded, 1 when a step failed,
// 2 for bad arguments.

#include "DemoMeasure.h"
#include "DemoRoundTrip.h"

#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <string>

namespace {

int Usage()
{
    std::cerr << "usage: demo-round-trip --publication FOLDER --store FOLDER\n"
                 "                       --first USER:MINI_PORT:HOME --second USER:MINI_PORT:HOME [--wait SECONDS]\n"
                 "                       [--measure ENDPOINT --first-pid-file FILE]\n";
    return 2;
}

bool ParseClient(const std::string& text, ardodemo::DemoClient& client)
{
    const auto first = text.find(':');
    const auto second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos)
        return false;
    client.user = text.substr(0, first);
    client.miniPort = std::atoi(text.substr(first + 1, second - first - 1).c_str());
    client.home = text.substr(second + 1);
    client.requests = client.home / "shell-requests";
    client.answers = client.home / "shell-answers";
    return !client.user.empty() && client.miniPort > 0 && !client.home.empty();
}

}  // namespace

int main(int argc, char** argv)
{
    const int child = ardodemo::RunBareTransferChild(argc, argv);
    if (child >= 0)
        return child;
    ardodemo::DemoRun run;
    ardodemo::DemoMeasure measure;
    bool first = false;
    bool second = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const std::string value = argv[++i];
        if (argument == "--publication")
            run.publication = value;
        else if (argument == "--store")
            run.store = value;
        else if (argument == "--first")
            first = ParseClient(value, run.first);
        else if (argument == "--second")
            second = ParseClient(value, run.second);
        else if (argument == "--wait")
            run.waitSeconds = std::atoi(value.c_str());
        else if (argument == "--measure")
            measure.endpoint = value;
        else if (argument == "--first-pid-file")
            measure.shellPidFile = value;
        else
            return Usage();
    }
    if (!first || !second || run.publication.empty() || run.store.empty() || run.waitSeconds <= 0 ||
        measure.endpoint.empty() != measure.shellPidFile.empty())
        return Usage();
    if (!measure.endpoint.empty()) {
        try {
            measure.facts = ardodemo::DemoFacts::Read(run.publication);
        } catch (const std::exception& error) {
            std::cerr << "demo-round-trip: " << error.what() << "\n";
            return 1;
        }
        measure.scratch = run.first.home;
        measure.store = run.store;
        run.measure = [&measure](const std::string& step, const std::function<void()>& request) {
            return measure.Step(step, request);
        };
    }
    run.say = [](const std::string& line) { std::cout << line << std::endl; };
    return ardodemo::RunDemoRoundTrip(run).ok ? 0 : 1;
}

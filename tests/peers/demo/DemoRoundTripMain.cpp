// Runs the demo's round trip through two running clients (see
// DemoRoundTrip.h) and prints one line per step:
//
//     demo-round-trip --publication FOLDER --store FOLDER
//                     --first USER:MINI_PORT:HOME --second USER:MINI_PORT:HOME [--wait SECONDS]
//
// HOME is the client's home folder; its shell reads script requests from
// HOME/shell-requests and answers in HOME/shell-answers. Exit status 0 when
// the whole round trip succeeded, 1 when a step failed, 2 for bad arguments.

#include "DemoRoundTrip.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

int Usage()
{
    std::cerr << "usage: demo-round-trip --publication FOLDER --store FOLDER\n"
                 "                       --first USER:MINI_PORT:HOME --second USER:MINI_PORT:HOME [--wait SECONDS]\n";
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
    ardodemo::DemoRun run;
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
        else
            return Usage();
    }
    if (!first || !second || run.publication.empty() || run.store.empty() || run.waitSeconds <= 0)
        return Usage();
    run.say = [](const std::string& line) { std::cout << line << std::endl; };
    return ardodemo::RunDemoRoundTrip(run).ok ? 0 : 1;
}

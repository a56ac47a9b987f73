#include "HostShellRequests.h"

#include "HostScriptStep.h"

#include <fstream>

ShellRequestFile::ShellRequestFile(std::string requests, std::string answers)
    : fRequests(std::move(requests)), fAnswers(std::move(answers))
{
}

void ShellRequestFile::Poll()
{
    std::ifstream input(fRequests, std::ios::binary);
    if (!input || !input.seekg(fOffset))
        return;
    std::string added((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    fOffset += static_cast<long long>(added.size());
    fPending += added;
    for (size_t end = fPending.find('\n'); end != std::string::npos; end = fPending.find('\n')) {
        std::string line = fPending.substr(0, end);
        fPending.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        std::string answer;
        const bool ok = RunScriptStep(line, &answer);
        std::ofstream(fAnswers, std::ios::app) << (ok ? "ok: " : "error: ") << answer << std::endl;
    }
}

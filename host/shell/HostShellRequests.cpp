/*
 * Follows a growing request file by byte offset: each Poll opens it anew, and only fOffset and the
 * partial line kept in fLines carry over to the next call.
 */
#include "HostShellRequests.h"

#include "HostScriptStep.h"

#include <cstdio>
#include <fstream>
#include <vector>

namespace {

// The most bytes taken from the request file at one poll: a writer that
// adds faster than the shell runs its lines is read in turns.
constexpr size_t kMostPerPoll = 1 << 20;

}  // namespace

ShellRequestFile::ShellRequestFile(std::string requests, std::string answers)
    : fRequests(std::move(requests)), fAnswers(std::move(answers))
{
}

void ShellRequestFile::Poll()
{
    // A file that cannot be opened yet just ends this poll; the next one tries again from the same
    // offset.
    std::ifstream input(fRequests, std::ios::binary);
    if (!input || !input.seekg(fOffset))
        return;
    std::vector<char> added(kMostPerPoll);
    input.read(added.data(), static_cast<std::streamsize>(added.size()));
    const size_t count = static_cast<size_t>(input.gcount());
    // Counts the bytes of an unfinished line too, as fLines already has them. With 1,500,000 bytes
    // waiting, one poll takes 1,048,576 and the next 451,424.
    fOffset += static_cast<long long>(count);
    fLines.Add(
        added.data(), count,
        [this](std::string line) {
            if (line.empty())
                return;
            std::string answer;
            const bool ok = RunScriptStep(line, &answer);
            // The temporary stream closes with this statement, so the answer is written out before
            // the next line runs.
            std::ofstream(fAnswers, std::ios::app) << (ok ? "ok: " : "error: ") << answer << std::endl;
        },
        [this](size_t bytes) {
            const std::string answer = "a request of " + std::to_string(bytes) + " bytes is longer than " +
                                       std::to_string(kHostMaxInputLine) + " and is not run";
            std::fprintf(stderr, "ardo-host: script: %s\n", answer.c_str());
            std::ofstream(fAnswers, std::ios::app) << "error: " << answer << std::endl;
        });
}

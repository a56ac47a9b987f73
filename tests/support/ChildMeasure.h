#pragma once

// Runs a step of a program a person runs (a benchmark, the big round trip)
// in a child process of its own, so that the step's peak memory (the
// child's maximum resident set) is its own: the child is the same program
// started with other arguments, and prints its time in seconds (and
// optionally its own peak in KiB) on its first line.

#include <boost/filesystem.hpp>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace ardobench {

inline double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Measure {
    double seconds = 0;
    long peakKiB = 0;
};

// Runs this program with the arguments; its printed time and its peak.
inline bool RunChild(const std::vector<std::string>& arguments, Measure& measure)
{
    std::vector<char*> argv;
    std::string self = boost::filesystem::read_symlink("/proc/self/exe").string();
    argv.push_back(self.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return false;
    }
    std::string output;
    char buffer[256];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    // A child may print its own peak after its time; otherwise its maximum
    // resident set is taken.
    const int fields = std::sscanf(output.c_str(), "%lf %ld", &measure.seconds, &measure.peakKiB);
    if (fields < 1)
        return false;
    if (fields < 2)
        measure.peakKiB = usage.ru_maxrss;
    return true;
}

// Runs the child and keeps the best time and the largest peak.
inline bool RunChildBest(const std::vector<std::string>& arguments, Measure& best)
{
    Measure once;
    if (!RunChild(arguments, once))
        return false;
    best.seconds = std::min(best.seconds, once.seconds);
    best.peakKiB = std::max(best.peakKiB, once.peakKiB);
    return true;
}

}  // namespace ardobench

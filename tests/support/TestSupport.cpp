/*
 * Gives tests temporary folders, a HOME of their own, whole-file reads and writes, child processes
 * with captured output, and loopback ports. The two folder classes tie clean-up to object
 * lifetime: ScopedHome owns a TempDir and points HOME at it, so programs started meanwhile by
 * RunProcess inherit that HOME unless their extra variables replace it. File helpers throw when a
 * file cannot be opened, while process results and listening failures come back as values.
 */
#include "TestSupport.h"

#include <boost/filesystem.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = boost::filesystem;

namespace ardotest {

TempDir::TempDir(const std::string& tag)
{
    const fs::path base = fs::temp_directory_path() / fs::unique_path(tag + "-%%%%-%%%%-%%%%");
    fs::create_directories(base);
    fPath = base.string();
}

TempDir::~TempDir()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    boost::system::error_code ec;
    fs::remove_all(fPath, ec);
}

ScopedHome::ScopedHome() : fDir("home")
{
    const char* previous = std::getenv("HOME");
    // An unset HOME is remembered apart from an empty one, so the destructor can unset it again.
    fHadPrevious = previous != nullptr;
    if (fHadPrevious)
        fPrevious = previous;
    setenv("HOME", fDir.Path().c_str(), 1);
}

ScopedHome::~ScopedHome()
{
    // This runs before fDir is destroyed, so HOME no longer names the folder when it is removed.
    if (fHadPrevious)
        setenv("HOME", fPrevious.c_str(), 1);
    else
        unsetenv("HOME");
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path);
    out << content;
}

std::vector<std::string> ListFolder(const std::string& path)
{
    std::vector<std::string> names;
    // A missing folder gives an empty list; the iterator would throw on it.
    if (!fs::is_directory(path))
        return names;
    for (const auto& entry : fs::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
                         int timeoutSeconds)
{
    ProcessResult result;
    int pipeFds[2];
    // Close-on-exec drops both pipe ends in the new program; the dup2 copies on 1 and 2 lack the
    // flag and stay open.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");

    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> args;
        for (const auto& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only when execv fails; _exit skips the exit handlers and stream buffers copied
        // from the parent.
        _exit(127);
    }
    // While the parent held this write end, read would never report end of output.
    close(pipeFds[1]);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    char buffer[4096];
    bool timedOut = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd pfd{pipeFds[0], POLLIN, 0};
        // Waits at most a second per round: with 2500 ms left it polls for 1000, then rechecks the
        // deadline. A timeout or interrupted poll just loops.
        const int ready = poll(&pfd, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready <= 0)
            continue;
        const ssize_t n = read(pipeFds[0], buffer, sizeof(buffer));
        if (n <= 0)
            break;
        result.output.append(buffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    if (timedOut)
        kill(pid, SIGKILL);

    int status = 0;
    waitpid(pid, &status, 0);
    // Tested first, since the kill above would otherwise show as 128 + 9 = 137.
    if (timedOut)
        result.exitCode = -2;
    else if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.exitCode = 128 + WTERMSIG(status);
    return result;
}

std::string RuntimeDir() { return ARDO_RUNTIME_DIR; }
std::string SourceDir() { return ARDO_SOURCE_DIR; }

int ClosedLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    // The port stays zero, so bind picks a free one and getsockname reads it back.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

int ListenOnLoopback(int backlog, int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The checks run in order and stop at the first failure; port is written only on success.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd, backlog) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace ardotest

#pragma once

// The host shell as a process of its own, for tests: started with its
// arguments, a home folder and a language, its output (standard output and
// error together) kept in a file; killed when the object goes unless it
// ended before.

#include "TestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/socket.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace ardotest {

// Waits up to 120 s (or `within`) for the condition (a shell starts slowly
// under the sanitizers on a loaded machine); false when it never held.
template <class Condition>
bool Eventually(Condition condition, std::chrono::seconds within = std::chrono::seconds(120))
{
    const auto limit = std::chrono::steady_clock::now() + within;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class ShellProcess {
public:
    // `withDisplay` false runs the shell without the X display of this
    // process (no window can then block it).
    ShellProcess(const std::vector<std::string>& arguments, const std::string& home, const std::string& language = "C",
                 bool withDisplay = true)
        : fOutput(fDir / "output.txt")
    {
        std::vector<std::string> argv{ardotest::RuntimeDir() + "/ardo-host"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> args;
        for (std::string& argument : argv)
            args.push_back(argument.data());
        args.push_back(nullptr);
        std::vector<std::string> variables{"HOME=" + home, "LANG=" + language};
        for (char** variable = environ; *variable != nullptr; ++variable)
            if (std::strncmp(*variable, "HOME=", 5) != 0 && std::strncmp(*variable, "LANG=", 5) != 0 &&
                std::strncmp(*variable, "LC_", 3) != 0 &&
                (withDisplay || std::strncmp(*variable, "DISPLAY=", 8) != 0))
                variables.emplace_back(*variable);
        std::vector<char*> env;
        for (std::string& variable : variables)
            env.push_back(variable.data());
        env.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, fOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // Not the stand-ins' sockets.
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        if (posix_spawn(&fPid, args[0], &actions, nullptr, args.data(), env.data()) != 0)
            fPid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ShellProcess()
    {
        if (fPid > 0) {
            ::kill(fPid, SIGKILL);
            waitpid(fPid, nullptr, 0);
        }
    }

    bool Running() const { return fPid > 0; }
    pid_t Pid() const { return fPid; }
    void Interrupt() const { ::kill(fPid, SIGINT); }
    // The exit status (128 + the signal when killed), -1 after 60 s.
    int Wait()
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        int status = 0;
        while (waitpid(fPid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > limit)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        fPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // The exit status when the shell ends within `limit` (a blocking wait on
    // a thread of its own), else -1 and the shell is killed.
    int WaitWithin(std::chrono::seconds limit)
    {
        std::promise<int> ended;
        std::future<int> status = ended.get_future();
        std::thread waiter([&] {
            int raw = 0;
            waitpid(fPid, &raw, 0);
            ended.set_value(WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw));
        });
        const bool done = status.wait_for(limit) == std::future_status::ready;
        if (!done)
            ::kill(fPid, SIGKILL);
        waiter.join();
        fPid = -1;
        return done ? status.get() : -1;
    }
    std::string Output() const { return ardotest::ReadFile(fOutput); }

private:
    ardotest::TempDir fDir{"shell"};
    std::string fOutput;
    pid_t fPid = -1;
};

// The windowed shell's input as a FIFO the test keeps open (--input PATH):
// lines go in one by one, each once what the last one did has been seen.
class ShellInput {
public:
    explicit ShellInput(const std::string& path) : fPath(path)
    {
        if (mkfifo(path.c_str(), 0600) == 0)
            fFd = open(path.c_str(), O_RDWR | O_NONBLOCK);
    }
    ~ShellInput()
    {
        if (fFd >= 0)
            close(fFd);
    }
    ShellInput(const ShellInput&) = delete;
    ShellInput& operator=(const ShellInput&) = delete;

    bool IsOpen() const { return fFd >= 0; }
    const std::string& Path() const { return fPath; }
    // True once the shell has read everything said so far.
    bool Drained() const
    {
        int waiting = 0;
        return fFd >= 0 && ioctl(fFd, FIONREAD, &waiting) == 0 && waiting == 0;
    }
    bool Say(const std::string& line) const
    {
        const std::string text = line + "\n";
        return write(fFd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    // Says the line and waits for the answer in what the shell says after it.
    bool Do(const ShellProcess& shell, const std::string& line, const std::string& answer) const
    {
        const size_t before = shell.Output().size();
        return Say(line) &&
               Eventually([&] { return shell.Output().find(answer, before) != std::string::npos; });
    }

private:
    std::string fPath;
    int fFd = -1;
};

// The home folder's client configuration for a shell whose plug-ins log in
// through the stand-in desktop client to the stand-in editorial server on
// those loopback ports (no mini server).
inline void WriteShellClientConfig(const std::string& home, int serverPort, int desktopPort, int receiveTimeout = 20)
{
    WriteFile(home + "/ArdoClient.cfg", "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(serverPort) +
                                            "\nLocalPort1=" + std::to_string(ClosedLoopbackPort()) +
                                            "\nLocalPort2=" + std::to_string(desktopPort) +
                                            "\nConnectTimeout=5\nReceiveTimeout=" + std::to_string(receiveTimeout) +
                                            "\n");
}

}  // namespace ardotest

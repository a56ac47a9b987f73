#pragma once

// Helpers shared by the test programs.

#include <map>
#include <string>
#include <vector>

namespace ardotest {

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempDir {
public:
    explicit TempDir(const std::string& tag = "ardo");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return fPath; }
    std::string operator/(const std::string& name) const { return fPath + "/" + name; }

private:
    std::string fPath;
};

// Points HOME at a fresh folder for the object's life.
class ScopedHome {
public:
    ScopedHome();
    ~ScopedHome();
    const std::string& Path() const { return fDir.Path(); }

private:
    TempDir fDir;
    std::string fPrevious;
    bool fHadPrevious;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
std::vector<std::string> ListFolder(const std::string& path);

struct ProcessResult {
    int exitCode = -1;
    std::string output;  // standard output and standard error, merged
};

// Runs a program with an argument vector (no shell), with extra environment
// variables, and waits for it, at most `timeoutSeconds`.
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& environment = {},
                         int timeoutSeconds = 120);

// A loopback port that nothing listens on (free when asked).
int ClosedLoopbackPort();

// A socket listening on a free loopback port with that backlog that never
// accepts (the caller closes it), and its port; -1 when none could be made.
int ListenOnLoopback(int backlog, int& port);

// The folder where the build puts the plug-ins and programs.
std::string RuntimeDir();
// The source tree's root.
std::string SourceDir();

}  // namespace ardotest

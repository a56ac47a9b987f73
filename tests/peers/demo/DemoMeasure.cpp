/*
 * Measures one request made through the client shell and sets it beside a bare transfer of the
 * same bytes. Step samples the shell's memory through /proc around the request, and only
 * afterwards starts the bare transfer, so that neither disturbs the other's figures.
 * RunBareTransferChild is the other end of that: it recognises the arguments Step passes to
 * RunChild and prints the seconds taken.
 */
#include "DemoMeasure.h"

#include "BareTransfers.h"
#include "ChildMeasure.h"
#include "DemoRoundTrip.h"
#include "TwUTF8Conv.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace ardodemo {

namespace {

// A "Vm..." figure of the process's status, in KiB (0 when unknown).
long StatusKiB(int pid, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const std::string key = std::string(field) + ":";
    // A line such as "VmRSS:   2048 kB" gives 2048: atol skips the blanks after the key and stops
    // at the unit.
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + key.size());
    return 0;
}

// Sets the process's peak resident set back to its current one.
bool ResetPeak(int pid)
{
    std::ofstream clear("/proc/" + std::to_string(pid) + "/clear_refs");
    clear << "5";
    // The stream buffers the text, so a refusal by the kernel reaches good() only after this
    // flush.
    clear.flush();
    return clear.good();
}

std::string Figure(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Megabytes(double kib) { return Figure("%.1f MB", kib / 1024.0); }

}  // namespace

std::string DemoMeasure::Step(const std::string& step, const std::function<void()>& request) const
{
    // Stays 0 when the file cannot be read; the request still runs and is timed, but the memory is
    // reported as unknown.
    int pid = 0;
    std::ifstream(shellPidFile) >> pid;
    const long before = pid > 0 ? StatusKiB(pid, "VmRSS") : 0;
    // If the reset fails, VmHWM covers the shell's whole life, and the printed line says so.
    const bool reset = pid > 0 && ResetPeak(pid);
    const double start = ardobench::Now();
    request();
    const double seconds = ardobench::Now() - start;
    const long peak = pid > 0 ? StatusKiB(pid, "VmHWM") : 0;

    const bool download = step == "check-out";
    fs::path file;
    ardobench::Measure bare;
    bool measured = false;
    if (download) {
        file = scratch / "bare-download.indd";
        measured = ardobench::RunChild({"--bare-download", endpoint, facts.serverName, file.string()}, bare);
    } else {
        // Looked up after the request, because the check-in is what stores this file; an empty
        // path skips the upload.
        file = StoredVersion(store, facts.document, 2, facts.serverName);
        measured = !file.empty() && ardobench::RunChild({"--bare-upload", endpoint, file.string()}, bare);
    }
    std::error_code error;
    // The size must be read before the downloaded copy is removed; an uploaded file belongs to the
    // store and stays.
    const auto bytes = measured ? fs::file_size(file, error) : 0;
    if (download)
        fs::remove(file, error);

    std::ostringstream line;
    line << "  " << step << ": " << Figure("%.2f s", seconds) << "; the shell's memory ";
    if (pid > 0)
        line << Megabytes(before) << " before, peak " << Megabytes(peak) << (reset ? " during it" : " since it started");
    else
        line << "unknown (no process id)";
    if (measured)
        line << "; bare " << (download ? "download" : "upload") << " of the same "
             << Megabytes(static_cast<double>(bytes) / 1024.0) << ": " << Figure("%.2f s", bare.seconds) << ", peak "
             << Megabytes(static_cast<double>(bare.peakKiB)) << "; time ratio "
             << Figure("%.2f", seconds / bare.seconds);
    else
        line << "; the bare " << (download ? "download" : "upload") << " failed";
    return line.str();
}

int RunBareTransferChild(int argc, char** argv)
{
    double seconds = 0;
    // The comma expression prints the time and yields exit code 0; a failed transfer prints
    // nothing and yields 1.
    if (argc == 5 && std::strcmp(argv[1], "--bare-download") == 0)
        return ardobench::BareDownload(argv[2], TwUTF8Conv::Wide(argv[3]), argv[4], seconds)
                   ? (std::printf("%.6f\n", seconds), 0)
                   : 1;
    if (argc == 4 && std::strcmp(argv[1], "--bare-upload") == 0)
        return ardobench::BareUpload(argv[2], argv[3], seconds) ? (std::printf("%.6f\n", seconds), 0) : 1;
    return -1;
}

}  // namespace ardodemo

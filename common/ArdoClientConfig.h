#pragma once

// The client configuration: the INI file "ArdoClient.cfg" in the profile
// folder, read once, completed with the default of every key it must hold,
// written back at once and then consulted through one getter per key.
// Getters never write; the two setters rewrite the whole file at once. The
// file is written owner-only (0600), as it holds a password.
//
// When "ArdoClient.cfg" is missing and the older preferences file
// ("ArdoPreferences.ini") is there, its server and folder settings are
// migrated into the new file and the older file is removed.

#include "ArdoIniFile.h"

#include <boost/filesystem/path.hpp>

#include <memory>
#include <shared_mutex>
#include <string>

class ArdoMachineConfig;

class ArdoClientConfig {
public:
    static constexpr const char* kFileName = "ArdoClient.cfg";
    static constexpr const char* kLegacyFileName = "ArdoPreferences.ini";

    // The plug-in's instance over the profile folder, made on the first call
    // (read, completed, written). A failure (a malformed file, a file that
    // cannot be written, no machine identifier) leaves the call with its
    // exception and no instance; the next call tries again, unless
    // UseDefaultsOnError has run.
    static ArdoClientConfig& GetInstance();

    // For the plug-in's start: makes the instance; when that fails, logs the
    // error and makes an instance that leaves the file as it is on disk: it
    // takes the values it can read (the defaults when the file cannot be
    // parsed) and never writes. Returns false in that case.
    static bool UseDefaultsOnError();

    // The configuration in `folder`, with the machine configuration of the
    // same folder: read, completed and written at once.
    explicit ArdoClientConfig(const std::wstring& folder);
    virtual ~ArdoClientConfig();

    ArdoClientConfig(const ArdoClientConfig&) = delete;
    ArdoClientConfig& operator=(const ArdoClientConfig&) = delete;

    std::wstring GetHost() const;
    int GetPort() const;
    int GetLocalPort1() const;
    int GetLocalPort2() const;
    std::wstring GetLocalPath() const;
    std::wstring GetDownloadPath() const;
    bool GetEngineMode() const;
    std::wstring GetEngineHost() const;
    int GetEnginePort() const;
    std::wstring GetEngineUserName() const;
    std::wstring GetEnginePassword() const;
    std::wstring GetCrashReportUrl() const;
    // The stored value, or the machine identifier (asked for at each call).
    std::wstring GetAutologinUsername() const;
    bool GetReimportImages() const;
    std::wstring GetReimportPath() const;
    // The program that opens a web link the server hands over (it gets the
    // link as its one argument), "xdg-open" by default.
    std::wstring GetUrlOpener() const;
    std::wstring GetLastDirForEditFile() const;
    // The application for files of an extension (without its dot), or empty.
    std::wstring GetDefaultApp(const std::wstring& extension) const;
    // The remembered answer for the identifier, or 2.
    int GetMessageChoice(const std::wstring& identifier) const;

    // Limits of the connections to the editorial server. They are read when
    // the file has them and never written into it: a value that is missing,
    // not a number or not positive gives the default.
    // HOST.ConnectTimeout: seconds to wait for a connection (default 60).
    int GetConnectTimeout() const;
    // HOST.ReceiveTimeout: seconds an exchange may go without progress
    // (default 600): no 64 KiB moved either way, or no answer after the
    // request went out. A transfer that keeps moving is never cut.
    int GetReceiveTimeout() const;
    // HOST.ExchangeTimeout: seconds one exchange may take in all, however
    // the peer trickles (default 0: no such limit).
    int GetExchangeTimeout() const;
    // HOST.StartupTimeout: seconds each exchange of the start-up and the
    // shutdown may take in all, silences included (default 10).
    int GetStartupTimeout() const;
    // HOST.MaxReplySize: the largest XML part of a message the client reads
    // or serves (a server's reply or request, a mini-server request), in
    // MiB, counted inflated as it arrives (default 32).
    int GetMaxReplySize() const;
    // HOST.MaxDeclaredSize: the longest HTTP length (Content-Length) such a
    // message may declare, in MiB (default 32); one whose attachments stream
    // to disk may declare HOST.MaxAttachmentSize more.
    int GetMaxDeclaredSize() const;
    // HOST.MaxAttachmentSize: the most that the files of one reply may hold
    // together, in MiB (default 16384); they are written to disk as they come.
    int GetMaxAttachmentSize() const;

    // Both store the value and write the file at once. A value the file
    // cannot hold (a line break, a character beyond ISO 8859-1, an extension
    // that is no valid section name) is not stored, and a warning is logged.
    void SetDefaultApp(const std::wstring& extension, const std::wstring& application);
    void SetLastDirForEditFile(const std::wstring& folder);

    // The construction's reading: migrate or read, complete, write.
    void Read();
    // The migration of the older preferences file at `path`.
    void ReadLegacy(const std::wstring& path);
    // Writes the whole tree to the file.
    void Write();

private:
    enum class Machine { Own, Instance };
    ArdoClientConfig(const std::wstring& folder, Machine machine, bool saves);

    void ReadLocked();
    void ReadLegacyLocked(const boost::filesystem::path& legacy);
    void WriteLocked();
    void Complete();
    std::wstring MachineId() const;
    std::wstring Text(const ArdoIniTree::path_type& key, const std::wstring& fallback) const;
    int Int(const ArdoIniTree::path_type& key, int fallback) const;
    // The value when it is a positive number, else the fallback.
    int PositiveInt(const ArdoIniTree::path_type& key, int fallback) const;
    bool Bool(const ArdoIniTree::path_type& key, bool fallback) const;

    boost::filesystem::path fFilePath;
    ArdoIniTree fTree;
    // Setters run on the main thread while other threads read.
    mutable std::shared_mutex fLock;
    Machine fMachine;
    mutable std::unique_ptr<ArdoMachineConfig> fOwnMachine;
    bool fSaves;  // false: the file on disk is never written
};

// The plug-ins' start: makes the machine and the client configuration. A
// file that cannot be read or written is logged and left as it is on disk,
// and the plug-in runs on what could be read and the defaults (nothing is
// written in that run). Returns false in that case.
bool ArdoLoadConfiguration();

#pragma once

// The stand-in host's session, and its in-process API for the shell and for
// tests. One session runs at a time; while it runs it is the execution
// context session (GetExecutionContextSession).
//
// Life of a session: construct (the host's own classes and implementations
// are registered) → LoadPlugin for each plug-in file (registration of its
// classes and implementations, then its Load) → Startup (the start-up
// services, in registration order) → idle passes, documents, commands →
// Shutdown (shutdown services in reverse order, idle tasks uninstalled,
// documents closed, session objects released, each plug-in's Unload in
// reverse order, plug-in files unloaded). The destructor shuts down when
// that has not happened.

#include "HostIds.h"
#include "UIDRef.h"

#include <memory>
#include <string>
#include <vector>

class HostChangeTracker;
class HostObjectModel;
class IDataBase;
class ISession;
struct ImplementationRecord;
struct PluginResources;

class HostSession {
public:
    HostSession();
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // The running session, null when none.
    static HostSession* Current();

    // Loads a plug-in file. False with a message when the file cannot be
    // loaded, has no entry point or its id is taken.
    bool LoadPlugin(const std::string& path, std::string& error);
    // Plug-in files loaded from now on stay mapped after they are unloaded
    // (see HostPluginLoader::KeepFilesMapped).
    void KeepPluginFilesMapped();
    // Registers the resources and implementation records the calling
    // program carries itself, as one more plug-in (for tests that link
    // implementations directly).
    bool RegisterModule(const PluginResources* resources, const ImplementationRecord* records, std::string& error);

    struct PluginInfo {
        PluginID id;
        std::string name;
        std::string path;
    };
    std::vector<PluginInfo> GetPlugins() const;

    void Startup();
    void Shutdown();

    // Idle tasks. The flags are the application flags handed to the tasks.
    void SetIdleFlags(uint32_t flags);
    uint32_t GetIdleFlags() const;
    // Runs every installed task that is due, once. Answers how many ran.
    int RunIdlePass();
    // Runs passes for that long, sleeping until the next task is due.
    void RunIdleFor(uint32_t milliseconds);
    // The names of the installed tasks, in installation order.
    std::vector<std::string> GetInstalledIdleTasks() const;

    // The main window's handle that the application answers (0x112).
    void SetMainWindowHandle(int32_t handle);

    enum class AlertKind { kStartupError, kStartupModal, kModal };
    struct Alert {
        AlertKind kind;
        std::string text;
    };
    const std::vector<Alert>& GetAlerts() const;
    // Problems the host reported (HostReport).
    const std::vector<std::string>& GetMessages() const;

    // The user-interface language (PMLocaleId ids: 6 Spanish, 0 English);
    // taken from LC_ALL, LC_MESSAGES or LANG at construction.
    void SetUILanguage(int32_t languageId);
    int32_t GetUILanguage() const;

    ISession* GetSession() const;
    IDataBase* GetWorkspaceDataBase() const;

    // Fires a signal to the responders of that signal.
    void FireSignal(ServiceID signal, const UIDRef& document, const std::string& file);

    // For the host's own code.
    static HostObjectModel& GetObjectModel();
    static HostChangeTracker& GetChangeTracker();
    struct Impl;
    Impl& GetImpl() { return *fImpl; }

private:
    std::unique_ptr<Impl> fImpl;
};

#pragma once

// The session's state (host side only).

#include "HostDataBase.h"
#include "HostObjectModel.h"
#include "HostPluginLoader.h"
#include "HostSharedAttributes.h"
#include "HostSession.h"
#include "HostUndo.h"
#include "IIdleTask.h"
#include "IK2ServiceRegistry.h"
#include "InterfacePtr.h"
#include "PMString.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class IDocument;

struct HostSession::Impl {
    HostObjectModel objectModel;
    HostChangeTracker tracker;
    // The attribute classes' default values, read through one object each
    // (dropped before the plug-ins go).
    HostSharedAttributes attributeDefaults;
    HostPluginLoader loader;

    struct Plugin {
        PluginID id;
        std::string name;
        std::string path;
        PlugIn* plugin = nullptr;  // null for a module registered by the program itself
    };
    std::vector<Plugin> plugins;

    HostBoss* sessionBoss = nullptr;
    HostBoss* appBoss = nullptr;
    std::unique_ptr<HostDataBase> workspace;
    std::vector<std::unique_ptr<HostDataBase>> documents;
    // Open object libraries (library/HostLibrary.cpp), in the order opened.
    std::vector<std::unique_ptr<HostDataBase>> libraries;
    // Open books (library/HostBook.cpp), in the order opened, and the one
    // being worked on (null: none).
    std::vector<std::unique_ptr<HostDataBase>> books;
    HostDataBase* currentBook = nullptr;
    HostDataBase* front = nullptr;
    int untitledCount = 0;

    struct Service {
        ClassID classId;
        HostBoss* boss = nullptr;  // referenced
        std::vector<ServiceID> ids;
    };
    std::vector<Service> services;
    bool servicesValid = false;
    std::vector<InterfacePtr<IStartupShutdownService>> started;
    bool startedUp = false;
    bool shutDown = false;

    struct IdleEntry {
        IIdleTask* task = nullptr;  // referenced while installed
        std::chrono::steady_clock::time_point due;
        bool onFlagChange = false;
        uint32_t flagsAtReturn = 0;
    };
    std::vector<IdleEntry> idleTasks;
    uint32_t idleFlags = 0;
    int32_t mainWindowHandle = 0;

    std::vector<HostSession::Alert> alerts;
    std::vector<std::string> messages;
    int32_t uiLanguage = 0;

    ErrorCode errorCode = kSuccess;
    PMString errorString;

    // Services.
    std::vector<Service>& GetServices();
    void DropServices();

    // Idle tasks.
    void InstallIdleTask(IIdleTask* task, uint32_t delayMs);
    void UninstallIdleTask(IIdleTask* task);

    // Documents.
    HostDataBase* FindDocument(const IDataBase* dataBase) const;
    UIDRef NewDocument(const PMString& name);
    UIDRef OpenDocument(const std::string& path, bool copy);
    // A save or save-as makes the file the document's own; a copy changes
    // nothing of the document.
    enum class SaveKind { kSave, kSaveAs, kSaveACopy };
    ErrorCode SaveDocument(HostDataBase& document, const std::string& path, SaveKind kind);
    ErrorCode CloseDocument(HostDataBase& document);
    HostDataBase* FindDocumentByFile(const std::string& path) const;
    IDocument* DocumentOf(HostDataBase* document) const;

    // Sets the global error code with a message, reported too.
    ErrorCode Fail(const std::string& message);
};

// Registers the host's own classes and implementations.
void RegisterHostImplementations(HostObjectModel& model);
// The user interface (ui/HostUI.cpp).
void RegisterHostUI(HostObjectModel& model);
// Sprites, view ports and the layout view's utilities (ui/HostViews.cpp).
void RegisterHostViews(HostObjectModel& model);

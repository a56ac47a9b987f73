/*
 * Runs the life of a host session: it sets up the object model, the session and application bosses
 * and the workspace database, loads plug-ins, starts services, runs idle tasks, and creates,
 * opens, saves and closes documents. Code elsewhere reaches the running session through gCurrent,
 * which the constructor sets and the destructor clears. Plug-ins add classes to the object model,
 * from which GetServices builds a cached list of providers; Startup picks the start-up services
 * out of it. Document operations live in Impl and announce their stages through FireSignal.
 * Shutdown takes everything apart in an order that keeps plug-in code loaded until its objects are
 * gone.
 */
#include "HostSession.h"

#include "HostDocumentFile.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "HostLayoutInternal.h"
#include "HostNotifications.h"
#include "HostRunLoop.h"
#include "HostSessionImpl.h"
#include "HostUI.h"
#include "IDocument.h"
#include "ISession.h"
#include "ImplementationRegistry.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// The session that the free functions, the accessors and Impl's signals work on. Not owned.
HostSession* gCurrent = nullptr;
// What GetObjectModel and GetChangeTracker return while there is no session, so callers always get
// a valid reference.
HostObjectModel gNoModel;
HostChangeTracker gNoTracker;

int32_t LanguageFromEnvironment()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first variable that is set and not empty decides, even if a later one names Spanish:
        // LC_ALL=C with LANG=es_ES gives English, while es_ES.UTF-8 in LC_ALL gives Spanish.
        if (value != nullptr && *value != '\0')
            return std::string(value).rfind("es", 0) == 0 ? PMLocaleId::kSpanishLanguage : PMLocaleId::kEnglishLanguage;
    }
    return PMLocaleId::kEnglishLanguage;
}

std::string FileName(const std::string& path, bool withoutExtension)
{
    const auto slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    // Only the last extension goes, and a leading dot is no extension: "/a/b.tar.gz" gives
    // "b.tar", and "/a/.plug" stays ".plug".
    if (withoutExtension && dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

// The boss comes with one reference, which the caller owns; Shutdown releases it.
HostBoss* NewSessionBoss(HostObjectModel& model, ClassID classId)
{
    auto* boss = new HostBoss(model.Resolve(classId), nullptr, kInvalidUID);
    boss->AddRef();
    return boss;
}

class PassTimer final : public IdleTimer {
public:
    uint32_t operator()() const override { return 10; }
};

}  // namespace

// Writes to stderr in any case and also keeps the message for GetMessages when a session is
// running.
void HostReport(const std::string& message)
{
    std::fprintf(stderr, "ardo-host: %s\n", message.c_str());
    if (gCurrent != nullptr)
        gCurrent->GetImpl().messages.push_back(message);
}

HostSession* HostSession::Current() { return gCurrent; }

HostObjectModel& HostSession::GetObjectModel() { return gCurrent != nullptr ? gCurrent->fImpl->objectModel : gNoModel; }

HostChangeTracker& HostSession::GetChangeTracker() { return gCurrent != nullptr ? gCurrent->fImpl->tracker : gNoTracker; }

ISession* GetExecutionContextSession()
{
    // The boss is null once Shutdown has released it, even though gCurrent may still point at the
    // session.
    if (gCurrent == nullptr || gCurrent->GetImpl().sessionBoss == nullptr)
        return nullptr;
    return gCurrent->GetSession();
}

namespace HostInternal {
void SetUpApplicationLanguages(IDataBase* workspace);
}

HostSession::HostSession() : fImpl(std::make_unique<Impl>())
{
    // Reported before gCurrent changes, so the message lands in the session being replaced.
    if (gCurrent != nullptr)
        HostReport("a second session replaces the running one");
    // Set before the rest of the construction, because HostReport, GetObjectModel and
    // GetChangeTracker find the session through it.
    gCurrent = this;
    fImpl->uiLanguage = LanguageFromEnvironment();
    // Must come before the bosses and the workspace, whose classes are resolved from the object
    // model.
    RegisterHostImplementations(fImpl->objectModel);
    fImpl->sessionBoss = NewSessionBoss(fImpl->objectModel, kSessionBoss);
    fImpl->appBoss = NewSessionBoss(fImpl->objectModel, kAppBoss);
    fImpl->workspace = std::make_unique<HostDataBase>(false);
    fImpl->workspace->SetRootUID(fImpl->workspace->NewUID(kWorkspaceBoss));
    HostInternal::SetUpApplicationLanguages(fImpl->workspace.get());
    // Setting up the root and the languages is not a change that would need saving.
    fImpl->workspace->SetModified(false);
}

HostSession::~HostSession()
{
    // Runs while gCurrent is still set, since closing documents fires signals through it. If
    // Shutdown was called earlier, this call does nothing.
    Shutdown();
    // A later session may have taken over, and its pointer must stay.
    if (gCurrent == this)
        gCurrent = nullptr;
}

ISession* HostSession::GetSession() const
{
    if (fImpl->sessionBoss == nullptr)
        return nullptr;
    InterfacePtr<ISession> session(fImpl->sessionBoss, IID_ISESSION);
    return session.get();  // the session boss keeps it
}

IDataBase* HostSession::GetWorkspaceDataBase() const { return fImpl->workspace.get(); }

void HostSession::KeepPluginFilesMapped() { fImpl->loader.KeepFilesMapped(); }

// Opens the file, checks its id, then registers its classes and implementations before calling
// Load, so that Load can already use them. Returns false with the reason in error when the session
// has shut down, the file cannot be opened or the id is taken.
bool HostSession::LoadPlugin(const std::string& path, std::string& error)
{
    if (fImpl->shutDown) {
        error = "the session has shut down";
        return false;
    }
    PlugIn* plugin = fImpl->loader.Open(path, error);
    if (plugin == nullptr)
        return false;
    const PluginResources* resources = plugin->GetResources();
    // A plug-in without resources gets an id from the number of entries so far: with two in the
    // list it is 0x7F1000 + 2 = 0x7F1002.
    const PluginID id = resources != nullptr ? resources->pluginId
                                             : PluginID(0x7F1000 + static_cast<uint32_t>(fImpl->plugins.size()));
    // Checked before anything is registered, so a refused plug-in leaves the list and the object
    // model as they were.
    for (const auto& loaded : fImpl->plugins) {
        if (loaded.id == id) {
            error = path + ": plug-in id " + HostHex(id.Get()) + " is taken by " + loaded.path;
            return false;
        }
    }
    const std::string name = resources != nullptr && !resources->name.empty() ? resources->name : FileName(path, true);
    fImpl->plugins.push_back({id, name, path, plugin});
    plugin->SetPluginID(id);
    if (resources != nullptr)
        fImpl->objectModel.RegisterBossClasses(*resources);
    // The cached service list was built from the classes known until now; the next GetServices
    // builds it again with the new ones.
    fImpl->DropServices();
    plugin->RegisterImplementations();
    // A failed Load is only reported. The plug-in stays in the list with its classes registered,
    // and the caller still gets true.
    if (!plugin->Load(fImpl->sessionBoss))
        HostReport(path + ": the plug-in's Load failed");
    return true;
}

// Registers classes that come without a plug-in file, walking the linked list of records until its
// null end; a null list registers none. The id is chosen and checked as in LoadPlugin.
bool HostSession::RegisterModule(const PluginResources* resources, const ImplementationRecord* records,
                                 std::string& error)
{
    const PluginID id = resources != nullptr ? resources->pluginId
                                             : PluginID(0x7F1000 + static_cast<uint32_t>(fImpl->plugins.size()));
    for (const auto& loaded : fImpl->plugins) {
        if (loaded.id == id) {
            error = "plug-in id " + HostHex(id.Get()) + " is taken by " + loaded.path;
            return false;
        }
    }
    // The null plug-in pointer makes Shutdown skip Unload for this entry, while ForgetPlugin still
    // runs for its id.
    fImpl->plugins.push_back({id, resources != nullptr ? resources->name : std::string("program"), "", nullptr});
    if (resources != nullptr)
        fImpl->objectModel.RegisterBossClasses(*resources);
    fImpl->DropServices();
    for (const ImplementationRecord* record = records; record != nullptr; record = record->next)
        fImpl->objectModel.RegisterImplementation(record, id);
    return true;
}

std::vector<HostSession::PluginInfo> HostSession::GetPlugins() const
{
    std::vector<PluginInfo> list;
    for (const auto& plugin : fImpl->plugins)
        list.push_back({plugin.id, plugin.name, plugin.path});
    return list;
}

// Runs once at most and not after Shutdown. Each service started is noted in started, so that
// Shutdown can stop them in reverse order.
void HostSession::Startup()
{
    if (fImpl->startedUp || fImpl->shutDown)
        return;
    // Set before any service runs, so a service that calls Startup again does not start them all
    // twice.
    fImpl->startedUp = true;
    // Copied: a start-up service may make services appear.
    const auto services = fImpl->GetServices();
    for (const auto& service : services) {
        if (std::find(service.ids.begin(), service.ids.end(), kStartupShutdownService) == service.ids.end())
            continue;
        InterfacePtr<IStartupShutdownService> startup(service.boss, IID_ISTARTUPSHUTDOWN);
        if (!startup)
            continue;
        // Noted before the call, so a shutdown triggered from within Startup reaches this service
        // too.
        fImpl->started.push_back(startup);
        startup->Startup();
    }
}

// Takes the session apart from the outside in: services, idle tasks, documents, UI, workspace,
// bosses, and the plug-ins' code last. Each step may still run plug-in code, so no file may be
// closed before the objects it implements have been released.
void HostSession::Shutdown()
{
    Impl& impl = *fImpl;
    if (impl.shutDown)
        return;
    // Set first, so that a nested or second call returns at once and LoadPlugin refuses new
    // plug-ins from here on.
    impl.shutDown = true;
    for (auto it = impl.started.rbegin(); it != impl.started.rend(); ++it)
        (*it)->Shutdown();
    impl.started.clear();
    // Gives back the reference InstallIdleTask took for each entry.
    for (auto& entry : impl.idleTasks)
        entry.task->Release();
    impl.idleTasks.clear();
    // Closing from the back removes one document per round. It fires the close signals, so it must
    // happen while the services still exist.
    while (!impl.documents.empty())
        impl.CloseDocument(*impl.documents.back());
    impl.libraries.clear();
    impl.currentBook = nullptr;
    impl.books.clear();
    HostUI::Shutdown();
    impl.DropServices();
    impl.workspace.reset();
    // One reference is the session's own. A higher count means someone else still holds the boss,
    // which then outlives this Release.
    for (HostBoss* boss : {impl.sessionBoss, impl.appBoss}) {
        // Someone still holding the session or the application keeps it
        // (and the implementations it uses) alive.
        if (boss->GetRefCount() > 1)
            HostReport("the session's objects are still referenced at shutdown");
        boss->Release();
    }
    // From here on GetSession and GetExecutionContextSession return null.
    impl.sessionBoss = nullptr;
    impl.appBoss = nullptr;
    impl.attributeDefaults.Clear();
    // Unloaded in reverse order of loading, so a plug-in goes before those that were loaded ahead
    // of it.
    for (auto it = impl.plugins.rbegin(); it != impl.plugins.rend(); ++it) {
        if (it->plugin != nullptr)
            it->plugin->Unload();
    }
    // A separate loop after all Unload calls, so the classes of every plug-in are still registered
    // while any of them unloads.
    for (const auto& plugin : impl.plugins)
        impl.objectModel.ForgetPlugin(plugin.id);
    impl.loader.CloseAll();
}

// RunIdlePass compares values, so a task waiting for a change misses one that is undone before the
// next pass.
void HostSession::SetIdleFlags(uint32_t flags) { fImpl->idleFlags = flags; }
uint32_t HostSession::GetIdleFlags() const { return fImpl->idleFlags; }

void HostSession::SetMainWindowHandle(int32_t handle) { fImpl->mainWindowHandle = handle; }

// Runs each task that is due once and returns how many ran. A task waiting for a flag change is
// due when the flags differ from those at its last return; the others are due when their time has
// come.
int HostSession::RunIdlePass()
{
    // What the plug-ins' descriptors have to read comes first.
    HostRunLoopWait(0);
    Impl& impl = *fImpl;
    const auto now = std::chrono::steady_clock::now();
    // The due tasks are collected first, each with a reference of its own, because a running task
    // may install or remove others. The reference keeps a removed task alive until the pass is
    // done with it.
    std::vector<IIdleTask*> due;
    for (const auto& entry : impl.idleTasks) {
        const bool ready = entry.onFlagChange ? impl.idleFlags != entry.flagsAtReturn : now >= entry.due;
        if (ready) {
            entry.task->AddRef();
            due.push_back(entry.task);
        }
    }
    int ran = 0;
    PassTimer timer;
    for (IIdleTask* task : due) {
        // Searches the list afresh on each call, since RunTask may have changed it and made
        // earlier iterators invalid.
        auto installed = [&impl, task] {
            return std::find_if(impl.idleTasks.begin(), impl.idleTasks.end(),
                                [task](const auto& entry) { return entry.task == task; });
        };
        // A task removed by one that ran earlier in this pass is not run any more.
        if (installed() != impl.idleTasks.end()) {
            const uint32_t next = task->RunTask(impl.idleFlags, &timer);
            ++ran;
            // A task that removed itself while running has no entry left, and its return value is
            // then ignored. Otherwise that value replaces any delay it set by installing itself
            // again.
            auto entry = installed();
            if (entry != impl.idleTasks.end()) {
                // Delays count from the end of the run: a task that starts at 0 ms, takes 40 ms
                // and returns 250 is due at 290 ms.
                const auto after = std::chrono::steady_clock::now();
                entry->onFlagChange = false;
                if (next == IIdleTask::kEndOfTime) {
                    impl.UninstallIdleTask(task);
                } else if (next == IIdleTask::kOnFlagChange) {
                    entry->onFlagChange = true;
                    entry->flagsAtReturn = impl.idleFlags;
                } else if (next == IIdleTask::kNextIdle) {
                    entry->due = after;
                } else {
                    entry->due = after + std::chrono::milliseconds(next);
                }
            }
        }
        task->Release();
    }
    return ran;
}

namespace {

// How often, at most, the loop passes while nothing else happens.
constexpr std::chrono::milliseconds kIdlePassInterval{100};

}  // namespace

// Alternates idle passes with waiting until the time is up. The condition comes last, so even a
// time of 0 makes one pass.
void HostSession::RunIdleFor(uint32_t milliseconds)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    do {
        const auto passStart = Clock::now();
        RunIdlePass();
        // Tasks waiting for a flag change are looked at every pass.
        auto wake = deadline;
        // Takes the earliest due time, then keeps it at least 100 ms after the pass began and no
        // later than the deadline. With a pass at 0 ms and a deadline at 250, a task due at 30
        // waits until 100 and one due at 180 until 180; with no tasks the wait lasts until 250.
        // Rounding the rest up to whole milliseconds keeps 0.4 ms from becoming 0, which would
        // spin.
        for (const auto& entry : fImpl->idleTasks)
            wake = std::min(wake, entry.onFlagChange ? passStart + kIdlePassInterval : entry.due);
        // As an application whose event queue is empty, the loop passes at a
        // modest rate: a task that asks for the next pass at once waits for
        // it, so an idle client costs next to no processor time.
        wake = std::min(std::max(wake, passStart + kIdlePassInterval), deadline);
        // Meanwhile the plug-ins' descriptors are served as they become
        // readable.
        for (auto now = Clock::now(); now < wake; now = Clock::now())
            HostRunLoopWait(static_cast<int>(
                std::chrono::ceil<std::chrono::milliseconds>(wake - now).count()));
    } while (Clock::now() < deadline);
}

std::vector<std::string> HostSession::GetInstalledIdleTasks() const
{
    std::vector<std::string> names;
    for (const auto& entry : fImpl->idleTasks) {
        const char* name = entry.task->TaskName();
        // A task without a name still gets an entry, as an empty string.
        names.emplace_back(name != nullptr ? name : "");
    }
    return names;
}

const std::vector<HostSession::Alert>& HostSession::GetAlerts() const { return fImpl->alerts; }
const std::vector<std::string>& HostSession::GetMessages() const { return fImpl->messages; }
void HostSession::SetUILanguage(int32_t languageId) { fImpl->uiLanguage = languageId; }
int32_t HostSession::GetUILanguage() const { return fImpl->uiLanguage; }

void HostSession::FireSignal(ServiceID signal, const UIDRef& document, const std::string& file)
{
    HostFireSignal(HostSignal{signal, document, file, UIDRef::gNull, UIDList()});
}

// ---- Impl ----

std::vector<HostSession::Impl::Service>& HostSession::Impl::GetServices()
{
    // The list is built on demand and kept until DropServices. The reference returned is to the
    // cache itself, so a caller that runs foreign code while going through it needs a copy, as
    // Startup makes.
    if (servicesValid)
        return services;
    DropServices();
    // Set before the providers are asked, so a nested call gets the list as far as it is built and
    // does not start over.
    servicesValid = true;
    for (ClassID classId : objectModel.GetClassesWith(IID_IK2SERVICEPROVIDER)) {
        auto* boss = new HostBoss(objectModel.Resolve(classId), nullptr, kInvalidUID);
        boss->AddRef();
        Service service{classId, boss, {}};
        InterfacePtr<IK2ServiceProvider> provider(boss, IID_IK2SERVICEPROVIDER);
        if (provider)
            provider->GetServiceIDs(service.ids);
        // Added even when no provider was found or it named no ids, because DropServices must
        // release the boss.
        services.push_back(std::move(service));
    }
    return services;
}

// Destroys each boss's instances and gives up the reference GetServices took. It must run whenever
// classes are added, and before the bosses' plug-ins are unloaded.
void HostSession::Impl::DropServices()
{
    for (auto& service : services) {
        service.boss->DestroyInstances();
        service.boss->Release();
    }
    services.clear();
    servicesValid = false;
}

void HostSession::Impl::InstallIdleTask(IIdleTask* task, uint32_t delayMs)
{
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
    for (auto& entry : idleTasks) {
        // Installing a task again only moves its due time and ends a wait for a flag change. There
        // is no second entry and no second reference, so one UninstallIdleTask is enough to remove
        // it.
        if (entry.task == task) {
            entry.due = due;
            entry.onFlagChange = false;
            return;
        }
    }
    task->AddRef();
    idleTasks.push_back({task, due, false, 0});
}

void HostSession::Impl::UninstallIdleTask(IIdleTask* task)
{
    auto it = std::find_if(idleTasks.begin(), idleTasks.end(), [task](const auto& entry) { return entry.task == task; });
    if (it == idleTasks.end())
        return;
    // Erased before the release, which may destroy the task; the list must not hold its pointer by
    // then.
    idleTasks.erase(it);
    task->Release();
}

// Records the error for the session and reports it. The result is kFailure every time, so callers
// can return the call directly.
ErrorCode HostSession::Impl::Fail(const std::string& message)
{
    errorCode = kFailure;
    errorString = PMString(message.c_str(), PMString::kDontTranslateDuringCall);
    HostReport(message);
    return kFailure;
}

HostDataBase* HostSession::Impl::FindDocument(const IDataBase* dataBase) const
{
    // Compares addresses only and does not read through the pointer given; one that belongs to no
    // open document gives null.
    for (const auto& document : documents) {
        if (document.get() == dataBase)
            return document.get();
    }
    return nullptr;
}

// Null for a null document and also when its root has no IDocument, which OpenDocument takes as a
// sign of a damaged file. The caller gets no reference.
IDocument* HostSession::Impl::DocumentOf(HostDataBase* document) const
{
    if (document == nullptr)
        return nullptr;
    InterfacePtr<IDocument> root(document, document->GetRootUID(), IID_IDOCUMENT);
    return root.get();  // the database keeps it
}

UIDRef HostSession::Impl::NewDocument(const PMString& name)
{
    gCurrent->FireSignal(kBeforeNewDocSignal, UIDRef::gNull, "");
    auto document = std::make_unique<HostDataBase>(true);
    const UID root = document->NewUID(kDocBoss);
    document->SetRootUID(root);
    PMString title = name;
    // The counter goes up only for unnamed documents: after two of them the next is "Untitled-3",
    // however many named ones came in between.
    if (title.IsEmpty()) {
        title = PMString("Untitled-", PMString::kDontTranslateDuringCall);
        title.AppendNumber(++untitledCount);
    }
    DocumentOf(document.get())->SetName(title);
    HostLayout::SetUpNewDocument(document.get());
    // A new document has nothing to undo and nothing to save yet.
    document->GetUndoSteps().clear();
    document->SetUndoPosition(0);
    document->SetModified(false);
    // The document is in front and in the list before the during and after signals, so a listener
    // can find it through FindDocument.
    front = document.get();
    documents.push_back(std::move(document));
    const UIDRef ref(front, root);
    gCurrent->FireSignal(kDuringNewDocSignal, ref, "");
    gCurrent->FireSignal(kAfterNewDocSignal, ref, "");
    HostNotifySelectionChanged();
    return ref;
}

UIDRef HostSession::Impl::OpenDocument(const std::string& path, bool copy)
{
    // A file that is already open is brought to the front, without open signals; reading it again
    // would give two documents for one file. A copy skips this and is read anew.
    if (!copy) {
        if (HostDataBase* open = FindDocumentByFile(path)) {
            const bool changed = front != open;
            front = open;
            if (changed)
                HostNotifySelectionChanged();
            return UIDRef(open, open->GetRootUID());
        }
    }
    gCurrent->FireSignal(kBeforeOpenDocSignal, UIDRef::gNull, path);
    std::string error;
    auto document = HostDocumentFile::Read(path, error);
    // On failure the unique_ptr frees whatever was read, and neither the list nor front has
    // changed. Only the before signal has been fired.
    if (!document) {
        Fail("cannot open \"" + path + "\": " + error);
        return UIDRef::gNull;
    }
    IDocument* root = DocumentOf(document.get());
    if (root == nullptr) {
        Fail("cannot open \"" + path + "\": the file is damaged (its root is not a document)");
        return UIDRef::gNull;
    }
    root->SetName(PMString(FileName(path, false).c_str(), PMString::kDontTranslateDuringCall));
    document->SetOriginalSysFile(path);
    // A copy keeps only the original path and is not tied to the file, so saving it does not
    // default to overwriting the source.
    if (!copy)
        document->SetSysFile(path);
    // Must follow SetName and the file settings, so that opening alone does not leave the document
    // marked as changed.
    document->SetModified(false);
    front = document.get();
    documents.push_back(std::move(document));
    const UIDRef ref(front, front->GetRootUID());
    gCurrent->FireSignal(kDuringOpenDocSignal, ref, path);
    gCurrent->FireSignal(kAfterOpenDocSignal, ref, path);
    HostNotifySelectionChanged();
    return ref;
}

// Writes the document and, unless it is a copy, makes it take on the new file and name. A copy
// leaves its name, file and modified state alone.
ErrorCode HostSession::Impl::SaveDocument(HostDataBase& document, const std::string& path, SaveKind kind)
{
    if (path.empty())
        return Fail("cannot save \"" + DocumentOf(&document)->GetName().GetUTF8String()
                    + "\": it has no file yet (save it as a file first)");
    // Before and after (and, for a copy, during) signals of the kind.
    static constexpr ServiceID kSignals[][3] = {
        {kBeforeSaveDocSignal, kInvalidService, kAfterSaveDocSignal},
        {kBeforeSaveAsDocSignal, kInvalidService, kAfterSaveAsDocSignal},
        {kBeforeSaveACopyDocSignal, kDuringSaveACopyDocSignal, kAfterSaveACopyDocSignal}};
    // The rows are picked by the number of the SaveKind, so their order must match the
    // enumerators. kInvalidService marks a kind without a during signal.
    const auto& signals = kSignals[static_cast<int>(kind)];
    const UIDRef ref(&document, document.GetRootUID());
    const bool adopt = kind != SaveKind::kSaveACopy;
    gCurrent->FireSignal(signals[0], ref, path);
    if (signals[1] != kInvalidService)
        gCurrent->FireSignal(signals[1], ref, path);
    // Read after the before signals, so that changes made by their listeners are included.
    const bool wasModified = document.IsModified();
    PMString previousName;
    if (adopt) {
        previousName = DocumentOf(&document)->GetName();
        // The name is changed before writing, so the document is written under it: saving to
        // "/docs/b.x" names it "b.x". A failed write puts back the old name and then the modified
        // state, in case renaming touched it.
        DocumentOf(&document)->SetName(PMString(FileName(path, false).c_str(), PMString::kDontTranslateDuringCall));
    }
    std::string error;
    if (!HostDocumentFile::Write(document, path, error, adopt)) {
        if (adopt) {
            DocumentOf(&document)->SetName(previousName);
            document.SetModified(wasModified);
        }
        return Fail("cannot save \"" + path + "\": " + error);
    }
    if (adopt) {
        document.SetSysFile(path);
        document.SetModified(false);
    }
    // Fired only after a successful write, with the document's file and modified state already up
    // to date.
    gCurrent->FireSignal(signals[2], ref, path);
    return kSuccess;
}

ErrorCode HostSession::Impl::CloseDocument(HostDataBase& document)
{
    // Copied, because the after signal needs the path when the document is already gone.
    const std::string file = document.GetSysFile();
    gCurrent->FireSignal(kBeforeCloseDocSignal, UIDRef(&document, document.GetRootUID()), file);
    // Searched after the before signal, since a listener may have changed the list. A document no
    // longer in it gives kFailure.
    auto it = std::find_if(documents.begin(), documents.end(), [&document](const auto& item) { return item.get() == &document; });
    if (it == documents.end())
        return kFailure;
    // Taken out of the list before it is destroyed, so nothing that runs during its destruction
    // finds it there.
    auto closing = std::move(*it);
    documents.erase(it);
    // The last document in the list takes its place: closing B in front of A, B, C brings C to the
    // front. Closing one behind leaves front alone.
    if (front == closing.get())
        front = documents.empty() ? nullptr : documents.back().get();
    closing.reset();
    gCurrent->FireSignal(kAfterCloseDocSignal, UIDRef::gNull, file);
    HostNotifySelectionChanged();
    return kSuccess;
}

HostDataBase* HostSession::Impl::FindDocumentByFile(const std::string& path) const
{
    struct stat wanted {};
    // Two paths are the same file when device and inode agree, so a symbolic link or another
    // spelling still finds the open document.
    const bool known = stat(path.c_str(), &wanted) == 0;
    for (const auto& document : documents) {
        const std::string file = document->GetSysFile();
        // Documents never saved have no path and cannot match.
        if (file.empty())
            continue;
        struct stat info {};
        // The plain comparison of paths is only for when either file cannot be looked up, for
        // instance because it was deleted while open. If both exist but differ, the document does
        // not match.
        if (known && stat(file.c_str(), &info) == 0) {
            if (info.st_dev == wanted.st_dev && info.st_ino == wanted.st_ino)
                return document.get();
        } else if (file == path) {
            return document.get();
        }
    }
    return nullptr;
}

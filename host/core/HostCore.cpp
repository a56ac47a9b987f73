// The host's free functions: references, object creation, PreDirty,
// commands, the global error code, alerts, idle tasks and the locale.

#include "CAlert.h"
#include "HostNotifications.h"
#include "HostLayoutInternal.h"
#include "HostSessionImpl.h"
#include "HostUI.h"
#include "IActionComponent.h"
#include "ICommand.h"
#include "IErrorStringService.h"
#include "IK2ServiceRegistry.h"
#include "IIdleTask.h"
#include "InterfacePtr.h"
#include "ISession.h"
#include "ImplementationRegistry.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

const UIDRef UIDRef::gNull;

bool UIDRef::ExistsInDB() const { return fDataBase != nullptr && fDataBase->IsValidUID(fUID); }

// An invalid UID gives an empty list that still knows its database, which is what ProcessCommand
// finds the document by.
UIDList::UIDList(const UIDRef& ref) : fDataBase(ref.GetDataBase())
{
    if (ref.GetUID() != kInvalidUID)
        fUIDs.push_back(ref.GetUID());
}

int32_t UIDList::Location(UID uid) const
{
    auto it = std::find(fUIDs.begin(), fUIDs.end(), uid);
    return it == fUIDs.end() ? -1 : static_cast<int32_t>(it - fUIDs.begin());
}

// An index outside the list appends. With three UIDs, 1 makes the new one second, while 3, 4 and
// -1 all put it last. Duplicates are not looked for.
void UIDList::Insert(UID uid, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) > fUIDs.size())
        fUIDs.push_back(uid);
    else
        fUIDs.insert(fUIDs.begin() + index, uid);
}

void UIDList::Remove(int32_t index)
{
    // An index out of range is ignored, so the -1 that Location gives for a missing UID can be
    // passed straight in.
    if (index >= 0 && static_cast<size_t>(index) < fUIDs.size())
        fUIDs.erase(fUIDs.begin() + index);
}

IDataBase* GetDataBase(const IPMUnknown* object)
{
    HostBoss* boss = HostBossOf(object);
    return boss != nullptr ? boss->GetDataBase() : nullptr;
}

UID GetUID(const IPMUnknown* object)
{
    HostBoss* boss = HostBossOf(object);
    return boss != nullptr ? boss->GetUID() : kInvalidUID;
}

// Gives a reference with its database or gNull: an object outside a database, such as one from
// CreateObject, does not yield a half-filled reference.
UIDRef GetUIDRef(const IPMUnknown* object)
{
    HostBoss* boss = HostBossOf(object);
    return boss != nullptr && boss->GetDataBase() != nullptr ? UIDRef(boss->GetDataBase(), boss->GetUID())
                                                              : UIDRef::gNull;
}

ClassID GetClass(const IPMUnknown* object)
{
    HostBoss* boss = HostBossOf(object);
    return boss != nullptr ? boss->GetClass() : kInvalidClass;
}

// The object starts with no references and the query takes the first one, which passes to the
// caller.
IPMUnknown* CreateObject(ClassID classId, PMIID interfaceId)
{
    auto resolved = HostSession::GetObjectModel().Resolve(classId);
    if (!resolved)
        return nullptr;
    auto* boss = new HostBoss(std::move(resolved), nullptr, kInvalidUID);
    IPMUnknown* object = boss->QueryInterface(interfaceId);
    if (object == nullptr) {
        // The destructor is private, so a boss that lacks the interface is freed by moving its
        // count from 0 to 1 and back to 0.
        boss->AddRef();
        boss->Release();
    }
    return object;
}

namespace {

// The boss in a database behind an implementation, and the implementation's
// slot; null when the implementation is in no database.
HostBoss* SlotOfImplementation(const IPMUnknown* bossObject, const IPMUnknown* implementation, int& slot)
{
    // Only live instances are matched. `slot` can be -1 when the answer is null, so callers use it
    // only together with a boss.
    HostBoss* boss = HostBossOf(bossObject);
    if (boss == nullptr || boss->GetDataBase() == nullptr)
        return nullptr;
    slot = boss->SlotOfInstance(implementation);
    return slot >= 0 ? boss : nullptr;
}

}  // namespace

void HostPreDirty(const IPMUnknown* bossObject, const IPMUnknown* implementation, bool allowModification)
{
    int slot = -1;
    if (HostBoss* boss = SlotOfImplementation(bossObject, implementation, slot))
        boss->GetDataBase()->PreDirty(*boss, slot, allowModification);
}

// `record` is handed on to the database, not called here; for an object in no database it is
// dropped without a call.
void HostPreDirtyEdit(const IPMUnknown* bossObject, const IPMUnknown* implementation,
                      const std::function<std::unique_ptr<HostSlotEdit>()>& record)
{
    int slot = -1;
    if (HostBoss* boss = SlotOfImplementation(bossObject, implementation, slot))
        boss->GetDataBase()->PreDirtyEdit(*boss, slot, record);
}

namespace {

HostSession::Impl* CurrentSessionImpl()
{
    HostSession* session = HostSession::Current();
    return session != nullptr ? &session->GetImpl() : nullptr;
}

}  // namespace

// ---- Commands ----

namespace CmdUtils {

ICommand* CreateCommand(ClassID commandClass) { return CreateObject2<ICommand>(commandClass, IID_ICOMMAND); }

// Runs one command between a Begin and an End on the tracker. Nothing runs without a command and a
// session, or while an earlier error still stands; that error is then the answer, so a chain of
// calls stops at its first failure.
ErrorCode ProcessCommand(ICommand* command)
{
    HostSession::Impl* impl = CurrentSessionImpl();
    if (command == nullptr || impl == nullptr)
        return kFailure;
    if (impl->errorCode != kSuccess)
        return impl->errorCode;
    InterfacePtr<ICommand> held(command);
    // InterfacePtr takes over a reference without adding one, so this AddRef supplies the one it
    // releases on return; the caller's own reference is untouched.
    command->AddRef();
    // The interceptors see the command first; one that handled it ends it.
    for (const auto& service : impl->GetServices()) {
        if (std::find(service.ids.begin(), service.ids.end(), kCommandInterceptorService) == service.ids.end())
            continue;
        InterfacePtr<ICommandInterceptor> interceptor(service.boss, IID_ICOMMANDINTERCEPTOR);
        // The early return comes before tracker.Begin, so no End is owed for an intercepted
        // command.
        if (interceptor && interceptor->InterceptProcessCommand(command) != 0)
            return impl->errorCode;
    }
    HostChangeTracker& tracker = impl->tracker;
    HostDataBase* document = impl->FindDocument(command->GetItemList().GetDataBase());
    tracker.Begin();
    // Observers of the document hear of the command before it runs (state
    // 0) and after (state 2), nested commands inside.
    HostNotifyCommand(document, command);
    // Marked before Do, so that CreatedSince later lists just what was created while the command
    // ran.
    const uint64_t createdBefore = document != nullptr ? tracker.CreationMark(*document) : 0;
    command->SetCommandState(ICommand::kDoingNow);
    command->Do();
    if (impl->errorCode == kSuccess) {
        command->SetCommandState(ICommand::kDone);
        command->DoNotify();
        // Do may have closed the document, so the pointer is looked up again before any observer
        // is told.
        if (document != nullptr && impl->FindDocument(document) != nullptr) {
            HostNotifyNewPageItems(document, tracker.CreatedSince(*document, createdBefore));
            HostNotifyCommand(document, command);
            HostNotifySelectionAttributeChanged(document);
        }
        // The item list is read again here because Do may have changed it, and the document found
        // before the run may be gone.
        tracker.AddCommand(impl->FindDocument(command->GetItemList().GetDataBase()), command);
    } else {
        command->SetCommandState(ICommand::kNotDone);
    }
    // A failed command that nothing encloses is rolled back; inside a
    // sequence the error stays set and decides at the sequence's end.
    tracker.End(command->GetName(), command->GetUndoability(), impl->errorCode != kSuccess);
    return impl->errorCode;
}

ErrorCode ExecuteCommand(ICommand* command) { return ProcessCommand(command); }

ICommandSequence* BeginCommandSequence()
{
    HostSession::Impl* impl = CurrentSessionImpl();
    if (impl == nullptr)
        return nullptr;
    auto* sequence = CreateObject2<ICommandSequence>(kCommandSequenceBoss, IID_ICOMMANDSEQUENCE);
    // Begin is called only for a sequence that exists, so each sequence handed out owes one
    // EndCommandSequence and a null answer owes none.
    if (sequence != nullptr)
        impl->tracker.Begin();
    return sequence;
}

// Takes over the caller's reference: unlike in ProcessCommand there is no AddRef, so the sequence
// may be gone on return. An error still set by a command inside makes the whole sequence end as
// failed.
ErrorCode EndCommandSequence(ICommandSequence* sequence)
{
    HostSession::Impl* impl = CurrentSessionImpl();
    if (sequence == nullptr || impl == nullptr)
        return kFailure;
    InterfacePtr<ICommandSequence> held(sequence);
    impl->tracker.End(sequence->GetName(), ICommand::kRegularUndo, impl->errorCode != kSuccess);
    return impl->errorCode;
}

}  // namespace CmdUtils

namespace ErrorUtils {

ErrorCode PMGetGlobalErrorCode()
{
    HostSession::Impl* impl = CurrentSessionImpl();
    return impl != nullptr ? impl->errorCode : kSuccess;
}

// Code and message are replaced together. kSuccess drops the message and lets ProcessCommand run
// commands again; a failure without a message leaves the string empty, which sends
// PMGetGlobalErrorString to the services.
void PMSetGlobalErrorCode(ErrorCode code, const PMString* message, const PMString*)
{
    HostSession::Impl* impl = CurrentSessionImpl();
    if (impl == nullptr)
        return;
    impl->errorCode = code;
    impl->errorString = message != nullptr && code != kSuccess ? *message : PMString();
}

namespace {

// The text the error-string service owning the code gives it.
PMString ServiceErrorString(ErrorCode code)
{
    InterfacePtr<IK2ServiceRegistry> registry(GetExecutionContextSession(), IID_IK2SERVICEREGISTRY);
    const int32_t count = registry ? registry->GetServiceProviderCount(kErrorStringService) : 0;
    // The first service that both owns the code and has a text for it wins; one that owns it but
    // fails to answer passes the question on. Without a registry the count is 0 and the result is
    // empty.
    for (int32_t i = 0; i < count; ++i) {
        InterfacePtr<IK2ServiceProvider> provider(registry->QueryNthServiceProvider(kErrorStringService, i));
        InterfacePtr<IErrorStringService> service(provider.get(), IID_IERRORSTRINGSERVICE);
        PMString text;
        if (service && service->OwnsError(code) && service->GetErrorString(code, text))
            return text;
    }
    return PMString();
}

}  // namespace

PMString PMGetGlobalErrorString()
{
    HostSession::Impl* impl = CurrentSessionImpl();
    if (impl == nullptr)
        return PMString();
    // A message given with the error goes before the services' text, which is looked up at each
    // request and not kept.
    if (impl->errorCode != kSuccess && impl->errorString.IsEmpty())
        return ServiceErrorString(impl->errorCode);
    return impl->errorString;
}

}  // namespace ErrorUtils

// ---- Error-string tables ----

namespace {

// Built at the first call, so static registrations find the list whatever the order of
// initialisation. It also outlives them, which their destructors need.
std::vector<const ErrorStringTable*>& ErrorStringTables()
{
    static std::vector<const ErrorStringTable*> tables;
    return tables;
}

}  // namespace

// Only the address is kept, so the table must outlive its registration; the destructor takes it
// out of the list.
ErrorStringTableRegistration::ErrorStringTableRegistration(const ErrorStringTable& table) : fTable(&table)
{
    ErrorStringTables().push_back(fTable);
}

ErrorStringTableRegistration::~ErrorStringTableRegistration() { std::erase(ErrorStringTables(), fTable); }

// Several tables may share a prefix and id: one that lacks the code does not end the search.
// `text` keeps its value when nothing is found.
bool HostFindErrorString(PluginID prefix, int32_t tableId, ErrorCode code, std::string& text)
{
    for (const ErrorStringTable* table : ErrorStringTables()) {
        if (table->prefix != prefix || table->tableId != tableId)
            continue;
        for (const auto& [each, found] : table->texts)
            if (each == code) {
                text = found;
                return true;
            }
    }
    return false;
}

// ---- Alerts, idle tasks, locale ----

namespace {

void RecordAlert(HostSession::AlertKind kind, const PMString& text)
{
    const std::string utf8 = text.GetUTF8String();
    std::fprintf(stderr, "ardo-host: alert: %s\n", utf8.c_str());
    // Without a session the alert still goes to stderr but is not recorded.
    if (HostSession::Impl* impl = CurrentSessionImpl())
        impl->alerts.push_back({kind, utf8});
}

}  // namespace

void CAlert::StartupErrorAlert(const PMString& text) { RecordAlert(HostSession::AlertKind::kStartupError, text); }

// Waits for nobody: the alert is recorded and the default button is returned as the answer.
int16_t CAlert::StartupModalAlert(const PMString& text, int16_t defaultButton, int16_t, int16_t)
{
    RecordAlert(HostSession::AlertKind::kStartupModal, text);
    return defaultButton;
}

int16_t CAlert::ModalAlert(const PMString& text, const PMString& button1, const PMString& button2,
                           const PMString& button3, int16_t defaultButton, int16_t)
{
    RecordAlert(HostSession::AlertKind::kModal, text);
    // The windowed shell shows it and waits for a button.
    if (HostUIPresenter* presenter = HostUI::GetPresenter()) {
        // Empty captions are left out, so "Yes", "No" and an empty third give the presenter two
        // buttons; defaultButton is passed on unchanged.
        std::vector<std::string> buttons;
        for (const PMString* button : {&button1, &button2, &button3})
            if (!button->IsEmpty())
                buttons.push_back(button->GetUTF8String());
        return presenter->ModalAlert(text.GetUTF8String(), buttons, defaultButton);
    }
    return defaultButton;
}

void CIdleTask::InstallTask(uint32_t delayMs)
{
    if (HostSession::Impl* impl = CurrentSessionImpl())
        impl->InstallIdleTask(this, delayMs);
}

void CIdleTask::UninstallTask()
{
    if (HostSession::Impl* impl = CurrentSessionImpl())
        impl->UninstallIdleTask(this);
}

// Falls back to English when no session exists yet to name a language.
PMLocaleId WLocaleSetting::GetLocale()
{
    HostSession* session = HostSession::Current();
    return PMLocaleId(session != nullptr ? session->GetUILanguage() : PMLocaleId::kEnglishLanguage);
}

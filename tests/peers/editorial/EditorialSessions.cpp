/*
 * Answers the login, logout, preference and privilege commands of an EditorialPeer from tables in
 * memory that the tests fill. Install binds a handler to each command code; a handler reads its
 * inputs from the request's parameter slots and holds fLock while it works on the tables. Login
 * issues the session ids, and the handlers other than Login and Logout pass CheckSession before
 * they answer, so a client must log in first. The anonymous helpers build the replies as nested
 * heap records in which a value's position carries its meaning. The handlers capture this, so the
 * object must outlive the peer's use of them.
 */
#include "EditorialSessions.h"

#include "PeerReplies.h"

#include <algorithm>

namespace ardopeer {

namespace {

constexpr int kLogin = 58;
constexpr int kLogout = 59;
constexpr int kPreferences = 55;
constexpr int kUserPrivileges = 44;
constexpr int kPreferenceCount = 38;
constexpr int kGetUserPrefs = 95;
constexpr int kSetUserPrefs = 96;

// A heap record of `fieldCount` empty fields.
tws__array* Record(int fieldCount)
{
    // Callers set only the positions they have a value for, so the others must already hold an
    // empty item to keep the later fields at their places.
    auto* record = new tws__array;
    record->Resize(fieldCount);
    record->FillEmpty();
    return record;
}

// Privilege {12, 1, 1, {{5, 1}}} becomes ten fields with 12 at 0, 1 at 3, 1 at 6 and, at 7, a list
// of one five-field record that starts 5, 1. The positions not set here travel empty.
tws__array* PrivilegeRecord(const PeerPrivilege& privilege)
{
    tws__array* record = Record(10);
    record->SetInt(0, privilege.id);
    record->SetInt(3, privilege.value);
    record->SetInt(6, privilege.stageLimited);
    tws__array* stages = record->GetOrCreateArray(7);
    for (const PeerStagePermission& stage : privilege.stages) {
        tws__array* permission = Record(5);
        permission->SetInt(0, stage.stageId);
        permission->SetInt(1, stage.permission);
        Append(*stages, permission);
    }
    return record;
}

// A group's id goes to field 1 and its privileges to field 2 of six; the rest stay empty. No
// groups give an empty list and not a null, which is what Privileges sends for a user without an
// entry.
tws__array* GroupList(const std::vector<PeerPrivilegeGroup>& groups)
{
    auto* list = new tws__array;
    for (const PeerPrivilegeGroup& group : groups) {
        tws__array* record = Record(6);
        record->SetInt(1, group.groupId);
        tws__array* privileges = record->GetOrCreateArray(2);
        for (const PeerPrivilege& privilege : group.privileges)
            Append(*privileges, PrivilegeRecord(privilege));
        Append(*list, record);
    }
    return list;
}

// std::get_if matches the held alternative exactly, so a false flag travels as a boolean and not
// as the integer 0. A monostate matches none of the three and falls through to the empty item.
xsd__anyType* ValueItem(const PeerValue& value)
{
    if (const int* number = std::get_if<int>(&value))
        return Int(*number);
    if (const bool* flag = std::get_if<bool>(&value))
        return Bool(*flag);
    if (const std::wstring* text = std::get_if<std::wstring>(&value))
        return Text(*text);
    return Empty();
}

const tws__array* Params(const RecordedRequest& request)
{
    return request.command ? request.command->mParams : nullptr;
}

// Gives 0 when the request carries no command, which Login takes to mean that no user id was
// given.
int IntParam(const RecordedRequest& request, uint64_t slot)
{
    const tws__array* params = Params(request);
    return params != nullptr ? params->GetInt(slot) : 0;
}

std::wstring StringParam(const RecordedRequest& request, uint64_t slot)
{
    const tws__array* params = Params(request);
    return params != nullptr ? params->GetString(slot) : std::wstring();
}

// Only the data is set, so these replies carry no files.
CannedReply Answer(std::shared_ptr<tws__CResponseData> data) { return CannedReply{.data = std::move(data)}; }

}  // namespace

// The vector starts as 38 monostate values. Positions 5 to 8, 21, 35 and 36 are in none of the
// lists below and so stay empty.
EditorialSessions::EditorialSessions() : fPreferences(kPreferenceCount)
{
    // The literal's type picks the variant's alternative, false a bool and 0 an int, and that
    // decides which kind of item ValueItem sends.
    for (int position : {0, 1, 3, 13, 16, 19, 20, 33, 34})
        fPreferences[position] = false;
    for (int position : {4, 9, 10, 11, 12, 14, 15, 17, 18, 27, 28, 32})
        fPreferences[position] = 0;
    // The colour behind untagged text: a pale yellow, as a highlighter
    // leaves it, under which the text stays legible.
    fPreferences[2] = kUntaggedTextColour;
    for (int position : {22, 23, 24, 25, 26, 29, 30, 31, 37})
        fPreferences[position] = std::wstring();
}

// Nothing checks for duplicates: of two users with the same id, Login finds the one added first.
void EditorialSessions::AddUser(const PeerUser& user)
{
    std::lock_guard<std::mutex> guard(fLock);
    fUsers.push_back(user);
}

// Replaces both lists of the user; nothing is merged with an earlier call.
void EditorialSessions::SetPrivileges(int userId, std::vector<PeerPrivilegeGroup> listA,
                                      std::vector<PeerPrivilegeGroup> listB)
{
    std::lock_guard<std::mutex> guard(fLock);
    fPrivileges[userId] = {std::move(listA), std::move(listB)};
}

void EditorialSessions::SetPreference(int position, const PeerValue& value)
{
    std::lock_guard<std::mutex> guard(fLock);
    if (position < 0)
        return;
    // Growing fills the gap with empty values: setting position 40 on 38 preferences makes 41 of
    // them, with 38 and 39 empty. A negative position has been dropped above, before the cast to
    // size_t could turn it into a huge one.
    if (static_cast<size_t>(position) >= fPreferences.size())
        fPreferences.resize(static_cast<size_t>(position) + 1);
    fPreferences[static_cast<size_t>(position)] = value;
}

// Returns a copy, so the caller can walk it while requests open and close sessions.
std::map<int, int> EditorialSessions::GetSessions() const
{
    std::lock_guard<std::mutex> guard(fLock);
    return fSessions;
}

void EditorialSessions::Install(EditorialPeer& peer)
{
    peer.SetHandler(kLogin, [this](const RecordedRequest& request) { return Login(request); });
    peer.SetHandler(kLogout, [this](const RecordedRequest& request) { return Logout(request); });
    peer.SetHandler(kPreferences, [this](const RecordedRequest& request) { return Preferences(request); });
    peer.SetHandler(kUserPrivileges, [this](const RecordedRequest& request) { return Privileges(request); });
    peer.SetHandler(kGetUserPrefs, [this](const RecordedRequest& request) { return GetUserPrefs(request); });
    peer.SetHandler(kSetUserPrefs, [this](const RecordedRequest& request) { return SetUserPrefs(request); });
}

CannedReply EditorialSessions::Login(const RecordedRequest& request)
{
    const int userId = IntParam(request, 4);
    const std::wstring name = StringParam(request, 2);
    const std::wstring password = StringParam(request, 3);
    std::lock_guard<std::mutex> guard(fLock);
    auto user = std::find_if(fUsers.begin(), fUsers.end(), [&](const PeerUser& known) {
        // The conditional binds looser than &&, so name and password are compared only when the
        // user id is 0.
        return userId != 0 ? known.id == userId : known.name == name && known.password == password;
    });
    if (user == fUsers.end()) {
        auto refused = Reply(kLogin);
        SetError(*refused, kLoginRefused, L"Invalid user name or password");
        return Answer(refused);
    }
    // Ids count up from 7001 and are not reused. A second login of the same user gets 7002 and
    // leaves 7001 open.
    const int session = fNextSession++;
    fSessions[session] = user->id;
    // The six empty items fill positions 3 to 8, which puts the full name at 9, the login name at
    // 10 and the minutes at 11.
    return Answer(Reply(kLogin, {Int(session), Int(user->id), Int(user->loginValue2), Empty(), Empty(), Empty(),
                                 Empty(), Empty(), Empty(), Text(user->fullName), Text(user->name),
                                 Int(user->autoSaveMinutes)}));
}

CannedReply EditorialSessions::Logout(const RecordedRequest& request)
{
    std::lock_guard<std::mutex> guard(fLock);
    // Erasing an unknown id does nothing, so a logout succeeds even without an open session. Ids
    // start at 7001, so the 0 of a request without a command matches none.
    fSessions.erase(request.command ? request.command->mIdSesion : 0);
    return Answer(Reply(kLogout));
}

// Takes no lock, because its callers already hold fLock and a std::mutex cannot be locked twice by
// one thread.
std::shared_ptr<tws__CResponseData> EditorialSessions::CheckSession(const RecordedRequest& request) const
{
    if (request.command) {
        auto session = fSessions.find(request.command->mIdSesion);
        // The session must also belong to the user the request names; an open session of someone
        // else is refused like an unknown one.
        if (session != fSessions.end() && session->second == request.command->mIdUsuario)
            return nullptr;
    }
    auto refused = Reply(request.command ? request.command->mCommandType : 0);
    SetError(*refused, kNoSession, L"Invalid session");
    return refused;
}

CannedReply EditorialSessions::Preferences(const RecordedRequest& request)
{
    std::lock_guard<std::mutex> guard(fLock);
    if (auto refused = CheckSession(request))
        return Answer(refused);
    auto reply = Reply(kPreferences);
    reply->mData = new tws__array;
    // The index in fPreferences is the position in the reply, so unset preferences are sent as
    // empty items instead of being left out.
    for (const PeerValue& value : fPreferences)
        Append(*reply->mData, ValueItem(value));
    return Answer(reply);
}

CannedReply EditorialSessions::Privileges(const RecordedRequest& request)
{
    std::lock_guard<std::mutex> guard(fLock);
    if (auto refused = CheckSession(request))
        return Answer(refused);
    // Slot 0 names the user whose privileges are wanted, who may be another than the session's
    // user.
    auto found = fPrivileges.find(IntParam(request, 0));
    // Static, so that listA and listB can refer to it for a user without an entry.
    static const std::vector<PeerPrivilegeGroup> kNone;
    const auto& listA = found != fPrivileges.end() ? found->second.first : kNone;
    const auto& listB = found != fPrivileges.end() ? found->second.second : kNone;
    return Answer(Reply(kUserPrivileges, {GroupList(listA), GroupList(listB)}));
}

std::optional<std::wstring> EditorialSessions::GetUserPreference(int userId, int type, const std::wstring& key) const
{
    std::lock_guard<std::mutex> guard(fLock);
    // The second and third key are fixed at 0, so a record saved with other values there is not
    // found by this method.
    auto found = fUserPreferences.find(PreferenceKey(userId, type, 0, 0, key));
    if (found == fUserPreferences.end())
        return std::nullopt;
    // A stored record whose value is not a string gives an empty text, which differs from the
    // nullopt of a record never stored.
    const auto* text = dynamic_cast<const xsd__string_*>(found->second->GetValue());
    return text != nullptr ? text->__item : std::wstring();
}

CannedReply EditorialSessions::SetUserPrefs(const RecordedRequest& request)
{
    std::lock_guard<std::mutex> guard(fLock);
    if (auto refused = CheckSession(request))
        return Answer(refused);
    const tws__array* params = Params(request);
    const tws__array* records = params != nullptr ? params->GetArray(0) : nullptr;
    for (int i = 0; records != nullptr && i < records->__sizeitem; ++i) {
        tws__array* record = records->GetArray(static_cast<uint64_t>(i));
        if (record == nullptr)
            continue;
        const SOAuxData sent(record);
        // The sent record belongs to the request, so the map keeps an SOAuxData of its own,
        // assigned from it.
        auto kept = std::make_shared<SOAuxData>();
        *kept = sent;
        // The user comes from the request and the rest of the key from the record, so a client
        // saves only under the user its session was checked for. The command is not null here,
        // since CheckSession refuses a request without one.
        fUserPreferences[PreferenceKey(request.command->mIdUsuario, sent.GetDefinitionId(), sent.GetSecondKey(),
                                       sent.GetThirdKey(), sent.GetTextKey())] = kept;
    }
    return Answer(Reply(kSetUserPrefs));
}

CannedReply EditorialSessions::GetUserPrefs(const RecordedRequest& request)
{
    std::lock_guard<std::mutex> guard(fLock);
    if (auto refused = CheckSession(request))
        return Answer(refused);
    const tws__array* params = Params(request);
    const tws__array* asked = params != nullptr ? params->GetArray(1) : nullptr;
    auto* list = new tws__array;
    for (int i = 0; asked != nullptr && i < asked->__sizeitem; ++i) {
        // An asked key holds the type at 0, the second key at 1, the third at 2 and the text key
        // at 3.
        const tws__array* key = asked->GetArray(static_cast<uint64_t>(i));
        if (key == nullptr)
            continue;
        auto found = fUserPreferences.find(PreferenceKey(request.command->mIdUsuario, key->GetInt(0), key->GetInt(1),
                                                         key->GetInt(2), key->GetString(3)));
        // The reply gets a clone, so that the stored record can be sent again. Keys without a
        // record add nothing, so the answers do not line up with the keys by position.
        if (found != fUserPreferences.end())
            Append(*list, static_cast<tws__array*>(found->second->GetArray()->Clone(nullptr)));
    }
    return Answer(Reply(kGetUserPrefs, {list}));
}

}  // namespace ardopeer

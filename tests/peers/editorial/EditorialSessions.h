#pragma once

// What the stand-in editorial server knows of its users: names, passwords,
// the sessions it opened, the server preferences and each user's privilege
// groups. Installed on an EditorialPeer, it answers the login (58), logout
// (59), preferences (55) and user-privileges (44) commands for real:
//
// - a login by user id (parameter 4 not 0) opens a session for that user;
//   otherwise the user name and password (parameters 2 and 3) must match.
//   The reply carries the session id (0), user id (1), the user's int at 2,
//   full name (9), login name (10) and autosave minutes (11). An unknown
//   user or a wrong password is refused with an error;
// - the preferences and privileges need an open session of the request's
//   user (its "mIdSesion" and "mIdUsuario"), else they are refused;
// - a logout closes the request's session;
// - user preferences: each user's own, kept by type, second and third key
//   and text key; setting (96) stores or replaces the records of parameter
//   slot 0, getting (95) answers, in a list at result position 0, the
//   stored ones that the keys of slot 1 name (none for a key never set).
//   Both need an open session.

#include "ArdoServerObjects.h"
#include "EditorialPeer.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

namespace ardopeer {

struct PeerUser {
    PeerUser(int id, std::wstring name, std::wstring password, std::wstring fullName, int autoSaveMinutes = 0,
             int loginValue2 = 0)
        : id(id), name(std::move(name)), password(std::move(password)), fullName(std::move(fullName)),
          autoSaveMinutes(autoSaveMinutes), loginValue2(loginValue2)
    {
    }
    int id = 0;
    std::wstring name;
    std::wstring password;
    std::wstring fullName;
    int autoSaveMinutes = 0;
    int loginValue2 = 0;  // the int at position 2 of the login reply
};

struct PeerStagePermission {
    int stageId = 0;
    int permission = 0;  // 1: granted at the stage
};

struct PeerPrivilege {
    PeerPrivilege(int id, int value, int stageLimited = 0, std::vector<PeerStagePermission> stages = {})
        : id(id), value(value), stageLimited(stageLimited), stages(std::move(stages))
    {
    }
    int id = 0;
    int value = 0;  // 1: granted
    int stageLimited = 0;
    std::vector<PeerStagePermission> stages;
};

struct PeerPrivilegeGroup {
    int groupId = 0;
    std::vector<PeerPrivilege> privileges;
};

// A preference: none (the position travels empty), an int, a flag or a text.
using PeerValue = std::variant<std::monostate, int, bool, std::wstring>;

class EditorialSessions {
public:
    // The server's error codes of its refusals.
    static constexpr int kLoginRefused = 3;
    static constexpr int kNoSession = 4;
    // Preference 2 until set otherwise: the colour (0xRRGGBB) behind
    // untagged text.
    static constexpr int kUntaggedTextColour = 0xFFF3B0;

    // The preferences start with their kinds' zero values (positions 0 to
    // 37; those the client does not read travel empty).
    EditorialSessions();

    void AddUser(const PeerUser& user);
    // List 0 is looked up by the first group context, list 1 by the second.
    void SetPrivileges(int userId, std::vector<PeerPrivilegeGroup> listA, std::vector<PeerPrivilegeGroup> listB);
    void SetPreference(int position, const PeerValue& value);

    void Install(EditorialPeer& peer);

    // Open sessions: session id → user id.
    std::map<int, int> GetSessions() const;
    // The text of a user's preference, or nothing when none is stored.
    std::optional<std::wstring> GetUserPreference(int userId, int type, const std::wstring& key) const;
    // Stores a user's text preference as a client's save would.
    void PutUserPreference(int userId, int type, const std::wstring& key, const std::wstring& text);

private:
    CannedReply Login(const RecordedRequest& request);
    CannedReply Logout(const RecordedRequest& request);
    CannedReply Preferences(const RecordedRequest& request);
    CannedReply Privileges(const RecordedRequest& request);
    CannedReply GetUserPrefs(const RecordedRequest& request);
    CannedReply SetUserPrefs(const RecordedRequest& request);
    // Null when the request's session is open for its user; else the refusal.
    std::shared_ptr<tws__CResponseData> CheckSession(const RecordedRequest& request) const;

    mutable std::mutex fLock;
    std::vector<PeerUser> fUsers;
    std::map<int, std::pair<std::vector<PeerPrivilegeGroup>, std::vector<PeerPrivilegeGroup>>> fPrivileges;
    std::vector<PeerValue> fPreferences;
    std::map<int, int> fSessions;
    // (user, type, second key, third key, text key) → the preference record.
    using PreferenceKey = std::tuple<int, int, int, int, std::wstring>;
    std::map<PreferenceKey, std::shared_ptr<SOAuxData>> fUserPreferences;
    int fNextSession = 7001;
};

}  // namespace ardopeer

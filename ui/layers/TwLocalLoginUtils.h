#pragma once

// The local login. Without a server session (local mode) annotations are
// guarded by local users: a user name and a password kept in the documents
// themselves and in this process. The first login under a name registers
// the name with its password; later logins must give the same password.
// Passwords are never logged.

#include "TwSerializable.h"
#include "UIDRef.h"

#include <map>
#include <string>

using TwLocalUsers = std::map<std::wstring, std::wstring>;

class TwLocalLoginUtils {
public:
    static TwLocalLoginUtils& GetInstance();
    virtual ~TwLocalLoginUtils() = default;

    // The session's not-logged-in value.
    bool IsLocalLoginMode() const;
    // Logged in and in local mode.
    bool IsLocalUserLoggedIn() const;
    void SetLoggedIn(bool loggedIn) { fLoggedIn = loggedIn; }
    void Logout() { fLoggedIn = false; }
    // The password of the last successful local login (empty before one).
    const std::wstring& GetEnteredPassword() const { return fEnteredPassword; }
    void SetEnteredPassword(const std::wstring& password) { fEnteredPassword = password; }

    // Asks for a login at the idle task's next pass. Without a server
    // session no idle task runs: the login is then asked for once the
    // host's loop is back from the call.
    void RequestLogin();
    // True when the user is known with this password, or not known yet
    // (then registered with it).
    bool CheckPassword(const std::wstring& user, const std::wstring& password);
    const TwLocalUsers& GetUsers() const { return fUsers; }

    // The document's users join the process's (theirs win).
    void LoadDocUsers(const UIDRef& document);
    // The document keeps every user of the process.
    void SaveDocUsers(const UIDRef& document);
    // In local mode: a document that knows the login name under another
    // password logs the user out; its users join the process's.
    void CheckDocumentUser(const UIDRef& document);
    // The login dialog; true after a successful login.
    bool ShowLoginDialog();
    // The idle task's part: a requested login is asked for once; without
    // one the host's pointer tool becomes active again.
    void RunPendingLogin();
    // Makes the host's pointer tool the active one (no annotation tool stays
    // active without a local login).
    static void ActivatePointerTool();

private:
    TwLocalLoginUtils() = default;

    bool fLoginRequested = false;
    bool fLoginQueued = false;  // a call of RunPendingLogin is on its way
    bool fLoginShowing = false; // the login dialog is up
    bool fLoggedIn = false;
    std::wstring fEnteredPassword;
    TwLocalUsers fUsers;
};

// The local users stored in a document (black-box key 0xC1A0A): a uint32
// count, then each user's name and password (wide strings) in name order.
// Read when made; written back when destroyed if SetUsers changed them.

class TwLocalLoginDocData : public TwSerializable {
public:
    explicit TwLocalLoginDocData(const UIDRef& document);
    ~TwLocalLoginDocData() override;
    TwLocalLoginDocData(const TwLocalLoginDocData&) = delete;
    TwLocalLoginDocData& operator=(const TwLocalLoginDocData&) = delete;

    const TwLocalUsers& GetUsers() const { return fUsers; }
    void SetUsers(const TwLocalUsers& users);

    bool Write(TwSerializer& serializer) override;
    // Keeps the users read before the first that cannot be read.
    bool Read(TwSerializer& serializer) override;

private:
    bool fDirty = false;
    UIDRef fDocument;
    TwLocalUsers fUsers;
};

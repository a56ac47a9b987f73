#pragma once

// The local-login state: whether the session is in local mode (no server
// session), which panels and dialogs ask before their server work.

class TwLocalLoginUtils {
public:
    static TwLocalLoginUtils& GetInstance();
    virtual ~TwLocalLoginUtils() = default;

    // The session's not-logged-in value.
    bool IsLocalLoginMode() const;

private:
    TwLocalLoginUtils() = default;
};

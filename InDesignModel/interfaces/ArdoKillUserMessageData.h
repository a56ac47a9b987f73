#pragma once

// The kill-user message: the editorial server disconnected this user. The
// model plug-in keeps one when its notification connection is killed; the
// user-interface plug-in takes it (IArdoKillUserMessage) and tells the user.

#include <cstdint>

class ArdoKillUserMessageData {
public:
    ArdoKillUserMessageData() = default;
    explicit ArdoKillUserMessageData(int32_t userId) : fUserId(userId) {}
    ArdoKillUserMessageData(const ArdoKillUserMessageData&) = default;
    ArdoKillUserMessageData& operator=(const ArdoKillUserMessageData&) = default;
    virtual ~ArdoKillUserMessageData() = default;

    // The user who was disconnected; 0 in an empty record.
    int32_t GetUserId() const { return fUserId; }
    void SetUserId(int32_t userId) { fUserId = userId; }

private:
    int32_t fUserId = 0;
};

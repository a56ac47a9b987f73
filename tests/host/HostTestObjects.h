#pragma once

// Implementations the host tests carry: a persistent counter added to pages,
// a snapshot-only mark added to pages, a command that sets the counter of
// its items, and services that record what the host tells them.

#include "HostClassIDs.h"
#include "ICommand.h"
#include "IPMUnknown.h"

#include <string>
#include <vector>

inline constexpr PluginID kTestPluginID{0x7E0000};
inline constexpr ClassID kTestSetCounterCmdBoss{0x7E0100};
inline constexpr ClassID kTestStartupBoss{0x7E0101};
inline constexpr ClassID kTestResponderBoss{0x7E0102};
inline constexpr ClassID kTestDerivedPageBoss{0x7E0103};
inline constexpr ClassID kTestErrorStringBoss{0x7E0104};
// The test plug-in's error-string table: texts of two of its codes.
inline constexpr int32_t kTestErrorStringTable = 7;
inline constexpr PMIID IID_ITESTCOUNTER{0x7E0001};
inline constexpr PMIID IID_ITESTMARK{0x7E0002};
inline constexpr PMIID IID_ITESTIDLETASK{0x7E0003};
inline constexpr PMIID IID_ITESTCOUNTERCMDDATA{0x7E0004};

class ITestCounter : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITESTCOUNTER;
    virtual int32_t Get() const = 0;
    virtual void Set(int32_t value) = 0;
};

// Not saved; its value takes part in undo.
class ITestMark : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITESTMARK;
    virtual int32_t Get() const = 0;
    virtual void Set(int32_t value) = 0;
    // Transient, neither saved nor undone.
    virtual int32_t GetTransient() const = 0;
    virtual void SetTransient(int32_t value) = 0;
};

// The value the command sets; a negative value makes it fail.
class ITestCounterCmdData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITESTCOUNTERCMDDATA;
    virtual int32_t GetValue() const = 0;
    virtual void SetValue(int32_t value) = 0;
};

// What the test services were told, in order ("startup", "shutdown",
// "signal 3596", "undo", "redo", ...).
std::vector<std::string>& TestEvents();
// Implementations of the test module alive now.
int& TestLiveObjects();

// Registers the test module's resources and implementations with the
// running session.
void RegisterTestModule();

// Runs the set-counter command over the items; answers its error code.
ErrorCode SetCountersByCommand(const UIDList& items, int32_t value);

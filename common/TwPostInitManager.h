#pragma once

// The process-wide registry of objects waiting for ArdoUI's start-up to end.
//
// Until RunAll has completed, Register keeps the object and answers true;
// RunAll then calls each kept object's PostInit once. Afterwards Register
// keeps nothing and answers false, and the caller does its work at once.
//
// RunAll calls the objects without holding the lock, so a PostInit may
// register or unregister objects (an object registered meanwhile is called
// in the same run). A PostInit that throws is logged and does not stop the
// others; the run then stays incomplete: the completed flag remains clear,
// RunAll reports the first failure to its caller, and a later RunAll calls
// only the objects that have not yet run successfully.

#include "TwPostInit.h"

#include <mutex>
#include <set>

class TwPostInitManager {
public:
    static TwPostInitManager& GetInstance();

    TwPostInitManager() = default;
    virtual ~TwPostInitManager() = default;
    TwPostInitManager(const TwPostInitManager&) = delete;
    TwPostInitManager& operator=(const TwPostInitManager&) = delete;

    // True when the object is (or already was) kept for RunAll; false once
    // RunAll has completed.
    bool Register(TwPostInit* object);
    // Forgets the object; an object that may go before RunAll calls this in
    // its destructor.
    void Unregister(TwPostInit* object);
    // Calls PostInit on every kept object that has not yet run, then sets the
    // completed flag. When a PostInit threw, the others still run, the flag
    // stays clear and the first exception is rethrown at the end.
    void RunAll();

    bool IsCompleted() const;

private:
    // A registered object that has neither run nor failed in this run and is
    // not being called; null when there is none. Called under the lock.
    TwPostInit* NextPending(const std::set<TwPostInit*>& failed) const;

    mutable std::mutex fMutex;
    std::set<TwPostInit*> fRegistry;
    std::set<TwPostInit*> fDone;     // registered objects whose PostInit returned
    std::set<TwPostInit*> fRunning;  // objects whose PostInit is being called
    bool fCompleted = false;
};

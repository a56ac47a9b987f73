/*
 * Runs deferred start-up work once per registered object. One mutex guards the registry, the done
 * and running sets and the completed flag, and RunAll releases it around each PostInit. RunAll
 * asks NextPending afresh for each object, since the previous call may have changed the registry.
 */
#include "TwPostInitManager.h"

#include "ArdoLog.h"
#include "TwUTF8Conv.h"

#include <boost/exception/diagnostic_information.hpp>

#include <exception>

TwPostInitManager& TwPostInitManager::GetInstance()
{
    static TwPostInitManager instance;
    return instance;
}

bool TwPostInitManager::Register(TwPostInit* object)
{
    std::lock_guard<std::mutex> lock(fMutex);
    if (fCompleted)
        return false;
    fRegistry.insert(object);
    return true;
}

void TwPostInitManager::Unregister(TwPostInit* object)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fRegistry.erase(object);
    // Clearing the done mark as well lets an object registered later at the same address be run.
    fDone.erase(object);
}

bool TwPostInitManager::IsCompleted() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fCompleted;
}

TwPostInit* TwPostInitManager::NextPending(const std::set<TwPostInit*>& failed) const
{
    // The set is ordered by address, so objects are not called in the order they registered.
    for (TwPostInit* object : fRegistry) {
        if (!fDone.contains(object) && !fRunning.contains(object) && !failed.contains(object))
            return object;
    }
    return nullptr;
}

void TwPostInitManager::RunAll()
{
    // Local to this run: it keeps the loop from picking a failed object forever, yet a later
    // RunAll tries that object again.
    std::set<TwPostInit*> failed;
    std::exception_ptr firstFailure;

    for (;;) {
        TwPostInit* object = nullptr;
        {
            std::lock_guard<std::mutex> lock(fMutex);
            object = NextPending(failed);
            if (object == nullptr) {
                // Deciding that nothing is left and completing happen under
                // one lock, so no registration falls between the two.
                if (failed.empty())
                    fCompleted = true;
                break;
            }
            // The mark keeps another RunAll, on a second thread or from inside a PostInit, from
            // calling this object too.
            fRunning.insert(object);
        }

        bool succeeded = false;
        try {
            object->PostInit();
            succeeded = true;
        } catch (...) {
            ARDO_LOG(error) << L"Deferred initialisation failed: "
                            << TwUTF8Conv::Wide(boost::current_exception_diagnostic_information());
            if (!firstFailure)
                firstFailure = std::current_exception();
        }

        // From here on the pointer serves only as a key: PostInit may have unregistered the
        // object.
        std::lock_guard<std::mutex> lock(fMutex);
        fRunning.erase(object);
        if (!succeeded)
            failed.insert(object);
        else if (fRegistry.contains(object))  // it may have unregistered itself
            fDone.insert(object);
    }

    if (firstFailure)
        std::rethrow_exception(firstFailure);
}

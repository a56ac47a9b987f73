#pragma once

// The process-wide instance of a configuration class, made on first use
// under a lock. A creation that throws leaves no instance, and the next call
// tries again; for the plug-in's start a fallback instance can take its
// place instead.

#include "ArdoLog.h"
#include "TwUTF8Conv.h"

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

template <class Config>
class ArdoConfigInstance {
public:
    // The instance, made by `make` (returning a new Config) when there is none.
    template <class Make>
    Config& Get(Make make)
    {
        if (Config* ready = fReady.load(std::memory_order_acquire))
            return *ready;
        std::lock_guard<std::mutex> lock(fLock);
        if (!fInstance)
            fInstance.reset(make());
        fReady.store(fInstance.get(), std::memory_order_release);
        return *fInstance;
    }

    // The instance made by `make`; when that fails, logs the error after
    // `what` and `consequence`, and installs what `fallback` makes. Returns
    // false in that case.
    template <class Make, class Fallback>
    bool GetOrFallback(Make make, Fallback fallback, const wchar_t* what, const wchar_t* consequence)
    {
        try {
            Get(make);
            return true;
        } catch (const std::exception& e) {
            ARDO_LOG(error) << what << L" could not be loaded (" << TwUTF8Conv::Wide(e.what()) << L"); "
                            << consequence;
        }
        std::lock_guard<std::mutex> lock(fLock);
        if (!fInstance) {
            fInstance.reset(fallback());
            fReady.store(fInstance.get(), std::memory_order_release);
        }
        return false;
    }

private:
    std::mutex fLock;
    std::unique_ptr<Config> fInstance;
    std::atomic<Config*> fReady{nullptr};
};

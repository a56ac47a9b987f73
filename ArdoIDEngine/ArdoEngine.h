#pragma once

// The command engine as the model's start-up and shutdown drive it: one
// process-wide object with its own thread, started before the login and
// stopped at shutdown (or when the login fails). The engine does not serve
// requests yet: its thread only waits until it is stopped.

#include <boost/thread/thread.hpp>

#include <atomic>
#include <condition_variable>
#include <mutex>

class ArdoEngine {
public:
    // The process's engine, made on first use.
    static ArdoEngine* GetInstance();
    virtual ~ArdoEngine();

    ArdoEngine(const ArdoEngine&) = delete;
    ArdoEngine& operator=(const ArdoEngine&) = delete;

    // Starts the engine thread; does nothing while one runs. A thread the
    // system cannot make: boost::thread_resource_error.
    void StartThread();
    // Clears the running flag and joins the thread (at once when none was
    // started; boost::thread_resource_error when called on that thread). The
    // engine is not started again.
    void Stop();

    bool IsRunning() const { return fRunning; }
    // True while the engine thread has started and not ended.
    bool IsThreadRunning() const { return fThreadRunning; }

private:
    ArdoEngine();
    void Serve();

    std::atomic<bool> fRunning{true};
    std::atomic<bool> fThreadRunning{false};
    std::mutex fLock;
    std::condition_variable fStopped;
    boost::thread fThread;
};

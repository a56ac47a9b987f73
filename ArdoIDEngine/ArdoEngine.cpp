#include "ArdoEngine.h"

#include <pthread.h>

ArdoEngine* ArdoEngine::GetInstance()
{
    static ArdoEngine engine;
    return &engine;
}

ArdoEngine::ArdoEngine() = default;

ArdoEngine::~ArdoEngine()
{
    if (fThread.joinable() && fThread.get_id() != boost::this_thread::get_id())
        Stop();
}

void ArdoEngine::StartThread()
{
    if (fThread.joinable())
        return;
    fThreadRunning = true;
    try {
        fThread = boost::thread([this] { Serve(); });
        pthread_setname_np(fThread.native_handle(), "ardo-engine");
    } catch (...) {
        fThreadRunning = false;
        throw;
    }
}

void ArdoEngine::Serve()
{
    std::unique_lock<std::mutex> guard(fLock);
    fStopped.wait(guard, [this] { return !fRunning; });
    fThreadRunning = false;
}

void ArdoEngine::Stop()
{
    {
        std::lock_guard<std::mutex> guard(fLock);
        fRunning = false;
        fStopped.notify_all();
    }
    if (fThread.joinable())
        fThread.join();  // on the thread itself: boost::thread_resource_error
}

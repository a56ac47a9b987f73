#pragma once

// How the server-list caches load a list: once, on first use, with the
// server exchange outside their lock.
//
// A list is loaded by one caller at a time; other threads asking meanwhile
// wait for that load and then find the list as it came. The thread that is
// loading a list may ask for it again while the exchange runs (a repaint
// under the error dialog of a failed load, say): it gets the list as it
// stands, without waiting on itself. A load is done once for the session,
// whether it succeeds or not: after a failed one (shown by the server call)
// the list stays empty and nobody asks the server again, so a failing list
// is shown once, not at every question; only an explicit reload (Forget)
// fetches it again. An exception in the fetch leaves the list to be loaded
// later.
//
// The records are sent with errors shown and read from the list at result
// position 0 (ArdoFetchList) or from the result items (ArdoFetchItems);
// records that cannot be read are skipped.

#include "ArdoServerCall.h"
#include "SoapCommand.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

class ArdoListLoader {
public:
    struct State {
        bool loaded = false;
        bool loading = false;
        std::thread::id loader;
    };

    // Runs `fetch(Fresh&)` when the state asks for it and, when it succeeds,
    // moves what it fetched into `list` under the lock.
    template <class List, class Fresh, class Fetch>
    void Load(State& state, List& list, Fresh fresh, Fetch fetch)
    {
        std::unique_lock<std::mutex> lock(fLock);
        while (!state.loaded) {
            if (!state.loading)
                break;
            if (state.loader == std::this_thread::get_id())
                return;  // asked again during its own load
            fChanged.wait(lock);
        }
        if (state.loaded)
            return;
        state.loading = true;
        state.loader = std::this_thread::get_id();
        lock.unlock();
        bool fetched = false;
        try {
            fetched = fetch(fresh);
        } catch (...) {
            Finish(state, false);
            throw;
        }
        lock.lock();
        if (fetched)
            list = std::move(fresh);
        state.loading = false;
        state.loaded = true;
        fChanged.notify_all();
    }

    template <class List, class Fetch>
    void Load(State& state, List& list, Fetch fetch)
    {
        Load(state, list, List(), std::move(fetch));
    }

    // Forgets a loaded list so that the next Load fetches it again (a list
    // being loaded is left to its load).
    template <class List>
    void Forget(State& state, List& list)
    {
        std::lock_guard<std::mutex> lock(fLock);
        if (state.loading)
            return;
        state.loaded = false;
        list = List();
    }

private:
    void Finish(State& state, bool loaded)
    {
        std::lock_guard<std::mutex> lock(fLock);
        state.loading = false;
        state.loaded = loaded;
        fChanged.notify_all();
    }

    std::mutex fLock;
    std::condition_variable fChanged;
};

// Sends the command with errors shown and hands every readable record of
// the list at result position 0 to `take`, in reply order, then calls
// `done` (the reply is still there to read); false when the command failed.
template <class Record, class Take, class Done>
bool ArdoFetchList(SoapCommand& command, Take take, Done done)
{
    ArdoServerCall call;
    if (!call.Execute(command, nullptr, true))
        return false;
    for (int i = 0; i < command.GetResultCount(0); ++i) {
        Record record(static_cast<tws__array*>(nullptr));
        if (command.GetResultRecord(0, i, record))
            take(record);
    }
    done();
    return true;
}

template <class Record, class Take>
bool ArdoFetchList(SoapCommand& command, Take take)
{
    return ArdoFetchList<Record>(command, std::move(take), [] {});
}

// The same for records that are the result items themselves.
template <class Record, class Take>
bool ArdoFetchItems(SoapCommand& command, Take take)
{
    ArdoServerCall call;
    if (!call.Execute(command, nullptr, true))
        return false;
    for (int i = 0; i < command.GetResultItemCount(); ++i) {
        Record record(static_cast<tws__array*>(nullptr));
        if (command.GetResultRecordAt(static_cast<uint64_t>(i), record))
            take(record);
    }
    return true;
}

#pragma once

// The process-wide queue of orders that connection threads hand to the main
// thread. It does not own the orders: the thread that queued an order waits
// for it, then hands it back (HandOver) to be deleted on the main thread.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class DLOrden;

class DLOrdenManager {
public:
    static DLOrdenManager& GetInstance();

    DLOrdenManager();
    ~DLOrdenManager();
    DLOrdenManager(const DLOrdenManager&) = delete;
    DLOrdenManager& operator=(const DLOrdenManager&) = delete;

    // Appends the order at the back. While the queue is closed the order is
    // not queued: it gets the closing result at once and is posted when its
    // signal flag is set.
    void Add(DLOrden* order);
    // Takes out the first entry equal to the pointer (never dereferenced);
    // nothing when it is absent.
    void Remove(DLOrden* order);
    // The oldest order, left in the queue; null when the queue is empty.
    DLOrden* Front();

    // The main thread's step: takes the oldest order out of the queue, then
    // runs it (DLOrden::Run) and deletes it when its delete-after-run flag
    // was set before the run. Taking it out first means a later order that
    // reuses a deleted order's address can never be removed in its place.
    // False when the queue was empty.
    bool RunNext();

    // Shutdown: every queued order and every order added until Open gets
    // the result (code, message) and is posted, so no thread waits for an
    // order that the main thread will no longer run.
    void Close(int code, const std::wstring& message);
    void Open();

    // A connection thread done with its order hands it over: what the order
    // still holds of the host's objects (its documents) is let go on the
    // main thread, whose host objects are not shared between threads, at
    // its next RunNext or DeleteHandedOver.
    void HandOver(std::unique_ptr<DLOrden> order);
    // Main thread: deletes the orders handed over.
    void DeleteHandedOver();

private:
    static void Refuse(DLOrden* order, int code, const std::wstring& message);

    std::mutex fLock;
    std::vector<DLOrden*> fOrders;
    std::vector<std::unique_ptr<DLOrden>> fHandedOver;
    bool fClosed = false;
    int fClosedCode = 0;
    std::wstring fClosedMessage;
};

#pragma once

// What the orders' tests control: an order whose outcome a test sets, a
// pump that stands in for the main thread's idle task, and the check-out
// request's handler wired to the test order.

#include "DLOrden.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class mdl__Command_Response;
class mdl__RetirarPagina_Request;

namespace orderstest {

// An order whose run does what its plan says and records where and when it
// ran.
class TestOrder : public DLOrden {
public:
    struct Plan {
        int code = 0;                    // the result to store (0: none)
        std::wstring message;
        std::function<void()> during;    // run inside Ejecutar (may block, may throw)
    };

    explicit TestOrder(Plan plan, bool signal = true) : DLOrden(kDLORetirarPagina, signal), fPlan(std::move(plan)) {}
    ~TestOrder() override;

    void Ejecutar() override;

private:
    Plan fPlan;
};

// Runs of test orders, in the order they started, with the thread of each.
struct RunRecord {
    std::thread::id thread;
    int sequence;        // ordinal of the start
    bool overlapped;     // another run was in progress when this one started
};
std::vector<RunRecord> Runs();
void ClearRuns();

// The main thread's stand-in: runs the queued orders one at a time on its
// own thread until it is destroyed.
class OrderPump {
public:
    OrderPump();
    ~OrderPump();
    std::thread::id Thread() const { return fThread.get_id(); }

private:
    std::atomic<bool> fStop{false};
    std::thread fThread;
};

// A gate that orders wait at until the test opens it.
class Gate {
public:
    void Open();
    void Pass();
    // Waits until `count` threads are waiting at the gate (at most 10 s).
    bool WaitForWaiters(int count);

private:
    std::mutex fLock;
    std::condition_variable fChanged;
    bool fOpen = false;
    int fWaiting = 0;
};

// The plan the check-out handler gives the orders it makes; the handler
// counts its calls.
void SetCheckOutPlan(TestOrder::Plan plan);
int CheckOutCalls();
// Installs the check-out handler, which queues a TestOrder and answers with
// its result, and a close-session handler that throws; no other. The count
// of check-out calls starts again from 0.
void InstallCheckOutHandler();

}  // namespace orderstest

/*
 * Lets tests decide what an order does and see when and where it ran. The check-out handler queues
 * a planned order in the shared DLOrdenManager and blocks until another thread, usually the pump,
 * has run it. Run records and the plan are process-wide, each behind its own lock, so they carry
 * over between tests unless reset.
 */
#include "OrdersTestSupport.h"

#include "DLOrdenManager.h"
#include "MiniRequestHandlers.h"

#include "soapH.h"

#include <chrono>
#include <stdexcept>

namespace orderstest {

namespace {

std::mutex gRunsLock;
std::vector<RunRecord> gRuns;
int gRunning = 0;

std::mutex gPlanLock;
TestOrder::Plan gCheckOutPlan;
std::atomic<int> gCheckOutCalls{0};

mdl__Command_Response* CheckOut(mdl__RetirarPagina_Request& request)
{
    ++gCheckOutCalls;
    auto* response = soap_new_mdl__RetirarPagina_Response(request.soap);
    TestOrder::Plan plan;
    {
        // Copies the plan so the lock is free again before the long wait below; SetCheckOutPlan
        // would otherwise block until the order finished.
        std::lock_guard<std::mutex> guard(gPlanLock);
        plan = gCheckOutPlan;
    }
    auto* order = new TestOrder(plan);
    DLOrdenManager::GetInstance().Add(order);
    order->Wait();
    order->FillResponse(response);
    delete order;
    return response;
}

}  // namespace

TestOrder::~TestOrder() = default;

void TestOrder::Ejecutar()
{
    {
        std::lock_guard<std::mutex> guard(gRunsLock);
        // Both values are read before this run is counted: the first run after ClearRuns gets
        // sequence 0, and gRunning > 0 can only mean another run.
        gRuns.push_back({std::this_thread::get_id(), static_cast<int>(gRuns.size()), gRunning > 0});
        ++gRunning;
    }
    // A destructor does the decrement, so a plan whose during throws doesn't leave later runs
    // marked as overlapped.
    struct Done {
        ~Done()
        {
            std::lock_guard<std::mutex> guard(gRunsLock);
            --gRunning;
        }
    } done;
    if (fPlan.during)
        fPlan.during();
    if (fPlan.code != 0)
        SetResult(fPlan.code, fPlan.message);
}

std::vector<RunRecord> Runs()
{
    std::lock_guard<std::mutex> guard(gRunsLock);
    return gRuns;
}

void ClearRuns()
{
    std::lock_guard<std::mutex> guard(gRunsLock);
    gRuns.clear();
}

OrderPump::OrderPump()
    : fThread([this] {
          while (!fStop) {
              if (!DLOrdenManager::GetInstance().RunNext())
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
      })
{
}

OrderPump::~OrderPump()
{
    // The flag is read only between orders, so join waits for the current one; a gate holding that
    // order must be opened first.
    fStop = true;
    fThread.join();
}

void Gate::Open()
{
    std::lock_guard<std::mutex> guard(fLock);
    fOpen = true;
    fChanged.notify_all();
}

void Gate::Pass()
{
    std::unique_lock<std::mutex> guard(fLock);
    ++fWaiting;
    // Wakes WaitForWaiters, which shares this condition variable with the threads waiting for the
    // gate to open.
    fChanged.notify_all();
    fChanged.wait(guard, [this] { return fOpen; });
    --fWaiting;
}

bool Gate::WaitForWaiters(int count)
{
    std::unique_lock<std::mutex> guard(fLock);
    return fChanged.wait_for(guard, std::chrono::seconds(10), [&] { return fWaiting >= count; });
}

void SetCheckOutPlan(TestOrder::Plan plan)
{
    std::lock_guard<std::mutex> guard(gPlanLock);
    gCheckOutPlan = std::move(plan);
}

int CheckOutCalls() { return gCheckOutCalls; }

void InstallCheckOutHandler()
{
    gCheckOutCalls = 0;
    MiniRequestHandlers handlers;
    handlers.retirarPagina = &CheckOut;
    handlers.clientCloseSession = [](mdl__ClientCloseSession_Request&) -> mdl__Command_Response* {
        throw std::runtime_error("a handler that fails");
    };
    SetMiniRequestHandlers(handlers);
}

}  // namespace orderstest

// Orders, the counting semaphore and the queue through which other threads
// hand orders to the main thread.

#include "DLOrden.h"
#include "DLOrdenManager.h"
#include "OrdersTestSupport.h"
#include "TwException.h"
#include "TwSemaphore.h"

#include "soapH.h"

#include <gtest/gtest.h>

#include <boost/throw_exception.hpp>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;
using orderstest::TestOrder;

TEST(TwSemaphore, CountsPostsAndBoundsTheTimedWait)
{
    TwSemaphore semaphore(0);
    semaphore.Post();
    semaphore.Post();
    EXPECT_TRUE(semaphore.TimedWait(0));  // a count already there is taken at once
    semaphore.Wait();
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(semaphore.TimedWait(50000));
    const auto waited = std::chrono::steady_clock::now() - before;
    EXPECT_GE(waited, 50ms);
    EXPECT_LT(waited, 5s);

    // A post from another thread wakes a waiter.
    auto waiter = std::async(std::launch::async, [&] { return semaphore.TimedWait(10000000); });
    semaphore.Post();
    EXPECT_TRUE(waiter.get());
}

TEST(DLOrdenManager, FrontRemoveAndRunNextKeepQueueOrder)
{
    DLOrdenManager queue;
    EXPECT_EQ(nullptr, queue.Front());
    EXPECT_FALSE(queue.RunNext());

    TestOrder first({}, false), second({}, false);
    queue.Remove(&first);  // absent: nothing happens
    queue.Add(&first);
    queue.Add(&second);
    queue.Add(&first);
    EXPECT_EQ(&first, queue.Front());
    queue.Remove(&first);  // only the first of the two entries
    EXPECT_EQ(&second, queue.Front());
    queue.Remove(&second);
    EXPECT_EQ(&first, queue.Front());
    queue.Remove(&first);
    EXPECT_EQ(nullptr, queue.Front());

    // RunNext takes the oldest out before running it.
    orderstest::ClearRuns();
    TestOrder a({1, L"a", nullptr}, false), b({2, L"b", nullptr}, false);
    queue.Add(&a);
    queue.Add(&b);
    EXPECT_TRUE(queue.RunNext());
    EXPECT_EQ(&b, queue.Front());
    EXPECT_EQ(1, a.GetResultCode());
    EXPECT_FALSE(b.HasResult());
    EXPECT_TRUE(queue.RunNext());
    EXPECT_EQ(2, b.GetResultCode());
    EXPECT_EQ(nullptr, queue.Front());
    EXPECT_EQ(2u, orderstest::Runs().size());
}

// The connection thread's side of the hand-over: queue, wait, read the
// result, delete at once (as a connection thread does).
std::pair<int, std::wstring> QueueAndWait(DLOrdenManager& queue, TestOrder::Plan plan)
{
    auto* order = new TestOrder(std::move(plan));
    queue.Add(order);
    order->Wait();
    std::pair<int, std::wstring> result(order->GetResultCode(), order->GetResultMessage());
    delete order;
    return result;
}

TEST(DLOrdenManager, WaitingThreadsGetTheResultOfTheirOrders)
{
    DLOrdenManager queue;
    // Many hand-overs in a row: the waiting thread deletes each order the
    // moment it wakes, while the main thread is still leaving the run.
    std::vector<std::future<std::pair<int, std::wstring>>> waiting;
    for (int i = 0; i < 50; ++i)
        waiting.push_back(std::async(std::launch::async, QueueAndWait, std::ref(queue),
                                     TestOrder::Plan{i % 3 == 0 ? 0 : 100 + i, L"order " + std::to_wstring(i), nullptr}));
    auto main = std::async(std::launch::async, [&] {
        int ran = 0;
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (ran < 50 && std::chrono::steady_clock::now() < end)
            ran += queue.RunNext() ? 1 : 0;
        return ran;
    });
    EXPECT_EQ(50, main.get());
    for (int i = 0; i < 50; ++i) {
        auto [code, message] = waiting[i].get();
        EXPECT_EQ(i % 3 == 0 ? 0 : 100 + i, code);
        EXPECT_EQ(i % 3 == 0 ? L"" : L"order " + std::to_wstring(i), message);
    }
}

// An order that its connection thread is done with is deleted by the main
// thread's next step (or at the server's stop), never by the connection
// thread: its documents are host objects.
TEST(DLOrdenManager, HandedOverOrdersAreDeletedOnTheMainThread)
{
    struct Watched : TestOrder {
        explicit Watched(std::thread::id* deletedOn) : TestOrder({}), fDeletedOn(deletedOn) {}
        ~Watched() override { *fDeletedOn = std::this_thread::get_id(); }
        std::thread::id* fDeletedOn;
    };
    DLOrdenManager queue;
    std::thread::id first, second;
    std::thread connection([&] {
        queue.HandOver(std::make_unique<Watched>(&first));
        queue.HandOver(std::make_unique<Watched>(&second));
    });
    connection.join();
    EXPECT_EQ(std::thread::id(), first);
    EXPECT_FALSE(queue.RunNext());  // nothing queued, and the handed-over go
    EXPECT_EQ(std::this_thread::get_id(), first);
    EXPECT_EQ(std::this_thread::get_id(), second);
    std::thread::id third;
    queue.HandOver(std::make_unique<Watched>(&third));
    queue.DeleteHandedOver();
    EXPECT_EQ(std::this_thread::get_id(), third);
}

TEST(DLOrdenManager, AnOrderThatThrowsStillWakesItsThreadWithAResult)
{
    struct Case {
        std::function<void()> raise;
        int code;
        std::wstring message;
    };
    const std::vector<Case> cases = {
        {[] { BOOST_THROW_EXCEPTION(TwSoapException(static_cast<SCErrorTypes>(38), L"Id EI: 7")); }, 38, L"Id EI: 7"},
        {[] { BOOST_THROW_EXCEPTION(TwException(L"no merge")); }, 36, L"no merge"},
        {[] { throw std::runtime_error("disk full"); }, 36, L"disk full"},
        {[] { throw 5; }, 36, L"DLOrden::Ejecutar"},
    };
    DLOrdenManager queue;
    for (const Case& c : cases) {
        auto waiting = std::async(std::launch::async, QueueAndWait, std::ref(queue), TestOrder::Plan{0, L"", c.raise});
        while (!queue.RunNext())
            std::this_thread::sleep_for(1ms);
        ASSERT_EQ(std::future_status::ready, waiting.wait_for(60s));
        auto [code, message] = waiting.get();
        EXPECT_EQ(c.code, code);
        EXPECT_EQ(c.message, message);
    }
    // The queue goes on with the next order.
    auto next = std::async(std::launch::async, QueueAndWait, std::ref(queue), TestOrder::Plan{9, L"next", nullptr});
    while (!queue.RunNext())
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(9, next.get().first);
}

TEST(DLOrdenManager, ClosingRefusesQueuedAndLaterOrders)
{
    DLOrdenManager queue;
    auto queued = std::async(std::launch::async, QueueAndWait, std::ref(queue), TestOrder::Plan{});
    while (queue.Front() == nullptr)
        std::this_thread::sleep_for(1ms);
    queue.Close(36, L"closing");
    ASSERT_EQ(std::future_status::ready, queued.wait_for(60s));
    EXPECT_EQ(std::make_pair(36, std::wstring(L"closing")), queued.get());
    EXPECT_EQ(std::make_pair(36, std::wstring(L"closing")), QueueAndWait(queue, TestOrder::Plan{}));
    EXPECT_EQ(nullptr, queue.Front());

    queue.Open();
    TestOrder order({}, false);
    queue.Add(&order);
    EXPECT_EQ(&order, queue.Front());
    EXPECT_FALSE(order.HasResult());
    queue.Remove(&order);
}

TEST(DLOrden, FillResponseAddsOneErrorOnlyForAResult)
{
    soap context;
    TestOrder ok({}, false), failed({}, false);
    failed.SetResult(12, L"first");
    failed.SetResult(53, L"There is no active document.");  // the last one counts

    for (struct soap* owner : {static_cast<struct soap*>(&context), static_cast<struct soap*>(nullptr)}) {
        std::unique_ptr<mdl__RetirarPagina_Response> heap;
        mdl__RetirarPagina_Response* response = soap_new_mdl__RetirarPagina_Response(owner);
        if (owner == nullptr)
            heap.reset(response);
        ok.FillResponse(response);
        EXPECT_EQ(nullptr, response->m_Error);
        failed.FillResponse(response);
        ASSERT_NE(nullptr, response->m_Error);
        EXPECT_EQ(53, response->m_Error->m_Codigo);
        EXPECT_EQ(L"There is no active document.", response->m_Error->m_Descripcion);
        EXPECT_EQ(0, response->__sizem_Warnings);
        EXPECT_EQ(0, response->__sizem_Informacion);
        EXPECT_EQ(-1, response->m_nSuccess);
        EXPECT_EQ(0, response->m_Hwnd);
    }
    soap_destroy(&context);
    soap_end(&context);
}

}  // namespace

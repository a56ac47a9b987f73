/*
 * Queues orders from several threads and runs them first in, first out, with one mutex guarding
 * all shared state. The queue holds plain pointers that stay the property of whoever added them,
 * while handed-over orders are owned here until DeleteHandedOver destroys them. Between Close and
 * Open, Add refuses orders with the stored code and message instead of queuing them. Orders are
 * run, refused and destroyed outside the lock.
 */
#include "DLOrdenManager.h"

#include "DLOrden.h"

#include <algorithm>

DLOrdenManager::DLOrdenManager() = default;
DLOrdenManager::~DLOrdenManager() = default;

DLOrdenManager& DLOrdenManager::GetInstance()
{
    static DLOrdenManager instance;
    return instance;
}

void DLOrdenManager::Add(DLOrden* order)
{
    if (order == nullptr)
        return;
    std::unique_lock<std::mutex> guard(fLock);
    if (!fClosed) {
        fOrders.push_back(order);
        return;
    }
    // Copied under the lock, since another Close could change them once it is released.
    const int code = fClosedCode;
    const std::wstring message = fClosedMessage;
    guard.unlock();
    Refuse(order, code, message);
}

void DLOrdenManager::Remove(DLOrden* order)
{
    std::lock_guard<std::mutex> guard(fLock);
    auto it = std::find(fOrders.begin(), fOrders.end(), order);
    if (it != fOrders.end())
        fOrders.erase(it);
}

DLOrden* DLOrdenManager::Front()
{
    std::lock_guard<std::mutex> guard(fLock);
    return fOrders.empty() ? nullptr : fOrders.front();
}

void DLOrdenManager::HandOver(std::unique_ptr<DLOrden> order)
{
    std::lock_guard<std::mutex> guard(fLock);
    fHandedOver.push_back(std::move(order));
}

void DLOrdenManager::DeleteHandedOver()
{
    // Declared outside the locked block, so the orders' destructors run after the mutex is free
    // and may call the manager.
    std::vector<std::unique_ptr<DLOrden>> done;
    {
        std::lock_guard<std::mutex> guard(fLock);
        done.swap(fHandedOver);
    }
}

bool DLOrdenManager::RunNext()
{
    DeleteHandedOver();
    DLOrden* order = nullptr;
    {
        std::lock_guard<std::mutex> guard(fLock);
        if (fOrders.empty())
            return false;
        order = fOrders.front();
        fOrders.erase(fOrders.begin());
    }
    // Read before Run, because a signalled order may already be deleted by its waiting thread when
    // Run returns.
    const bool deleteAfterRun = order->GetDeleteAfterRun();
    order->Run();
    if (deleteAfterRun)
        delete order;
    return true;
}

void DLOrdenManager::Close(int code, const std::wstring& message)
{
    std::vector<DLOrden*> pending;
    {
        std::lock_guard<std::mutex> guard(fLock);
        fClosed = true;
        fClosedCode = code;
        fClosedMessage = message;
        pending.swap(fOrders);
    }
    for (DLOrden* order : pending)
        Refuse(order, code, message);
}

void DLOrdenManager::Open()
{
    std::lock_guard<std::mutex> guard(fLock);
    fClosed = false;
}

void DLOrdenManager::Refuse(DLOrden* order, int code, const std::wstring& message)
{
    // The result must be in place before Post, which frees the waiting thread to read and delete
    // the order.
    const bool signal = order->GetSignal();
    order->SetResult(code, message);
    if (signal)
        order->Post();
}

#pragma once

// A reference-holding pointer to a host interface. It releases what it holds
// when it goes. Made from an object and an interface id it queries the
// object; made from a UIDRef it instantiates the interface on the database
// object; made from a raw pointer it adopts a reference the caller already
// holds (the result of a Query... or Create... call).

#include "IDataBase.h"
#include "IPMUnknown.h"

#include <utility>

// Asks InterfacePtr to use the interface's own id (T::kDefaultIID).
struct UseDefaultIID {};

template <class T>
class InterfacePtr {
public:
    InterfacePtr() = default;
    explicit InterfacePtr(T* referenced) : fPtr(referenced) {}
    InterfacePtr(const IPMUnknown* object, PMIID interfaceId)
        : fPtr(object != nullptr ? static_cast<T*>(object->QueryInterface(interfaceId)) : nullptr) {}
    InterfacePtr(const IPMUnknown* object, UseDefaultIID) : InterfacePtr(object, T::kDefaultIID) {}
    InterfacePtr(const UIDRef& ref, PMIID interfaceId) : InterfacePtr(ref.GetDataBase(), ref.GetUID(), interfaceId) {}
    InterfacePtr(const UIDRef& ref, UseDefaultIID) : InterfacePtr(ref, T::kDefaultIID) {}
    InterfacePtr(IDataBase* dataBase, UID uid, PMIID interfaceId)
        : fPtr(dataBase != nullptr ? static_cast<T*>(dataBase->Instantiate(uid, interfaceId)) : nullptr) {}

    InterfacePtr(const InterfacePtr& other) : fPtr(other.fPtr)
    {
        if (fPtr != nullptr)
            fPtr->AddRef();
    }
    InterfacePtr(InterfacePtr&& other) noexcept : fPtr(std::exchange(other.fPtr, nullptr)) {}
    InterfacePtr& operator=(InterfacePtr other) noexcept
    {
        std::swap(fPtr, other.fPtr);
        return *this;
    }
    ~InterfacePtr() { reset(); }

    T* get() const { return fPtr; }
    T* operator->() const { return fPtr; }
    T& operator*() const { return *fPtr; }
    operator T*() const { return fPtr; }
    explicit operator bool() const { return fPtr != nullptr; }

    // Releases what is held and adopts `referenced`.
    void reset(T* referenced = nullptr)
    {
        if (fPtr != nullptr)
            fPtr->Release();
        fPtr = referenced;
    }
    // Hands the reference to the caller.
    T* forget() { return std::exchange(fPtr, nullptr); }

private:
    T* fPtr = nullptr;
};

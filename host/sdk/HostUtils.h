#pragma once

// Utilities: stateless interfaces of the host on its utility class
// (kUtilsBoss), reached as Utils<IPageItemTypeUtils>()->IsGroup(ref).
// Each Utils object holds its own reference while it lives; it is null when
// no session runs.

#include "HostLayoutIDs.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"

template <class T>
class Utils {
public:
    Utils() : fPtr(CreateObject2<T>(kUtilsBoss, T::kDefaultIID)) {}
    T* operator->() const { return fPtr.get(); }
    T* get() const { return fPtr.get(); }
    explicit operator bool() const { return bool(fPtr); }

private:
    InterfacePtr<T> fPtr;
};

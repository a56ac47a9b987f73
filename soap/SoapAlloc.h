#pragma once

// Allocation beside an owning SOAP context: objects and blocks of an object
// that belongs to a context are made and freed through the context; those
// of an object without one come from new (objects) and malloc (blocks).

#include "soapH.h"

#include <cstdlib>
#include <new>

namespace ardosoap {

// A block of `count` elements: in the context, or from malloc.
template <class T>
T* AllocBlock(struct soap* context, size_t count)
{
    if (count == 0)
        return nullptr;
    if (count > static_cast<size_t>(-1) / sizeof(T))
        return nullptr;
    return static_cast<T*>(context != nullptr ? soap_malloc(context, count * sizeof(T))
                                              : std::malloc(count * sizeof(T)));
}

// Frees a block made by AllocBlock (or read by the context).
inline void FreeBlock(struct soap* context, void* block)
{
    if (block == nullptr)
        return;
    if (context != nullptr)
        soap_dealloc(context, block);
    else
        std::free(block);
}

// Deletes an object: through the context that holds it, or with delete.
template <class T>
void DeleteObject(struct soap* context, T* object)
{
    if (object == nullptr)
        return;
    if (context != nullptr)
        soap_delete(context, object);
    else
        delete object;
}

// Sets the length of a list of records (`size` entries at `list`): entries
// beyond `count` are deleted, new positions receive new records from
// `create` (made in the context, or with new without one); the list's block
// is made and freed through the context, or with new[] and delete[].
template <class T>
void ResizeRecords(struct soap* context, int& size, T**& list, int count, T* (*create)(struct soap*, int))
{
    if (count < 0)
        count = 0;
    if (count == size)
        return;
    T** block = nullptr;
    if (count > 0) {
        block = context != nullptr ? static_cast<T**>(soap_malloc(context, sizeof(T*) * count))
                                   : new (std::nothrow) T*[count];
        if (block == nullptr)
            return;  // the list stays as it was
    }
    const int kept = size < count ? size : count;
    for (int i = 0; i < kept; ++i)
        block[i] = list[i];
    for (int i = count; i < size; ++i)
        DeleteObject(context, list[i]);
    for (int i = kept; i < count; ++i)
        block[i] = create(context, -1);
    if (list != nullptr) {
        if (context != nullptr)
            soap_dealloc(context, list);
        else
            delete[] list;
    }
    list = block;
    size = count;
}

}  // namespace ardosoap

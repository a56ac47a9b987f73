#pragma once

// The stand-in host's session for the targets that read document data, with
// ArdoModel's implementations registered from the program itself (so that
// its persistent data is read into its own implementations), and one
// document with a page, a page item and a story. Made on first use; the
// document's undo steps are dropped after each input, so that they do not
// pile up.

#include "HostMemStream.h"
#include "HostSession.h"
#include "UIDRef.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

class HostBoss;

namespace ardofuzz {

struct HostDocument {
    UIDRef document;
    UIDRef spread;
    UIDRef page;
    UIDRef item;
    UIDRef story;

    // The object of a reference.
    static HostBoss* Boss(const UIDRef& object);
    // Forgets what the inputs did to the document's undo history.
    void DropUndo() const;
};

const HostDocument& TheHostDocument();

// A reader of one kind of data on the document.
using DocumentReader = void (*)(const HostDocument& document, const std::string& bytes);
// The input's first byte chooses the reader, the rest is its data; the
// document's undo steps are dropped afterwards.
void ReadChosen(const uint8_t* data, size_t size, std::initializer_list<DocumentReader> readers);

// Puts the bytes where the host keeps an interface's data until the
// interface is first asked for (as when a document is opened); the
// interface's object made so far goes.
void StreamIn(const UIDRef& object, PMIID interfaceId, const std::string& bytes);
// The bytes the interface streams out now (read in first, if not yet).
HostBytes StreamOut(const UIDRef& object, PMIID interfaceId);
// What the interface streams out must stream in again and out as the same
// bytes; aborts otherwise.
void CheckStreamsBack(const UIDRef& object, PMIID interfaceId);

}  // namespace ardofuzz

#pragma once

// The stand-in host's session for the targets that read document data, with
// ArdoModel's implementations registered from the program itself (so that
// its persistent data is read into its own implementations), and one
// document with a page, a page item and a story. Made on first use; the
// document's undo steps are dropped after each input, so that they do not
// pile up.

#include "HostSession.h"
#include "UIDRef.h"

#include <memory>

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

}  // namespace ardofuzz

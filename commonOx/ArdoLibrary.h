#pragma once

// An open object library tied to its server library. The tie is kept in
// the library file itself, in two integer properties: "ID", the server id
// when the file is the copy checked out for editing, and "ReadOnly", the
// server id when it is a read-only copy (0 otherwise). The library check-out
// sets exactly one of them; the menu actions, the check-out and the autoload
// of read-only libraries find open libraries by them.

#include "OxLibrary.h"

#include <cstdint>
#include <vector>

class ArdoLibrary : public OxLibrary {
public:
    // Which tie a search looks at.
    enum Kind : int32_t {
        kEditable = 0,  // "ID"
        kReadOnly = 1,  // "ReadOnly"
    };

    ArdoLibrary() = default;
    explicit ArdoLibrary(const UIDRef& library) : OxLibrary(library) {}
    // The first open library whose property of that kind carries the server
    // id; empty when none (and always for server id 0, which ties nothing,
    // and for any other kind).
    ArdoLibrary(int32_t serverId, int32_t kind);
    ~ArdoLibrary() override = default;

    void Assign(const ArdoLibrary& other);
    // Closes the library in the host and, when that succeeded, deletes its
    // file.
    void CloseAndRemoveFile();
    void Close() override;

    // The server id of the library this file is a read-only copy of; 0 when
    // it is none.
    int32_t IsReadOnly() const;
    bool SetId(int32_t serverId);
    bool SetReadOnly(int32_t serverId);

private:
    bool fRemoveFile = false;
};

// The application's open libraries, in the host's list order.
std::vector<UIDRef> ArdoOpenLibraries();

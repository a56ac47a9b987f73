#pragma once

// The desktop client closes the user's session: offers, once, to check in
// every open document that still holds EIs checked out for editing, in the
// host's document order. Any answer but "Yes" checks nothing in.

#include "DLOrden.h"

class DLOClientCloseSession : public DLOrden {
public:
    explicit DLOClientCloseSession(bool signal);

    void Ejecutar() override;
};

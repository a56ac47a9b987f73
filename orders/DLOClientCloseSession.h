#pragma once

// The desktop client closes the user's session: offers, once, to check in
// every open document that still holds EIs checked out for editing, in the
// host's document order. Any answer but "Yes" checks nothing in. A document
// whose check-in fails does not stop the others: the order's result is the
// first failure's code, its message one line per failed document ("Doc Id:
// <id> (<code>): <message>").

#include "DLOrden.h"

class DLOClientCloseSession : public DLOrden {
public:
    explicit DLOClientCloseSession(bool signal);

    void Ejecutar() override;
};

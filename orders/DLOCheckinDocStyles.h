#pragma once

// Checks the open styles document of an id back in (a new version on the
// server, kept checked out on request) with the list of its character
// styles, or undoes its check-out. Made by the check-in and undo actions on
// a front styles document.

#include "DLDocument.h"
#include "DLOrden.h"

#include <cstdint>

class DLOCheckinDocStyles : public DLOrden {
public:
    explicit DLOCheckinDocStyles(bool signal);

    void SetDocumentId(int32_t id) { fDocumentId = id; }
    void SetKeepCheckedOut(bool keep) { fKeepCheckedOut = keep; }
    void SetUndoCheckout(bool undo) { fUndoCheckout = undo; }

    void Ejecutar() override;
    void CheckinStyles();

private:
    int32_t fDocumentId = 0;
    bool fUndoCheckout = false;
    bool fKeepCheckedOut = false;
    DLDocument fDocument;
};

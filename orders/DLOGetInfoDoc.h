#pragma once

// The current-document question of a local program: the name and the page
// count of InDesign's front document, asked before the program has the
// document imported. A front document that already belongs to the server
// (and is not a read-only copy) is refused with result 53.

#include "DLOrden.h"

class mdl__GetInfoCurDoc_Response;

class DLOGetInfoDoc : public DLOrden {
public:
    // The answer is the caller's; the run writes into it.
    DLOGetInfoDoc(mdl__GetInfoCurDoc_Response* answer, bool signal);

    void Ejecutar() override;

private:
    mdl__GetInfoCurDoc_Response* fAnswer;
};

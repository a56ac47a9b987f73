#pragma once

// Gives checked-out information entities (EIs) back to the editorial server
// without checking anything in: the server drops their check-out, and the
// open page document that holds them is forgotten by the content manager,
// loses its annotation file (".xal" beside it) and is closed.
//
// The server is told each EI's own editing flags: EIs whose flags differ go
// in separate requests, one per pair of flags, in ascending order of their
// first EI. A request that fails stops the run with the server's error as
// the result (36 without a code); the document then stays open.

#include "DLOrden.h"

#include <set>

class DLODeshacerRetirarPagina : public DLOrden {
public:
    // Result code when no open page document holds the first EI.
    static constexpr int kNoSuchEi = 38;

    explicit DLODeshacerRetirarPagina(bool signal);

    // A duplicate is ignored.
    void AddEi(int eiId) { fEis.insert(eiId); }
    const std::set<int>& GetEis() const { return fEis; }

    void Ejecutar() override;

private:
    std::set<int> fEis;
    int fDocumentType = 1;
};

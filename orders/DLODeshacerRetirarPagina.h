#pragma once

// Gives checked-out information entities (EIs) back to the editorial server
// without checking anything in: the server drops their check-out, and the
// open page document that holds them is forgotten by the content manager,
// loses its annotation file (".xal" beside it) and is closed.
//
// The server is told each EI's own editing flags: EIs whose flags differ go
// in separate requests, one per pair of flags, in ascending order of their
// first EI. Every group is sent even when one fails. When one failed, the
// result is the first failure's (the server's error, 36 without a code)
// and the document stays open as the server has it: the EIs of the groups
// given back lose their check-out flags, the others keep theirs, and the
// document is saved so that its file says the same.

#include "DLOrden.h"

#include <functional>
#include <set>
#include <vector>

class SoapCommand;

// An EI checked out, with its check-out flags.
struct DLCheckedOutEi {
    int id = 0;
    bool content = false;
    bool layout = false;
};

// Gives the EIs' check-outs back to the server, one request per pair of
// flags (errors shown), every request sent whatever became of the one
// before; `failed` hears of each request the server did not grant. The EIs
// given back, in the order sent.
std::vector<int> DLGiveBackCheckOuts(const std::vector<DLCheckedOutEi>& eis,
                                     const std::function<void(const SoapCommand&)>& failed);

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

#pragma once

// Checks styles documents out of the server and opens them from their
// folders in the user's repository ("DocStyles/<id>"), each recorded as a
// styles document (type 9) with its server id. Made by the mini server's
// check-out-styles request.

#include "DLOrden.h"

#include <cstdint>
#include <vector>

class DLOCheckoutDocStyles : public DLOrden {
public:
    explicit DLOCheckoutDocStyles(bool signal);

    void AddPage(int32_t documentId) { fDocuments.push_back(documentId); }
    const std::vector<int32_t>& GetDocuments() const { return fDocuments; }

    void Ejecutar() override;

private:
    std::vector<int32_t> fDocuments;
};

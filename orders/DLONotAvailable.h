#pragma once

// An order that this client cannot carry out yet (checking pages out, checking
// them in, checking document styles out): its run stores result 8 ("Could
// not send order") with a text naming what is not available, and keeps
// what the request asked for, so that the caller gets a clear refusal and
// nothing in InDesign changes.

#include "DLOrden.h"

#include <string>
#include <vector>

class DLONotAvailable : public DLOrden {
public:
    static constexpr int kResultCode = 8;

    // `kind` is the kind of the order the request stands for; `what` says
    // what the request asked for ("Checking pages out").
    DLONotAvailable(int kind, std::wstring what, bool signal);

    void Ejecutar() override;

    // The request's parameters as the handler copied them: flags by name,
    // then the lists in request order.
    void AddOption(const std::wstring& name, int value) { fOptions.emplace_back(name, value); }
    void AddPage(int pageId) { fPages.push_back(pageId); }
    void AddEi(int eiId) { fEis.push_back(eiId); }
    void AddDocument(int documentId) { fDocuments.push_back(documentId); }

    const std::wstring& GetWhat() const { return fWhat; }
    const std::vector<std::pair<std::wstring, int>>& GetOptions() const { return fOptions; }
    const std::vector<int>& GetPages() const { return fPages; }
    const std::vector<int>& GetEis() const { return fEis; }
    const std::vector<int>& GetDocuments() const { return fDocuments; }

private:
    std::wstring fWhat;
    std::vector<std::pair<std::wstring, int>> fOptions;
    std::vector<int> fPages;
    std::vector<int> fEis;
    std::vector<int> fDocuments;
};

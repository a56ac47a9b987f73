#pragma once

// Turns a plain document open on the user's machine into an editorial
// document of the server, on request of a local program: strips it of stale
// plug-in data, saves it as "Temp/p<session>(00000).indd", registers its
// pages and the new EIs drawn in it, writes the server's ids back into the
// document, its pages, EIs and page items, places the advertisements,
// applies the pages' templates (fetched from the server and closed again)
// and, in a template CE, puts the pages into the server's order, saves it as
// "Paginas/<id>/<name>" under the server's name and, when asked, sends its
// content package as the related editor document.

#include "DLOrden.h"

#include <string>

class mdl__ImportDocument_Request;

class DLOImportDoc : public DLOrden {
public:
    // The request is the caller's (it outlives the order).
    DLOImportDoc(const mdl__ImportDocument_Request* request, bool signal);

    void Ejecutar() override;

    // The path the document was first saved under (empty until then).
    const std::wstring& GetTemporaryPath() const { return fTemporaryPath; }

private:
    void Run();

    const mdl__ImportDocument_Request* fRequest;
    std::wstring fTemporaryPath;
};

#pragma once

// Builds a book from open editorial documents, on request of a local
// program: the book "<name>.indb" in the user's "Temp" folder is made, or
// the open book of that name is emptied, and the requested documents are
// appended, the one whose requested pages come last in the server's order
// first. Documents that are not open (or have no file) are left out.

#include "DLOrden.h"

#include <map>
#include <string>
#include <vector>

class IBook;

class DLOBookIndesign : public DLOrden {
public:
    explicit DLOBookIndesign(bool signal);

    void SetFileName(const std::wstring& fileName) { fFileName = fileName; }
    void AddPage(int documentId, int pageId) { fPages[documentId].push_back(pageId); }
    const std::map<int, std::vector<int>>& GetPages() const { return fPages; }

    void Ejecutar() override;

    // The book's path: the "Temp" folder joined with the book's name (a
    // plain name; "Book" when the request names none) with the extension
    // "indb" in place of any other.
    static std::wstring BookPath(const std::wstring& tempFolder, const std::wstring& fileName);

private:
    void Fill(IBook* book);

    std::map<int, std::vector<int>> fPages;
    std::wstring fFileName;
};

#pragma once

// The local repository of the session's user: a root folder (the working
// folder joined with the login name, TwGetLocalFolder) with fixed sub-folders
// for pages, read-only copies, check-in copies, document styles, libraries,
// documents, versions, binaries, PDFs, previews and temporary files. Each
// accessor creates the folder it returns, with every missing folder above
// it, and raises boost::filesystem::filesystem_error when it cannot.
// Identifiers are written in plain decimal ("-3" for -3).
//
// A short-lived value: each operation that needs the repository makes one.

#include <cstdint>
#include <string>

class DLRepositorioLocal {
public:
    explicit DLRepositorioLocal(const std::wstring& root) : fRoot(root) {}
    virtual ~DLRepositorioLocal() = default;

    std::wstring GetPagePath(int32_t id) const;            // Paginas/id
    std::wstring GetReadOnlyPath(int32_t id) const;        // SoloLectura/id
    std::wstring GetReadOnlyRoot() const;                  // SoloLectura
    std::wstring GetCopyPagesPath(int32_t id) const;       // Copias/Paginas/id
    std::wstring GetDocStylesPath(int32_t id) const;       // DocStyles/id
    std::wstring GetCopyDocStylesPath(int32_t id) const;   // Copias/DocStyles/id
    std::wstring GetLibrariesPath(int32_t id) const;       // Libraries/id
    std::wstring GetCopyLibrariesPath(int32_t id) const;   // Copias/Libraries/id
    std::wstring GetDocumentsPath(int32_t id) const;       // Documentos/id
    std::wstring GetVersionControlPath(int32_t id) const;  // VersionControl/id
    std::wstring GetBinariesPath(bool thumbnails) const;   // Binaries[/Thumbnails]
    std::wstring GetPdfPath() const;                       // PDF
    std::wstring GetPreviewPath() const;                   // Preview
    std::wstring GetTempPath() const;                      // Temp

private:
    std::wstring Folder(const std::wstring& names) const;
    std::wstring Folder(const std::wstring& names, int32_t id) const;

    std::wstring fRoot;
};

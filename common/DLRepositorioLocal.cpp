/*
 * Builds each path from the root, a fixed name and, where given, the identifier; both Folder
 * overloads end in TwMakeFolder. Nothing is remembered between calls, so each getter asks for its
 * folder again, and merely asking for a path can create it on disk.
 */
#include "DLRepositorioLocal.h"

#include "TwLocalFolder.h"

std::wstring DLRepositorioLocal::Folder(const std::wstring& names) const
{
    return TwMakeFolder(TwJoinPath(fRoot, names));
}

// The identifier becomes the last level: "Copias/Paginas" with 7 gives Copias/Paginas/7 under the
// root.
std::wstring DLRepositorioLocal::Folder(const std::wstring& names, int32_t id) const
{
    return TwMakeFolder(TwJoinPath(TwJoinPath(fRoot, names), std::to_wstring(id)));
}

std::wstring DLRepositorioLocal::GetPagePath(int32_t id) const { return Folder(L"Paginas", id); }
std::wstring DLRepositorioLocal::GetReadOnlyPath(int32_t id) const { return Folder(L"SoloLectura", id); }
// The parent of the GetReadOnlyPath folders; the name must stay the same in both.
std::wstring DLRepositorioLocal::GetReadOnlyRoot() const { return Folder(L"SoloLectura"); }
std::wstring DLRepositorioLocal::GetCopyPagesPath(int32_t id) const { return Folder(L"Copias/Paginas", id); }
std::wstring DLRepositorioLocal::GetDocStylesPath(int32_t id) const { return Folder(L"DocStyles", id); }
std::wstring DLRepositorioLocal::GetCopyDocStylesPath(int32_t id) const { return Folder(L"Copias/DocStyles", id); }
std::wstring DLRepositorioLocal::GetLibrariesPath(int32_t id) const { return Folder(L"Libraries", id); }
std::wstring DLRepositorioLocal::GetCopyLibrariesPath(int32_t id) const { return Folder(L"Copias/Libraries", id); }
std::wstring DLRepositorioLocal::GetDocumentsPath(int32_t id) const { return Folder(L"Documentos", id); }
std::wstring DLRepositorioLocal::GetVersionControlPath(int32_t id) const { return Folder(L"VersionControl", id); }
std::wstring DLRepositorioLocal::GetBinariesPath(bool thumbnails) const
{
    // Thumbnails lie inside the binaries folder, so code that walks or empties that folder meets
    // them too.
    return Folder(thumbnails ? L"Binaries/Thumbnails" : L"Binaries");
}
std::wstring DLRepositorioLocal::GetPdfPath() const { return Folder(L"PDF"); }
std::wstring DLRepositorioLocal::GetPreviewPath() const { return Folder(L"Preview"); }
std::wstring DLRepositorioLocal::GetTempPath() const { return Folder(L"Temp"); }

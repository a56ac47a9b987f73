// The editorial document exported as a Corvel package: the document XML
// with the layout, and the PDF of the pages as their background.

#include "DLDocument.h"

#include "ArdoLog.h"
#include "CTwDLXMLGenerator.h"
#include "TwFileUtils.h"
#include "TwPrivateFolder.h"
#include "TwUTF8Conv.h"

#include <boost/filesystem.hpp>

namespace fs = boost::filesystem;

bool DLDocument::ExportPackage(const std::wstring& path, CTwDLXMLGenerator& exporter)
{
    EnsureItemUUIDs();
    SaveIfModified();
    return ExportPackageWith(path, exporter);
}

bool DLDocument::ExportPackageDefault(const std::wstring& path)
{
    CTwDLXMLGenerator exporter(nullptr, fRef);
    return ExportPackage(path, exporter);
}

bool DLDocument::ExportPackageWith(const std::wstring& path, CTwDLXMLGenerator& exporter)
{
    exporter.WriteStories();
    const fs::path package = TwWidePath(path);
    // The PDF is named after the package and written apart, in a folder of
    // its own beside it: neither the package (a package path may itself end
    // in ".pdf") nor a user's file of that name is ever replaced or removed.
    const TwPrivateFolder work(package.parent_path().empty() ? fs::path(".") : package.parent_path(), "package");
    if (work.Path().empty()) {
        ARDO_LOG(error) << L"Package export: no working folder beside " << path;
        return false;
    }
    const fs::path pdfName = package.stem().empty() ? fs::path("content") : package.stem();
    const fs::path pdf = work.Path() / (pdfName.string() + ".pdf");
    exporter.WriteLayout(TwPathWide(pdf.filename()));
    if (!ExportPdf(TwPathWide(pdf), L"CORVEL", &exporter.GetPdfHiddenItems())) {
        ARDO_LOG(error) << L"Package export: the PDF of " << path << L" could not be exported";
        return false;
    }
    std::string error;
    if (!exporter.WritePackage(path, TwPathWide(pdf), &error)) {
        ARDO_LOG(error) << L"Package export: " << path << L" could not be written: "
                        << TwUTF8Conv::Wide(error);
        return false;
    }
    return true;
}

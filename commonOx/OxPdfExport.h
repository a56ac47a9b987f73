#pragma once

// The PDF export that the document and page wrappers share: the host's
// export command run with a copy of a named preset's settings.

#include "PMString.h"
#include "UIDRef.h"

#include <string>

struct OxPdfExport {
    UIDRef document;
    std::wstring path;
    std::wstring presetName;
    UIDList pages;
    PMString name;
    // Items hidden for the export and shown again afterwards (may be null).
    const UIDList* hidden = nullptr;
    // Receive the document's page size first (each may be null).
    double* pageWidth = nullptr;
    double* pageHeight = nullptr;
    // A preset name that matches no preset is logged.
    bool logMissingPreset = false;
    // The page export sets the crop marks and the bleed only when the
    // server asks for it; the document export always sets the bleed.
    bool pageOptions = false;
};

bool OxRunPdfExport(const OxPdfExport& request);

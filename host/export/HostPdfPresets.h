#pragma once

// The stand-in host's preset dialog, for tests: the function stands in for
// the user editing a PDF export preset (IPDFExportStyleList::EditStyle); it
// changes the preset and answers whether the user confirmed. Without one
// the dialog is cancelled.

#include <functional>

class IPDFExportPrefs;

void HostSetPresetEditor(std::function<bool(IPDFExportPrefs*)> editor);

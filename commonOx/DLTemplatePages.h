#pragma once

// Pages copied into a document from a template document, and a page's tag
// replacements, for the engine's page commands (ArdoModel only).

#include "DLDocument.h"
#include "DLPage.h"

#include <vector>

class SDApplyDocPage;

// Copies the pages (of another document, or of the target itself) after
// the target's last spread with the items on them, in new spreads (the
// host's page copy); the new pages, spread by spread. Empty when the host
// refused the copy.
std::vector<OxPage> OxCopyPages(const OxDocument& target, const std::vector<OxPage>& pages);

// OxCopyPages with the model's document observer on the target quiet and
// the model's item-copy flag raised, both put back afterwards.
std::vector<DLPage> DLCopyTemplatePages(DLDocument& target, const std::vector<DLPage>& pages);

// Applies the record's tag replacements to the document's page whose
// server id is the record's page id. TwSoapException (36, "Page not found")
// without one.
void DLReplaceTags(const DLDocument& document, const SDApplyDocPage& record);

#pragma once

// The Links panel of the stand-in host: the links of a document in the
// panel's order, and the links the user selected there, which the
// utilities' ILinksPanelUtils hands to the plug-ins. The shell's windowed
// mode shows the panel (HostWindow); everything runs on the main thread.

#include "IDataBase.h"

#include <string>
#include <vector>

struct HostLinkRow {
    UID link;              // the placed graphic that shows the file
    std::string fileName;  // the file's name, without its folder
    bool missing = false;  // the file is not there (as last refreshed)
};

// The document's links, spread by spread, each spread's page items in
// their order (groups and frames entered).
std::vector<HostLinkRow> HostListDocumentLinks(IDataBase* document);

// The links of the document selected in the panel, in the panel's order;
// an empty list clears the selection.
void HostSetLinksPanelSelection(IDataBase* document, const std::vector<UID>& links);
// The selected links that are still links of that document, in order;
// none for another document.
std::vector<UID> HostGetLinksPanelSelection(IDataBase* document);

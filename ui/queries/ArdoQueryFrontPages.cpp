/*
 * Gathers the ids of the front document's pages: the editable ones or, if the document data is
 * linked to the server, whatever GetPages leaves in the same vector. With no front document to
 * attach to, the list is empty.
 */
#include "ArdoQueryExecuter.h"

#include "DLDocument.h"
#include "DLPage.h"
#include "TwOxDocData.h"

std::vector<int> ArdoQueryExecuter::GetFrontPageIds()
{
    std::vector<int> ids;
    DLDocument document;
    if (!document.AttachToFrontDocument())
        return ids;
    std::vector<DLPage> pages;
    document.GetEditablePages(pages);
    const TwOxDocData* data = document.GetDocData();
    if (data != nullptr && data->GetLinkedToServer())
        document.GetPages(pages);
    for (const DLPage& page : pages)
        ids.push_back(page.GetId());
    return ids;
}

#include "DLOClientCloseSession.h"

#include "DLActionHelpers.h"
#include "DLDocument.h"
#include "TwTranslate.h"

#include <set>
#include <vector>

namespace {

constexpr int kQuestionIcon = 1;

// An EI of the document is checked out for layout or for content.
bool HasEditableEis(const DLDocument& document)
{
    std::set<int32_t> ids;
    document.GetEiIdsWithFlagEditable(ids);
    document.GetEiIdsWithFlagEditable2(ids);
    return !ids.empty();
}

}  // namespace

DLOClientCloseSession::DLOClientCloseSession(bool signal) : DLOrden(kDLOClientCloseSession, signal) {}

void DLOClientCloseSession::Ejecutar()
{
    std::vector<OxDocument> open;
    OxDocument::GetOpenDocuments(open);
    bool asked = false;
    for (const OxDocument& each : open) {
        DLDocument document(each);
        if (!HasEditableEis(document))
            continue;
        if (!asked) {
            asked = true;
            if (DLAskYesNo(kQuestionIcon, TwTranslate(L"Ardo"),
                           TwTranslate(L"The client is closing.\nDo you want to check in all document?")) != 1)
                return;
        }
        DLCheckInWithOptions(document, false, true, true);
    }
}

/*
 * Goes through the open documents when the client closes and checks in those with EIs still being
 * edited. The question appears at the first such document, so a session without any closes
 * silently. Failures are gathered along the way and become one result after the loop.
 */
#include "DLOClientCloseSession.h"

#include "DLOrderHooks.h"
#include "DLDocument.h"
#include "TwException.h"
#include "TwTranslate.h"
#include "TwUTF8Conv.h"

#include <exception>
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
    std::wstring failures;
    int firstCode = 0;
    // The list was filled before the loop, so documents closed by a check-in do not disturb the
    // iteration.
    for (const OxDocument& each : open) {
        DLDocument document(each);
        if (!HasEditableEis(document))
            continue;
        if (!asked) {
            asked = true;
            if (DLOrderAskYesNo(kQuestionIcon, TwTranslate(L"Ardo"),
                           TwTranslate(L"The client is closing.\nDo you want to check in all document?")) != 1)
                return;
        }
        // A document that fails is reported; the next ones are still
        // checked in.
        const int32_t id = document.GetDocumentId();
        DLCheckInOutcome outcome;
        try {
            outcome = DLOrderCheckIn(document, false, true, true);
        } catch (const std::exception& error) {
            // A standard exception becomes an ordinary failed outcome, so it is reported like the
            // others and the loop goes on.
            outcome = {SCErrInternal, TwUTF8Conv::Wide(error.what())};
        }
        if (outcome.code == 0)
            continue;
        // With outcomes 0, 25 and 36 the result code is 25, and the message has two lines, for the
        // second and third documents.
        if (firstCode == 0)
            firstCode = outcome.code;
        failures += (failures.empty() ? L"" : L"\n") + std::wstring(L"Doc Id: ") + std::to_wstring(id) + L" (" +
                    std::to_wstring(outcome.code) + L")" + (outcome.message.empty() ? L"" : L": " + outcome.message);
    }
    if (firstCode != 0)
        SetResult(firstCode, failures);
}

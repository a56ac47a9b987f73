/*
 * Keeps two process-wide tables of callbacks and forwards each order step to the matching entry.
 * An installer fills a table through its setter; a forwarder looks the entry up at every call, so
 * a replacement takes effect at the next step. Each forwarder tests its entry first, because
 * calling an empty std::function throws std::bad_function_call.
 */
#include "DLOrderHooks.h"

#include "ArdoLog.h"

#include <stdexcept>

namespace {

DLOrderHooks& Hooks()
{
    // Built on first use, so a step can be installed even during another file's static
    // initialisation.
    static DLOrderHooks hooks;
    return hooks;
}

DLOrderUISteps& UISteps()
{
    static DLOrderUISteps steps;
    return steps;
}

}  // namespace

// Overwrites the whole table: to change one step, copy DLGetOrderHooks(), edit the copy and pass
// that.
void DLSetOrderHooks(const DLOrderHooks& hooks) { Hooks() = hooks; }

const DLOrderHooks& DLGetOrderHooks() { return Hooks(); }

void DLRefreshContentTree()
{
    if (Hooks().refreshContentTree)
        Hooks().refreshContentTree();
}

void DLRefreshItemsView()
{
    if (Hooks().refreshItemsView)
        Hooks().refreshItemsView();
}

void DLRunAutotagPass(DLDocument& document)
{
    if (Hooks().autotag)
        Hooks().autotag(document);
}

bool DLAskStageChanges(int32_t documentId, const std::set<int32_t>& pages, const std::set<int32_t>& eis,
                       DLStageChanges& changes)
{
    // Without a dialog the && stops here and `changes` stays as the caller passed it.
    return Hooks().changeStage && Hooks().changeStage(documentId, pages, eis, changes);
}

void DLSetOrderUISteps(const DLOrderUISteps& steps) { UISteps() = steps; }

const DLOrderUISteps& DLGetOrderUISteps() { return UISteps(); }

int DLOrderAskYesNo(int icon, const std::wstring& title, const std::wstring& text)
{
    if (UISteps().askYesNo)
        return UISteps().askYesNo(icon, title, text);
    ARDO_LOG(info) << L"Question \"" << title << L"\" answered No without the UI plug-in: " << text;
    return 0;
}

void DLOrderShowMessage(int icon, const std::wstring& title, const std::wstring& text)
{
    if (UISteps().showMessage) {
        UISteps().showMessage(icon, title, text);
        return;
    }
    ARDO_LOG(info) << L"Message \"" << title << L"\" not shown without the UI plug-in: " << text;
}

int DLOrderAskYesNoWithDetails(int icon, const std::wstring& title, const std::wstring& text,
                               const std::wstring& details)
{
    if (UISteps().askYesNoWithDetails)
        return UISteps().askYesNoWithDetails(icon, title, text, details);
    // The details follow the text with no separator: "Go?" and "p. 3" give "Go?p. 3". The plain
    // question may still be installed; otherwise it logs and answers 0.
    return DLOrderAskYesNo(icon, title, text + details);
}

void DLOrderShowMessageWithDetails(int icon, const std::wstring& title, const std::wstring& text,
                                   const std::wstring& details)
{
    if (UISteps().showMessageWithDetails) {
        UISteps().showMessageWithDetails(icon, title, text, details);
        return;
    }
    DLOrderShowMessage(icon, title, text + details);
}

DLCheckInOutcome DLOrderCheckIn(DLDocument& document, bool revision, bool layout, bool content)
{
    if (UISteps().checkIn)
        return UISteps().checkIn(document, revision, layout, content);
    // Code 0 and an empty message, which a caller cannot tell from a successful check-in.
    return {};
}

std::wstring DLOrderLocalPageFilePath(int id, const std::wstring& extension)
{
    if (!UISteps().localPageFilePath)
        throw std::runtime_error("no temporary page file without the UI plug-in");
    return UISteps().localPageFilePath(id, extension);
}

#pragma once

// Steps of the orders that belong to panels: the content palette's refresh,
// the autotag pass before a check-in from the user interface and the
// change-stage dialog. The orders call them at their places in the run; a
// panel installs its step when it is built, and until then the step does
// nothing (the dialog answers "not confirmed"). Main thread only.
//
// Below them, the steps that belong to the UI plug-in's action helpers
// (DLOrderUISteps): the orders sit below that plug-in's shell and reach it
// only through what its start-up installs here.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

class DLDocument;

struct DLStageChanges {
    std::map<int32_t, int32_t> pages;  // page id to its new stage
    std::map<int32_t, int32_t> eis;    // EI id to its new stage
};

struct DLOrderHooks {
    // The content palette, when it is open: its content tree, its items view.
    std::function<void()> refreshContentTree;
    std::function<void()> refreshItemsView;
    // The autotag pass over a page document about to be checked in.
    std::function<void(DLDocument& document)> autotag;
    // The change-stage dialog over the document's pages and EIs; true when
    // the user confirmed, with the stages changed.
    std::function<bool(int32_t documentId, const std::set<int32_t>& pages, const std::set<int32_t>& eis,
                       DLStageChanges& changes)>
        changeStage;
};

// Replaces the steps (an empty member does nothing again).
void DLSetOrderHooks(const DLOrderHooks& hooks);
const DLOrderHooks& DLGetOrderHooks();

void DLRefreshContentTree();
void DLRefreshItemsView();
void DLRunAutotagPass(DLDocument& document);
// False without a dialog or when the user did not confirm.
bool DLAskStageChanges(int32_t documentId, const std::set<int32_t>& pages, const std::set<int32_t>& eis,
                       DLStageChanges& changes);

// What came of a check-in: the order's result (0 when it succeeded or had
// nothing to do) and its message.
struct DLCheckInOutcome {
    int code = 0;
    std::wstring message;
};

// The UI plug-in's questions and messages (icon, title, text and, for the
// "WithDetails" ones, a block of details; a question answers 1 for "Yes"),
// its check-in of a page document with its options (revision, layout,
// content), and the name of a temporary page file in the user's repository
// (id, extension). ArdoUI's start-up installs its own
// (DLInstallOrderUISteps); until then a question answers "No", a message is
// only logged, a check-in checks nothing in and naming a file throws.
struct DLOrderUISteps {
    std::function<int(int, const std::wstring&, const std::wstring&)> askYesNo;
    std::function<void(int, const std::wstring&, const std::wstring&)> showMessage;
    std::function<int(int, const std::wstring&, const std::wstring&, const std::wstring&)> askYesNoWithDetails;
    std::function<void(int, const std::wstring&, const std::wstring&, const std::wstring&)> showMessageWithDetails;
    std::function<DLCheckInOutcome(DLDocument& document, bool revision, bool layout, bool content)> checkIn;
    std::function<std::wstring(int id, const std::wstring& extension)> localPageFilePath;
};

// Replaces the steps (an empty member goes back to its default).
void DLSetOrderUISteps(const DLOrderUISteps& steps);
const DLOrderUISteps& DLGetOrderUISteps();

int DLOrderAskYesNo(int icon, const std::wstring& title, const std::wstring& text);
void DLOrderShowMessage(int icon, const std::wstring& title, const std::wstring& text);
int DLOrderAskYesNoWithDetails(int icon, const std::wstring& title, const std::wstring& text,
                               const std::wstring& details);
void DLOrderShowMessageWithDetails(int icon, const std::wstring& title, const std::wstring& text,
                                   const std::wstring& details);
DLCheckInOutcome DLOrderCheckIn(DLDocument& document, bool revision, bool layout, bool content);
std::wstring DLOrderLocalPageFilePath(int id, const std::wstring& extension);

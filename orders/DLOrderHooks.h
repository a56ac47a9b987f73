#pragma once

// Steps of the orders that belong to panels: the content palette's refresh,
// the autotag pass before a check-in from the user interface and the
// change-stage dialog. The orders call them at their places in the run; a
// panel installs its step when it is built, and until then the step does
// nothing (the dialog answers "not confirmed"). Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <set>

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

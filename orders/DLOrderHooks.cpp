#include "DLOrderHooks.h"

namespace {

DLOrderHooks& Hooks()
{
    static DLOrderHooks hooks;
    return hooks;
}

}  // namespace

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
    return Hooks().changeStage && Hooks().changeStage(documentId, pages, eis, changes);
}

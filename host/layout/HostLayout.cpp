/*
 * Offers the basic ways to create spreads, pages, items and stories. Each function checks its
 * arguments first and then builds inside a transaction, handing the detailed work to the
 * HostInternal helpers and AddPage.
 */
#include "HostLayout.h"

#include "HostLayoutEdit.h"
#include "HostLayoutInternal.h"
#include "ILayout.h"

using namespace HostInternal;

namespace HostLayout {

UID NewSpread(IDataBase* document)
{
    if (!UsableDocument(document))
        return kInvalidUID;
    return InTransaction(document, [document] {
        const UID uid = document->NewUID(kSpreadBoss);
        InterfacePtr<ISpreadList> list(document, document->GetRootUID(), IID_ISPREADLIST);
        if (list)
            list->Insert(uid);
        // The layers come before the layout pass, and later pages are attached to the pages layer
        // made here.
        EnsureSpreadLayers(document, uid);
        LayOutSpreads(document);
        return uid;
    });
}

UID NewPage(IDataBase* document, UID spread)
{
    // Compares the exact class, so a master spread is refused here.
    if (document == nullptr || document->GetClass(spread) != kSpreadBoss)
        return kInvalidUID;
    return HostLayout::AddPage(document, spread, -1);
}

UID NewPageItem(IDataBase* document, UID parent)
{
    if (document == nullptr)
        return kInvalidUID;
    // A spread is swapped for its part of the active layer, as IsItemParent doesn't accept the
    // spread itself.
    if (IsA(document, parent, kSpreadBoss))
        parent = HostLayout::GetSpreadLayer(document, parent, kInvalidUID, false);
    if (parent == kInvalidUID || !IsItemParent(document, parent))
        return kInvalidUID;
    return InTransaction(document, [&] {
        return NewFrameObject(document, parent, PMRect(0, 0, 100, 100), IGraphicFrameData::kUnassigned);
    });
}

UID NewStory(IDataBase* document)
{
    if (document == nullptr)
        return kInvalidUID;
    return InTransaction(document, [document] {
        const UID uid = document->NewUID(kTextStoryBoss);
        InterfacePtr<IStoryList> list(document, document->GetRootUID(), IID_ISTORYLIST);
        if (list)
            list->Insert(uid);
        return uid;
    });
}

}  // namespace HostLayout

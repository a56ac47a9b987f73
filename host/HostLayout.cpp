/*
 * Builds the skeleton of a document: spreads, pages, page items and stories, each made as a
 * database object inside its own transaction. Spreads, pages and stories are entered in lists on
 * the root object, while pages and page items are linked into their parent's hierarchy. Arguments
 * are tested before the transaction opens, so a refusal there returns kInvalidUID with nothing
 * begun.
 */
#include "HostLayout.h"

#include "IDataBase.h"
#include "IDocumentStructure.h"
#include "InterfacePtr.h"

namespace HostLayout {

namespace {

template <class List>
void AppendToRoot(IDataBase* document, UID uid)
{
    InterfacePtr<List> list(document, document->GetRootUID(), List::kDefaultIID);
    if (list)
        list->Insert(uid);
}

UID NewChild(IDataBase* document, ClassID classId, UID parent)
{
    // The parent is queried before NewUID, so a parent without a hierarchy leaves no orphan object
    // behind.
    InterfacePtr<IHierarchy> parentHierarchy(document, parent, IID_IHIERARCHY);
    if (!parentHierarchy)
        return kInvalidUID;
    const UID uid = document->NewUID(classId);
    InterfacePtr<IHierarchy> hierarchy(document, uid, IID_IHIERARCHY);
    // The link is kept on both sides: the child names its parent, then the parent lists the child.
    if (hierarchy)
        hierarchy->SetParentUID(parent);
    parentHierarchy->AddChild(uid);
    return uid;
}

}  // namespace

UID NewSpread(IDataBase* document)
{
    if (document == nullptr)
        return kInvalidUID;
    document->BeginTransaction();
    const UID uid = document->NewUID(kSpreadBoss);
    AppendToRoot<ISpreadList>(document, uid);
    document->EndTransaction();
    return uid;
}

UID NewPage(IDataBase* document, UID spread)
{
    if (document == nullptr || document->GetClass(spread) != kSpreadBoss)
        return kInvalidUID;
    document->BeginTransaction();
    const UID uid = NewChild(document, kPageBoss, spread);
    AppendToRoot<IPageList>(document, uid);
    document->EndTransaction();
    return uid;
}

UID NewPageItem(IDataBase* document, UID parent)
{
    if (document == nullptr)
        return kInvalidUID;
    const ClassID parentClass = document->GetClass(parent);
    // A page item may hang from a spread or inside another page item; a page as parent is refused.
    if (parentClass != kSpreadBoss && parentClass != kSplineItemBoss)
        return kInvalidUID;
    document->BeginTransaction();
    const UID uid = NewChild(document, kSplineItemBoss, parent);
    document->EndTransaction();
    return uid;
}

UID NewStory(IDataBase* document)
{
    if (document == nullptr)
        return kInvalidUID;
    document->BeginTransaction();
    const UID uid = document->NewUID(kTextStoryBoss);
    AppendToRoot<IStoryList>(document, uid);
    document->EndTransaction();
    return uid;
}

}  // namespace HostLayout

/*
 * Answers questions about the page items selected in the layout and writes, reads and clears the
 * tag data kept on them. The selection methods start from Selection() and hold nothing between
 * calls, so a changed selection counts from the next call on. A tag goes through a cycle:
 * CanTagItem asks whether there is room for one, TagItem writes type, id, node id and name,
 * GetItemTag reads the same four back, and UntagItem zeroes them. The tag methods working on the
 * selection accept exactly one item.
 */
#include "DLItemSuiteLayoutCSB.h"

#include "ArdoClientConfig.h"
#include "CTwDLXMLGenerator.h"
#include "DLDocument.h"
#include "DLXMLContent.h"
#include "HostUtils.h"
#include "IArdoContentManager.h"
#include "IArdoTagUtils.h"
#include "IClipboard.h"
#include "ILinks.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "OxPageItem.h"
#include "TwOxHostUtils.h"
#include "TwOxItemData.h"

namespace {

constexpr int32_t kType3Document = 3;

// Without a front document the answer is false, and the type is not asked of an unattached
// DLDocument.
bool FrontDocumentIsType3()
{
    DLDocument front;
    return front.AttachToFrontDocument() && front.GetDocumentType() == kType3Document;
}

}  // namespace

// A missing utility, selection manager or layout target each ends in an empty list, so callers
// need only look at Length().
UIDList DLItemSuiteLayoutCSB::Selection() const
{
    Utils<ISelectionUtils> utils;
    ISelectionManager* selection = utils ? utils->GetActiveSelection() : nullptr;
    InterfacePtr<ILayoutTarget> target(selection, IID_ILAYOUTTARGET);
    return target ? target->GetUIDList() : UIDList();
}

void DLItemSuiteLayoutCSB::GetSelectedItems(UIDList& items) { items = Selection(); }

// `ok` is read as well as written: a false passed in stays false and skips the loop, and an empty
// selection leaves it as it came.
void DLItemSuiteLayoutCSB::CheckNoFlaggedItem(bool& ok)
{
    const UIDList items = Selection();
    for (int32_t i = items.Length() - 1; ok && i >= 0; --i) {
        if (TwOxItemData(items.GetRef(i)).GetThirdFlag())
            ok = false;
    }
}

bool DLItemSuiteLayoutCSB::IsItemPairInType3Document()
{
    return FrontDocumentIsType3() && Selection().Length() == 2;
}

bool DLItemSuiteLayoutCSB::HasItemWithNumberInType3Document()
{
    if (!FrontDocumentIsType3())
        return false;
    const UIDList items = Selection();
    for (int32_t i = 0; i < items.Length(); ++i) {
        if (TwOxItemData(items.GetRef(i)).GetSecondTextNumber() != 0)
            return true;
    }
    return false;
}

// Tag index 0 counts as untagged. TagItem checks only the number of items and overwrites what is
// there, so this has to be asked first.
bool DLItemSuiteLayoutCSB::CanTagItem()
{
    const UIDList items = Selection();
    return items.Length() == 1 && TwOxItemData(items.GetRef(0)).GetTagIndex() == 0;
}

ErrorCode DLItemSuiteLayoutCSB::TagItem(DLTagCajaInfo& info)
{
    const UIDList items = Selection();
    if (items.Length() != 1)
        return kFailure;
    TwOxItemData data(items.GetRef(0));
    data.SetTagObjectType(info.GetObjectType());
    data.SetTagObjectId(info.GetObjectId());
    data.SetTagIndex(info.GetNodeId());
    data.SetTagName(info.GetName());
    return kSuccess;
}

// Unless exactly one item is selected, `info` keeps the caller's values and nothing signals it.
void DLItemSuiteLayoutCSB::GetItemTag(DLTagCajaInfo& info)
{
    const UIDList items = Selection();
    if (items.Length() != 1)
        return;
    const TwOxItemData data(items.GetRef(0));
    info.SetObjectType(data.GetTagObjectType());
    info.SetObjectId(data.GetTagObjectId());
    info.SetNodeId(data.GetTagIndex());
    info.SetName(data.GetTagName());
}

ErrorCode DLItemSuiteLayoutCSB::WriteItemGraphic(xercesc::DOMDocument* document, xercesc::DOMElement* node,
                                                 int32_t documentId, DLXMLContent& content)
{
    const UIDList items = Selection();
    if (items.Length() != 1)
        return kFailure;
    const UIDRef item = items.GetRef(0);
    CTwDLXMLGenerator generator(document, DLDocument::DocumentOfObject(item));
    generator.WriteGraphic(item, node, documentId, content.GetType(), content.GetId(), true);
    return kSuccess;
}

ErrorCode DLItemSuiteLayoutCSB::UntagItem(const UIDRef& item)
{
    // Copies of the tag's identity, needed for the report after the item's own fields have been
    // zeroed.
    int32_t objectType = 0;
    int32_t objectId = 0;
    int32_t tagIndex = 0;
    {
        TwOxItemData data(item);
        objectType = data.GetTagObjectType();
        objectId = data.GetTagObjectId();
        tagIndex = data.GetTagIndex();
        // All three must be zero: type 6 with id 0 and index 0 still goes through the clearing
        // below.
        if (objectType == 0 && objectId == 0 && tagIndex == 0)
            return kSuccess;  // nothing to untag
        const std::wstring preview = data.GetPreviewName();
        // This has to come before the clearing, which wipes the preview name. Without a store the
        // untagging still goes on.
        InterfacePtr<IArdoContentManager> store(TwQuerySessionInterface<IArdoContentManager>());
        if (store && !preview.empty())
            store->AddServerContentFile(objectType, objectId, preview);
        data.SetTagObjectType(0);
        data.SetTagObjectId(0);
        data.SetTagIndex(0);
        data.SetPreviewChanged(false);
        data.SetPreviewName(std::wstring());
        data.SetHasPreview(false);
        data.SetTagName(std::wstring());
        data.SetEiId(0);
        data.SetEiType(0);
    }
    InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
    if (tags)
        tags->ReportContentChange(objectType, objectId, tagIndex);
    OxPageItem page(item);
    page.SetLocked(false);
    page.SetLockState(false);
    return kSuccess;
}

ErrorCode DLItemSuiteLayoutCSB::UntagSelectedItem()
{
    const UIDList items = Selection();
    return items.Length() == 1 ? UntagItem(items.GetRef(0)) : kFailure;
}

bool DLItemSuiteLayoutCSB::IsSelectionEmpty() { return Selection().Length() == 0; }

void DLItemSuiteLayoutCSB::GetSelectedStories(UIDList& stories)
{
    const UIDList items = Selection();
    // Only bare UIDs are appended below, so the list must be built on the database of the selected
    // items.
    stories = UIDList(items.GetDataBase());
    for (int32_t i = items.Length() - 1; i >= 0; --i) {
        const OxPageItem item(items.GetRef(i));
        if (!item.IsTextFrame())
            continue;
        // Threaded frames share one story, which is listed once. Frames A and B of story 7 and C
        // of story 9, selected in that order, give 9, 7, because the loop runs backwards.
        const UIDRef story = TwGetStoryRef(item.GetUIDRef());
        if (story != UIDRef::gNull && !stories.Contains(story.GetUID()))
            stories.Append(story.GetUID());
    }
}

void DLItemSuiteLayoutCSB::ReimportSelectedImages()
{
    const ArdoClientConfig& config = ArdoClientConfig::GetInstance();
    if (!config.GetReimportImages() || config.GetReimportPath().empty())
        return;
    const UIDList items = Selection();
    Utils<ILinkFileUtils> files;
    Utils<ILinkFacade> facade;
    for (int32_t i = items.Length() - 1; files && facade && i >= 0; --i) {
        // An item without a link yields kInvalidUID and is passed over.
        const UID link = files->GetLinkOfItem(items.GetRef(i));
        if (link != kInvalidUID)
            facade->UpdateLink(UIDRef(items.GetDataBase(), link), false);
    }
}

CREATE_PMINTERFACE(DLItemSuiteLayoutCSB, kDLItemSuiteLayoutCSBImpl.Get());

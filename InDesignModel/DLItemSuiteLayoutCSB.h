#pragma once

// The page-item suite on the layout selection: the work of IDLItemSuite
// over the selected page items (taken afresh for every call).

#include "CPMUnknown.h"
#include "IDLItemSuite.h"

class DLItemSuiteLayoutCSB : public CPMUnknown<IDLItemSuite> {
public:
    using CPMUnknown::CPMUnknown;

    void GetSelectedItems(UIDList& items) override;
    void CheckNoFlaggedItem(bool& ok) override;
    bool IsItemPairInType3Document() override;
    bool HasItemWithNumberInType3Document() override;
    bool CanTagItem() override;
    ErrorCode TagItem(DLTagCajaInfo& info) override;
    void GetItemTag(DLTagCajaInfo& info) override;
    ErrorCode WriteItemGraphic(xercesc::DOMDocument* document, xercesc::DOMElement* node, int32_t documentId,
                               DLXMLContent& content) override;
    // The item's preview name (when it has one) goes to the content store as
    // a pending server file of its tag's object, the tag is cleared and
    // reported changed and the item unlocked. An untagged item is left
    // alone: nothing is queued for the server.
    ErrorCode UntagItem(const UIDRef& item) override;
    ErrorCode UntagSelectedItem() override;
    bool IsSelectionEmpty() override;
    void GetSelectedStories(UIDList& stories) override;
    void ReimportSelectedImages() override;

private:
    UIDList Selection() const;
};

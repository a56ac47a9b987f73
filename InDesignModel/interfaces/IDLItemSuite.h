#pragma once

// ArdoModel's selection suite for page items (interface 0xC1A38 on the
// host's selection): the selected items, their tags in the item data, a
// selected frame written into a content node, untagging, the selected
// stories and reimporting images. Operations that need exactly one selected
// item answer 1 (or leave their output alone) otherwise.

#include "DLTagCajaInfo.h"
#include "IPMUnknown.h"
#include "TwModelIDs.h"
#include "UIDRef.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

class DLXMLContent;

class IDLItemSuite : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IDLITEMSUITE;

    virtual void GetSelectedItems(UIDList& items) = 0;
    // Sets `ok` false when a selected item carries the item data's third
    // flag; never sets it true.
    virtual void CheckNoFlaggedItem(bool& ok) = 0;
    virtual bool IsItemPairInType3Document() = 0;
    virtual bool HasItemWithNumberInType3Document() = 0;
    virtual bool CanTagItem() = 0;
    virtual ErrorCode TagItem(DLTagCajaInfo& info) = 0;
    virtual void GetItemTag(DLTagCajaInfo& info) = 0;
    virtual ErrorCode WriteItemGraphic(xercesc::DOMDocument* document, xercesc::DOMElement* node, int32_t documentId,
                                       DLXMLContent& content) = 0;
    virtual ErrorCode UntagItem(const UIDRef& item) = 0;
    virtual ErrorCode UntagSelectedItem() = 0;
    virtual bool IsSelectionEmpty() = 0;
    virtual void GetSelectedStories(UIDList& stories) = 0;
    virtual void ReimportSelectedImages() = 0;
};

#pragma once

// The page-item suite on the host's selection: forwards each call to the
// concrete suites of the current selection (the layout suite unless text
// is selected), combined as TwSelectionSuiteForwarding.h says.

#include "CPMUnknown.h"
#include "IDLItemSuite.h"
#include "InterfacePtr.h"

#include <vector>

class DLItemSuiteASB : public CPMUnknown<IDLItemSuite> {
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
    ErrorCode UntagItem(const UIDRef& item) override;
    ErrorCode UntagSelectedItem() override;
    // Any concrete suite answering true: a query, so it neither opens a
    // command sequence nor sets the global error code.
    bool IsSelectionEmpty() override;
    void GetSelectedStories(UIDList& stories) override;
    void ReimportSelectedImages() override;

private:
    // The concrete suites, held while a call runs.
    struct Suites {
        std::vector<InterfacePtr<IDLItemSuite>> held;
        std::vector<IDLItemSuite*> list;
    };
    Suites Concrete() const;
};

#pragma once

// The text suite on the host's selection: forwards each call to the
// concrete text suite when text is selected, combined as
// TwSelectionSuiteForwarding.h says.

#include "CPMUnknown.h"
#include "ITwDLTextSuite.h"
#include "InterfacePtr.h"

#include <vector>

class CTwDLTextSuiteASB : public CPMUnknown<ITwDLTextSuite> {
public:
    using CPMUnknown::CPMUnknown;

    bool IsSelectionTagged() override;
    ErrorCode ApplyTag(ITwDLDataTagTextAttr* tag) override;
    ErrorCode GetTagInfo(DLTagInfo& info) override;
    ErrorCode RemoveTags() override;
    ErrorCode WriteSelectionXml(xercesc::DOMDocument* document, xercesc::DOMNode* parent,
                                DLXMLContent& content) override;
    bool IsSelectionEmpty() override;
    ErrorCode GetSelectionFrame(UIDRef& frame) override;
    bool HasTextTarget() override;
    ErrorCode InsertText(std::unique_ptr<std::wstring> text, DLTextXmlImporter& state) override;
    bool CanInsertInsPoint() override;
    ErrorCode InsertInsPoint(int32_t id) override;

private:
    struct Suites {
        std::vector<InterfacePtr<ITwDLTextSuite>> held;
        std::vector<ITwDLTextSuite*> list;
    };
    Suites Concrete() const;
};

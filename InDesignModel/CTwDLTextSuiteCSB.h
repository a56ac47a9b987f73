#pragma once

// The text suite on the text selection: the work of ITwDLTextSuite over the
// selected range of a story, through the tag utilities.

#include "CPMUnknown.h"
#include "ITwDLTextSuite.h"

class ITextModel;

class CTwDLTextSuiteCSB : public CPMUnknown<ITwDLTextSuite> {
public:
    using CPMUnknown::CPMUnknown;

    bool IsSelectionTagged() override;
    ErrorCode ApplyTag(ITwDLDataTagTextAttr* tag) override;
    // A caret after the first character looks at the character before it;
    // a caret at 0 looks at nothing.
    ErrorCode GetTagInfo(DLTagInfo& info) override;
    // A caret strictly inside a tagged run untags the whole run; at either
    // end of it, nothing.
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
    // The selected story and range; false without a text selection.
    bool Selection(UIDRef& story, int32_t& start, int32_t& end) const;
};

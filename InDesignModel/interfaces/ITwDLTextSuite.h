#pragma once

// ArdoModel's selection suite for text (interface 0xC1A33 on the host's
// selection): the tag under the selected text, tagging and untagging it,
// writing it as content XML, its frame, inserting text and insertion
// points. Error codes: 0 success, 1 failure.

#include "DLTagInfo.h"
#include "IPMUnknown.h"
#include "TwModelIDs.h"
#include "UIDRef.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <memory>
#include <string>

class DLTextXmlImporter;
class DLXMLContent;
class ITwDLDataTagTextAttr;

class ITwDLTextSuite : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITWDLTEXTSUITE;

    virtual bool IsSelectionTagged() = 0;
    virtual ErrorCode ApplyTag(ITwDLDataTagTextAttr* tag) = 0;
    virtual ErrorCode GetTagInfo(DLTagInfo& info) = 0;
    virtual ErrorCode RemoveTags() = 0;
    virtual ErrorCode WriteSelectionXml(xercesc::DOMDocument* document, xercesc::DOMNode* parent,
                                        DLXMLContent& content) = 0;
    virtual bool IsSelectionEmpty() = 0;
    virtual ErrorCode GetSelectionFrame(UIDRef& frame) = 0;
    virtual bool HasTextTarget() = 0;
    // The suite owns the text from the call on.
    virtual ErrorCode InsertText(std::unique_ptr<std::wstring> text, DLTextXmlImporter& state) = 0;
    virtual bool CanInsertInsPoint() = 0;
    virtual ErrorCode InsertInsPoint(int32_t id) = 0;
};

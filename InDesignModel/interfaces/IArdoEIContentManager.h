#pragma once

// Brings the frames of an information entity in a document up to date with
// a new version of the entity's content XML (on the session's workspace).

#include "IPMUnknown.h"
#include "TwModelIDs.h"
#include "UIDRef.h"

#include <xercesc/dom/DOMDocument.hpp>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class DLXMLContent;

class IArdoEIContentManager : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IARDOEICONTENTMANAGER;

    // Text beyond the last frame: the tag index of the overset run (twice)
    // and its characters beyond the last one shown.
    struct overflow {
        int32_t tagIndex = 0;
        int32_t tagIndexAgain = 0;
        int32_t hidden = 0;
        friend bool operator==(const overflow&, const overflow&) = default;
    };

    // The entity's frames take the new XML (a DOM document the caller
    // keeps); frames of nodes gone stay. False when the document is not
    // open or a content is missing. Throws TwException ("Content locked").
    virtual bool MergeContent(int documentId, xercesc::DOMDocument* newXml, int32_t documentType, int eiId,
                              int contentType) = 0;
    // The target entity's frames take the source entity's XML from the
    // server; frames of nodes gone are deleted. Throws TwException
    // ("Content locked") before anything changes.
    virtual bool UpdateEiFromServer(int documentId, int sourceEiId, int32_t documentType, int targetEiId) = 0;
    // Appends the entity's text beyond its last frames. Throws
    // TwSoapException (2, "Doc Id: <id>") for a document that is not open.
    virtual void GetBoxOverflowInfo(int documentId, int eiId, std::vector<overflow>& report) = 0;
    // The source's content nodes copied into the target's content; the
    // items take the target entity and the new node ids.
    virtual void DuplicateEiContent(int sourceEiId, int targetEiId, UIDList& items, std::set<int32_t>& newNodeIds) = 0;
    virtual void RemoveNodes(int eiId, std::set<int32_t>& nodeIds) = 0;
    // The entity's cached content; the caller releases it.
    virtual DLXMLContent* GetEiContent(int eiId) = 0;
    virtual void SetMergeSource(bool fromPackage, const std::wstring& packagePath,
                                const std::wstring& extractFolder) = 0;
};

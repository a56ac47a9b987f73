#pragma once

// The tags of one document: CommitTags writes the layout content of every
// tagged frame and text run into its content node (through ArdoModel's tag
// utilities); VerifyTags checks each tag against the information entity's
// content, selects each faulty frame or run and asks whether to go on, then
// lets the content palette look for nodes without frame or text. The nodes
// are those of ArdoModel's content manager (on the session, reached from
// either plug-in).

#include "UIDRef.h"

#include <xercesc/util/XercesDefs.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

struct TwRangeData;

class DLTagVerifier {
public:
    explicit DLTagVerifier(const UIDRef& document);
    virtual ~DLTagVerifier() = default;

    // Writes every tag's content; 0.
    int32_t CommitTags();
    // True when an earlier VerifyTags collected that node of that object.
    bool HasTag(int32_t objectId, int32_t tagIndex) const;
    void VerifyTags();
    void SelectBox(const UIDRef& item);
    void SelectText(const UIDRef& story, const TwRangeData& range);
    // The node of the tag (the object id resolved through the document's EI
    // table for information entities) in the content manager's copy of the
    // object's content, which keeps it; false when there is none.
    bool FindTagNode(int32_t objectType, int32_t objectId, int32_t tagIndex, const UIDRef& tagged,
                     const XERCES_CPP_NAMESPACE::DOMElement*& node) const;

protected:
    // The element with that node id in the object's content, from
    // ArdoModel's content manager on the session, which keeps it; null when
    // there is none.
    virtual const XERCES_CPP_NAMESPACE::DOMElement* FindContentNode(int32_t objectType, int32_t objectId,
                                                                    int32_t nodeId) const;
    // The content palette's check of its entities' text and image nodes
    // against the collected tags: true when the user stopped. This client
    // has no content palette yet: it counts as closed.
    virtual bool VerifyPlacedNodes() { return false; }
    // A Yes/No question (warning icon, title "Ardo"), translated; true for
    // Yes.
    virtual bool Ask(const std::wstring& question);
    // The closing information message.
    virtual void Inform(const std::wstring& message);

private:
    // Call `visit` for each tagged frame (each tagged run of each story);
    // `visit` answers false to stop, and so does the walk.
    struct Tag {
        int32_t objectType;
        int32_t objectId;
        int32_t tagIndex;
        UIDRef target;  // the frame, or the story of a run
        TwRangeData* range;
        bool isText;
    };
    bool WalkFrames(const std::function<bool(const Tag&)>& visit) const;
    // `noStories` (when given) tells that the document has no story list.
    bool WalkRuns(const std::function<bool(const Tag&)>& visit, bool* noStories = nullptr) const;
    // Selects the frame or run and asks; true to go on.
    bool Report(const Tag& tag, const wchar_t* question);

    UIDRef fDocument;
    std::map<int32_t, std::set<int32_t>> fTags;
};

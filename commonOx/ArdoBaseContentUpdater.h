#pragma once

// What the content manager asks of an updater while the server's content of
// an information entity is brought into a document: story text, graphics
// and frames that the content needs more than once. The model plug-in has
// an updater of its own; DLContentUpdater is the document side's.

#include "UIDRef.h"

#include <xercesc/util/XercesDefs.hpp>

#include <cstdint>
#include <set>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
class DOMNode;
XERCES_CPP_NAMESPACE_END

class IDocument;

class ArdoBaseContentUpdater {
public:
    // Told of the frames an updater places for content nodes.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void FramePlaced(const UIDRef& frame, int32_t nodeId) = 0;
    };

    // The document is not referenced; it outlives the updater.
    explicit ArdoBaseContentUpdater(IDocument* document) : fDocument(document) {}
    virtual ~ArdoBaseContentUpdater() = default;
    ArdoBaseContentUpdater(const ArdoBaseContentUpdater&) = delete;
    ArdoBaseContentUpdater& operator=(const ArdoBaseContentUpdater&) = delete;

    // Appends the node's content in front of the story's final character
    // and tags what was appended with the node (the tag index, the object).
    // `reusableInlines` holds the inline objects the story had before that
    // may be moved into the new text; those reused leave the set.
    virtual void UpdateStory(const XERCES_CPP_NAMESPACE::DOMElement* node, const UIDRef& story,
                             UID defaultParagraphStyle, int32_t tagIndex, int32_t objectType, int32_t objectId,
                             std::set<UID>& reusableInlines) = 0;
    // The text of a node copied into the content of another object.
    virtual void UpdateNodeText(const XERCES_CPP_NAMESPACE::DOMElement* node, int32_t nodeId, int32_t objectType,
                                int32_t objectId) = 0;
    // Places the node's image into the frame and tags the frame; the
    // node's GRAPHIC element learns the preview name.
    virtual void PlaceImage(const UIDRef& frame, XERCES_CPP_NAMESPACE::DOMElement* node, int32_t nodeId,
                            int32_t objectType, int32_t objectId) = 0;
    // The copy, or the null reference.
    virtual UIDRef DuplicateFrame(const UIDRef& frame) = 0;
    // The story of the copies, or the null reference.
    virtual UIDRef DuplicateTextFrames(const UIDRef& story) = 0;
    virtual void AddListener(Listener* listener) = 0;
    virtual void RemoveListener(Listener* listener) = 0;

    IDocument* GetDocument() const { return fDocument; }

private:
    IDocument* fDocument;
};

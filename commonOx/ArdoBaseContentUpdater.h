#pragma once

// What the content manager asks of an updater while the server's content of
// an information entity is brought into a document: story text, graphics
// and frames that the content needs more than once. The model plug-in has
// an updater of its own; DLContentUpdater is the document side's.

#include "UIDRef.h"

#include <xercesc/util/XercesDefs.hpp>

#include <cstdint>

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

    virtual void UpdateStory(const XERCES_CPP_NAMESPACE::DOMNode* content, const UIDRef& story) = 0;
    // The text of a node copied into the content of another object.
    virtual void UpdateContentObject(const XERCES_CPP_NAMESPACE::DOMElement* node, int32_t nodeId, int32_t objectType,
                                     int32_t objectId) = 0;
    virtual void UpdateGraphic(const UIDRef& frame, const XERCES_CPP_NAMESPACE::DOMElement* content,
                               int32_t tagIndex, int32_t objectType, int32_t objectId) = 0;
    // The copy, or the null reference.
    virtual UIDRef DuplicateFrame(const UIDRef& frame) = 0;
    // The story of the copies, or the null reference.
    virtual UIDRef DuplicateStoryFrames(const UIDRef& story) = 0;
    virtual void AddListener(Listener* listener) = 0;
    virtual void RemoveListener(Listener* listener) = 0;

    IDocument* GetDocument() const { return fDocument; }

private:
    IDocument* fDocument;
};

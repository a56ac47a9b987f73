#pragma once

// What the content palette's main component asks of the InDesign document:
// every operation that touches the layout goes through this interface,
// which the palette implements. Main thread only.

#include <xercesc/dom/DOMElement.hpp>

#include <string>

class DLXMLContent;

class ArdoContentDocumentImpl {
public:
    virtual ~ArdoContentDocumentImpl() = default;

    // Removes the tags of the current selection (text range or one box).
    virtual void UnmarkSelection() = 0;
    // The front document joins the content's documents; the content is
    // marked modified. Called before the content's tree changes.
    virtual void AttachContentToDocument(DLXMLContent* content) = 0;
    // Tags the selection with the node (writing the selection into it);
    // true when the selection was tagged.
    virtual bool TagSelectionWithNode(xercesc::DOMElement* element, const std::wstring& tagName,
                                      DLXMLContent* content) = 0;
    // Places the node's graphic preview or text into the selection.
    virtual void PlaceNodeContent(xercesc::DOMElement* element, DLXMLContent* content) = 0;
    // Fills the boxes of the entity the selected boxes share with the
    // content of the given entity.
    virtual void PlaceEntityInSelection(int entityId, int placementMode) = 0;
    virtual void AddSelectedBoxes() = 0;
    virtual void RemoveSelectedBoxes() = 0;
};

#include "TwDomBuild.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/impl/DOMAttrImpl.hpp>
#include <xercesc/dom/impl/DOMAttrMapImpl.hpp>
#include <xercesc/dom/impl/DOMDocumentImpl.hpp>
#include <xercesc/dom/impl/DOMElementImpl.hpp>

XERCES_CPP_NAMESPACE_USE

namespace {

// The element's implementation when nodes may be added to it unchecked: it
// can be changed and its document tracks no ranges (which a fast append
// would not update).
DOMElementImpl* OpenElement(DOMNode* node)
{
    auto* element = dynamic_cast<DOMElementImpl*>(node);
    if (element == nullptr || element->fNode.isReadOnly())
        return nullptr;
    auto* document = dynamic_cast<DOMDocumentImpl*>(element->getOwnerDocument());
    if (document == nullptr)
        return nullptr;
    Ranges* ranges = document->getRanges();
    return ranges == nullptr || ranges->size() == 0 ? element : nullptr;
}

bool IsFreshChild(const DOMNode* child, const DOMElementImpl* parent)
{
    switch (child->getNodeType()) {
    case DOMNode::ELEMENT_NODE:
    case DOMNode::TEXT_NODE:
    case DOMNode::CDATA_SECTION_NODE:
    case DOMNode::PROCESSING_INSTRUCTION_NODE:
    case DOMNode::COMMENT_NODE:
        break;
    default:
        return false;
    }
    // (A node with children of its own could hold the parent.)
    return !child->hasChildNodes() && child->getParentNode() == nullptr &&
           child->getOwnerDocument() == parent->getOwnerDocument();
}

}  // namespace

namespace TwDomBuild {

DOMNode* AppendNew(DOMNode* parent, DOMNode* child)
{
    DOMElementImpl* element = child != nullptr ? OpenElement(parent) : nullptr;
    if (element != nullptr && IsFreshChild(child, element))
        return element->fParent.appendChildFast(child);
    return parent->appendChild(child);
}

void SetAttribute(DOMElement* element, const XMLCh* name, const XMLCh* value)
{
    DOMElementImpl* open = OpenElement(element);
    if (open == nullptr || open->fAttributes == nullptr || open->fAttributes->hasDefaults() || value == nullptr ||
        open->getAttributeNode(name) != nullptr) {
        element->setAttribute(name, value);
        return;
    }
    auto* attribute = dynamic_cast<DOMAttrImpl*>(open->getOwnerDocument()->createAttribute(name));
    if (attribute == nullptr) {
        element->setAttribute(name, value);
        return;
    }
    attribute->setValueFast(value);
    open->fAttributes->reserve(4);
    open->fAttributes->setNamedItemFast(attribute);
}

}  // namespace TwDomBuild

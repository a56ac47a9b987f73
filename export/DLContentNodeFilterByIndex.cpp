/*
 * Picks the wanted elements during a tree walk by parsing each one's id and looking it up in the
 * set, with 0 standing for no usable id.
 */
#include "DLContentNodeFilterByIndex.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/util/XMLString.hpp>

using namespace xercesc;

int DLContentNodeFilterByIndex::ReadNodeId(const DOMNode* node)
{
    if (node == nullptr || node->getNodeType() != DOMNode::ELEMENT_NODE)
        return 0;
    const auto* element = static_cast<const DOMElement*>(node);
    const XMLCh* value = element->getAttribute(u"nodeid");
    if (value == nullptr || *value == 0)
        return 0;
    try {
        return XMLString::parseInt(value);
    } catch (...) {
        return 0;
    }
}

DOMNodeFilter::FilterAction DLContentNodeFilterByIndex::acceptNode(const DOMNode* node) const
{
    if (node == nullptr || node->getNodeType() != DOMNode::ELEMENT_NODE)
        return FILTER_REJECT;
    const int id = ReadNodeId(node);
    // Comes before the lookup, so such an element is passed over even if 0 was added.
    if (id == 0)
        return FILTER_SKIP;
    return fIds.count(id) != 0 ? FILTER_ACCEPT : FILTER_SKIP;
}

/*
 * Compares a node's type and then its target with the wanted string, as a filter for DOM searches.
 */
#include "DLContentNodeFilterByPI.h"

#include "TwUCSConv.h"

#include <xercesc/dom/DOMProcessingInstruction.hpp>

using namespace xercesc;

DOMNodeFilter::FilterAction DLContentNodeFilterByPI::acceptNode(const DOMNode* node) const
{
    if (node == nullptr || node->getNodeType() != DOMNode::PROCESSING_INSTRUCTION_NODE)
        return FILTER_REJECT;
    // The cast relies on the node type test above; a node of another type has no such target.
    const XMLCh* target = static_cast<const DOMProcessingInstruction*>(node)->getTarget();
    const std::wstring text = target != nullptr ? TwUCSConv::ToWString(target) : std::wstring();
    const std::wstring wanted = fTarget != nullptr ? *fTarget : std::wstring();
    return text == wanted ? FILTER_ACCEPT : FILTER_REJECT;
}

#pragma once

// Building a new DOM tree quickly. Xerces checks every node it appends
// against every ancestor of the parent, through a type cast at each step;
// a tree several levels deep with many small nodes (a story's formatting
// instructions, an element's attributes) spends a good part of its building
// time in those checks. A node just made needs none of them, and these add
// it the way the library's own parser does, linking it in without the
// library's casts. Whatever they cannot see to be safe goes through the
// checked calls, so the tree is the same either way.

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMNodeVector;
XERCES_CPP_NAMESPACE_END

namespace TwDomBuild {

// Appends `child`, made by the parent's document and in no tree yet, as
// the parent's last child; returns it.
xercesc::DOMNode* AppendNew(xercesc::DOMNode* parent, xercesc::DOMNode* child);

// Moves every child of `from` to the end of `to`'s children, in order, as
// taking each away and appending it would.
void MoveChildren(xercesc::DOMNode* from, xercesc::DOMNode* to);

// The list of attribute nodes the element keeps, in the order the library
// lists them (DOMNamedNodeMap::item); null when it has none. `known` is
// false, and the list null, when the element is not of the library's own
// class.
xercesc::DOMNodeVector* KeptAttributes(const xercesc::DOMElement* element, bool& known);

// Sets the element's attribute, as DOMElement::setAttribute does.
void SetAttribute(xercesc::DOMElement* element, const XMLCh* name, const XMLCh* value);

}  // namespace TwDomBuild

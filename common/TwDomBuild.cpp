#include "TwDomBuild.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/impl/DOMAttrImpl.hpp>
#include <xercesc/dom/impl/DOMAttrMapImpl.hpp>
#include <xercesc/dom/impl/DOMCommentImpl.hpp>
#include <xercesc/dom/impl/DOMDocumentImpl.hpp>
#include <xercesc/dom/impl/DOMElementImpl.hpp>
#include <xercesc/dom/impl/DOMNodeVector.hpp>
#include <xercesc/dom/impl/DOMProcessingInstructionImpl.hpp>
#include <xercesc/dom/impl/DOMTextImpl.hpp>
#include <xercesc/util/XMLString.hpp>

#include <typeinfo>

XERCES_CPP_NAMESPACE_USE

// The library reaches the parts of a node (its own flags and owner, its
// sibling links) through cross casts, several for every node appended. Here
// the node's type says which class it is, one type check confirms it, and
// the parts are read off that class. A node of any other class is left to
// the library.

namespace {

struct Links {
    DOMNodeImpl* node = nullptr;
    DOMChildNode* siblings = nullptr;
};

// The parts of a node of class Impl, which keeps them as members.
template <class Impl, class Interface>
Links MemberLinks(DOMNode* node)
{
    auto* impl = static_cast<Impl*>(static_cast<Interface*>(node));
    return {&impl->fNode, &impl->fChild};
}

Links LinksOf(DOMNode* node)
{
    switch (node->getNodeType()) {
    case DOMNode::ELEMENT_NODE:
        if (typeid(*node) == typeid(DOMElementImpl))
            return MemberLinks<DOMElementImpl, DOMElement>(node);
        break;
    case DOMNode::TEXT_NODE:
        if (typeid(*node) == typeid(DOMTextImpl))
            return MemberLinks<DOMTextImpl, DOMText>(node);
        break;
    case DOMNode::PROCESSING_INSTRUCTION_NODE:
        if (typeid(*node) == typeid(DOMProcessingInstructionImpl)) {
            auto* instruction =
                static_cast<DOMProcessingInstructionImpl*>(static_cast<DOMProcessingInstruction*>(node));
            return {static_cast<HasDOMNodeImpl*>(instruction)->getNodeImpl(),
                    static_cast<HasDOMChildImpl*>(instruction)->getChildNodeImpl()};
        }
        break;
    case DOMNode::COMMENT_NODE:
        if (typeid(*node) == typeid(DOMCommentImpl))
            return MemberLinks<DOMCommentImpl, DOMComment>(node);
        break;
    default:
        break;
    }
    return {};
}

// The element's implementation when nodes may be added to it unchecked: it
// can be changed and its document tracks no ranges (which a fast append
// would not update).
DOMElementImpl* OpenElement(DOMNode* node)
{
    if (node == nullptr || node->getNodeType() != DOMNode::ELEMENT_NODE || typeid(*node) != typeid(DOMElementImpl))
        return nullptr;
    auto* element = static_cast<DOMElementImpl*>(static_cast<DOMElement*>(node));
    if (element->fNode.isReadOnly())
        return nullptr;
    DOMDocument* document = element->fParent.fOwnerDocument;
    if (document == nullptr || typeid(*document) != typeid(DOMDocumentImpl))
        return nullptr;
    Ranges* ranges = static_cast<DOMDocumentImpl*>(document)->getRanges();
    return ranges == nullptr || ranges->size() == 0 ? element : nullptr;
}

// Links `child` (parts `links`, in no tree, with no children) in as the
// last child of `parent`, whose containing node is `owner`. False, changing
// nothing, when a present child is of a class not known here.
bool Link(DOMParentNode& parent, DOMNode* owner, DOMNode* child, const Links& links)
{
    DOMNode* first = parent.fFirstChild;
    if (first != nullptr) {
        // The first child's previous sibling is the last child.
        const Links firstLinks = LinksOf(first);
        if (firstLinks.siblings == nullptr)
            return false;
        DOMNode* last = firstLinks.siblings->previousSibling;
        const Links lastLinks = last == first ? firstLinks : LinksOf(last);
        if (lastLinks.siblings == nullptr)
            return false;
        lastLinks.siblings->nextSibling = child;
        links.siblings->previousSibling = last;
        firstLinks.siblings->previousSibling = child;
    } else {
        parent.fFirstChild = child;
        links.node->isFirstChild(true);
        links.siblings->previousSibling = child;
    }
    links.node->fOwnerNode = owner;
    links.node->isOwned(true);
    return true;
}

// The child's parts when it was made by the parent's document and is in no
// tree and has no children (a node with children could hold the parent).
Links FreshLinks(DOMNode* child, const DOMElementImpl* parent)
{
    if (child == nullptr)
        return {};
    const Links links = LinksOf(child);
    if (links.node == nullptr || links.node->isOwned() || links.node->isReadOnly() ||
        links.node->fOwnerNode != parent->fParent.fOwnerDocument || child->hasChildNodes())
        return {};
    return links;
}

// The attribute map's list of nodes, which the library keeps to itself.
struct AttributeMapNodes : DOMAttrMapImpl {
    static DOMNodeVector* Of(DOMAttrMapImpl* map) { return map->*(&AttributeMapNodes::fNodes); }
};

// Where an attribute of the name goes in the name-ordered list; -1 when one
// of that name is there. (The library's search, which it makes twice for an
// attribute set: once to look for the name and once to insert.)
int PlaceOfName(DOMNodeVector& attributes, const XMLCh* name)
{
    int first = 0;
    int last = static_cast<int>(attributes.size()) - 1;
    while (first <= last) {
        const int middle = first + (last - first) / 2;
        const int test = XMLString::compareString(name, attributes.elementAt(static_cast<XMLSize_t>(middle))->getNodeName());
        if (test == 0)
            return -1;
        if (test < 0)
            last = middle - 1;
        else
            first = middle + 1;
    }
    return first;
}

}  // namespace

namespace TwDomBuild {

DOMNode* AppendNew(DOMNode* parent, DOMNode* child)
{
    if (DOMElementImpl* element = child != nullptr ? OpenElement(parent) : nullptr) {
        const Links links = FreshLinks(child, element);
        if (links.node != nullptr && Link(element->fParent, element, child, links))
            return child;
    }
    return parent->appendChild(child);
}

void MoveChildren(DOMNode* from, DOMNode* to)
{
    DOMElementImpl* source = OpenElement(from);
    DOMElementImpl* target = source != nullptr ? OpenElement(to) : nullptr;
    bool quick = target != nullptr && source != target && source->fParent.fOwnerDocument == target->fParent.fOwnerDocument;
    // The target must not be inside the source.
    for (DOMNode* above = to; quick && above != nullptr; above = above->getParentNode())
        quick = above != from;
    DOMNode* first = source != nullptr ? source->fParent.fFirstChild : nullptr;
    if (quick && first != nullptr) {
        // Every child must be of a class known here; each then belongs to
        // the target.
        for (DOMNode* child = first; quick && child != nullptr;) {
            const Links links = LinksOf(child);
            quick = links.node != nullptr;
            child = quick ? links.siblings->nextSibling : nullptr;
        }
        const Links firstLinks = quick ? LinksOf(first) : Links{};
        DOMNode* last = quick ? firstLinks.siblings->previousSibling : nullptr;
        DOMNode* targetFirst = target->fParent.fFirstChild;
        const Links targetFirstLinks = targetFirst != nullptr ? LinksOf(targetFirst) : Links{};
        DOMNode* targetLast = targetFirstLinks.siblings != nullptr ? targetFirstLinks.siblings->previousSibling : nullptr;
        const Links targetLastLinks = targetLast != nullptr ? LinksOf(targetLast) : Links{};
        quick = quick && (targetFirst == nullptr || targetLastLinks.siblings != nullptr);
        if (quick) {
            for (DOMNode* child = first; child != nullptr;) {
                const Links links = LinksOf(child);
                links.node->fOwnerNode = target;
                child = links.siblings->nextSibling;
            }
            if (targetFirst != nullptr) {
                targetLastLinks.siblings->nextSibling = first;
                firstLinks.siblings->previousSibling = targetLast;
                firstLinks.node->isFirstChild(false);
                targetFirstLinks.siblings->previousSibling = last;
            } else {
                target->fParent.fFirstChild = first;
            }
            source->fParent.fFirstChild = nullptr;
            return;
        }
    }
    while (DOMNode* node = from->getFirstChild())
        to->appendChild(from->removeChild(node));
}

DOMNodeVector* KeptAttributes(const DOMElement* element, bool& known)
{
    known = element != nullptr && typeid(*element) == typeid(DOMElementImpl);
    if (!known)
        return nullptr;
    const auto* impl = static_cast<const DOMElementImpl*>(element);
    return impl->fAttributes != nullptr ? AttributeMapNodes::Of(impl->fAttributes) : nullptr;
}

void SetAttribute(DOMElement* element, const XMLCh* name, const XMLCh* value)
{
    DOMElementImpl* open = OpenElement(element);
    if (open == nullptr || open->fAttributes == nullptr || open->fAttributes->hasDefaults() || value == nullptr) {
        element->setAttribute(name, value);
        return;
    }
    // The element keeps its attributes ordered by name; the place of this
    // one, or the library's own call when the name is there already.
    open->fAttributes->reserve(4);
    DOMNodeVector* attributes = AttributeMapNodes::Of(open->fAttributes);
    const int place = attributes != nullptr ? PlaceOfName(*attributes, name) : 0;
    if (attributes == nullptr || place < 0) {
        element->setAttribute(name, value);
        return;
    }
    DOMDocument* document = open->fParent.fOwnerDocument;
    DOMAttr* made = document->createAttribute(name);
    if (made == nullptr || typeid(*made) != typeid(DOMAttrImpl)) {
        if (made != nullptr)
            made->release();
        element->setAttribute(name, value);
        return;
    }
    // The value is the attribute's one text child, as the library's own
    // parser gives it.
    auto* attribute = static_cast<DOMAttrImpl*>(made);
    DOMNode* text = document->createTextNode(value);
    const Links links = LinksOf(text);
    if (links.node == nullptr || !Link(attribute->fParent, attribute, text, links))
        attribute->fParent.appendChildFast(text);
    attribute->fNode.isSpecified(true);
    attribute->fNode.fOwnerNode = open;
    attribute->fNode.isOwned(true);
    attributes->insertElementAt(attribute, static_cast<XMLSize_t>(place));
}

}  // namespace TwDomBuild

/*
 * Holds the XML of one server object as a Xerces DOM and parses, numbers, searches, edits and
 * writes it. Bytes enter through Parse, and SetDOMDocument takes over the resulting tree and picks
 * up its numbering. GetXmlBytes turns the tree back into bytes for both Upload and Serialize. The
 * tree in fDocument is owned here and may be null, which the methods using it allow for. AddNode
 * and RemoveNodes set fModified, without which Upload sends nothing.
 */
#include "DLXMLContent.h"

#include "ArdoModelCommands.h"
#include "ArdoServerCall.h"
#include "DLContentNodeFilterByIndex.h"
#include "DLContentSchema.h"
#include "TwSerializer.h"
#include "TwUCSConv.h"
#include "TwXmlLimits.h"
#include "XMLSoapFormatTarget.h"

#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSOutput.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/dom/DOMNodeIterator.hpp>
#include <xercesc/dom/DOMNodeList.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/XMLString.hpp>

#include <memory>

using namespace xercesc;

namespace {

constexpr const XMLCh* kNodeId = u"nodeid";
constexpr const XMLCh* kLastId = u"lastid";

// `valid` tells a real 0 from a missing or unreadable one, since both return 0. Xerces gives an
// empty string for an absent attribute, and parseInt throws on text such as "12a"; both end as 0
// with `valid` false.
int IntAttribute(const DOMElement* element, const XMLCh* name, bool& valid)
{
    valid = false;
    if (element == nullptr)
        return 0;
    const XMLCh* value = element->getAttribute(name);
    if (value == nullptr || *value == 0)
        return 0;
    try {
        const int number = XMLString::parseInt(value);
        valid = true;
        return number;
    } catch (...) {
        return 0;
    }
}

void SetIntAttribute(DOMElement* element, const XMLCh* name, int value)
{
    element->setAttribute(name, TwUCSConv(std::to_wstring(value)).GetText());
}

// The elements with any of the ids, in document order.
std::vector<DOMElement*> FindNodes(DOMDocument* document, const std::set<int>& ids)
{
    std::vector<DOMElement*> found;
    if (document == nullptr || document->getDocumentElement() == nullptr)
        return found;
    DLContentNodeFilterByIndex filter;
    for (int id : ids)
        filter.AddIndex(id);
    // The walk begins with the document element, so that can match too. Matches are gathered
    // before a caller changes the tree, which keeps removals from disturbing the iteration.
    DOMNodeIterator* iterator =
        document->createNodeIterator(document->getDocumentElement(), DOMNodeFilter::SHOW_ELEMENT, &filter, true);
    for (DOMNode* node = iterator->nextNode(); node != nullptr; node = iterator->nextNode())
        if (node->getNodeType() == DOMNode::ELEMENT_NODE)
            found.push_back(static_cast<DOMElement*>(node));
    // Xerces keeps an iterator with its document until it is released, and this one points to the
    // local filter.
    iterator->release();
    return found;
}

// The nesting of the document's elements stays within the bound (a DOM
// built here is walked recursively later).
bool WithinDepth(const DOMNode* node, int depth)
{
    // The document element is passed in as depth 1. With a bound of 3, a/b/c passes and a/b/c/d
    // fails at depth 4, so this recursion never goes more than one level past the bound.
    if (depth > kTwMaxXmlDepth)
        return false;
    for (const DOMNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (child->getNodeType() == DOMNode::ELEMENT_NODE && !WithinDepth(child, depth + 1))
            return false;
    return true;
}

// The element children of `parent` named `name`, in document order.
std::vector<DOMElement*> ChildrenNamed(const DOMElement* parent, const XMLCh* name)
{
    std::vector<DOMElement*> children;
    for (DOMElement* child = parent->getFirstElementChild(); child != nullptr; child = child->getNextElementSibling())
        if (XMLString::equals(child->getTagName(), name))
            children.push_back(child);
    return children;
}

// The two elements passed in only have their names compared; the map is filled from their
// children. If theirs holds p 11, t 12, p 13 and mine p 1, p 2, t 3, the result is 1 to 11, 3 to
// 12 and 2 to 13: the order between different names does not matter.
void MatchElements(const DOMElement* mine, const DOMElement* theirs, std::map<int, int>& map)
{
    if (!XMLString::equals(mine->getTagName(), theirs->getTagName()))
        return;
    std::map<std::u16string, size_t> seen;
    for (const DOMElement* child = theirs->getFirstElementChild(); child != nullptr;
         child = child->getNextElementSibling()) {
        if (!child->hasAttribute(kNodeId))
            continue;
        // One counter per tag name gives the child's position among the numbered children of that
        // name.
        const size_t index = seen[std::u16string(child->getTagName())]++;
        const std::vector<DOMElement*> candidates = ChildrenNamed(mine, child->getTagName());
        if (index >= candidates.size())
            continue;
        bool mineValid = false;
        const int myId = IntAttribute(candidates[index], kNodeId, mineValid);
        // An element of mine without a usable id adds no entry, but its children are still
        // matched.
        if (mineValid)
            map[myId] = DLXMLContent::GetNodeId(child);
        MatchElements(candidates[index], child, map);
    }
}

}  // namespace

DLXMLContent::DLXMLContent(int objectType, int objectId, int contentType)
    : fObjectType(objectType), fObjectId(objectId), fContentType(contentType)
{
}

// Releasing the document frees all its nodes, so element pointers handed out earlier end with the
// content.
DLXMLContent::~DLXMLContent()
{
    if (fDocument != nullptr)
        fDocument->release();
}

// The count is a plain int, so AddRef and Release must stay on one thread.
void DLXMLContent::Release()
{
    if (--fReferences == 0)
        delete this;
}

bool DLXMLContent::RemoveDocument(int documentId)
{
    fDocuments.erase(documentId);
    return fDocuments.empty();
}

DOMDocument* DLXMLContent::Parse(DLXMLContent& content, const unsigned char* bytes, size_t length)
{
    try {
        // The raw bytes are checked before the parser builds anything from them; an exception from
        // here ends in the same null as a parse error.
        TwCheckXmlLimits(bytes, length);
        // The last argument leaves the buffer with the caller, who must keep it alive during the
        // parse.
        MemBufInputSource source(bytes, length, "CONTENT_BUFFER_ID", false);
        XercesDOMParser parser;
        parser.setValidationScheme(XercesDOMParser::Val_Never);
        // Without namespaces a tag name stays as written, prefix included, which is the form the
        // name comparisons here use.
        parser.setDoNamespaces(false);
        parser.setDoSchema(false);
        parser.setLoadExternalDTD(false);
        parser.setLoadSchema(false);
        parser.setDisableDefaultEntityResolution(true);
        parser.setCreateEntityReferenceNodes(false);
        // The handler throws at the first error, and that throw is what brings a parse error to
        // the catch below.
        parser.setErrorHandler(&content.fErrorHandler);
        parser.parse(source);
        // Adopting takes the tree from the parser, whose destructor would otherwise free it. From
        // here on each rejected tree must be released by hand.
        DOMDocument* document = parser.adoptDocument();
        if (document != nullptr && (document->getDoctype() != nullptr ||
                                    (document->getDocumentElement() != nullptr &&
                                     !WithinDepth(document->getDocumentElement(), 1)))) {
            document->release();
            return nullptr;
        }
        return document;
    } catch (...) {
        return nullptr;
    }
}

void DLXMLContent::ParseContent(const unsigned char* bytes, size_t length)
{
    SetDOMDocument(Parse(*this, bytes, length));
}

void DLXMLContent::SetDOMDocument(DOMDocument* document)
{
    // Setting the same document again must not free the tree that is about to be kept.
    if (fDocument != nullptr && fDocument != document)
        fDocument->release();
    fDocument = document;
    if (fDocument != nullptr)
        ReadLastId();
}

void DLXMLContent::SetSchema(const unsigned char* bytes, size_t length)
{
    // A null pointer counts as length 0 whatever the length says, and leaves an empty schema.
    fSchema.assign(bytes, bytes + (bytes != nullptr ? length : 0));
}

void DLXMLContent::ReadLastId()
{
    if (fDocument == nullptr)
        return;
    bool valid = false;
    // IntAttribute accepts a null document element. With fLastId at 7, a "lastid" of "x" leaves it
    // at 7.
    const int lastId = IntAttribute(fDocument->getDocumentElement(), kLastId, valid);
    if (valid)
        fLastId = lastId;
}

// Writing the number to the document element lets it survive serialising and parsing. From
// lastid="41" this returns 42 and leaves lastid="42". Numbers of removed or discarded elements are
// not given out again, so gaps are normal.
int DLXMLContent::NextNodeId()
{
    ++fLastId;
    if (fDocument != nullptr && fDocument->getDocumentElement() != nullptr)
        SetIntAttribute(fDocument->getDocumentElement(), kLastId, fLastId);
    return fLastId;
}

DOMElement* DLXMLContent::CreateNode(const std::wstring& name)
{
    if (fDocument == nullptr)
        return nullptr;
    DOMElement* element = nullptr;
    // createElement throws for an illegal name such as "1a". It comes before NextNodeId, so a bad
    // name uses up no id.
    try {
        element = fDocument->createElement(TwUCSConv(name).GetText());
    } catch (...) {
        return nullptr;
    }
    if (element == nullptr)
        return nullptr;
    SetIntAttribute(element, kNodeId, NextNodeId());
    std::vector<std::pair<std::wstring, std::wstring>> defaults;
    try {
        // The schema is loaded from its bytes for each new element, so a later SetSchema takes
        // effect at once, at the price of a load per node.
        DLContentSchema schema;
        schema.Load(fSchema);
        schema.GetAttributeDefaults(name, defaults);
    } catch (...) {
        // A schema that does not load gives no defaults.
    }
    for (const auto& [attribute, value] : defaults) {
        // A default that the DOM refuses is dropped alone; the remaining ones are still set.
        try {
            element->setAttribute(TwUCSConv(attribute).GetText(), TwUCSConv(value).GetText());
        } catch (...) {
        }
    }
    return element;
}

DOMElement* DLXMLContent::AddNode(const std::wstring& name)
{
    // Checked before CreateNode, so that no id is used and no loose element made when there is
    // nothing to append to.
    if (fDocument == nullptr || fDocument->getDocumentElement() == nullptr)
        return nullptr;
    DOMElement* element = CreateNode(name);
    if (element == nullptr)
        return nullptr;
    fDocument->getDocumentElement()->appendChild(element);
    fModified = true;
    return element;
}

DOMElement* DLXMLContent::FindNodeById(int nodeId) const
{
    // No index is kept: each lookup walks the tree, which matters when calling this in a loop.
    const std::vector<DOMElement*> found = FindNodes(fDocument, {nodeId});
    return found.empty() ? nullptr : found.front();
}

int DLXMLContent::GetNodeId(const DOMElement* element)
{
    bool valid = false;
    return IntAttribute(element, kNodeId, valid);
}

int DLXMLContent::GetRelatedNodeId(const DOMElement* element)
{
    bool valid = false;
    return IntAttribute(element, u"relatednodeid", valid);
}

DOMElement* DLXMLContent::ClearNodeText(int nodeId)
{
    DOMElement* element = FindNodeById(nodeId);
    if (element == nullptr)
        return nullptr;
    // The children are collected first, because a removed child no longer leads to its next
    // sibling. An unnumbered element goes with its whole subtree, numbered descendants included.
    // fModified is not touched, so a caller who wants the change uploaded sets it.
    std::vector<DOMNode*> loose;
    for (DOMNode* child = element->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        const bool numbered = child->getNodeType() == DOMNode::ELEMENT_NODE &&
                              static_cast<DOMElement*>(child)->hasAttribute(kNodeId);
        if (!numbered)
            loose.push_back(child);
    }
    for (DOMNode* child : loose)
        element->removeChild(child)->release();
    return element;
}

void DLXMLContent::RemoveNodes(const std::set<int>& nodeIds)
{
    const std::vector<DOMElement*> found = FindNodes(fDocument, nodeIds);
    std::set<const DOMNode*> removed;
    // Document order puts an ancestor before its descendants. For ids 5 and 8 with 8 inside 5,
    // element 5 is detached first, and 8 then finds it on the way up and is skipped.
    for (DOMElement* element : found) {
        bool insideRemoved = false;
        for (const DOMNode* up = element->getParentNode(); up != nullptr && !insideRemoved; up = up->getParentNode())
            insideRemoved = removed.count(up) != 0;
        if (insideRemoved)
            continue;  // went with its ancestor
        removed.insert(element);
        element->getParentNode()->removeChild(element);
    }
    // Freed only after the loop, since later entries may lie inside a detached subtree and still
    // have their parents walked.
    for (const DOMNode* node : removed)
        const_cast<DOMNode*>(node)->release();
    fModified = true;
}

void DLXMLContent::ReplaceRootFrom(const DLXMLContent& other)
{
    if (fDocument == nullptr || other.fDocument == nullptr)
        return;
    DOMElement* theirs = other.fDocument->getDocumentElement();
    DOMElement* mine = fDocument->getDocumentElement();
    if (theirs == nullptr)
        return;
    // A node belongs to its document, so the other root is copied with its subtree and the other
    // content stays unchanged.
    DOMNode* copy = fDocument->importNode(theirs, true);
    // replaceChild hands back the old root, which is freed here; element pointers into the old
    // tree are invalid afterwards.
    if (mine != nullptr)
        fDocument->replaceChild(copy, mine)->release();
    else
        fDocument->appendChild(copy);
    // Numbering goes on from the copied "lastid", or from the present count if the copy has none.
    ReadLastId();
}

void DLXMLContent::MapNodeIds(const DLXMLContent& other, std::map<int, int>& map) const
{
    if (fDocument == nullptr || other.fDocument == nullptr)
        return;
    const DOMElement* mine = fDocument->getDocumentElement();
    const DOMElement* theirs = other.fDocument->getDocumentElement();
    if (mine != nullptr && theirs != nullptr)
        MatchElements(mine, theirs, map);
}

bool DLXMLContent::SerializeXml(unsigned char** buffer, uint32_t* length, struct soap* context) const
{
    if (fDocument == nullptr)
        return false;
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"Core");
    if (implementation == nullptr)
        return false;
    DOMLSSerializer* serializer = implementation->createLSSerializer();
    DOMLSOutput* output = implementation->createLSOutput();
    bool written = false;
    try {
        *length = 0;
        // The target must outlive the write, as the output only points to it.
        XMLSoapFormatTarget target(buffer, length, context);
        output->setByteStream(&target);
        output->setEncoding(u"UTF-8");
        written = serializer->write(fDocument, output);
    } catch (...) {
        written = false;
    }
    // Placed after the try block so that both objects are freed whether or not the write threw.
    output->release();
    serializer->release();
    return written;
}

std::string DLXMLContent::GetXmlBytes() const
{
    unsigned char* buffer = nullptr;
    uint32_t length = 0;
    std::string bytes;
    if (SerializeXml(&buffer, &length, nullptr))
        bytes.assign(reinterpret_cast<const char*>(buffer), length);
    // The buffer is freed after success and failure alike, with the same null context it was
    // written with.
    XMLSoapFormatTarget::FreeBuffer(buffer, nullptr);
    return bytes;
}

bool DLXMLContent::Upload()
{
    if (fDocument == nullptr || !fModified)
        return false;
    // The command receives a pointer into this string, which therefore has to live until Execute
    // returns.
    const std::string xml = GetXmlBytes();
    if (xml.empty())
        return false;
    SCImportContent command;
    command.SetBoolParam(0, false);
    command.SetObjectId(fObjectId);
    command.SetObjectType(fObjectType);
    command.SetContent(reinterpret_cast<const unsigned char*>(xml.data()), static_cast<int>(xml.size()));
    ArdoServerCall call;
    if (!call.Execute(command, nullptr, true))
        return false;
    fModified = false;
    return true;
}

// Deserialize reads the same fields in the same order, so a change here needs its match there.
// fLastId is not written separately because the XML carries it as "lastid"; the content type is
// not written either and stays as the constructor set it.
bool DLXMLContent::Serialize(TwSerializer& serializer)
{
    const std::string xml = GetXmlBytes();
    if (!serializer.WriteInt32(fObjectType) || !serializer.WriteInt32(fObjectId) || !serializer.WriteInt32(0) ||
        !serializer.WriteBlock(xml.data(), static_cast<uint32_t>(xml.size())) ||
        !serializer.WriteBlock(fSchema.data(), static_cast<uint32_t>(fSchema.size())) ||
        !serializer.WriteWString(fTitle) || !serializer.WriteBool(fModified) ||
        !serializer.WriteInt32(static_cast<int32_t>(fDocuments.size())))
        return false;
    for (int id : fDocuments)
        if (!serializer.WriteInt32(id))
            return false;
    return serializer.WriteBool(fStale);
}

bool DLXMLContent::Deserialize(TwSerializer& serializer)
{
    int32_t reserved = 0;
    std::string xml;
    if (!serializer.ReadInt32(fObjectType) || !serializer.ReadInt32(fObjectId) || !serializer.ReadInt32(reserved) ||
        !serializer.ReadBlock(xml))
        return false;
    // The block has been read whole by now, so XML that does not parse leaves the later fields
    // readable. Members are filled as they are read, and a false result can leave the object
    // partly filled.
    SetDOMDocument(Parse(*this, reinterpret_cast<const unsigned char*>(xml.data()), xml.size()));
    std::string schema;
    if (!serializer.ReadBlock(schema))
        return false;
    fSchema.assign(schema.begin(), schema.end());
    int32_t count = 0;
    if (!serializer.ReadWString(fTitle) || !serializer.ReadBool(fModified) || !serializer.ReadInt32(count) ||
        count < 0)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t id = 0;
        if (!serializer.ReadInt32(id))
            return false;
        fDocuments.insert(id);
    }
    return serializer.ReadBool(fStale);
}

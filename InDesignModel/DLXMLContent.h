#pragma once

// The server XML of one content object (an information entity, type 6; a
// function object, type 4; or any other object whose XML content the server
// keeps): its identity, the content as a DOM document, the XML Schema that
// describes it (the bytes as the server sent them) with the title that came
// with it, the numbering of its content elements ("nodeid", and "lastid" on
// the document element), a modified flag, a stale flag, the server ids of
// the documents whose frames use it, and a reference count.
//
// Only ArdoModel's content store makes content objects; both plug-ins use
// them through IArdoContentManager on the main thread, and release what
// they take. The XML comes from the server and is bounded (TwXmlLimits.h):
// no document type declaration, no external entity, no deeper nesting than
// the bound. A content whose XML does not parse has no DOM and behaves as
// empty.
//
// Serialised form (TwSerializer): object type, object id, a reserved int32
// (0), the XML as a byte block (UTF-8, line breaks as character
// references; empty without a DOM), the schema bytes as a block, the title,
// the modified flag, the count and the ascending ids of the documents, the
// stale flag.

#include "TwSerializable.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct soap;

class DLXMLContent : public TwSerializable {
public:
    // Every parse of the content's XML stops at its first error.
    class XMLContentErrorHandler : public xercesc::ErrorHandler {
    public:
        void warning(const xercesc::SAXParseException&) override {}
        void error(const xercesc::SAXParseException& error) override { throw error; }
        void fatalError(const xercesc::SAXParseException& error) override { throw error; }
        void resetErrors() override {}
    };

    // No DOM, no schema, flags false, last id 0, one reference.
    DLXMLContent(int objectType, int objectId, int contentType);
    DLXMLContent(const DLXMLContent&) = delete;
    DLXMLContent& operator=(const DLXMLContent&) = delete;

    void AddRef() { ++fReferences; }
    // The last release deletes the object.
    void Release();
    int GetReferenceCount() const { return fReferences; }

    int GetType() const { return fObjectType; }
    int GetId() const { return fObjectId; }
    // The entity's content type as the server reports it (1: an image
    // entity); 0 for other objects.
    int GetContentType() const { return fContentType; }
    xercesc::DOMDocument* GetDOMDocument() const { return fDocument; }
    const std::vector<unsigned char>& GetSchemaBytes() const { return fSchema; }
    std::wstring GetTitle() const { return fTitle; }
    void SetTitle(const std::wstring& title) { fTitle = title; }
    bool IsModified() const { return fModified; }
    void SetModified(bool modified) { fModified = modified; }
    bool IsStale() const { return fStale; }
    void SetStale(bool stale) { fStale = stale; }
    int GetLastId() const { return fLastId; }

    // The documents (server ids) that use the content.
    void AddDocument(int documentId) { fDocuments.insert(documentId); }
    // True when no document uses it any more (also for an id it did not
    // have).
    bool RemoveDocument(int documentId);
    bool IsUsed() const { return !fDocuments.empty(); }
    bool IsUsedBy(int documentId) const { return fDocuments.count(documentId) != 0; }
    const std::set<int>& GetDocuments() const { return fDocuments; }

    // The DOM becomes the parse of the bytes (none when they do not parse).
    void ParseContent(const unsigned char* bytes, size_t length);
    // Takes the DOM (may be null), releasing the old one.
    void SetDOMDocument(xercesc::DOMDocument* document);
    void SetSchema(const unsigned char* bytes, size_t length);

    // The last id from the document element's "lastid"; unchanged without
    // one or when it is not an integer.
    void ReadLastId();
    // One more than the last id, stored (also in "lastid" when there is a
    // document element) and returned.
    int NextNodeId();
    // A new element with the next node id and the schema's attribute
    // defaults, not yet in the tree; null without a DOM or for a name that
    // is not an element name.
    xercesc::DOMElement* CreateNode(const std::wstring& name);
    // The same, appended to the document element, the content modified.
    xercesc::DOMElement* AddNode(const std::wstring& name);
    // The first element, in document order, with that "nodeid"; null when
    // none.
    xercesc::DOMElement* FindNodeById(int nodeId) const;
    // "nodeid" and "relatednodeid" of an element; 0 when missing or not an
    // integer.
    static int GetNodeId(const xercesc::DOMElement* element);
    static int GetRelatedNodeId(const xercesc::DOMElement* element);
    // Removes the element's children but its numbered sub-elements (text,
    // comments, instructions, elements without "nodeid"); the element, or
    // null when it is not found.
    xercesc::DOMElement* ClearNodeText(int nodeId);
    // Removes the elements with those ids (with their subtrees); the
    // content is modified afterwards in any case.
    void RemoveNodes(const std::set<int>& nodeIds);
    // The document element becomes a copy of the other content's; flags,
    // schema, title and documents stay.
    void ReplaceRootFrom(const DLXMLContent& other);
    // Pairs this content's elements with the other's, level by level, by
    // name and position among same-named siblings: map[this id] = other id.
    // A partner without a usable "nodeid" is left out of the map.
    void MapNodeIds(const DLXMLContent& other, std::map<int, int>& map) const;

    // The DOM as UTF-8 into a buffer of an XMLSoapFormatTarget over the
    // caller's pointer and length (length set to 0 here); false without a
    // DOM or when the serialiser fails.
    bool SerializeXml(unsigned char** buffer, uint32_t* length, struct soap* context) const;
    // The XML in a byte string (empty when it cannot be serialised).
    std::string GetXmlBytes() const;
    // Sends the XML of a modified content to the server ("Import content").
    // True when the server took it; the modified flag is cleared only then,
    // so a refused or failed upload keeps the change for a later one. False
    // without a DOM, when not modified, or when it could not be sent.
    bool Upload();

    bool Serialize(TwSerializer& serializer);
    // A failed read answers false; an XML block that does not parse leaves
    // the content without a DOM.
    bool Deserialize(TwSerializer& serializer);
    bool Write(TwSerializer& serializer) override { return Serialize(serializer); }
    bool Read(TwSerializer& serializer) override { return Deserialize(serializer); }

    // The parse of the bytes with the content's error handler; null when
    // they do not parse or are beyond the bounds.
    static xercesc::DOMDocument* Parse(DLXMLContent& content, const unsigned char* bytes, size_t length);

protected:
    ~DLXMLContent() override;

private:
    int fObjectType;
    int fObjectId;
    xercesc::DOMDocument* fDocument = nullptr;
    std::vector<unsigned char> fSchema;
    std::wstring fTitle;
    bool fModified = false;
    int fLastId = 0;
    int fReferences = 1;
    std::set<int> fDocuments;
    bool fStale = false;
    int fContentType;
    XMLContentErrorHandler fErrorHandler;
};

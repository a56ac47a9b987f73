#pragma once

// ArdoModel's content store (interface 0xC1A36 on the session's workspace):
// the server XML of the content objects that open documents use, fetched on
// first request and handed out by reference (the caller releases each
// content it gets), the documents that use each one, the content files
// waiting to go to the server, and the saved state in "SavedContext.bin"
// in the root of the user's repository. Main thread only.

#include "IPMUnknown.h"
#include "TwModelIDs.h"

#include <xercesc/util/XercesDefs.hpp>

#include <string>
#include <vector>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

class DLDocument;
class DLXMLContent;
class DLXMLContentFile;
class SDInfoEI;
class TwSerializer;

class IArdoContentManager : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IARDOCONTENTMANAGER;

    // Told when contents change (the content palette).
    class Listener {
    public:
        virtual ~Listener() = default;
        // The content's XML was replaced from another content.
        virtual void ContentReplaced(DLXMLContent* content) = 0;
        // Contents may have changed.
        virtual void ContentsChanged() = 0;
        // The content of that information entity changed.
        virtual void EntityChanged(int objectId) = 0;
    };

    // Sends the cached content of the object when it is modified; false
    // when it is not cached or was not sent.
    virtual bool UploadContent(int objectType, int objectId) = 0;
    // The content with one reference for the caller, or null. With
    // `useCache` the store keeps it and answers later calls from the cache
    // (unless stale, or `dropCached` asks for a new fetch); without it the
    // caller gets a fresh copy the store does not keep.
    virtual DLXMLContent* GetContent(int objectType, int objectId, bool useCache, bool dropCached) = 0;
    // Sends the document's modified function-object contents; true when
    // every one of them went to the server.
    virtual bool UploadDocumentContents(int documentId) = 0;
    // Forgets the document; contents no document uses any more go, with
    // their pending files.
    virtual void ReleaseDocument(int documentId) = 0;
    // Every cached content is fetched again before its next use.
    virtual void InvalidateAll() = 0;
    // A file in the repository's "Temp" folder, to send with the content.
    virtual void AddLocalContentFile(int objectType, int objectId, const std::wstring& fileName) = 0;
    // A path on the server's side, to send with the content as text.
    virtual void AddServerContentFile(int objectType, int objectId, const std::wstring& path) = 0;
    // Sends the pending files, one call per object; `transactionMode` 1
    // begins a server transaction, 2 continues and 3 ends
    // `transactionId`, anything else sends none. Files the server did not
    // take stay pending.
    virtual void UploadContentFiles(int transactionMode, int transactionId) = 0;
    // Writes the size of the node's "GRAPHIC" element and marks the content
    // modified and used by the document.
    virtual void SetGraphicGeometry(int objectType, int objectId, int nodeId, int documentId, double width,
                                    double height, double resolution, double scale) = 0;
    // The element with that "nodeid" in the object's content as the store
    // keeps it (fetched on first use; it lives as long as the store keeps
    // the content); null when there is no content or no such element.
    virtual XERCES_CPP_NAMESPACE::DOMElement* FindContentNode(int objectType, int objectId, int nodeId) = 0;
    // Sets the attribute on the first element of that name in the object's
    // content as the store keeps it, or removes it for an empty value; the
    // content is marked modified when the attribute is set or was there to
    // be removed. False when there is no content or no such element.
    virtual bool SetContentAttribute(int objectType, int objectId, const std::wstring& element,
                                     const std::wstring& attribute, const std::wstring& value) = 0;
    // "SavedContext.bin": the used contents and the pending files.
    virtual bool SaveContext() = 0;
    virtual bool WriteContext(TwSerializer& serializer) = 0;
    // True, the store unchanged, when there is no saved file.
    virtual bool LoadContext() = 0;
    virtual bool ReadContext(TwSerializer& serializer) = 0;
    // The entity's cached XML as field 13 of its record.
    virtual void PutEiContentXml(int eiId, SDInfoEI& record) = 0;
    // Entities the document may not edit are fetched again before their
    // next use.
    virtual void InvalidateDocumentEis(DLDocument& document) = 0;
    virtual void AddListener(Listener* listener) = 0;
    // Removes the first occurrence.
    virtual void RemoveListener(Listener* listener) = 0;
    // Releases every content and deletes every pending file record.
    virtual void ReleaseAll() = 0;
    // The "to" content takes the "from" content's document element.
    virtual void CopyContent(int objectType, int fromId, int toId) = 0;
    virtual void ReleaseContentFiles() = 0;
    // The pending files (the store keeps them).
    virtual const std::vector<DLXMLContentFile*>& GetContentFiles() = 0;
    virtual void NotifyRefresh() = 0;
    virtual void NotifyContentChanged(int objectId) = 0;
};

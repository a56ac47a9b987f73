#pragma once

// ArdoModel's content store (implementation 0xC1A9A of IArdoContentManager
// on the session's workspace). It keeps at most one content per (object
// type, object id), holding one reference on each; the contents live from
// their first cached fetch until no document uses them, they turn stale, or
// ReleaseAll. The pending content files are owned here.
//
// Uploads keep what the server did not take: a content whose "Import
// content" failed stays modified, and files whose "Put content files" call
// failed stay pending, so no local change is lost. A local file is always a
// plain name inside the repository's "Temp" folder, whatever the saved
// state or the item data say.

#include "CPMUnknown.h"
#include "IArdoContentManager.h"

#include <string>
#include <vector>

class ArdoContentManager : public CPMUnknown<IArdoContentManager> {
public:
    explicit ArdoContentManager(IPMUnknown* boss);
    // Releases what the store still holds (shutdown has released it
    // already).
    ~ArdoContentManager() override;

    bool UploadContent(int objectType, int objectId) override;
    DLXMLContent* GetContent(int objectType, int objectId, bool useCache, bool dropCached) override;
    bool UploadDocumentContents(int documentId) override;
    void ReleaseDocument(int documentId) override;
    void InvalidateAll() override;
    void AddLocalContentFile(int objectType, int objectId, const std::wstring& fileName) override;
    void AddServerContentFile(int objectType, int objectId, const std::wstring& path) override;
    void UploadContentFiles(int transactionMode, int transactionId) override;
    void SetGraphicGeometry(int objectType, int objectId, int nodeId, int documentId, double width, double height,
                            double resolution, double scale) override;
    xercesc::DOMElement* FindContentNode(int objectType, int objectId, int nodeId) override;
    bool SetContentAttribute(int objectType, int objectId, const std::wstring& element, const std::wstring& attribute,
                             const std::wstring& value) override;
    bool SaveContext() override;
    bool WriteContext(TwSerializer& serializer) override;
    bool LoadContext() override;
    bool ReadContext(TwSerializer& serializer) override;
    void PutEiContentXml(int eiId, SDInfoEI& record) override;
    void InvalidateDocumentEis(DLDocument& document) override;
    void AddListener(Listener* listener) override { fListeners.push_back(listener); }
    void RemoveListener(Listener* listener) override;
    void ReleaseAll() override;
    void CopyContent(int objectType, int fromId, int toId) override;
    void ReleaseContentFiles() override;
    const std::vector<DLXMLContentFile*>& GetContentFiles() override { return fFiles; }
    void NotifyRefresh() override;
    void NotifyContentChanged(int objectId) override;

    // "SavedContext.bin" in the root of the logged-in user's repository;
    // empty when there is no such repository (no user).
    static std::wstring GetContextPath();

private:
    // The cached content (taken out of the store with `remove`; the store's
    // reference then goes to the caller); null when none.
    DLXMLContent* FindContent(int objectType, int objectId, bool remove);
    DLXMLContentFile* FindContentFile(int objectType, int objectId, const std::wstring& path) const;
    void AddContentFile(int objectType, int objectId, const std::wstring& path, int32_t state);
    void DeleteContentFiles(int objectType, int objectId);

    std::vector<DLXMLContent*> fContents;
    std::vector<Listener*> fListeners;
    std::vector<DLXMLContentFile*> fFiles;
};

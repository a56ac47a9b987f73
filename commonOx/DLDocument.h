#pragma once

// The editorial document: a host document with its server identity, kept in
// the document's data (TwOxDocData). While bound to a document it holds one
// reference to that data (ArdoAcquireDocData), which it gives back when it
// is destroyed or bound to another document.
//
// This is the part of the editorial document that the document data, the
// model utilities and the text-flow ids use; fetching, check-in and the rest
// of the editorial document's work build on it.

#include "OxDocument.h"

#include <cstdint>
#include <set>
#include <vector>

class DLPageItem;
class TwOxDocData;

class DLDocument : public OxDocument {
public:
    DLDocument() = default;
    // Binds to the document (its root object) and takes its data.
    explicit DLDocument(const UIDRef& document);
    ~DLDocument() override;
    DLDocument(const DLDocument&) = delete;
    DLDocument& operator=(const DLDocument&) = delete;

    // The document (root object) of an object's database; the null
    // reference when that database is not a document's.
    static UIDRef DocumentOfObject(const UIDRef& object);

    bool Open(const std::wstring& path, bool forUser) override;
    bool AttachToFrontDocument() override;
    void Close() override;

    // The document's data (null without a document or without the model).
    TwOxDocData* GetDocData() const { return fData; }
    // The server's id of the document; 0 for one that is not a server
    // document.
    int32_t GetDocumentId() const;
    int32_t GetLastTextFlowId() const;
    // Stores the counter (the data changes only when the value does).
    void SetLastTextFlowId(int32_t value);
    // The next box id of the document: one more than the last, stored
    // (0 without data).
    int32_t AllocateId();
    // 0 for 0; the lowest EI id whose entry is linked under the id; else the
    // id itself.
    int32_t ResolveEiId(int32_t id) const;

    void GetPageItems(std::vector<DLPageItem>& items, bool descendGroups, bool masterSpreads, bool inlineItems,
                      bool tableCellItems) const;
    // The items of the current layout selection (groups expanded).
    void GetPageItemsOfPage(std::vector<DLPageItem>& items, bool descendGroups, bool inlineItems) const;
    // The document's items whose EI id is in the set.
    void GetPageItemsOfEis(const std::set<int32_t>& eiIds, std::vector<DLPageItem>& items, bool descendGroups,
                           bool inlineItems) const;

private:
    void Bind(const UIDRef& document);

    TwOxDocData* fData = nullptr;
};

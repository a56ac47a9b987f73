#pragma once

// The content package (".ardoe") of a document: a gzip-compressed tar
// archive in the user repository's "Temp" folder holding "document.xml"
// (the index of spreads, pages and entities) and, for each information
// entity (EI) of the document in ascending id order, the previews of its
// graphics, its layout ("LAY-<linked id>.xml") and its content
// ("EI-<linked id>.xml"). The same class sends a package to the server as
// the document's related editor document, and merges the EI contents of a
// package back into the document through the content-element manager.
//
// A package that is read is outside input: only a tar archive (plain or
// gzip-compressed) is accepted, members are found by the names this class
// computes (never by names the archive suggests), nothing is extracted to
// disk, and each member is read into memory only up to the bound on outside
// XML (TwXmlLimits.h) before it is parsed.
//
// Main thread only; one utility per operation, on its caller's stack.

#include "CTwDLXMLGenerator.h"
#include "DLContentSchema.h"
#include "DLDocument.h"

#include <xercesc/dom/DOM.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class ArdoCompression;
class DLPage;
class DLPageItem;

class ArdoContentManagerUtil : public CTwDLXMLGenerator::Listener {
public:
    // One content node of an EI's server content.
    struct EITreeItem {
        virtual ~EITreeItem();
        int32_t nodeId = 0;
        int32_t type = 0;  // NodeTypeFromName
        std::wstring name;
        std::map<std::string, std::wstring> attributes;  // by UTF-8 name, byte order
        std::wstring text;                               // node types 6 and 7
        EITreeItem* parent = nullptr;
        std::vector<EITreeItem*> children;  // owned, document order
    };

    // The content tree of one EI.
    struct EITree {
        virtual ~EITree();
        // Builds the tree from the content's DOM document (nothing without a
        // root or without a numeric "lastid" on it).
        void Read(const xercesc::DOMDocument* document);
        void ReadChildren(EITreeItem* parent, const xercesc::DOMElement* element);
        // The element of the item: its name, the schema's declared
        // attributes with their defaults, the server's attributes and
        // "nodeid".
        xercesc::DOMElement* CreateElement(xercesc::DOMDocument* document, const EITreeItem& item) const;

        std::map<int32_t, EITreeItem*> nodes;  // not owning
        EITreeItem* root = nullptr;            // owning
        std::unique_ptr<DLContentSchema> schema = std::make_unique<DLContentSchema>();
        int32_t lastId = 0;
        int32_t contentType = 0;
        int32_t contentId = 0;
        int32_t objectId = 0;
    };

    // Where a package's EI contents go: the content-element manager.
    class MergeTarget {
    public:
        virtual ~MergeTarget() = default;
        virtual void SetMergeSource(bool fromPackage, const std::wstring& packagePath,
                                    const std::wstring& extractFolder) = 0;
        // The document stays the utility's; it is released after the call.
        virtual void MergeContent(int32_t documentId, xercesc::DOMDocument* newXml, TwDocType documentType,
                                  int32_t eiId, int32_t contentType) = 0;
    };

    ArdoContentManagerUtil(DLDocument& document, int32_t docId);
    ~ArdoContentManagerUtil() override;
    ArdoContentManagerUtil(const ArdoContentManagerUtil&) = delete;
    ArdoContentManagerUtil& operator=(const ArdoContentManagerUtil&) = delete;

    // ---- Writing ----
    // Writes a new package under a new name (GetPackagePath); true when
    // "document.xml" was written and the archive was completed.
    bool WritePackage();
    const std::wstring& GetPackagePath() const { return fPackagePath; }
    int32_t GetDocId() const { return fDocId; }
    std::wstring MakePackagePath() const;
    void WritePackageFiles(xercesc::DOMElement* root);
    void CollectEiFirstPages(std::map<int32_t, DLPage>& pages) const;
    // The EI's tree, made on first use from the content store (an empty
    // tree when the EI has no content).
    EITree* GetEITree(int32_t eiId);

    void WriteLayout(xercesc::DOMElement* root, int32_t eiId, int32_t linkedId, int32_t objectType,
                     int32_t objectId);
    void WriteLayoutItem(const DLPageItem& item, xercesc::DOMElement* items, int32_t objectType, int32_t objectId);
    void WriteStoryOwnedItems(const DLPageItem& frame, xercesc::DOMElement* items, int32_t objectType,
                              int32_t objectId);
    void WriteTextFlow(const DLPageItem& frame, xercesc::DOMElement* textFlows);
    void WriteTables(const DLPageItem& frame, int32_t start, int32_t end, xercesc::DOMElement* node);
    int32_t GetTextFlowId(const DLPageItem& frame);
    int32_t GetSpreadIndex(const DLPageItem& item) const;

    void WriteContentTree(EITree& tree, xercesc::DOMElement* parent, const EITreeItem& item);
    void WriteImageNode(xercesc::DOMElement* element, int32_t eiId, int32_t nodeId);
    void WriteMathNode(xercesc::DOMElement* element, int32_t eiId, int32_t nodeId);
    void WriteTextNode(xercesc::DOMElement* element, int32_t eiId, int32_t nodeId);
    void WriteNodeText(const DLPageItem& frame, xercesc::DOMElement* element, int32_t start, int32_t end,
                       int32_t objectType, int32_t objectId);
    void WriteGraphicItem(const DLPageItem& item, xercesc::DOMElement* element, int32_t objectType,
                          int32_t objectId);
    void WriteInlineGraphic(const DLPageItem& frame, xercesc::DOMElement* element, int32_t objectType,
                            int32_t objectId, const UIDRef& holder);
    void WriteImageEntity(int32_t eiId, xercesc::DOMElement* content, int32_t objectType, int32_t objectId);
    void GraphicWritten(const UIDRef& item, xercesc::DOMElement* graphic) override;

    // The node type code of a "nodeType" value (0 for null or unknown).
    static int32_t NodeTypeFromName(const wchar_t* name);

    // ---- The related editor document ----
    // Commands 283 and 284 around WritePackage; the package file is deleted
    // once its upload was attempted. True when the upload succeeded.
    bool CreateRelatedEditorDocument();

    // ---- Merging ----
    void SetExcludedEis(const std::set<int32_t>& eis) { fExcludedEis = eis; }
    void SetEIMap(const std::map<int32_t, int32_t>& map) { fEiMap = map; }
    void SetSource(int32_t kind, const std::wstring& text)
    {
        fSourceKind = kind;
        fSourceText = text;
    }
    void SetMergeTarget(MergeTarget* target) { fMergeTarget = target; }
    // Hands each EI content of the package to the merge target. Raises
    // TwException "Invalid file: <path>" for a path that is not a regular
    // file, and for a package that cannot be read (not a tar archive, a
    // missing or oversized member, XML that is malformed or beyond the
    // bounds); EIs merged before stay merged.
    void MakeMerge(const std::wstring& path);
    // (document EI id → (EI id, content value)) of the EIFILES of
    // "document.xml"; type-1 (image) and excluded EIs are left out.
    void ReadEIFiles(const xercesc::DOMDocument* document, std::map<int32_t, std::pair<int32_t, int32_t>>& map) const;

private:
    // Adds a member to the open archive.
    bool AddMember(const std::wstring& name, const std::string& bytes);
    // Serialises the document (release is the caller's).
    static std::string Serialize(xercesc::DOMDocument* document, bool escapeWhitespace);
    // Writes the file of the name in the repository's "Temp" folder into the
    // package as "previews/<name>" (and deletes it); false when it cannot be
    // read.
    bool AddPreviewFile(const std::wstring& name);
    std::wstring TempFolder() const;

    DLDocument* fDocument;
    std::map<int32_t, std::unique_ptr<EITree>> fEiTrees;
    int32_t fDocId;
    uint32_t fNextTextFlowId = 0;
    uint32_t fLastId = 0;
    int32_t fAuxId = 0;
    int32_t fFirstPageId = 0;
    std::wstring fPackagePath;
    std::set<int32_t> fExcludedEis;
    std::map<int32_t, int32_t> fEiMap;
    int32_t fSourceKind = 0;
    std::wstring fSourceText;
    ArdoCompression* fArchive = nullptr;
    MergeTarget* fMergeTarget = nullptr;
};

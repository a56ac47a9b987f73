#pragma once

// Brings the frames of an information entity in a document up to date with
// a new version of its content XML: frames whose node survives are kept,
// the entity's tagged text is cleared and refilled node by node, graphics
// are placed again, frames of nodes gone are deleted (server updates only),
// and new nodes are placed beside the frames of the nearest earlier node of
// the same name. Editor documents (type 10) are filled by the model's
// content updater, other documents by the document side's.

#include "ArdoBaseContentUpdater.h"
#include "DLDocument.h"
#include "IArdoEIContentManager.h"

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class DLXMLContent;

class ArdoEIContentManager : public ArdoBaseContentUpdater::Listener {
public:
    using overflow = IArdoEIContentManager::overflow;

    ArdoEIContentManager();
    ~ArdoEIContentManager() override;
    ArdoEIContentManager(const ArdoEIContentManager&) = delete;
    ArdoEIContentManager& operator=(const ArdoEIContentManager&) = delete;

    bool MergeContent(int documentId, xercesc::DOMDocument* newXml, int32_t documentType, int eiId, int contentType);
    bool UpdateEiFromServer(int documentId, int sourceEiId, int32_t documentType, int targetEiId);
    void GetBoxOverflowInfo(int documentId, int eiId, std::vector<overflow>& report);
    void DuplicateEiContent(int sourceEiId, int targetEiId, UIDList& items, std::set<int32_t>& newNodeIds);
    void RemoveNodes(int eiId, std::set<int32_t>& nodeIds);
    DLXMLContent* GetEiContent(int eiId);
    void SetMergeSource(bool fromPackage, const std::wstring& packagePath, const std::wstring& extractFolder);

    void FramePlaced(const UIDRef& frame, int32_t nodeId) override;

    // Where a node's content was found in the document.
    struct NodeLocation {
        UIDRef where;  // the story for text, the frame for a graphic
        UID paragraphStyle;
        bool text = false;
    };
    const std::map<int32_t, NodeLocation>& GetNodeLocations() const { return fLocations; }
    // Copies the element (with its subtree) under the parent, numbering its
    // nodes anew in the target; the copy's node id.
    static int32_t ImportNode(DLXMLContent& target, xercesc::DOMElement* parent, const xercesc::DOMElement* source,
                              std::map<int32_t, int32_t>& idMap);

private:
    struct StoryRecord {
        UIDRef story;
        std::set<UID> reusableInlines;
    };
    using NodeMap = std::map<int, int>;

    DLXMLContent* Contents(int eiId, bool useCache, bool dropCached) const;
    void BeginUpdate(int eiId, int32_t documentType);
    // Throws "Content locked" when a frame of the entity may not change.
    static void CheckNotLocked(const DLDocument& document, int eiId);
    void UpdateEiFromXML(DLDocument& document, int eiId, DLXMLContent* content, const NodeMap& nodeMap,
                         bool deleteVanished);
    bool CollectStoryTags(const UIDRef& story, const NodeMap& nodeMap);
    void RunUpdater(DLDocument& document, DLXMLContent* content);
    void UpdateNode(xercesc::DOMElement* element);
    void UpdateContentNode(xercesc::DOMElement* element);
    const NodeLocation* FindPrecedingNode(const xercesc::DOMElement* element) const;
    static bool HasOwnContent(const xercesc::DOMElement* element);
    void RemoveUnusedInlines();
    void DeleteEmptyStories();
    struct InsPointRef {
        int32_t eiId = 0;
        int32_t eiType = 0;
        bool matched = false;
    };
    static std::vector<InsPointRef> CollectInsertionPoints(xercesc::DOMDocument* xml, const DLDocument& document);
    static void ResolveInsertionPoints(xercesc::DOMDocument* xml, std::vector<InsPointRef>& references,
                                       std::vector<std::pair<int, int>>& nextPass, DLDocument& document);
    void MergeNodes(const xercesc::DOMElement* source, DLXMLContent& target, xercesc::DOMElement* targetElement,
                    std::map<int32_t, int32_t>& idMap, std::set<int32_t>& newNodeIds);

    std::unique_ptr<ArdoBaseContentUpdater> fUpdater;
    std::map<int32_t, NodeLocation> fLocations;
    int32_t fEiId = 0;
    int32_t fDocumentType = 0;
    std::set<int32_t> fSurviving;
    std::deque<std::vector<std::pair<UIDRef, UIDRef>>> fScopes;
    std::map<UID, StoryRecord> fStories;
    bool fFromPackage = false;
    std::wstring fPackagePath;
    std::wstring fExtractFolder;
};

// The content-element manager on the session's workspace.

#include "ArdoEIContentManager.h"
#include "CPMUnknown.h"
#include "IArdoEIContentManager.h"
#include "ImplementationRegistry.h"

// Forwards each interface call unchanged to the one ArdoEIContentManager it holds, so what one
// call leaves in that manager is still there for the next call on the same object.
class ArdoEIContentManagerImpl : public CPMUnknown<IArdoEIContentManager> {
public:
    explicit ArdoEIContentManagerImpl(IPMUnknown* boss) : CPMUnknown(boss) {}

    bool MergeContent(int documentId, xercesc::DOMDocument* newXml, int32_t documentType, int eiId,
                      int contentType) override
    {
        return fManager.MergeContent(documentId, newXml, documentType, eiId, contentType);
    }
    bool UpdateEiFromServer(int documentId, int sourceEiId, int32_t documentType, int targetEiId) override
    {
        return fManager.UpdateEiFromServer(documentId, sourceEiId, documentType, targetEiId);
    }
    void GetBoxOverflowInfo(int documentId, int eiId, std::vector<overflow>& report) override
    {
        fManager.GetBoxOverflowInfo(documentId, eiId, report);
    }
    // Both items and newNodeIds go through by reference, so whatever the manager changes in them
    // reaches the caller directly.
    void DuplicateEiContent(int sourceEiId, int targetEiId, UIDList& items, std::set<int32_t>& newNodeIds) override
    {
        fManager.DuplicateEiContent(sourceEiId, targetEiId, items, newNodeIds);
    }
    void RemoveNodes(int eiId, std::set<int32_t>& nodeIds) override { fManager.RemoveNodes(eiId, nodeIds); }
    DLXMLContent* GetEiContent(int eiId) override { return fManager.GetEiContent(eiId); }
    void SetMergeSource(bool fromPackage, const std::wstring& packagePath, const std::wstring& extractFolder) override
    {
        fManager.SetMergeSource(fromPackage, packagePath, extractFolder);
    }

private:
    // Held by value, so it is built and destroyed together with this implementation. Its copy
    // operations are deleted, which makes this class uncopyable too.
    ArdoEIContentManager fManager;
};

CREATE_PMINTERFACE(ArdoEIContentManagerImpl, kArdoEIContentManagerImpl.Get());

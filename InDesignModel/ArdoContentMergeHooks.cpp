/*
 * Wires the content-package merge to the session through two static hooks. The function registered
 * with ArdoMergeDoc prepares an ArdoContentManagerUtil and starts its merge, and the default
 * target registered with the utility passes the merge source and the content on to the session's
 * IArdoEIContentManager. When the session has no such manager, both target calls do nothing.
 */
#include "ArdoContentMergeHooks.h"

#include "ArdoContentManagerUtil.h"
#include "ArdoMergeDoc.h"
#include "IArdoEIContentManager.h"
#include "InterfacePtr.h"
#include "TwOxHostUtils.h"

namespace {

// The utility's merge target: the session's content-element manager, looked
// up at each call (the session outlives neither the hooks nor the manager).
class SessionMergeTarget final : public ArdoContentManagerUtil::MergeTarget {
public:
    void SetMergeSource(bool fromPackage, const std::wstring& packagePath, const std::wstring& extractFolder) override
    {
        if (InterfacePtr<IArdoEIContentManager> manager{TwQuerySessionInterface<IArdoEIContentManager>()})
            manager->SetMergeSource(fromPackage, packagePath, extractFolder);
    }
    void MergeContent(int32_t documentId, xercesc::DOMDocument* newXml, TwDocType documentType, int32_t eiId,
                      int32_t contentType) override
    {
        if (InterfacePtr<IArdoEIContentManager> manager{TwQuerySessionInterface<IArdoEIContentManager>()})
            manager->MergeContent(documentId, newXml, documentType, eiId, contentType);
    }
};

// The utility is given this object's address, so the object needs static lifetime; it holds no
// state of its own.
SessionMergeTarget gTarget;

void MergePackage(DLDocument& target, const std::set<int32_t>& contentEis, const std::map<int, int>& eiMap,
                  bool sourceFlag, const std::wstring& sourceText, const std::wstring& path)
{
    // MakeMerge starts the merge, so the excluded ids, the id map and the source have to be set
    // before it.
    ArdoContentManagerUtil util(target, 0);
    util.SetExcludedEis(contentEis);
    util.SetEIMap(std::map<int32_t, int32_t>(eiMap.begin(), eiMap.end()));
    util.SetSource(sourceFlag ? 1 : 0, sourceText);
    util.MakeMerge(path);
}

}  // namespace

void ArdoInstallContentMergeHooks()
{
    ArdoContentManagerUtil::SetDefaultMergeTarget(&gTarget);
    ArdoMergeDoc::SetContentPackageMerger(&MergePackage);
}

void ArdoRemoveContentMergeHooks()
{
    ArdoMergeDoc::SetContentPackageMerger(nullptr);
    ArdoContentManagerUtil::SetDefaultMergeTarget(nullptr);
}

// ArdoModel's resources: its id and the interfaces it adds to the host's
// session workspace, documents, spreads, pages and stories. This file also
// makes the linker keep every implementation registration of the model
// library.

#include "HostClassIDs.h"
#include "ImplementationRegistry.h"
#include "TwModelIDs.h"

namespace {

const PluginResources& TwModelResources()
{
    static const PluginResources resources{
        kArdoModelPluginID,
        "ArdoModel",
        {},
        {
            {kWorkspaceBoss,
             {{IID_IARDOLOGINDATA, kArdoLoginDataModelImpl}, {IID_IARDOPRIVILEGES, kArdoPrivilegesModelImpl}}},
            {kDocBoss,
             {{IID_ITWDOCAUTOTAGDATAPERSIST, kArdoAutotagDocDataPersistImpl},
              {IID_ITWTRANSDOCDATA, kTwTransDocDataImpl}}},
            {kSpreadBoss, {{IID_ITWSPREADAUTOTAGDATAPERSIST, kArdoAutotagDataPersistImpl}}},
            {kPageBoss,
             {{IID_ITWPAGEDATA, kTwPageDataPersistImpl},
              {IID_ITWPAGEAUTOTAGDATAPERSIST, kArdoAutotagPageDataPersistImpl},
              {IID_ITWTRANSPAGEDATA, kTwTransPageDataImpl}}},
            {kTextStoryBoss,
             {{IID_ITWTEXTMODELDATAPERSIST, kArdoTextModelDataPersistImpl},
              {IID_ITWXMLSNAPSHOTINTERFACE, kTwXMLSnapshotInterfaceImpl}}},
        }};
    return resources;
}

PluginResourcesRegistration gResources(&TwModelResources);

}  // namespace

// Never called: refers to every registration, so that none is left out of
// the plug-in although no code names the classes.
void TwModelReferenceImplementations()
{
    REFERENCE_PMINTERFACE(TwPageDataPersist);
    REFERENCE_PMINTERFACE(ArdoTextModelDataPersist);
    REFERENCE_PMINTERFACE(ArdoAutotagDataPersist);
    REFERENCE_PMINTERFACE(ArdoAutotagDocDataPersist);
    REFERENCE_PMINTERFACE(ArdoAutotagPageDataPersist);
    REFERENCE_PMINTERFACE(TwTransDocData);
    REFERENCE_PMINTERFACE(TwTransPageData);
    REFERENCE_PMINTERFACE(TwXMLSnapshotInterface);
    REFERENCE_PMINTERFACE(ArdoLoginDataModelImpl);
    REFERENCE_PMINTERFACE(ArdoPrivilegesModelImpl);
}

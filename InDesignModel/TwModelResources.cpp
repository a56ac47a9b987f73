// ArdoModel's resources: its id, its start-up service and the interfaces it
// adds to the host's session workspace, documents, spreads, pages and
// stories. This file also makes the linker keep every implementation
// registration of the model library.

#include "HostClassIDs.h"
#include "IK2ServiceRegistry.h"
#include "ImplementationRegistry.h"
#include "TwModelIDs.h"

namespace {

const PluginResources& TwModelResources()
{
    static const PluginResources resources{
        kArdoModelPluginID,
        "ArdoModel",
        {{kArdoMStartupShutdownBoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, kStartupShutdownProviderImpl}, {IID_ISTARTUPSHUTDOWN, kArdoMStartupShutdownImpl}},
          "kArdoMStartupShutdownBoss"}},
        {
            {kWorkspaceBoss,
             {{IID_IARDOLOGINDATA, kArdoLoginDataModelImpl},
              {IID_IARDOPRIVILEGES, kArdoPrivilegesModelImpl},
              {IID_IARDOMODELUTILS, kArdoModelUtilsImpl},
              {IID_IARDOCHECKINMESSAGE, kArdoCheckinMessageImpl},
              {IID_IARDOKILLUSERMESSAGE, kArdoKillUserMessageImpl}}},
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
    REFERENCE_PMINTERFACE(ArdoModelUtils);
    REFERENCE_PMINTERFACE(ArdoMStartupShutdown);
    REFERENCE_PMINTERFACE(ArdoCheckinMessageImpl);
    REFERENCE_PMINTERFACE(ArdoKillUserMessageImpl);
}

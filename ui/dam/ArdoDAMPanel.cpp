/*
 * Shows the asset browser as a host panel and carries a binary from it into a layout frame. The
 * panel starts disabled and is enabled by a login and privilege check that runs at start-up and
 * whenever it is shown. A drag stores the selected binary's id in a scrap object on the drag's
 * handler; the flavor helper at the target reads it back and passes it to the drop function, which
 * downloads, places and finally tags the frame.
 */
#include "ArdoDAMPanel.h"

#include "ArdoItem.h"
#include "ArdoPrivileges.h"
#include "DLDocument.h"
#include "DLPageItem.h"
#include "IDFile.h"
#include "IDataBase.h"
#include "IK2ServiceRegistry.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "OxDocument.h"
#include "TwDAMMainComp.h"
#include "TwLocalLoginUtils.h"
#include "TwPostInitManager.h"
#include "TwUTF8Conv.h"

#include <filesystem>

namespace {

constexpr int kDamPanelPrivilege = 1114;

// Not an owner: the constructor sets it and the destructor clears it.
ArdoDAMPanel* gPanel = nullptr;

}  // namespace

// ---- The panel ----

ArdoDAMPanel::ArdoDAMPanel()
{
    setName("ArdoDAMPanel");
    setComponentID("ArdoDAMPanel");
    setOpaque(true);
    setEnabled(false);
    fMain = std::make_unique<TwDAMMainComp>(0, nullptr);
    addAndMakeVisible(*fMain);
    gPanel = this;
    // A registered panel gets the check through PostInit; when registration is refused, it has to
    // run here.
    if (!TwPostInitManager::GetInstance().Register(this))
        OnActivate();
}

ArdoDAMPanel::~ArdoDAMPanel()
{
    // A newer panel may have replaced this one as the current instance, and its pointer must
    // survive.
    if (gPanel == this)
        gPanel = nullptr;
    fMain.reset();
    TwPostInitManager::GetInstance().Unregister(this);
}

ArdoDAMPanel* ArdoDAMPanel::GetInstance() { return gPanel; }

void ArdoDAMPanel::OnActivate()
{
    // Only ever enables: a later call that fails the check leaves an enabled panel enabled.
    if (!TwLocalLoginUtils::GetInstance().IsLocalLoginMode() &&
        ArdoPrivileges::GetInstance().HasPrivilege(kDamPanelPrivilege, 0, 0))
        setEnabled(true);
}

void ArdoDAMPanel::PostInit() { OnActivate(); }

void ArdoDAMPanel::visibilityChanged()
{
    // The callback also comes when the panel is hidden, which needs no check.
    if (isShowing())
        OnActivate();
}

// A press on empty space is no drag, as there is no item under the mouse to carry.
bool ArdoDAMPanel::WillDrag(IEvent*) { return fMain != nullptr && fMain->IsMouseOverItem(); }

bool ArdoDAMPanel::AddDragContent(IDragDropController* controller)
{
    // The scrap interface sits on the same object as the handler for this flavor, so both are
    // needed before anything is offered.
    InterfacePtr<IDataExchangeHandler> handler(controller->QueryHandler(kTwDAMFlavor));
    if (!handler)
        return false;
    InterfacePtr<ITwDAMScrapData> scrap(handler, IID_ITWDAMSCRAPDATA);
    if (!scrap)
        return false;
    std::vector<ArdoItem*> items;
    if (fMain)
        fMain->GetSelectedItems(items);
    if (items.empty())
        return false;
    // The scrap holds a single id: with binaries 5 and 9 selected in that order, 9 is carried.
    // Items of other types are passed over.
    for (const ArdoItem* item : items)
        if (item->GetType() == TwDAMMainComp::kBinaryType)
            scrap->SetBinaryId(item->GetId());
    // The drop fetches the id through this source handler, so it must be set along with the
    // flavor.
    controller->SetSourceHandler(handler.get());
    controller->AddItemFlavor(controller->AddDragItem(1), kTwDAMFlavor);
    return true;
}

bool ArdoDAMPanel::MakeDragOutline(void*& region)
{
    // A null region with a true result supplies no outline of the panel's own.
    region = nullptr;
    return true;
}

void ArdoDAMPanel::paint(juce::Graphics& g) { g.fillAll(juce::Colour(240, 240, 240)); }

void ArdoDAMPanel::resized()
{
    if (fMain)
        fMain->setBounds(getLocalBounds());
}

CREATE_PERSIST_PMINTERFACE(ArdoDAMView, kArdoDAMViewImpl.Get());

// ---- The drop ----

bool TwDAMAcceptsDrop(IPMUnknown* target)
{
    // The null test comes first because GetUIDRef needs an object.
    return target != nullptr && OxPageItem(GetUIDRef(target)).IsGraphicFrame();
}

ErrorCode TwDAMDropBinary(IPMUnknown* target, int32_t binaryId)
{
    DLDocument document;
    if (target == nullptr || !document.AttachToFrontDocument())
        return kFailure;
    const std::wstring path = document.DownloadBinary(binaryId);
    if (path.empty())
        return kFailure;
    // The error_code overload reports a file system failure as a value instead of throwing into
    // the host's drop handling.
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::status(TwUTF8Conv::Narrow(path), error)) || error)
        return kFailure;
    const UIDRef frame = GetUIDRef(target);
    if (OxDocument::PlaceFileInItem(document.GetUIDRef().GetDataBase(), IDFile(path), frame.GetUID(), kInvalidUID,
                                    {}) == kInvalidUID)
        return kFailure;
    // Recorded last, once placing has succeeded, so a frame never gets the id of a binary that was
    // not placed in it.
    DLPageItem(frame).SetBinaryId(binaryId);
    return kSuccess;
}

namespace {

class TwDAMScrapData final : public CPMUnknown<ITwDAMScrapData> {
public:
    using CPMUnknown::CPMUnknown;
    void SetBinaryId(int32_t id) override { fBinaryId = id; }
    int32_t GetBinaryId() const override { return fBinaryId; }

private:
    // Stays 0 until a drag stores an id.
    int32_t fBinaryId = 0;
};

class TwDAMDEHandler final : public CPMUnknown<IDataExchangeHandler> {
public:
    using CPMUnknown::CPMUnknown;
    int32_t GetFlavor() const override { return kTwDAMFlavor; }
    void Clear() override {}
};

class TwDAMDNDFlavorHelper final : public CDragDropTargetFlavorHelper {
public:
    using CDragDropTargetFlavorHelper::CDragDropTargetFlavorHelper;
    DragDropTargetResponse DetermineFlavorResponse(IPMUnknown* target, const DataObjectIterator* iterator, IPMUnknown*,
                                                   IDragDropController*) override
    {
        if (iterator == nullptr)
            return kWontAcceptTargetResponse;
        // The flavor has to be present in all dragged objects, not just one of them.
        const DragDropFlavorResponse flavor = iterator->FlavorExistsWithPriorityInAllObjects(kTwDAMFlavor);
        if (!flavor.exists || !TwDAMAcceptsDrop(target))
            return kWontAcceptTargetResponse;
        return {flavor, 1, 0, 0, 0};
    }
    ErrorCode ProcessDragDropCommand(IPMUnknown* target, IDragDropController* controller, int32_t action) override
    {
        // The drag data must be internalized before the source handler is queried for it.
        if (action != kDragDropActionDrop || controller->InternalizeDrag(kTwDAMFlavor) != kSuccess)
            return kFailure;
        InterfacePtr<IDataExchangeHandler> handler(controller->QuerySourceHandler());
        InterfacePtr<ITwDAMScrapData> scrap(handler, IID_ITWDAMSCRAPDATA);
        if (!scrap)
            return kFailure;
        return TwDAMDropBinary(target, scrap->GetBinaryId());
    }
};

}  // namespace

// These registrations tie the classes to their implementation ids, by which the host creates them.
CREATE_PMINTERFACE(TwDAMScrapData, kTwDAMScrapDataImpl.Get());
CREATE_PMINTERFACE(TwDAMDEHandler, kTwDAMDEHandlerImpl.Get());
CREATE_PMINTERFACE(TwDAMDNDFlavorHelper, kTwDAMDNDFlavorHelperImpl.Get());

/*
 * Brings placed images up to date with the binaries whose ids their frames carry. The dialog only
 * collects a scope and an image type; the updater then turns the scope into candidate page items
 * and works on them in two passes. The first pass filters the candidates and fills a map from
 * binary id to downloaded path, the second relinks the items that remained. A flag on the model
 * utilities stays raised throughout both passes.
 */
#include "ArdoDAMImageUpdater.h"
#include "TwJuceTranslate.h"

#include "ArdoModelUtilsAccess.h"
#include "OxDocument.h"
#include "HostUtils.h"
#include "IArdoModelUtils.h"
#include "IDocumentStructure.h"
#include "ILinks.h"
#include "InterfacePtr.h"
#include "TwDAMEditFileDialogs.h"
#include "TwMessageBox.h"
#include "TwModalDialog.h"
#include "TwTranslate.h"

#include <map>
#include <set>

namespace {

// The model's keep-binary-ids flag, raised for the life of the object.
class KeepBinaryIds {
public:
    // The utilities may be unavailable, in which case the object does nothing at either end of its
    // life.
    KeepBinaryIds() : fUtils(ArdoQueryModelUtils())
    {
        if (fUtils)
            fUtils->SetPlacingFiles(true);
    }
    ~KeepBinaryIds()
    {
        // Sets false rather than an earlier value, so these objects must not be nested: the inner
        // one would lower the flag for the outer.
        if (fUtils)
            fUtils->SetPlacingFiles(false);
    }
    // A copy would lower the flag on its own destruction while the first object still needs it.
    KeepBinaryIds(const KeepBinaryIds&) = delete;
    KeepBinaryIds& operator=(const KeepBinaryIds&) = delete;

private:
    InterfacePtr<IArdoModelUtils> fUtils;
};

}  // namespace

ArdoDAMUpdateDlg::ArdoDAMUpdateDlg()
{
    fResources.setText(Translated(L"Resources to update"));
    fTypes.setText(Translated(L"Image type"));
    const std::pair<juce::ToggleButton*, const wchar_t*> toggles[] = {
        {&fAll, L"All document items"}, {&fSelected, L"Selected items"}, {&fLinks, L"Selection in links panel"},
        {&fAllTypes, L"All types"},     {&fEps, L"EPS images"}};
    for (const auto& [toggle, text] : toggles) {
        toggle->setButtonText(Translated(text));
        // The name keeps the untranslated text, so it is the same in every interface language.
        toggle->setName(text);
        // Two radio groups keep the choices independent: picking a type (group 2) leaves the scope
        // (group 1) as it was.
        toggle->setRadioGroupId(toggle == &fAllTypes || toggle == &fEps ? 2 : 1);
        toggle->addListener(this);
    }
    // These two states have to match the initial values of fScope and fImageType, since no click
    // is reported for them.
    fAll.setToggleState(true, juce::dontSendNotification);
    fAllTypes.setToggleState(true, juce::dontSendNotification);
    fOk.setButtonText(Translated(L"Ok"));
    fCancel.setButtonText(Translated(L"Cancel"));
    fOk.addListener(this);
    fCancel.addListener(this);
    TwDAMPlace(*this, {{&fResources, {15, 15, 200, 90}},
                       {&fAll, {20, 35, 180, 22}},
                       {&fSelected, {20, 55, 180, 22}},
                       {&fLinks, {20, 75, 180, 22}},
                       {&fTypes, {230, 15, 200, 90}},
                       {&fAllTypes, {235, 35, 180, 22}},
                       {&fEps, {235, 55, 180, 22}},
                       {&fOk, {245, 125, 80, 20}},
                       {&fCancel, {350, 125, 80, 20}}});
    setSize(445, 160);
}

ArdoDAMUpdateDlg::~ArdoDAMUpdateDlg() = default;

void ArdoDAMUpdateDlg::buttonClicked(juce::Button* button)
{
    if (button == &fOk)
        EndDialog(1);
    else if (button == &fCancel)
        EndDialog(0);
    else if (button == &fAll)
        fScope = kAllItems;
    else if (button == &fSelected)
        fScope = kSelectedItems;
    else if (button == &fLinks)
        fScope = kLinksPanelSelection;
    else if (button == &fAllTypes)
        fImageType = kAllTypes;
    else if (button == &fEps)
        fImageType = kEpsImages;
}

ArdoDAMImageUpdater::ArdoDAMImageUpdater(const OxDocument& document) : fDocument(document) {}

void ArdoDAMImageUpdater::Run()
{
    ArdoDAMUpdateDlg dialog;
    // Cancel ends the dialog with 0; any result but 1 leaves the document untouched.
    if (TwRunModalDialog(&dialog, L"", false) != 1)
        return;
    Update(dialog.GetScope(), dialog.GetImageType());
}

void ArdoDAMImageUpdater::Update(int scope, int imageType)
{
    // Declared first so that the flag is up for every relink below and drops on return.
    KeepBinaryIds keep;
    std::vector<DLPageItem> candidates;
    if (scope == ArdoDAMUpdateDlg::kSelectedItems)
        fDocument.GetSelectedPageItems(candidates, true, false);
    else if (scope == ArdoDAMUpdateDlg::kAllItems)
        fDocument.GetPageItems(candidates, true, false, true, true);
    else if (scope == ArdoDAMUpdateDlg::kLinksPanelSelection)
        GetLinksPanelItems(candidates);
    std::set<int32_t> editable;
    fDocument.GetEiIdsWithFlagEditable2(editable);
    const bool editorial = fDocument.GetDocumentId() != 0 && !fDocument.IsReadOnly();

    std::map<int32_t, std::wstring> downloads;
    std::vector<DLPageItem> relink;
    for (DLPageItem& item : candidates) {
        const int32_t eiId = item.GetEiId();
        // In an editable document with an id, an item that has an Ei id or is locked must have its
        // Ei id in the editable set. With {7} in the set, an item of Ei 12 is skipped and one of
        // Ei 7 passes; an unlocked item with Ei 0 passes too.
        if ((eiId != 0 || item.GetLockState()) && editorial && editable.count(eiId) == 0)
            continue;
        const int32_t binaryId = item.GetBinaryId();
        if (binaryId == 0)
            continue;
        if (imageType == ArdoDAMUpdateDlg::kEpsImages && !item.IsLinkFileTypeCode())
            continue;
        // Three frames showing binary 40 cause one download and three relinks. A failed download
        // is kept as an empty path, so it is not tried again for the next frame.
        if (downloads.count(binaryId) == 0)
            downloads[binaryId] = fDocument.DownloadBinary(binaryId);
        relink.push_back(item);
    }
    for (DLPageItem& item : relink) {
        const std::wstring& path = downloads[item.GetBinaryId()];
        // Tested before the link resource, so a failed download leaves the item's binary id alone.
        if (path.empty())
            continue;
        // Without a link there is nothing to relink; clearing the id makes later updates pass over
        // this item.
        if (!item.HasLinkResource()) {
            item.SetBinaryId(0);
            continue;
        }
        if (item.Relink(path, true))
            continue;
        // A failed relink is reported for its item and the loop goes on with the next.
        TwShowMessage(2, Translated(L"Ardo"),
                      Translated(L"Error placing: ") + juce::String(path.c_str()) + "\n" +
                          juce::String(item.GetMessage(true).c_str()));
    }
}

void ArdoDAMImageUpdater::GetLinksPanelItems(std::vector<DLPageItem>& items) const
{
    // Without the panel utilities the list is empty and has no database, which the test below
    // turns into an early return.
    const UIDList links = Utils<ILinksPanelUtils>() ? Utils<ILinksPanelUtils>()->GetSelectedLinks() : UIDList();
    IDataBase* db = links.GetDataBase();
    // The panel shows another document than the one updated: nothing.
    if (db == nullptr || db != fDocument.GetUIDRef().GetDataBase())
        return;
    // Each link's object (the placed graphic), then the page item that
    // holds it; a frame shown twice is listed twice.
    for (UID link : links) {
        // Each missing step yields kInvalidUID or a null interface, so a link without a placed
        // object is left out and the others still count.
        InterfacePtr<ILink> found(db, link, IID_ILINK);
        InterfacePtr<IHierarchy> object(db, found ? found->GetObject() : kInvalidUID, IID_IHIERARCHY);
        const UID parent = object ? object->GetParentUID() : kInvalidUID;
        if (parent != kInvalidUID)
            items.emplace_back(UIDRef(db, parent));
    }
}

/*
 * Acts on the host's document signals through one switch in Respond, which hands the work to
 * static helpers. Saving a copy spans several signals: the one before it stores the target's file
 * URL in sUnlinkURL or sClearURL, an open that arrives meanwhile compares its own URL with both
 * and strips the document on a match, and the one after it empties both. The two strings are
 * static, so all responder instances share them. Opening also loads local users and relinks
 * images, after any stripping.
 */
#include "DocWchResponder.h"

#include "ArdoAnnotPanel.h"
#include "ArdoAutotagPanel.h"
#include "ArdoClientConfig.h"
#include "ArdoLoginData.h"
#include "ArdoInsPointIterator.h"
#include "DLDocument.h"
#include "HostClassIDs.h"
#include "IArdoTagUtils.h"
#include "ICommandData.h"
#include "IDataBase.h"
#include "IDocumentStructure.h"
#include "ITwTransDocData.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "OxPageItem.h"
#include "TwLocalLoginUtils.h"
#include "TwOxHostUtils.h"
#include "TwUIIDs.h"

#include <cstdio>

namespace {

// The host's document signals: new, open, save, save-as, save-a-copy,
// revert and close, before, during and after.
constexpr uint32_t kFirstDocumentSignal = 0xE0A;
constexpr uint32_t kLastDocumentSignal = 0xE1A;
constexpr uint32_t kOtherSignals[] = {0x203, 0x16101};

// Both ends of the range count: 0xE0A to 0xE1A gives 17 ids, and the two others make 19. Respond
// ignores those it has no case for.
std::vector<ServiceID> DocumentSignals()
{
    std::vector<ServiceID> ids;
    for (uint32_t signal = kFirstDocumentSignal; signal <= kLastDocumentSignal; ++signal)
        ids.emplace_back(signal);
    for (uint32_t signal : kOtherSignals)
        ids.emplace_back(signal);
    return ids;
}

// The host opens the document for purposes of its own.
bool QuietOpen()
{
    // A session without the flag counts as a normal open.
    InterfacePtr<IPMUnknown> flag(TwQuerySessionInterface(IID_IQUIETOPENFLAG));
    return flag && static_cast<IBoolData*>(flag.get())->Get();
}

// "file://" and the path, its bytes outside the unreserved ones and "/"
// percent-encoded.
PMString FileURL(const std::string& path)
{
    std::string url = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            url += static_cast<char>(c);
        } else {
            // Room for the percent sign, two hex digits and the terminating null.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            url += escaped;
        }
    }
    return PMString(url.c_str(), PMString::kDontTranslateDuringCall);
}

// An empty remembered URL matches nothing, so once the strings are emptied no open is taken for a
// copy. The comparison is by exact text, so both sides must come from FileURL.
bool SameURL(const PMString& remembered, const PMString& url)
{
    return !remembered.IsEmpty() && remembered.GetUTF8String() == url.GetUTF8String();
}

}  // namespace

DocWchServiceProvider::DocWchServiceProvider(IPMUnknown* boss)
    : TwSignalServiceProvider(boss, DocumentSignals(), "Tw DocWatch Responder Service")
{
}

void DocWchResponder::Respond(ISignalMgr* signalMgr)
{
    UIDRef document;
    if (InterfacePtr<IDocumentSignalData> data(signalMgr, IID_IDOCUMENTSIGNALDATA); data)
        document = data->GetDocument();
    switch (signalMgr->GetSignal().Get()) {
    case kAfterOpenDocSignal.Get():
        OnOpened(document);
        break;
    // The users must be in the document before the host writes it, hence the signals before the
    // save.
    case kBeforeSaveDocSignal.Get():
    case kBeforeSaveAsDocSignal.Get():
        SaveLocalUsers(document);
        break;
    case kBeforeSaveACopyDocSignal.Get():
        SaveLocalUsers(document);
        RememberCopy(signalMgr, document);
        break;
    case kBeforeCloseDocSignal.Get():
        // The annotation and autotag panels let go of the shapes of the
        // closing document.
        if (document != UIDRef::gNull) {
            if (ArdoAnnotPanel* panel = ArdoAnnotPanel::GetInstance())
                panel->SetSelection({}, false);
            ArdoAutotagShowSelection(nullptr);
        }
        break;
    case kAfterSaveACopyDocSignal.Get():
        sUnlinkURL.Clear();
        sClearURL.Clear();
        break;
    default:
        break;
    }
}

void DocWchResponder::OnOpened(const UIDRef& document)
{
    if (document == UIDRef::gNull || QuietOpen())
        return;
    const PMString url = FileURL(document.GetDataBase()->GetSysFile());
    if (SameURL(sUnlinkURL, url))
        UnlinkCopy(document);
    if (SameURL(sClearURL, url))
        DLDocument(document).ClearServerData();
    // In local mode the document's local users join the process's.
    TwLocalLoginUtils& local = TwLocalLoginUtils::GetInstance();
    if (ArdoLoginData::GetInstance().GetServerPref20() && local.IsLocalLoginMode())
        local.LoadDocUsers(document);
    ReimportImages(document);
}

void DocWchResponder::SaveLocalUsers(const UIDRef& document)
{
    TwLocalLoginUtils& local = TwLocalLoginUtils::GetInstance();
    if (document != UIDRef::gNull && local.IsLocalLoginMode())
        local.SaveDocUsers(document);
}

void DocWchResponder::RememberCopy(ISignalMgr* signalMgr, const UIDRef& document)
{
    InterfacePtr<ISysFileData> target(signalMgr, IID_ISYSFILEDATA);
    if (!target || target->GetSysFile().empty())
        return;
    const PMString url = FileURL(target->GetSysFile());
    // Without the transient data the copy gets the fuller treatment, UnlinkCopy. Just one of the
    // two URLs is set per save.
    InterfacePtr<ITwTransDocData> transient(document, IID_ITWTRANSDOCDATA);
    if (transient && transient->GetActionFlag())
        sClearURL = url;
    else
        sUnlinkURL = url;
}

void DocWchResponder::UnlinkCopy(const UIDRef& document)
{
    DLDocument plain(document);
    // Item, page and document data go, locks with them.
    plain.UnlinkFromServer();
    plain.ResetAutotagData();
    RemoveTagsAndInsPoints(document);
}

void DocWchResponder::RemoveTagsAndInsPoints(const UIDRef& document)
{
    InterfacePtr<IStoryList> stories(document, IID_ISTORYLIST);
    InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
    // Counts down so that a story leaving the list would not shift those still to visit; without a
    // list the loop starts at -1 and does nothing.
    for (int32_t i = stories ? stories->Count() - 1 : -1; i >= 0; --i) {
        const UIDRef story(document.GetDataBase(), stories->GetNth(i));
        if (tags)
            tags->RemoveStoryTags(story);
        ArdoInsPointIterator points(story);
        // A failed deletion gives up on this story's remaining points, and the loop goes on with
        // the next story.
        while (points.Next())
            if (!points.DeleteCurrent())
                break;
    }
}

void DocWchResponder::ReimportImages(const UIDRef& document)
{
    const ArdoClientConfig& config = ArdoClientConfig::GetInstance();
    const std::wstring folder = config.GetReimportPath();
    if (!config.GetReimportImages() || folder.empty())
        return;
    std::vector<OxPageItem> items;
    OxDocument(document).GetPageItems(items, true, false, true, false);
    for (OxPageItem& item : items)
        if (item.IsGraphicFrame())
            item.Relink(folder, false);  // an image not in the folder keeps its link
}

CREATE_PMINTERFACE(DocWchServiceProvider, kDocWchServiceProviderImpl.Get());
CREATE_PMINTERFACE(DocWchResponder, kDocWchResponderImpl.Get());

/*
 * Reacts to document and story signals from the host by attaching and detaching observers and by
 * settling editorial data at the right moments. The service provider names the signals, and
 * Respond handles each in its own case. On opening, markers held in hidden texts become insertion
 * points; on saving, contents are uploaded; before closing, pending work is finished and observers
 * come off. Files of closed documents take two signals: one collects the path, another removes the
 * files.
 */
#include "ModelDocWchResponder.h"

#include "ArdoClosedDocuments.h"
#include "ArdoDPlaceProcessor.h"
#include "ArdoEdtStoryObserver.h"
#include "ArdoInsPoints.h"
#include "ArdoLoginData.h"
#include "DLDatabaseObserver.h"
#include "DLDocObserver.h"
#include "DLDocument.h"
#include "HostGeometry.h"
#include "IArdoContentManager.h"
#include "IArdoTagUtils.h"
#include "IHidTxtModel.h"
#include "ICommand.h"
#include "ICommandData.h"
#include "IDataBase.h"
#include "IDatabaseObserver.h"
#include "IDocumentStructure.h"
#include "ISession.h"
#include "ISubject.h"
#include "ITextModel.h"
#include "HostUtils.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwDLTextUpdateManager.h"
#include "TwModelIDs.h"
#include "TwOxHostUtils.h"

#include <algorithm>
#include <climits>

namespace {

// The signals, in the order the service offers them.
constexpr ServiceID kSignals[] = {ServiceID(3596), ServiceID(3609), ServiceID(3610), ServiceID(3599),
                                  ServiceID(3601), ServiceID(515),  ServiceID(539)};

// Read from the login data at each call, so a changed preference takes effect with the next
// signal.
bool StoryObserversWanted() { return ArdoLoginData::GetInstance().GetServerPref42(); }

template <class Visit>
void ForEachStory(const UIDRef& document, Visit visit)
{
    // A document without a story list gets no visits, so callers need no check of their own.
    InterfacePtr<IStoryList> stories(document, IID_ISTORYLIST);
    for (int32_t i = 0; stories && i < stories->Count(); ++i)
        visit(UIDRef(document.GetDataBase(), stories->GetNth(i)));
}

void AttachDocObserver(const UIDRef& document)
{
    InterfacePtr<IObserver> observer(document, IID_IDLDOCOBSERVER);
    if (observer)
        observer->AutoAttach();
}

// The host opens the document for purposes of its own.
bool QuietOpen()
{
    InterfacePtr<IPMUnknown> flag(TwQuerySessionInterface(IID_IQUIETOPENFLAG));
    // Without the flag interface, the open counts as a normal one.
    return flag && static_cast<IBoolData*>(flag.get())->Get();
}

}  // namespace

void ModelDocWchServiceProvider::GetName(PMString* name)
{
    if (name != nullptr)
        *name = PMString("Tw Model DocWatch Responder Service", PMString::kDontTranslateDuringCall);
}

// A caller that asks for a single id gets the first signal; the full set comes from GetServiceIDs.
ServiceID ModelDocWchServiceProvider::GetServiceID() { return kSignals[0]; }

void ModelDocWchServiceProvider::GetServiceIDs(std::vector<ServiceID>& serviceIds)
{
    serviceIds.insert(serviceIds.end(), std::begin(kSignals), std::end(kSignals));
}

void ModelDocWchResponder::Respond(ISignalMgr* signalMgr)
{
    const uint32_t signal = signalMgr->GetSignal().Get();
    UIDRef document;
    // A signal without document data leaves the reference null; cases 515 and 539 take their
    // stories from other signal data and do not need it.
    if (InterfacePtr<IDocumentSignalData> data(signalMgr, IID_IDOCUMENTSIGNALDATA); data)
        document = data->GetDocument();
    const bool hasDocument = document != UIDRef::gNull;

    switch (signal) {
    case 3596:
        if (hasDocument)
            AttachDocObserver(document);
        break;
    case 3599: {
        // A quiet open gets no conversion and no observers from this case.
        if (QuietOpen() || !hasDocument)
            break;
        // Conversion edits the stories, so it runs before this case attaches its observers.
        ConvertHiddenInsPoints(document);
        AttachDocObserver(document);
        InterfacePtr<IDatabaseObserver> database(document, IID_IDLDATABASEOBSERVER);
        if (database)
            document.GetDataBase()->AttachObserver(database);
        if (StoryObserversWanted())
            ForEachStory(document, [](const UIDRef& story) { ArdoEdtStoryObserver::Attach(story); });
        break;
    }
    case 3601: {
        // The document was saved: its modified function-object contents go
        // to the server (what the server does not take stays modified),
        // then the content store keeps its state.
        InterfacePtr<IArdoContentManager> contents(TwQuerySessionInterface<IArdoContentManager>());
        if (!contents)
            break;
        if (hasDocument) {
            const DLDocument editorial(document);
            // An id of 0 skips the upload, but the content store still saves its state below.
            if (const int32_t documentId = editorial.GetDocumentId(); documentId != 0)
                contents->UploadDocumentContents(documentId);
        }
        contents->SaveContext();
        break;
    }
    case 3609: {
        if (!hasDocument)
            break;
        // The document's queued text changes and pending placements are
        // settled before it goes.
        TwDLTextUpdateManager::GetInstance().FlushNow();
        ArdoDPlaceProcessor::GetInstance().ProcessPending();
        // The flush and the placements above run before this case takes off the observers, so
        // changes they make can still be observed.
        InterfacePtr<IDatabaseObserver> database(document, IID_IDLDATABASEOBSERVER);
        if (database)
            document.GetDataBase()->DetachObserver(database);
        InterfacePtr<IObserver> observer(document, IID_IDLDOCOBSERVER);
        if (observer)
            observer->AutoDetach();
        if (StoryObserversWanted())
            ForEachStory(document, [](const UIDRef& story) { ArdoEdtStoryObserver::Detach(story); });
        // The document still exists here and can be asked for its path; the files themselves wait
        // for signal 3610.
        CollectClosedDocumentPath(document);
        break;
    }
    case 3610:
        RemoveClosedDocumentFiles();
        break;
    case 515:
        if (StoryObserversWanted()) {
            InterfacePtr<IStorySignalData> data(signalMgr, IID_ISTORYSIGNALDATA);
            if (data)
                ArdoEdtStoryObserver::Attach(data->GetStory());
        }
        break;
    case 539:
        if (StoryObserversWanted()) {
            InterfacePtr<IStoryListSignalData> data(signalMgr, IID_ISTORYLISTSIGNALDATA);
            for (int32_t i = 0; data && i < data->GetStories().Length(); ++i)
                ArdoEdtStoryObserver::Detach(data->GetStories().GetRef(i));
        }
        break;
    default:
        break;
    }
}

void ModelDocWchResponder::ConvertHiddenInsPoints(const UIDRef& document)
{
    // A document whose id is 0 keeps its hidden texts as they are.
    if (DLDocument(document).GetDocumentId() == 0)
        return;
    InterfacePtr<IArdoTagUtils> utils(TwQuerySessionInterface<IArdoTagUtils>());
    // Most documents hold no hidden text: their stories are left alone.
    IDataBase* db = document.GetDataBase();
    const std::vector<UID> uids = db->GetUIDs();
    if (std::none_of(uids.begin(), uids.end(), [db](UID uid) { return db->GetClass(uid) == kHidTxtOwnedItemBoss; }))
        return;
    Utils<ITextUtils> textUtils;
    ForEachStory(document, [&utils, &textUtils](const UIDRef& story) {
        // The range from 0 to INT32_MAX covers the whole story; without the text utilities the
        // list is empty and nothing is converted.
        const OwnedItemDataList owned =
            textUtils ? textUtils->GetOwnedItems(story, 0, INT32_MAX) : OwnedItemDataList();
        // Goes from the last entry to the first, because each conversion edits the text at its
        // anchor. With anchors at 10 and 50, the one at 50 is handled first and index 10 still
        // holds; the other way round, the edits at 10 could shift the second anchor away from its
        // listed index.
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
            if (it->classId != kHidTxtOwnedItemBoss)
                continue;
            InterfacePtr<IHidTxtModel> hidden(story.GetDataBase(), it->uid, IID_IHIDTXTMODEL);
            InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
            int32_t start = 0;
            int32_t length = 0;
            if (!hidden || !text || !hidden->GetSpan(&start, &length))
                continue;
            ArdoInsPointMarker marker;
            // The marker is read before the anchor is deleted, because the host deletes the hidden
            // text along with its anchor. Hidden text that is no marker stays untouched.
            ArdoParseInsPointMarker(text->CopyRange(start, length), marker);
            if (marker.isMarker == 0)
                continue;
            InterfacePtr<ITextModelCmds> commands(text, IID_ITEXTMODELCMDS);
            // Just the one anchor character is deleted, and the insertion point goes in at the
            // same index, so it takes the hidden text's place.
            InterfacePtr<ICommand> remove(commands ? commands->DeleteCmd(it->at, 1) : nullptr);
            if (remove)
                CmdUtils::ProcessCommand(remove);
            if (utils)
                utils->InsertInsPoint(text, it->at, marker.id);
        }
    });
}

void ModelDocWchResponder::CollectClosedDocumentPath(const UIDRef& document)
{
    ArdoClosedDocuments::CollectClosedDocumentPath(document);
}

void ModelDocWchResponder::RemoveClosedDocumentFiles() { ArdoClosedDocuments::RemoveClosedDocumentFiles(); }

CREATE_PMINTERFACE(ModelDocWchServiceProvider, kModelDocWchServiceProviderImpl.Get());
CREATE_PMINTERFACE(ModelDocWchResponder, kModelDocWchResponderImpl.Get());

/*
 * Links a story's change notifications to its ITwXMLSnapshotInterface: a direct text change
 * commits the snapshot, a lazy notification replays it. Neither arrives until the observer is
 * attached to the story's subject, and both stop once it is detached.
 */
#include "ArdoEdtStoryObserver.h"

#include "IDataBase.h"
#include "ITwXMLSnapshotInterface.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwModelIDs.h"

namespace {
constexpr PMIID kTextProtocol{514};
}

void ArdoEdtStoryObserver::Update(ClassID, ISubject*, PMIID protocol, void*)
{
    if (protocol != kTextProtocol)
        return;
    InterfacePtr<ITwXMLSnapshotInterface> snapshot(this, IID_ITWXMLSNAPSHOTINTERFACE);
    if (snapshot)
        snapshot->CommitChanges();
}

void ArdoEdtStoryObserver::LazyUpdate(ISubject*, PMIID, const LazyNotificationData*)
{
    InterfacePtr<ITwXMLSnapshotInterface> snapshot(this, IID_ITWXMLSNAPSHOTINTERFACE);
    if (snapshot)
        snapshot->ReplayChanges();
}

void ArdoEdtStoryObserver::AutoAttach()
{
    InterfacePtr<ISubject> subject(this, IID_ISUBJECT);
    // The IsAttached test keeps a repeated call from attaching twice. Asking for both attachments
    // is what makes Update and LazyUpdate both run; AutoDetach has to name the same protocol,
    // interface ID and attachment kind to match this one.
    if (subject && !subject->IsAttached(this, kTextProtocol, IID_IARDOEDTSTORYOBSERVER, ISubject::kBothAttachments))
        subject->AttachObserver(this, kTextProtocol, IID_IARDOEDTSTORYOBSERVER, ISubject::kBothAttachments);
}

void ArdoEdtStoryObserver::AutoDetach()
{
    InterfacePtr<ISubject> subject(this, IID_ISUBJECT);
    if (subject && subject->IsAttached(this, kTextProtocol, IID_IARDOEDTSTORYOBSERVER, ISubject::kBothAttachments))
        subject->DetachObserver(this, kTextProtocol, IID_IARDOEDTSTORYOBSERVER, ISubject::kBothAttachments);
}

void ArdoEdtStoryObserver::Attach(const UIDRef& story)
{
    // Looked up under its own interface ID; a story without this observer is left as it is.
    InterfacePtr<IObserver> observer(story, IID_IARDOEDTSTORYOBSERVER);
    if (observer)
        observer->AutoAttach();
}

void ArdoEdtStoryObserver::Detach(const UIDRef& story)
{
    InterfacePtr<IObserver> observer(story, IID_IARDOEDTSTORYOBSERVER);
    if (observer)
        observer->AutoDetach();
}

CREATE_PMINTERFACE(ArdoEdtStoryObserver, kArdoEdtStoryObserverImpl.Get());

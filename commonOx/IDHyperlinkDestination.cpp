/*
 * Reads a hyperlink destination through up to three host interfaces that the constructor acquires:
 * the destination, its data and its text anchor. Each depends on the one before, and the getters
 * answer with an empty or zero value, or false, when theirs is missing. FindHyperlinkDestinationAt
 * combines the kind, story and position tests to find a text anchor in a list.
 */
#include "IDHyperlinkDestination.h"

#include "IDataBase.h"
#include "IHyperlinks.h"
#include "InterfacePtr.h"
#include "TwOxHostUtils.h"

IDHyperlinkDestination::IDHyperlinkDestination(IDataBase* db, UID destination) : fUID(destination), fDataBase(db)
{
    if (db == nullptr || destination == kInvalidUID)
        return;
    // The pointers obtained here carry references that the destructor gives back.
    fDestination = static_cast<IHyperlinkDestination*>(db->Instantiate(destination, IID_IHYPERLINKDESTINATION));
    if (fDestination != nullptr)
        fData = static_cast<IHyperlinkDestinationData*>(fDestination->QueryInterface(IID_IHYPERLINKDESTINATIONDATA));
    // Without an anchor UID the anchor pointer stays null, and IsAt is then false for every
    // position.
    if (fData != nullptr && fData->GetAnchorUID() != kInvalidUID)
        fAnchor = static_cast<IHyperlinkTextAnchor*>(db->Instantiate(fData->GetAnchorUID(), IID_IHYPERLINKTEXTANCHOR));
}

IDHyperlinkDestination::~IDHyperlinkDestination()
{
    // Released in the reverse order of acquiring; any of the three may be null.
    if (fAnchor != nullptr)
        fAnchor->Release();
    if (fData != nullptr)
        fData->Release();
    if (fDestination != nullptr)
        fDestination->Release();
}

UID IDHyperlinkDestination::GetStoryUID() const
{
    return fData != nullptr ? fData->GetStoryUID() : UID(0);
}

bool IDHyperlinkDestination::IsTextAnchor() const
{
    return fDestination != nullptr && fDestination->GetKind() == IHyperlinkDestination::kTextAnchor;
}

bool IDHyperlinkDestination::IsUrl() const
{
    return fDestination != nullptr && fDestination->GetKind() == IHyperlinkDestination::kURL;
}

// The text is returned whatever the kind of destination, so a caller that needs a real URL asks
// IsUrl first.
std::wstring IDHyperlinkDestination::GetURL() const
{
    return fDestination != nullptr ? TwPMStringToWString(fDestination->GetText()) : std::wstring();
}

std::wstring IDHyperlinkDestination::GetName() const
{
    return fDestination != nullptr ? TwPMStringToWString(fDestination->GetName()) : std::wstring();
}

std::wstring IDHyperlinkDestination::GetLinkedName() const
{
    if (fDestination == nullptr)
        return {};
    // A referring bookmark's name takes precedence. If the referrer cannot be opened as a
    // bookmark, the destination's own text is used.
    if (fReferrer != kInvalidUID) {
        InterfacePtr<IHyperlinkBookmark> bookmark(fDataBase, fReferrer, IID_IHYPERLINKBOOKMARK);
        if (bookmark)
            return TwPMStringToWString(bookmark->GetName());
    }
    return TwPMStringToWString(fDestination->GetText());
}

bool IDHyperlinkDestination::IsAt(int position) const
{
    return fAnchor != nullptr && fAnchor->GetPosition() == position;
}

std::shared_ptr<IDHyperlinkDestination> FindHyperlinkDestinationAt(const ArrayPtrIDHyperlinkDestination& destinations,
                                                                   UID story, int position)
{
    if (!destinations)
        return {};
    for (const auto& destination : *destinations) {
        if (!destination || !destination->HasDestination())
            continue;
        // A destination of another kind is passed over even if its story matches; among several
        // anchors at one position the first in the list is returned.
        if (destination->IsTextAnchor() && destination->GetStoryUID() == story && destination->IsAt(position))
            return destination;
    }
    return {};
}

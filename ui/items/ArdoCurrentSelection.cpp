/*
 * Keeps the current and the previous selection for the whole process and tells listeners when it
 * changes. Each vector owns one reference per entry, which moves from current to previous on a
 * change and is released on the next one.
 */
#include "ArdoCurrentSelection.h"

#include <boost/thread/once.hpp>

#include <algorithm>
#include <memory>

ArdoCurrentSelection& ArdoCurrentSelection::GetInstance()
{
    static boost::once_flag once = BOOST_ONCE_INIT;
    static std::unique_ptr<ArdoCurrentSelection> selection;
    // The constructor is private, so the object is made with new inside a member's lambda;
    // std::make_unique could not reach it.
    boost::call_once(once, [] { selection.reset(new ArdoCurrentSelection); });
    return *selection;
}

ArdoCurrentSelection::~ArdoCurrentSelection() { Clear(); }

void ArdoCurrentSelection::SetSelection(const std::vector<ArdoItem*>& items)
{
    if (fFrozen || items == fCurrent)
        return;
    // The new items are held before the selection before the current one
    // lets go: they may be among its items.
    ArdoRetainItems(items);
    ArdoReleaseItems(fPrevious);
    // No retain is needed here: the references of the current selection pass to fPrevious with the
    // pointers.
    fPrevious = fCurrent;
    fCurrent = items;
    // Iterating over a copy keeps the loop valid when a listener adds or removes listeners during
    // the call.
    const std::vector<ArdoSelectionListener*> listeners = fListeners;
    for (ArdoSelectionListener* listener : listeners)
        listener->SelectionChanged(fPrevious, fCurrent);
}

void ArdoCurrentSelection::NotifySelectionListeners(int what, void* data)
{
    const std::vector<ArdoSelectionListener*> listeners = fListeners;
    for (ArdoSelectionListener* listener : listeners)
        listener->SelectionNotified(what, data);
}

void ArdoCurrentSelection::Clear()
{
    fListeners.clear();
    std::vector<ArdoItem*> previous;
    std::vector<ArdoItem*> current;
    // The members are emptied before any release, so code run by an item's destruction finds no
    // dying items here.
    previous.swap(fPrevious);
    current.swap(fCurrent);
    ArdoReleaseItems(previous);
    ArdoReleaseItems(current);
}

void ArdoCurrentSelection::AddListener(ArdoSelectionListener* listener)
{
    if (std::find(fListeners.begin(), fListeners.end(), listener) == fListeners.end())
        fListeners.push_back(listener);
}

void ArdoCurrentSelection::RemoveListener(ArdoSelectionListener* listener)
{
    fListeners.erase(std::remove(fListeners.begin(), fListeners.end(), listener), fListeners.end());
}

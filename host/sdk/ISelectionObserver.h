#pragma once

// Hearing of the active selection. An observer is an implementation on a
// plug-in's boss under an interface id of the plug-in's own; once attached,
// the host tells it of every change of the selection (what is selected, or
// the front document it is in) and of changes to what the selected objects
// hold (a command changed the selected text's story), with the suites whose
// answers may now differ.

#include "CPMUnknown.h"

class ISelectionManager;

class ISelectionMessage {
public:
    // Whether the answers of the suite (an interface on the selection) may
    // have changed.
    virtual bool WasSuiteAffected(PMIID suite) const = 0;

protected:
    ~ISelectionMessage() = default;
};

class IActiveSelectionObserver : public IPMUnknown {
public:
    virtual void AutoAttach() = 0;
    virtual void AutoDetach() = 0;
    virtual void OnSelectionChanged() = 0;
    virtual void OnSelectionAttributeChanged(const ISelectionMessage* message) = 0;
};

// The base of observers: attaching and detaching (no reference is held; the
// destructor detaches), nothing done on a change.
class ActiveSelectionObserver : public CPMUnknown<IActiveSelectionObserver> {
public:
    ActiveSelectionObserver(IPMUnknown* boss, PMIID ownInterface) : CPMUnknown(boss), fOwnInterface(ownInterface) {}
    ~ActiveSelectionObserver() override;
    void AutoAttach() override;
    void AutoDetach() override;
    void OnSelectionChanged() override {}
    void OnSelectionAttributeChanged(const ISelectionMessage*) override {}

protected:
    // The active selection, not referenced; null when no session runs.
    ISelectionManager* GetSelectionManager() const;
    PMIID GetOwnInterface() const { return fOwnInterface; }

private:
    PMIID fOwnInterface;
};

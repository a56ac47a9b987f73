#pragma once

// The base of an implementation of interface T: the host creates it for a
// boss object and every reference-counting call goes to that boss.
//
// A persistent implementation calls PreDirty before it changes its state:
// the host then marks the document modified and, inside a transaction or a
// command, keeps a snapshot of the state for undo.

#include "IPMUnknown.h"

// Host side of PreDirty (the boss finds the implementation's slot).
void HostPreDirty(const IPMUnknown* boss, const IPMUnknown* implementation, bool allowModification);

template <class T>
class CPMUnknown : public T {
public:
    explicit CPMUnknown(IPMUnknown* boss) : fBoss(boss) {}

    IPMUnknown* QueryInterface(PMIID interfaceId) const override { return fBoss->QueryInterface(interfaceId); }
    void AddRef() const override { fBoss->AddRef(); }
    void Release() const override { fBoss->Release(); }

protected:
    // `prop` names the implementation for hosts that snapshot by property;
    // this host snapshots the implementation's whole stream.
    void PreDirty(ImplementationID prop = kInvalidImpl, bool allowModification = true)
    {
        HostPreDirty(fBoss, this, allowModification);
    }

    IPMUnknown* GetBoss() const { return fBoss; }

private:
    IPMUnknown* fBoss;
};

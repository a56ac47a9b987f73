#pragma once

// The Inkleaf annotations of a spread (interface 0xC1A1E): the spread's
// annotation layer, saved with the document. The editorial document keeps a
// document's annotations in step with another version's through the
// operations below, so it needs no shape code of its own.

#include "IPMUnknown.h"
#include "TwModelIDs.h"

#include <cstdint>

class IDataBase;
class TwAnnotLayer;

class ITwAnnotDataPersist : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITWANNOTDATAPERSIST;
    virtual TwAnnotLayer* GetLayer() = 0;
    // The layer changed: the spread's data is to be saved.
    virtual void FlagChanged() = 0;

    // The layer keeps the user's shapes and those without an author; the
    // data is flagged changed.
    virtual void DeleteOtherAuthorsShapes(int32_t userId) = 0;
    // A copy of every shape whose author is neither 0 nor the user goes to
    // the annotations of the spread of `target` whose UID the shape carries
    // (skipped where that spread has none), flagged changed there.
    virtual void CopyOtherAuthorsShapesTo(IDataBase* target, int32_t userId) = 0;
    // Every shape destroyed (the removed ones too); flagged changed when the
    // layer held a shape.
    virtual void DeleteAllShapes() = 0;
};

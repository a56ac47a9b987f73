#pragma once

// The model plug-in's session-wide state that both plug-ins share
// (interface 0xC1A34 on the session's workspace): the flags through which
// one part of the system tells the observers and text hooks of another to
// stand aside while it changes a document, the cache of each open
// document's editorial data, the content palette's "Copy EI" and "Paste EI",
// and one value of the deferred place processor. Query it each time and
// release it after use; everything here runs on the main thread.
//
// A caller that raises a flag for the length of an operation saves the
// current value first and restores it afterwards (never simply clears it),
// so that nested operations keep what an outer one set.

#include "IPMUnknown.h"
#include "TwModelIDs.h"
#include "UIDRef.h"

#include <cstdint>

class TwOxDocData;

class IArdoModelUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IARDOMODELUTILS;

    // Page items are being copied by the system itself, between or within
    // documents (template pages, pasted boxes, duplicates, merges, the
    // content manager's items at an insertion point): the document observer
    // leaves the editorial data of the new items alone.
    virtual void SetItemCheckSuspended(bool suspended) = 0;
    virtual bool GetItemCheckSuspended() const = 0;
    // The system itself is changing a document: the text hooks stand aside.
    virtual void SetUpdatingDocument(bool updating) = 0;
    virtual bool GetUpdatingDocument() const = 0;
    // A text link between frames of two entities was taken back: the
    // user-interface plug-in's idle task warns the user.
    virtual void SetLinkWarningPending(bool pending) = 0;
    virtual bool GetLinkWarningPending() const = 0;
    // The document observers stand aside (ArdoDBObserverLocker).
    virtual void SetObserversSuspended(bool suspended) = 0;
    virtual bool GetObserversSuspended() const = 0;
    // "Copy EI": the selection, completed with every box of its entities,
    // goes to the clipboard and its centre is kept.
    virtual void CopyEI() = 0;
    // "Paste EI": the clipboard is pasted where the copied boxes were, and
    // the pasted boxes become new entities copied from theirs.
    virtual void PasteEI() = 0;
    // The engine places or relinks files: relinked frames keep their binary
    // id.
    virtual void SetPlacingFiles(bool placing) = 0;
    virtual bool GetPlacingFiles() const = 0;
    // The deferred place processor's value.
    virtual void SetPlaceProcessorValue(int32_t value) = 0;
    virtual int32_t GetPlaceProcessorValue() const = 0;
    // The document's data: the cached object with one more reference, or a
    // new one (one reference) loaded from the document.
    virtual TwOxDocData* GetDocData(const UIDRef& document) = 0;
    // Takes the entry of that database key out of the cache (the object is
    // left alone); the number of entries taken out.
    virtual int32_t ReleaseDocData(uint64_t dataBaseKey) = 0;
    // A formula image is being placed.
    virtual void SetPlacingFormula(bool placing) = 0;
    virtual bool GetPlacingFormula() const = 0;

    // The information entity the selected page items share, as ArdoUI's
    // selection observer last saw it: 0 for none, -1 for several.
    virtual void SetSelectedEiId(int32_t id) = 0;
    virtual int32_t GetSelectedEiId() const = 0;
};

#pragma once

// Hidden text (on the hidden text class 0xC1A47, interface 0xC1A1F): text of
// an older document kept inside its story but never shown. The object is at
// once an owned item of the story, anchored at one character, the thread
// dictionary the story knows it by, and that thread: its characters are a
// thread of their own after the story's text, ending with a return, with a
// parcel list without parcels (never composed or drawn). Nothing makes
// hidden text any more; the model keeps what documents hold working (open,
// copy, paste, delete, undo) and the responder turns the insertion-point
// markers among it into insertion points.

#include "IPMUnknown.h"
#include "TwModelIDs.h"
#include "UIDRef.h"

class ITextModel;

class IHidTxtModel : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IHIDTXTMODEL;
    // The story holding the hidden text (through its anchor); referenced,
    // null when it is in none.
    virtual ITextModel* QueryTextModel() const = 0;
    // Its characters (with the final return) as its own thread reports
    // them; false when the thread has no text.
    virtual bool GetThreadSpan(int32_t* start, int32_t* length) const = 0;
    // Its characters as the story's text reports them; false when the story
    // holds no thread of it.
    virtual bool GetSpan(int32_t* start, int32_t* length) const = 0;
    // Anchors it at the character at the position of the story (inside a
    // command): owned item there, thread dictionary registered, a thread of
    // one return. Answers a host error code (1 when a part is missing).
    virtual ErrorCode Insert(UID story, int32_t position) = 0;
    // Takes it out of its story: its thread with the text, its dictionary
    // and its owned item (the anchor character stays).
    virtual ErrorCode Remove() = 0;
    // Persistent; false when made and for a copy not yet restored.
    virtual bool IsAnchored() const = 0;
    virtual void SetAnchored(bool anchored) = 0;
};

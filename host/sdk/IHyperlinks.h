#pragma once

// Hyperlinks, as a page item reaches its own: the item's hyperlink source
// reference names its source, the source its hyperlink, the hyperlink its
// destination; a destination of kind 2 is a URL.

#include "HostLayoutIDs.h"
#include "IPMUnknown.h"
#include "PMString.h"
#include "UIDRef.h"

// On a page item (interface 0x1350B).
class IHyperlinkSourceRef : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IHYPERLINKSOURCEREF;
    virtual UID GetSourceUID() const = 0;
};

// Interface 0x13504.
class IHyperlinkSource : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IHYPERLINKSOURCE;
    virtual UID GetHyperlinkUID() const = 0;
};

// Interface 0x13502.
class IHyperlink : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IHYPERLINK;
    virtual UIDRef GetDestinationRef() const = 0;
};

// Interface 0x13503.
class IHyperlinkDestination : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IHYPERLINKDESTINATION;
    enum Kind { kURL = 2 };
    virtual int32_t GetKind() const = 0;
    // The destination as text (the address of a URL destination).
    virtual PMString GetText() const = 0;
};

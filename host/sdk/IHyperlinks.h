#pragma once

// Hyperlinks, as a page item reaches its own: the item's hyperlink source
// reference names its source, the source its hyperlink, the hyperlink its
// destination; a destination of kind 2 is a URL.
//
// A document's hyperlinks (its table, 0x13501 on the document): each
// hyperlink (0x13502) joins a source to a destination. A text source names
// a range of a story (0x13529 gives the story and the range object, 0xCA10
// on that object its start and length); a text-anchor destination (kind 0)
// names a position in a story (0x1350D gives the story and the anchor
// object, 0x13528 on it the position); a URL destination (kind 2) an
// address. The table's second list holds bookmarks (0x13511), each naming a
// destination. All of it is saved with the document; inserting and deleting
// text moves the story's sources and anchors with their characters.

#include "HostLayoutIDs.h"
#include "IPMUnknown.h"
#include "PMString.h"
#include "UIDRef.h"

#include <vector>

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
    virtual UID GetSourceUID() const = 0;
    virtual PMString GetName() const = 0;
};

// Interface 0x13503.
class IHyperlinkDestination : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IHYPERLINKDESTINATION;
    enum Kind { kTextAnchor = 0, kURL = 2 };
    virtual int32_t GetKind() const = 0;
    // The destination as text (the address of a URL destination).
    virtual PMString GetText() const = 0;
    virtual PMString GetName() const = 0;
};

inline constexpr PMIID IID_IHYPERLINKTABLE{0x13501};
inline constexpr PMIID IID_IHYPERLINKDESTINATIONDATA{0x1350D};
inline constexpr PMIID IID_IHYPERLINKBOOKMARK{0x13511};
inline constexpr PMIID IID_IHYPERLINKTEXTANCHOR{0x13528};
inline constexpr PMIID IID_IHYPERLINKSOURCEDATA{0x13529};
inline constexpr PMIID IID_ITEXTRANGEDATA{0xCA10};
inline constexpr PMIID IID_IHYPERLINKUTILS{0x7F0600};

class IHyperlinkTable : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IHYPERLINKTABLE;
    virtual int32_t GetHyperlinkCount() const = 0;
    virtual UID GetNthHyperlinkUID(int32_t index) const = 0;
    // The destinations, by ascending UID.
    virtual std::vector<UID> GetDestinations() const = 0;
    // The second list: bookmarks.
    virtual int32_t GetBookmarkCount() const = 0;
    virtual UID GetNthBookmarkUID(int32_t index) const = 0;
};

class IHyperlinkSourceData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IHYPERLINKSOURCEDATA;
    virtual UID GetStoryUID() const = 0;
    // The object that carries the text range (0xCA10), and its index.
    virtual UIDRef GetRangeRef() const = 0;
    virtual int32_t GetRangeIndex() const = 0;
};

class ITextRangeData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITEXTRANGEDATA;
    virtual int32_t GetStart() const = 0;
    virtual int32_t GetLength() const = 0;
};

class IHyperlinkDestinationData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IHYPERLINKDESTINATIONDATA;
    virtual UID GetStoryUID() const = 0;
    // The object that carries the anchor (0x13528).
    virtual UID GetAnchorUID() const = 0;
};

class IHyperlinkTextAnchor : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IHYPERLINKTEXTANCHOR;
    virtual int32_t GetPosition() const = 0;
};

class IHyperlinkBookmark : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IHYPERLINKBOOKMARK;
    virtual UID GetDestinationUID() const = 0;
    virtual PMString GetName() const = 0;
};

// Making hyperlinks (on the utility class); each call is one undo step and
// answers the new object's UID, or kInvalidUID with the error set.
class IHyperlinkUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IHYPERLINKUTILS;
    virtual UID NewTextDestination(IDataBase* document, UID story, int32_t position, const PMString& name,
                                   const PMString& text) const = 0;
    virtual UID NewURLDestination(IDataBase* document, const PMString& name, const PMString& url) const = 0;
    virtual UID NewTextHyperlink(IDataBase* document, UID story, int32_t start, int32_t length, UID destination,
                                 const PMString& name) const = 0;
    virtual UID NewBookmark(IDataBase* document, UID destination, const PMString& name) const = 0;
};

#pragma once

// The clipboard and the selection.
//
// Copying page items puts a deep copy of them in the clipboard's scrap (an
// object database of its own): their children, the stories of their text
// frames with their owned items, and the styles, swatches and font families
// their text and fills name. Pasting copies them from the scrap below a
// parent (a spread layer or group) of a document, moved by an offset; styles
// and swatches are matched by name in the target document (added when it
// lacks them). Locks and the plug-ins' data travel with the items.

#include "HostGeometry.h"
#include "HostLayoutIDs.h"
#include "IPMUnknown.h"
#include "UIDRef.h"

class ICommand;
class IDataExchangeHandler;
class ISelectionManager;

// The page-item flavour of the scrap.
inline constexpr int32_t kPageItemFlavor = 0x70697465;  // 'pite'

// The page items of a scrap (interface 0xF03).
class IPageItemScrapData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IPAGEITEMSCRAPDATA;
    virtual bool IsEmpty() const = 0;
    // The scrap's items, in order.
    virtual UIDList GetItemList() const = 0;
    // The node the items hang below.
    virtual UIDRef GetRootNode() const = 0;
};

// A scrap (on a scrap object): the clipboard's own, or
// one a caller makes for itself (CreateObject2 of kScrapBoss) to copy
// items between documents without touching the clipboard. The copy
// command fills the scrap it is given; only a copy into the clipboard's
// scrap makes it the clipboard's content.
class IDataExchangeHandler : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IDATAEXCHANGEHANDLER;
    virtual int32_t GetFlavor() const = 0;
    virtual void Clear() = 0;
};

// The clipboard (interface 0x7514 on the session).
class IClipboardController : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ICLIPBOARDCONTROLLER;
    // Readies the clipboard for a copy (its scrap is emptied).
    virtual ErrorCode PrepareForCopy() = 0;
    // The scrap of the flavour, referenced; null for an unknown flavour.
    virtual IDataExchangeHandler* QueryHandler(int32_t flavor) = 0;
    // Makes the handler the clipboard's current scrap (after a copy).
    virtual void SetActiveScrapHandler(IDataExchangeHandler* handler) = 0;
    virtual IDataExchangeHandler* QueryActiveScrapHandler() = 0;
};

// Copies page items of a document below a parent of the same document (its
// ICopyCmdData: the items, the parent, the offset), without the clipboard;
// its item list becomes the copies.
inline constexpr ClassID kDuplicateCmdBoss{0x2C41};

// The data of the copy (0xF04), paste (0xF05), paste-into (0xF07) and
// duplicate (0x2C41) commands (interface 0xF01).
class ICopyCmdData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ICOPYCMDDATA;
    // Copy: the items to copy, the scrap's root node as the parent and the
    // scrap. Paste: the scrap's items and the parent to paste below.
    // `removeFromSource` is kept for the caller; this host never cuts.
    virtual void Set(ICommand* command, const UIDList& items, const UIDRef& parent,
                     IDataExchangeHandler* handler, bool option) = 0;
    virtual const UIDList& GetItemList() const = 0;
    virtual const UIDRef& GetParent() const = 0;
    virtual IDataExchangeHandler* GetHandler() const = 0;
    virtual bool GetOption() const = 0;
    // Added to the items' positions on paste (spread coordinates).
    virtual void SetOffset(const PMPoint& offset) = 0;
    virtual PMPoint GetOffset() const = 0;
};

inline constexpr ClassID kCopyPageItemsCmdBoss{0x1406};  // duplicates page items in place
inline constexpr PMIID IID_ICOPYLIST{0x1404};

// What the copy-page-items command (0x1406) made: each original with its
// copy, in order (interface 0x1404 on the command). The command copies the
// items of its item list, each below its original's parent, moved on the
// spread by the offset of its ICopyCmdData; its item list becomes the
// copies.
class ICopyList : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ICOPYLIST;
    virtual int32_t Count() const = 0;
    virtual UIDRef GetOriginal(int32_t index) const = 0;
    virtual UIDRef GetCopy(int32_t index) const = 0;
    virtual void Add(const UIDRef& original, const UIDRef& copy) = 0;
};

// The selection (interface 0x182 on the selection object). One selection
// per session, in the front document: page items or a text range.
class ISelectionManager : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ISELECTIONMANAGER;
    virtual void SelectPageItems(const UIDList& items) = 0;
    virtual void SelectText(const UIDRef& story, int32_t start, int32_t length) = 0;
    virtual void DeselectAll() = 0;
    virtual bool HasLayoutSelection() const = 0;
    virtual bool HasTextSelection() const = 0;
};

// The layout selection (interface 0x2C62 on the selection object).
class ILayoutSelectionSuite : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ILAYOUTSELECTIONSUITE;
    virtual bool CanSelectAll() const = 0;
    // Selects every page item of the front document's current spread.
    virtual void SelectAll() = 0;
};

// The selected page items (interface 0x17F).
class ILayoutTarget : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ILAYOUTTARGET;
    virtual UIDList GetUIDList() const = 0;
};

// The selected text (interface 0x27E): the story and the range (length 0:
// a caret).
class ITextTarget : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITEXTTARGET;
    virtual UIDRef GetTextModel() const = 0;
    virtual int32_t GetStart() const = 0;
    virtual int32_t GetLength() const = 0;
};

// The selection utility (interface 0x16103).
class ISelectionUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ISELECTIONUTILS;
    // The session's selection, not referenced; null when no session runs.
    virtual ISelectionManager* GetActiveSelection() const = 0;
};

// What the user works on (on the session).
class IActiveContext : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IACTIVECONTEXT;
    // Not referenced; null when no document is open.
    virtual IPMUnknown* GetContextDocument() const = 0;
    virtual ISelectionManager* GetContextSelection() const = 0;
};

// The session's active context; not referenced, null when no session runs.
IActiveContext* GetActiveContext();

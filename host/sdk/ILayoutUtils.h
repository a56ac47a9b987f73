#pragma once

// The host's layout utilities (Utils<...>, HostUtils.h). Edits answer the
// host error code and run as commands or transactions (one undo step unless
// something encloses them).

#include "HostGeometry.h"
#include "HostLayoutIDs.h"
#include "IPMUnknown.h"
#include "PMString.h"
#include "UIDRef.h"

#include <string>

class ICommand;
class IDocumentLayer;
class IGraphicAttributes;
class IHierarchy;
class IControlView;
class ILayoutControlData;

// Kinds of page items (interface 0x2C38).
class IPageItemTypeUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IPAGEITEMTYPEUTILS;
    virtual bool IsGroup(const UIDRef& item) const = 0;
    // Items that collecting leaves out (ruler guides).
    virtual bool IsIgnoredItem(const UIDRef& item) const = 0;
    // A page item directly on a spread layer or directly in an inline.
    virtual bool IsSpreadLevelItem(const UIDRef& item) const = 0;
    // A page item inside a group, shown by its outermost group.
    virtual bool UsesOuterGroup(const UIDRef& item) const = 0;
    // A page item of an inline object placed as anchored, not in line.
    virtual bool IsAnchored(const UIDRef& item) const = 0;
    // A frame whose text lies on its path (a second text container).
    virtual bool HasContainerText(const UIDRef& item) const = 0;
    virtual bool IsTextFrame(const UIDRef& item) const = 0;
    virtual bool IsGraphicFrame(const UIDRef& item) const = 0;
    // A frame with no content.
    virtual bool IsEmptyFrame(const UIDRef& item) const = 0;
    // A frame whose text is two levels down (its first child's first
    // child is the column).
    virtual bool IsTextFrame(const IHierarchy* item) const = 0;
    // An item the walkers take whole or walk into (a group).
    virtual bool IsContainer(const IHierarchy* item) const = 0;
};

// Pages (interface 0x832).
class IPageUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IPAGEUTILS;
    // The page an item lies on (the page its bounds meet most), or its
    // spread when it meets no page; kInvalidUID for an object outside any
    // spread. Inline objects follow their anchor.
    virtual UID GetOwnerPageUID(const IHierarchy* item) const = 0;
    virtual bool IsMasterPage(const UIDRef& page) const = 0;
    // 0 left, 1 single, 2 right.
    virtual int32_t GetPageSide(const UIDRef& page) const = 0;
    // The spread that holds a page or page item.
    virtual UID GetSpreadUID(const UIDRef& object) const = 0;
};

// Layers (interface 0x30C).
class ILayerUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ILAYERUTILS;
    // The spread layer that holds the item, kInvalidUID when none.
    virtual UID GetSpreadLayerUID(const IHierarchy* item) const = 0;
    virtual UID GetActiveLayerUID(IDataBase* document) const = 0;
    virtual IDocumentLayer* QueryActiveLayer(IDataBase* document) const = 0;
};

// Inline objects (interface 0x28B).
class IInlineUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IINLINEUTILS;
    // True for the page item of an inline object; `holder` receives the
    // text frame that shows the anchor (null reference when overset).
    virtual bool IsInline(const UIDRef& item, UIDRef* holder = nullptr) const = 0;
};

// Hierarchy edits (interface 0x2C45). Items keep their place on the spread.
class IHierarchyUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IHIERARCHYUTILS;
    virtual ErrorCode RemoveFromHierarchy(const UIDRef& item) const = 0;
    // Index -1 appends.
    virtual ErrorCode AddToHierarchy(const UIDRef& parent, const UIDRef& item, int32_t index) const = 0;
};

// Rectangle frames (interface 0x2C39).
class IRectFrameUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IRECTFRAMEUTILS;
    struct Attributes {
        int32_t contentKind = 2;  // as frameKind
        PMMatrix innerToParent;   // applied to the bounds
    };
    // A new rectangle frame below `parent` (a spread layer or group) with
    // the bounds in inner coordinates; frameKind 0 unassigned, 1 text (one
    // column), 2 graphic. The null reference on failure.
    virtual UIDRef CreateRectangleFrame(const UIDRef& parent, const PMRect& bounds, int32_t frameKind,
                                        bool select, const Attributes& attributes) const = 0;
};

// Moving items (interface 0x2C59): by an offset in spread coordinates.
// Locked items are not moved (kFailure).
class IMoveUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IMOVEUTILS;
    virtual ErrorCode MoveItems(const UIDList& items, const PMPoint& offset) const = 0;
};

// Resizing items (interface 0x2C5A): to bounds in spread coordinates.
class IResizeUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IRESIZEUTILS;
    virtual ErrorCode ResizeItem(const UIDRef& item, const PMRect& spreadBounds) const = 0;
};

// Position locks (interface 0x2C70), through the lock command 0x2C21.
class ILockUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ILOCKUTILS;
    // True when at least one page item of the list can change.
    virtual bool CanLock(const UIDList& items) const = 0;
    virtual bool CanUnlock(const UIDList& items) const = 0;
    virtual ErrorCode Lock(const UIDList& items) const = 0;
    virtual ErrorCode Unlock(const UIDList& items) const = 0;
};

// Page items (interface 0x16D9).
class IPageItemUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IPAGEITEMUTILS;
    // A command that hides (or shows) the items; referenced, null for an
    // empty list.
    virtual ICommand* CreateShowHideCommand(const UIDList& items, bool hide) const = 0;
    // The fill swatch of the attributes; kSuccess when there is one.
    virtual ErrorCode GetFillColorUID(const IGraphicAttributes* attributes, UID& swatch) const = 0;
};

// Documents (interface 0x16309). Paths are UTF-8. Failures answer kFailure
// and set the global error code.
class IDocumentCommands : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IDOCUMENTCOMMANDS;
    // `openFlags` 0: the document itself; 1: an untitled copy.
    virtual ErrorCode Open(UIDRef* document, const std::string& path, int32_t uiFlags, int32_t openFlags,
                           int32_t lockPolicy, bool forUser, int32_t fileType) const = 0;
    virtual ErrorCode Save(const UIDRef& document, int32_t uiFlags) const = 0;
    virtual ErrorCode SaveAs(const UIDRef& document, const std::string& path, int32_t uiFlags) const = 0;
    // A save-as command: its item list is the document, its file datum
    // (0xE03) the path, its user-interface datum (0xE20) the flags.
    virtual ICommand* CreateSaveAsCommand() const = 0;
    virtual bool CanClose(const UIDRef& document) const = 0;
    // `mode` 1 closes at once.
    virtual ErrorCode Close(const UIDRef& document, int32_t uiFlags, bool allowCancel, int32_t mode) const = 0;
};

// Background tasks of documents (interface 0x16149). The stand-in runs
// none, so nothing is ever pending.
class IBackgroundTaskUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IBACKGROUNDTASKUTILS;
    virtual bool HasPendingTasks(const UIDRef& document) const = 0;
    // Waits for the pending tasks; answers how many there were.
    virtual int32_t WaitForPendingTasks(const UIDRef& document) const = 0;
};

// The layout user interface (interface 0x1D03E).
class ILayoutUIUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ILAYOUTUIUTILS;
    // The layout view of the front document, referenced; null when none.
    virtual ILayoutControlData* QueryFrontLayoutData() const = 0;
    // The view that shows the front document's layout, referenced; null
    // when no document is open or there are no windows.
    virtual IControlView* QueryFrontView() const = 0;
    // Appends the selected pages of the list's document, in page order: the
    // pages that hold the page items of the layout selection. With
    // `currentPageWhenNone`, when none is selected, the page its front
    // layout view shows.
    virtual void GetSelectedPages(UIDList& pages, bool currentPageWhenNone) const = 0;
    // Redraws the views of the document.
    virtual void InvalidateViews(const UIDRef& document) const = 0;
    // The content point (pasteboard for the layout view) under a global
    // (screen) point of the view.
    virtual PMPoint GlobalToPasteboard(const IControlView* view, const PMPoint& global) const = 0;
};

#pragma once

// The layout of a document.
//
// A document has spreads (its spread list) and master spreads (its master
// spread list); a spread holds pages side by side. Below a spread lie its
// spread layers: first the pages layer, whose children are the pages, then
// for every document layer (bottom to top, in layer-list order) a content
// part, then for every document layer a guide part. Page items are children
// of spread layers; groups hold page items; a frame (a spline item with
// frame data) holds its content: a text frame holds one multi-column item
// whose children are its columns; a graphic frame holds a placed graphic.
// Inline and anchored items hang below an inline object that the story's
// text owns at its anchor character.
//
// Coordinates: every object has inner coordinates; its transform maps them
// to its parent's. Spread layers and the pages layer use their spread's
// coordinates; a spread's transform maps spread to pasteboard coordinates.

#include "HostGeometry.h"
#include "HostLayoutIDs.h"
#include "IDocumentStructure.h"
#include "IPMUnknown.h"
#include "PMString.h"
#include "UIDRef.h"

#include <vector>

class ICommand;
class IDocumentLayer;
class IHierarchy;
class ISpreadLayer;
class ITextModelMemento;

// A spread (interface 0x502).
class ISpread : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ISPREAD;

    virtual int32_t GetNumPages() const = 0;
    virtual UID GetNthPageUID(int32_t index) const = 0;
    // The index of the page in the spread, -1 when the spread lacks it.
    virtual int32_t GetPageIndex(UID page) const = 0;
    // The index of the page whose column (its horizontal extent) holds the
    // point (pasteboard coordinates), else of the nearest page; -1 for a
    // spread without pages.
    virtual int32_t GetPageIndexAt(const PMPoint& pasteboardPoint) const = 0;
    // The spread layer that holds the pages.
    virtual UID GetPagesLayerUID() const = 0;
    // The spread layer of a document layer (its guide part when `guide`);
    // kInvalidUID when the spread has none.
    virtual UID GetSpreadLayerUID(UID documentLayer, bool guide) const = 0;
    virtual ISpreadLayer* QueryLayer(UID documentLayer, bool guide) const = 0;
    // Appends the page items of the spread that lie on the page: the
    // items of the content parts (of the guide parts too when
    // `includeGuideLayers`) whose bounds meet the page's, and, with
    // `includePasteboard`, those that meet no page of the spread but whose
    // nearest page it is. With `includePage` the page itself comes first.
    // Answers the number appended.
    virtual int32_t GetItemsOnPage(int32_t pageIndex, std::vector<UID>& items, bool includePage,
                                   bool includePasteboard, bool includeGuideLayers) const = 0;
    // The spread's pages may be shuffled when pages are added or removed.
    virtual bool GetAllowPageShuffle() const = 0;
    virtual void SetAllowPageShuffle(bool allow) = 0;
};

// The document's master spreads (interface 0x1401), like its spread list.
class IMasterSpreadList : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IMASTERSPREADLIST;
    virtual int32_t GetMasterSpreadCount() const = 0;
    virtual UID GetNthMasterSpreadUID(int32_t index) const = 0;
    // The master spread whose name (prefix "-" base name, as "A-Master")
    // equals the text, kInvalidUID when none.
    virtual UID FindMasterSpread(const PMString& name) const = 0;
};

// A master spread's name (prefix "A", base name "Master": "A-Master").
class IMasterSpreadName : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IMASTERSPREADNAME;
    virtual PMString GetPrefix() const = 0;
    virtual PMString GetBaseName() const = 0;
    virtual PMString GetName() const = 0;
    virtual void SetName(const PMString& prefix, const PMString& baseName) = 0;
};

// The master page a page takes its master items from (interface 0x1407).
class IMasterPage : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IMASTERPAGE;
    virtual UID GetMasterSpreadUID() const = 0;
    // The index of the page's master page within the master spread.
    virtual int32_t GetMasterIndex() const = 0;
    virtual void SetMaster(UID masterSpread, int32_t index) = 0;
};

// The bounds of an object in its inner coordinates (interface 0x16C8).
class IGeometry : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IGEOMETRY;
    // The path's bounds; for a group the union of its members' bounds.
    virtual PMRect GetPathBoundingBox() const = 0;
    // The bounds with the stroke's width.
    virtual PMRect GetStrokeBoundingBox() const = 0;
    // The bounding box of the stroke bounds transformed by the matrix.
    virtual PMRect GetStrokeBoundingBox(const PMMatrix& matrix) const = 0;
    // Changes the path's bounds (objects with a path of their own).
    virtual void SetPathBoundingBox(const PMRect& bounds) = 0;
};

// How inner coordinates map to the parent's (interface 0x2C07).
class ITransform : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITRANSFORM;
    virtual PMMatrix GetInnerToParentMatrix() const = 0;
    virtual void SetInnerToParentMatrix(const PMMatrix& matrix) = 0;
};

// The matrices from an object's inner coordinates to its parent's, its
// spread's, the pasteboard's and any ancestor's (identity when the object
// has no transform). Inline objects follow the frame column their anchor
// character lies in.
PMMatrix InnerToParentMatrix(const IPMUnknown* object);
PMMatrix InnerToSpreadMatrix(const IPMUnknown* object);
PMMatrix InnerToPasteboardMatrix(const IPMUnknown* object);
PMMatrix InnerToArbitraryParentMatrix(const IPMUnknown* object, const IPMUnknown* ancestor);

// A page's margins (interface 0x513), in points from its edges.
class IMargins : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IMARGINS;
    virtual void GetMargins(PMReal* left, PMReal* top, PMReal* right, PMReal* bottom) const = 0;
    virtual void SetMargins(PMReal left, PMReal top, PMReal right, PMReal bottom) = 0;
};

// The document's page set-up (interface 0x515).
class IPageSetupPrefs : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IPAGESETUPPREFS;
    virtual PMReal GetWidth() const = 0;
    virtual PMReal GetHeight() const = 0;
    virtual void SetPageSize(PMReal width, PMReal height) = 0;
    virtual bool GetFacingPages() const = 0;
    virtual void SetFacingPages(bool facing) = 0;
};

// Preferences: of the document (page set-up 0x515), or of the session's
// workspace when `document` is null. Referenced; null when absent.
IPMUnknown* QueryPreferences(PMIID interfaceId, const IPMUnknown* document = nullptr);

// The numbering sections of a document. The first section starts at the
// first page.
class ISectionList : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ISECTIONLIST;
    enum NumberingStyle { kArabic = 0, kUpperRoman = 1, kLowerRoman = 2, kUpperLetters = 3, kLowerLetters = 4 };
    struct Section {
        UID startPage;  // kInvalidUID: the document's first page
        int32_t startNumber = 1;
        NumberingStyle style = kArabic;
        PMString prefix;
        bool includePrefix = false;
    };
    virtual int32_t GetSectionCount() const = 0;
    virtual Section GetNthSection(int32_t index) const = 0;
    // Adds a section starting at the page (replacing one that starts there).
    virtual void SetSection(const Section& section) = 0;
};

// A document layer (interface 0x302).
class IDocumentLayer : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IDOCUMENTLAYER;
    virtual PMString GetName() const = 0;
    virtual void SetName(const PMString& name) = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsLocked() const = 0;
    virtual void SetLocked(bool locked) = 0;
    virtual bool IsPrintable() const = 0;
    virtual void SetPrintable(bool printable) = 0;
    virtual bool IgnoresTextWrap() const = 0;
    virtual void SetIgnoresTextWrap(bool ignore) = 0;
    virtual bool AreGuidesVisible() const = 0;
    virtual void SetGuidesVisible(bool visible) = 0;
    // The layer's colour (0xRRGGBB).
    virtual int32_t GetColor() const = 0;
    virtual void SetColor(int32_t rgb) = 0;
};

// The document's layers (interface 0x301), bottom to top.
class ILayerList : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ILAYERLIST;
    virtual int32_t GetCount() const = 0;
    virtual UID GetNthLayerUID(int32_t index) const = 0;
    virtual IDocumentLayer* QueryLayer(int32_t index) const = 0;
    virtual int32_t GetLayerIndex(UID layer) const = 0;
    // The first layer of that name (exact), kInvalidUID when none.
    virtual UID FindByName(const PMString& name) const = 0;
    virtual UID GetActiveLayerUID() const = 0;
    virtual void SetActiveLayerUID(UID layer) = 0;
};

// A spread's part of a document layer (interface 0x303).
class ISpreadLayer : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ISPREADLAYER;
    // kInvalidUID for the pages layer.
    virtual UID GetDocLayerUID() const = 0;
    virtual IDocumentLayer* QueryDocLayer() const = 0;
    virtual bool IsGuideLayer() const = 0;
    virtual bool IsPagesLayer() const = 0;
};

// A spline item's frame data (interface 0x16CD): it is a frame.
class IGraphicFrameData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IGRAPHICFRAMEDATA;
    enum FrameKind { kUnassigned = 0, kTextFrame = 1, kGraphicFrame = 2 };
    virtual FrameKind GetFrameKind() const = 0;
    virtual void SetFrameKind(FrameKind kind) = 0;
    // A frame made to hold a graphic (placed or not).
    virtual bool IsGraphicFrame() const = 0;
    // The multi-column item of a text frame, kInvalidUID for other frames.
    virtual UID GetTextContentUID() const = 0;
    virtual bool HasContent() const = 0;
};

class IFrameList;
class ITextModel;

// A text frame's text (interface 0xCA12 on the multi-column item): the
// story's frame list, and this frame's columns in it.
class IMultiColumnTextFrame : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IMULTICOLUMNTEXTFRAME;
    virtual UID GetTextModelUID() const = 0;
    virtual ITextModel* QueryTextModel() const = 0;
    virtual IFrameList* QueryFrameList() const = 0;
    // The indexes of the frame's first and last column in the frame list
    // (-1 when not threaded).
    virtual int32_t GetFirstFrameIndex() const = 0;
    virtual int32_t GetLastFrameIndex() const = 0;
    virtual int32_t TextStart() const = 0;
    virtual int32_t TextSpan() const = 0;
};

// Columns of a text frame (interface 0x256 on the multi-column item).
class ITextColumnSizer : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITEXTCOLUMNSIZER;
    virtual int32_t GetNumberOfColumns() const = 0;
    virtual PMReal GetGutter() const = 0;
};

// A column of a text frame (interface 0xCA13).
class ITextFrameColumn : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITEXTFRAMECOLUMN;
    virtual UID GetTextModelUID() const = 0;
    virtual ITextModel* QueryTextModel() const = 0;
    virtual IFrameList* QueryFrameList() const = 0;
    // The column's index in the frame list, -1 when not threaded.
    virtual int32_t GetFrameIndex() const = 0;
    // The text the column shows.
    virtual int32_t TextStart() const = 0;
    virtual int32_t TextSpan() const = 0;
    // How many characters the column can show.
    virtual int32_t GetCapacity() const = 0;
};

// A page item's position lock (interface 0x2C19).
class ILockPosition : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ILOCKPOSITION;
    virtual bool IsLocked() const = 0;
    virtual void SetLocked(bool locked) = 0;
};

// The edit locks of a story or page item (interface 0x2C50): two settings,
// set together by the plug-ins, and the query (either one set). A story
// whose lock is set refuses text commands.
class ILockData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ILOCKDATA;
    virtual bool GetInsertLock() const = 0;
    virtual void SetInsertLock(bool locked) = 0;
    virtual bool GetAttributeLock() const = 0;
    virtual void SetAttributeLock(bool locked) = 0;
    virtual bool IsLocked() const = 0;
};

// Whether a page item is shown and printed.
class IItemVisibility : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IITEMVISIBILITY;
    virtual bool IsHidden() const = 0;
    virtual void SetHidden(bool hidden) = 0;
};

// A page item's fill and stroke (interface 0x6E02): swatch UIDs
// (kInvalidUID: none), the tint in percent and the stroke weight.
class IGraphicAttributes : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IGRAPHICATTRIBUTES;
    virtual UID GetFillSwatch() const = 0;
    virtual void SetFillSwatch(UID swatch) = 0;
    virtual PMReal GetFillTint() const = 0;
    virtual void SetFillTint(PMReal percent) = 0;
    virtual UID GetStrokeSwatch() const = 0;
    virtual void SetStrokeSwatch(UID swatch) = 0;
    virtual PMReal GetStrokeWeight() const = 0;
    virtual void SetStrokeWeight(PMReal weight) = 0;
};

// An item the text of a story owns at its anchor character (interface
// 0x208): inline objects, table frames and the plug-ins' own kinds.
class IOwnedItem : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IOWNEDITEM;
    virtual UID GetTextModelUID() const = 0;
    virtual void SetTextModelUID(UID story) = 0;
    // The anchor's index in the story, -1 when the story lacks it.
    virtual int32_t GetTextIndex() const = 0;
    // Items that keep text of their own in the story (ITextStoryThread.h)
    // answer a new command that deletes them when their anchor goes, and a
    // new memento of their text; both referenced. Others answer null and
    // go with everything below them.
    virtual ICommand* CreateDeleteCommand() const { return nullptr; }
    virtual ITextModelMemento* CreateMemento() const { return nullptr; }
};

// An inline object (interface 0x254 on kInlineBoss).
class IInlineData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IINLINEDATA;
    // The inline's page item (its child), kInvalidUID when none.
    virtual UID GetItemUID() const = 0;
};

// How an inline object is placed (interface 0x2D4).
class IAnchoredObjectData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IANCHOREDOBJECTDATA;
    enum Position { kInline = 0, kAboveLine = 1, kAnchored = 2 };
    virtual Position GetPosition() const = 0;
    virtual void SetPosition(Position position) = 0;
    virtual PMPoint GetOffset() const = 0;
    virtual void SetOffset(const PMPoint& offset) = 0;
};

// The frame column that shows an inline object's anchor (interface 0xCA38),
// kInvalidUID when the anchor is overset.
class IAnchorColumn : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IANCHORCOLUMN;
    virtual UID GetAnchorColumnUID() const = 0;
};

// A ruler guide: horizontal or vertical, at a position in its parent's
// coordinates.
class IGuideData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IGUIDEDATA;
    virtual bool IsHorizontal() const = 0;
    virtual PMReal GetPosition() const = 0;
    virtual void Set(bool horizontal, PMReal position) = 0;
};

// The file a placed graphic comes from.
class IPlacedFileData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IPLACEDFILEDATA;
    virtual PMString GetPath() const = 0;
    virtual void SetPath(const PMString& path) = 0;
};

// The state of the layout view of a document (interface 0x1D00C): the
// current page. Not saved.
class ILayoutControlData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ILAYOUTCONTROLDATA;
    virtual UID GetPage() const = 0;
    virtual void SetPage(UID page) = 0;
    virtual UIDRef GetDocumentRef() const = 0;
    // The spread of the current page.
    virtual UIDRef GetSpreadRef() const = 0;
    // How often the views were asked to redraw.
    virtual int32_t GetInvalidationCount() const = 0;
    virtual void Invalidate() = 0;
};

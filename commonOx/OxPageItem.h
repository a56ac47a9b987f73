#pragma once

// The program's handle on one page item of a host document: a frame, a
// group, a placed graphic, a text frame column or any other object of a
// spread's page-item tree. It holds the item's reference and the message of
// its last failed relink, and asks the host afresh on every call; creating,
// copying or destroying it never changes the document.

#include "HostGeometry.h"
#include "UIDRef.h"

#include <map>
#include <string>
#include <vector>

class IHierarchy;
class IPMUnknown;
class OxPage;

class OxPageItem {
public:
    OxPageItem() = default;
    explicit OxPageItem(const UIDRef& ref) : fRef(ref) {}
    // A copy takes the reference only; its message starts empty.
    OxPageItem(const OxPageItem& other) : fRef(other.fRef) {}
    OxPageItem& operator=(const OxPageItem& other)
    {
        fRef = other.fRef;
        return *this;
    }
    virtual ~OxPageItem() = default;

    const UIDRef& GetUIDRef() const { return fRef; }
    bool IsValid() const { return fRef != UIDRef::gNull; }
    // Replaces the reference and keeps the message.
    void SetUIDRef(const UIDRef& ref) { fRef = ref; }
    bool operator==(const OxPageItem& other) const { return fRef == other.fRef; }
    // A copy of the message; emptied afterwards when `clear`.
    std::wstring GetMessage(bool clear);

    // ---- Kinds ----
    bool IsGroup() const;
    bool IsIgnoredItem() const;
    bool IsSpreadLevelItem() const;
    bool UsesOuterGroup() const;
    bool IsAnchored() const;
    bool HasContainerText() const;
    // The item is an inline (anchored in text); `frame` receives what holds
    // it.
    bool IsInFrame() const;
    bool HasParentFrame(UIDRef* frame = nullptr) const;
    // The UID of the inline object that anchors the item in text; 0 when
    // the item is not inline.
    int32_t GetInlineUID() const;
    // The width and height of the item's bounds in its parent's
    // coordinates; false without geometry.
    bool GetSize(double& width, double& height) const;
    bool IsInsideInline() const;
    bool IsGraphicFrame() const;
    bool IsTextFrame() const;

    // ---- Navigation ----
    UIDRef GetFirstChildRef() const;
    // The frames of the text frame's thread, once per column, in order.
    void GetLinkedItems(UIDList& items) const;
    OxPageItem GetFirstLinkedItem() const;
    bool FindAncestorGroup(OxPageItem* group, bool outermost) const;
    UIDRef GetAnchorFrameRef() const;
    UID GetContainerUID() const;
    std::wstring GetHyperlinkURL() const;
    void CollectItems(std::vector<OxPageItem>& items, bool descendGroups) const;

    // ---- Geometry and pages ----
    PMRect GetBoundsInSpread() const;
    bool GetSizeInSpread(double& width, double& height) const;
    bool GetBoundsOnPage(double& left, double& top, double& width, double& height) const;
    UID GetPageUID() const;
    bool GetPage(OxPage& page) const;
    bool IsOnMasterPage() const;
    // The item's place in its tree's stacking order, back to front: 1 for
    // the root, then each node in depth-first order.
    bool GetZOrder(int32_t& count) const;

    // ---- Threads ----
    // One wrapper per frame of the text frame's thread, in thread order,
    // appended.
    void GetLinkedPageItems(std::vector<OxPageItem>& items) const;
    // True when the thread holds fewer than two frames or ends with this
    // item.
    bool IsLastThreadFrame() const;
    bool IsThreaded() const;

    // ---- Locks ----
    bool GetLockState() const;
    void SetLockState(bool locked);
    void SetLocked(bool lock);

    // ---- Content ----
    // Deletes the content placed in this graphic frame (its first child);
    // true when the host deleted it.
    bool ClearGraphicContent();
    // Makes this frame show the other frame's content: text frames take its
    // text, graphic frames a copy of its graphic (true whatever that gives);
    // a locked item is unlocked meanwhile. Other kinds: nothing, true.
    // `textFlag` goes to every text deletion.
    bool CopyContentFrom(OxPageItem& other, int16_t textFlag);
    // Replaces this story's text by the other frame's; when the other has
    // nothing to copy this story is cleared and the answer is false. A copy
    // that fails leaves this story as it was.
    bool CopyTextFrom(OxPageItem& other, int16_t textFlag);
    // The same for the items' second text containers (text on a path).
    bool CopyContainerTextFrom(OxPageItem& other, int16_t textFlag);
    // A copy of the other frame's one graphic pasted into this frame, placed
    // in it as the other's sits in the other.
    bool CopyGraphicFrom(OxPageItem& other);
    void AlignContentOffset(OxPageItem& other);
    // Deletes all but the final character of this text frame's story.
    bool ClearText(int16_t textFlag);
    // Joins the other frame's text to this story and threads the other
    // frame after this one.
    bool ThreadTo(OxPageItem& other);
    // Takes this frame's text content out of its thread (it keeps an empty
    // story); false for the only text content of a story.
    bool ClearFrameContent();
    // Find and change of every pair in this text frame's story.
    void ApplyReplaceTag(const std::map<std::wstring, std::wstring>& replacements);
    // The paragraph style of the story's first character; kInvalidUID when
    // none.
    UID GetStartTextStyle() const;
    // Gives the style to every paragraph run that has no style or the
    // document's default one.
    void ApplyStartTextStyle(UID style);

    // ---- Placing and links ----
    // Places the file into this frame (nothing into a locked one); with
    // `keepStyle` placed text takes the frame's former first style, with
    // `postLinkStep` the new link is embedded. True when placed.
    bool PlaceFile(const std::wstring& path, bool keepStyle, bool postLinkStep);
    // Points the link of this frame's graphic at the file (`useAsIs`) or at
    // the file of the same name in the folder `path`; on failure the
    // message (GetMessage) tells why.
    bool Relink(const std::wstring& path, bool useAsIs);
    bool HasLinkResource() const;
    bool IsLinkUpToDate() const;
    // The linked file is an EPS file.
    bool IsLinkFileTypeCode() const;
    // The linked file was missing when its state was last looked at.
    bool IsLinkResourceState2() const;
    // The content has exactly one link, and its file is available.
    bool HasAvailableLink() const;

    // ---- Images ----
    // A PNG file of the item as the host draws it.
    bool SnapshotToPNG(const std::wstring& path, double xScale, double yScale, double resolution,
                       double minimumResolution) const;
    // The frame's placed image written as an 8-bit RGB or RGBA image file
    // (its format from the extension) with its resolution; its size and
    // resolution go to the outputs given.
    bool ExportImagePixels(const std::wstring& path, int32_t* width, int32_t* height, double* xResolution,
                           double* yResolution) const;

    // ---- Fill ----
    // Fills the item with the swatch of the RGB colour 0xRRGGBB (found or
    // made).
    void SetFillColor(int32_t rgb);
    void ApplyFillSwatch(UID swatch);
    UID GetFillColorUID() const;

protected:
    UIDRef fRef;
    std::wstring fMessage;
};

// The sum of two angles in degrees, in (-180, 180].
double TwAddAngles(double first, double second);

// The story of a text frame (or frame column); the null reference when none.
UIDRef TwGetStoryRef(const UIDRef& item);
// The frames owned by a story's text (inline frames, table cell graphics),
// each appended once.
void TwCollectStoryItems(const UIDRef& story, UIDList& items, bool descendGroups, bool inlineItems,
                         bool includeGroups, bool tableCellItems);
void TwCollectStoryRangeItems(const UIDRef& story, int32_t start, int32_t end, UIDList& items, bool descendGroups,
                              bool inlineItems, bool includeGroups, bool tableCellItems);
// The frames among an item's descendants, each appended once.
void TwCollectChildItems(const IHierarchy* node, UIDList& items, bool descendGroups, bool inlineItems,
                         bool includeGroups, bool tableCellItems);
void TwAppendItemsToList(const std::vector<OxPageItem>& items, UIDList& list);
// The frame that holds a frame column.
UIDRef TwColumnToFrameRef(const IPMUnknown* column, bool keepFrame);

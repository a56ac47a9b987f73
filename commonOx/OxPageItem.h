#pragma once

// The program's handle on one page item of a host document: a frame, a
// group, a placed graphic, a text frame column or any other object of a
// spread's page-item tree. It holds the item's reference and the message of
// its last failed relink, and asks the host afresh on every call; creating,
// copying or destroying it never changes the document.

#include "HostGeometry.h"
#include "UIDRef.h"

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

    // ---- Locks ----
    bool GetLockState() const;
    void SetLockState(bool locked);
    void SetLocked(bool lock);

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

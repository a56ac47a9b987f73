#pragma once

// The skeleton of a document's structure: its spreads, pages and stories,
// and the parent and children of spreads, pages and page items. The layout
// (geometry, layers, frames) is in ILayout.h, the text in ITextModel.h.

#include "HostClassIDs.h"
#include "IPMUnknown.h"
#include "PMString.h"

#include <vector>

// An ordered list of UIDs persisted with its object.
class IUIDListData : public IPMUnknown {
public:
    virtual int32_t Count() const = 0;
    // kInvalidUID out of range.
    virtual UID GetNth(int32_t index) const = 0;
    // The index of the UID, -1 when absent.
    virtual int32_t IndexOf(UID uid) const = 0;
    // Inserts at `index` (appends when index is out of range).
    virtual void Insert(UID uid, int32_t index = -1) = 0;
    virtual void Remove(UID uid) = 0;
};

// The document's spreads (interface 0x501), pages in document order (0x52C)
// and stories (0x238).
class ISpreadList : public IUIDListData {
public:
    static constexpr PMIID kDefaultIID = IID_ISPREADLIST;
};
class IPageList : public IUIDListData {
public:
    static constexpr PMIID kDefaultIID = IID_IPAGELIST;

    // The page's number as the document's sections give it (in the
    // section's numbering style), with the section's prefix in front when
    // `includeSectionPrefix` is set and `numberOnly` is not; with
    // `useSectionNumbering` false, the page's position (1-based) instead.
    // `reserved` is not used. Empty for a page the list lacks.
    void GetPageString(UID page, PMString* text, bool includeSectionPrefix, bool numberOnly, int32_t reserved,
                       bool useSectionNumbering) const;
};
class IStoryList : public IUIDListData {
public:
    static constexpr PMIID kDefaultIID = IID_ISTORYLIST;
};

// Parent and ordered children (interface 0x2C04): a spread's children are
// its pages and page items; a page item's parent is its spread or group.
class IHierarchy : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IHIERARCHY;

    virtual UID GetParentUID() const = 0;
    virtual void SetParentUID(UID parent) = 0;
    virtual int32_t GetChildCount() const = 0;
    virtual UID GetChildUID(int32_t index) const = 0;
    virtual void AddChild(UID child, int32_t index = -1) = 0;
    virtual void RemoveChild(UID child) = 0;
};

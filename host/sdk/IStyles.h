#pragma once

// Styles, swatches and fonts of a document.
//
// A document's workspace (the document object itself here, see
// IDocument::GetDocWorkSpace) has one style name table per kind:
// paragraph (0xCA0D), character (0xCA0C), table and cell. Each table has a
// style-group manager whose hierarchy holds styles (node kind 2) and style
// groups (kind 3) in order; a style's full path joins the names of its
// groups and its own with U+E00B. A style has its information (0x218: name,
// based-on, next style, kind) and its own attribute list (0x21B).
// Swatches (0x1F02 on the workspace) are named colours; font families
// (own list) are named once per document.

#include "AttributeBossList.h"
#include "HostGeometry.h"
#include "HostLayoutIDs.h"
#include "IPMUnknown.h"
#include "PMString.h"
#include "UIDRef.h"

#include <vector>

class IStyleGroupHierarchy;
class IStyleGroupManager;

inline constexpr wchar_t kStylePathSeparator = 0xE00B;

// The style kinds.
enum class StyleKind : int32_t { kCharacter = 0, kParagraph = 1, kTable = 2, kCell = 3 };

class IStyleInfo : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ISTYLEINFO;
    virtual PMString GetName() const = 0;
    virtual void SetName(const PMString& name) = 0;
    virtual UID GetBasedOn() const = 0;
    virtual void SetBasedOn(UID style) = 0;
    virtual UID GetNextStyle() const = 0;
    virtual void SetNextStyle(UID style) = 0;
    // 1 paragraph, 0 character, 2 table, 3 cell.
    virtual int32_t GetStyleKind() const = 0;
    virtual void SetStyleKind(int32_t kind) = 0;
};

// A style's own attributes (interface 0x21B).
class ITextAttributes : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITEXTATTRIBUTES;
    virtual AttributeBossList GetAttributes() const = 0;
    virtual void SetAttributes(const AttributeBossList& attributes) = 0;
    virtual void ApplyAttribute(const IPMUnknown* attribute) = 0;
};

// A node of a style hierarchy (interface 0xCA0B): the manager's root (kind
// 1), a style (2) or a style group (3).
class IStyleGroupHierarchy : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ISTYLEGROUPHIERARCHY;
    enum NodeKind { kRoot = 1, kStyle = 2, kGroup = 3 };
    virtual int32_t GetNodeKind() const = 0;
    virtual int32_t GetChildCount() const = 0;
    virtual UID GetChildUID(int32_t index) const = 0;
    virtual IStyleGroupHierarchy* QueryChild(int32_t index) const = 0;
    virtual UID GetParentUID() const = 0;
    // The style's or group's name (empty for the root).
    virtual PMString GetName() const = 0;
    // The names from below the root to this node joined with U+E00B.
    virtual PMString GetFullPath() const = 0;
    // The child of that name, kInvalidUID when none.
    virtual UID FindChildByName(const PMString& name) const = 0;
    // Host side: adds a child node at the index (-1 appends).
    virtual void AddChild(UID child, int32_t index = -1) = 0;
    virtual void RemoveChild(UID child) = 0;
    virtual void SetParentUID(UID parent) = 0;
};

// A style group's name (interface 0xCA0E).
class IStyleGroupInfo : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ISTYLEGROUPINFO;
    virtual PMString GetName() const = 0;
    virtual void SetName(const PMString& name) = 0;
};

// The styles of one kind (interface 0x2201 on the manager).
class IStyleGroupManager : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ISTYLEGROUPMANAGER;
    virtual StyleKind GetStyleKind() const = 0;
    virtual IStyleGroupHierarchy* QueryRootHierarchy() const = 0;
    virtual UID GetDefaultStyleUID() const = 0;
    virtual void SetDefaultStyleUID(UID style) = 0;
    // The style or group at the full path, kInvalidUID when none.
    virtual UID FindByFullPath(const PMString& path) const = 0;
};

// One kind's style table on the workspace (interfaces 0xCA0D paragraph,
// 0xCA0C character, and the table and cell ones).
class IStyleNameTable : public IPMUnknown {
public:
    virtual UIDRef GetStyleGroupManagerRef() const = 0;
    virtual IStyleGroupHierarchy* QueryRootHierarchy() const = 0;
    virtual UID GetDefaultStyleUID() const = 0;
    virtual UID FindByFullPath(const PMString& path) const = 0;
    // Every style of the table, in hierarchy order.
    virtual std::vector<UID> GetStyles() const = 0;
};

// A swatch's name (interface 0x14C).
class ISwatchName : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ISWATCHNAME;
    virtual PMString GetSwatchName() const = 0;
    virtual void SetSwatchName(const PMString& name) = 0;
};

// A colour (interface 0x1F01): its space (5 RGB, 6 CMYK, 7 Lab, 9 grey
// here) and components (0..1; Lab as L 0..100, a and b -128..127).
class IColorData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ICOLORDATA;
    enum Space { kRGB = 5, kCMYK = 6, kLab = 7, kGray = 9 };
    virtual int32_t GetColorSpace() const = 0;
    virtual std::vector<PMReal> GetColorData() const = 0;
    virtual void SetColor(int32_t space, const std::vector<PMReal>& components) = 0;
    // The colour as RGB components 0..1; false for an unknown space.
    virtual bool GetRGB(PMReal& red, PMReal& green, PMReal& blue) const = 0;
};

// The swatches of a document (interface 0x1F02 on the workspace).
class ISwatchList : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ISWATCHLIST;
    virtual int32_t GetNumSwatches() const = 0;
    virtual UIDRef GetNthSwatch(int32_t index) const = 0;
    // The swatch of that name (exact), the null reference when none.
    virtual UIDRef FindSwatch(const PMString& name) const = 0;
    virtual UID GetNoneSwatchUID() const = 0;
    virtual UID GetBlackSwatchUID() const = 0;
    virtual UID GetPaperSwatchUID() const = 0;
    // Host side: adds a swatch object to the list.
    virtual void AddSwatch(UID swatch) = 0;
};

// The font families a document names (on the workspace).
class IFontFamilyList : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IFONTFAMILYLIST;
    virtual int32_t GetFamilyCount() const = 0;
    virtual UID GetNthFamilyUID(int32_t index) const = 0;
    virtual UID FindFamily(const PMString& name) const = 0;
    // The family's object, made when the list lacks it (inside a
    // transaction).
    virtual UID FindOrAddFamily(const PMString& name) = 0;
};

class IFontFamilyName : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IFONTFAMILYNAME;
    virtual PMString GetFamilyName() const = 0;
    virtual void SetFamilyName(const PMString& name) = 0;
};

// The fonts a document uses (interface 0x3E02): the families its text and
// styles name, in first use order.
class IUsedFontList : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IUSEDFONTLIST;
    virtual int32_t GetUsedFontCount() const = 0;
    virtual PMString GetNthUsedFontName(int32_t index) const = 0;
    // The used families that are not installed. `includeStyles` counts
    // fonts named only by styles too.
    virtual int32_t GetMissingFontCount(bool includeStyles) const = 0;
};

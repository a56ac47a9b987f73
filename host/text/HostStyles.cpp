// Styles in groups, swatches and colours, font families and the fonts a
// document uses.

#include "HostFontManager.h"
#include "HostLayoutEdit.h"
#include "HostLayoutInternal.h"
#include "IStyles.h"
#include "ITextModel.h"

#include <algorithm>
#include <cmath>
#include <set>

using namespace HostInternal;

namespace {

// ---- Styles ----

class StyleInfoImpl final : public CPMUnknown<IStyleInfo>, public HostUIDHolder {
public:
    using CPMUnknown::CPMUnknown;
    PMString GetName() const override { return fName; }
    void SetName(const PMString& name) override
    {
        // PreDirty comes before the change in the setters of these classes. Keep that order: once
        // the field is overwritten, the object's old state is gone.
        PreDirty();
        fName = name;
    }
    UID GetBasedOn() const override { return fBasedOn; }
    void SetBasedOn(UID style) override
    {
        PreDirty();
        fBasedOn = style;
    }
    UID GetNextStyle() const override { return fNext; }
    void SetNextStyle(UID style) override
    {
        // Stored as given; neither NewStyle nor CopyStyle sets it.
        PreDirty();
        fNext = style;
    }
    int32_t GetStyleKind() const override { return fKind; }
    void SetStyleKind(int32_t kind) override
    {
        PreDirty();
        fKind = kind;
    }
    // One method both loads and saves, the direction being the stream's. The order of the calls is
    // the stored format: a field moved or put in between makes earlier data read wrongly.
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        fName.ReadWrite(stream);
        XferUID(stream, fBasedOn);
        XferUID(stream, fNext);
        stream->XferInt32(fKind);
    }
    // Renumbers the references to other objects through the map. A new UID field in this class
    // must be added here as well as in ReadWrite, or it would keep pointing at the old number.
    void RemapUIDs(const UIDMap& map) override
    {
        fBasedOn = map(fBasedOn);
        fNext = map(fNext);
    }

private:
    PMString fName;
    UID fBasedOn;
    UID fNext;
    // Kinds as in TableOf below: 0 character, 1 paragraph, 2 table, 3 cell. A style counts as a
    // paragraph style until its kind is set.
    int32_t fKind = 1;
};

// The attributes that a style sets itself. Nothing is merged in from the based-on style here, so
// an attribute absent from the list may still be set further up that chain.
class TextAttributesImpl final : public CPMUnknown<ITextAttributes>, public HostUIDHolder {
public:
    using CPMUnknown::CPMUnknown;
    AttributeBossList GetAttributes() const override { return fList; }
    // Unlike GetAttributes this gives no copy but the list itself. The reference holds as long as
    // this object lives and shows later changes; StyleAttributeList hands it out.
    const AttributeBossList& List() const { return fList; }
    void SetAttributes(const AttributeBossList& attributes) override
    {
        PreDirty();
        fList = attributes;
    }
    void ApplyAttribute(const IPMUnknown* attribute) override
    {
        PreDirty();
        fList.ApplyAttribute(attribute);
    }
    void ReadWrite(IPMStream* stream, ImplementationID) { fList.ReadWrite(stream); }
    void RemapUIDs(const UIDMap& map) override { fList.RemapUIDs(map); }

private:
    AttributeBossList fList;
};

// A node of a style tree, used alike for styles, groups and the root on the manager's boss. Each
// link is held twice, as the child's parent UID and in the parent's child list. The methods change
// one side each, so a caller must set both, as NewStyle and NewStyleGroup do.
class StyleGroupHierarchyImpl final : public CPMUnknown<IStyleGroupHierarchy>, public HostUIDHolder {
public:
    explicit StyleGroupHierarchyImpl(IPMUnknown* boss) : CPMUnknown(boss)
    {
        // The kind follows from the class of the boss, so it needs no place in ReadWrite. A class
        // that is neither style nor group counts as the root.
        const ClassID c = ::GetClass(boss);
        fKind = c == kStyleBoss ? kStyle : c == kStyleGroupBoss ? kGroup : kRoot;
    }
    int32_t GetNodeKind() const override { return fKind; }
    int32_t GetChildCount() const override { return static_cast<int32_t>(fChildren.size()); }
    UID GetChildUID(int32_t index) const override
    {
        // The test for a negative index comes before the cast, which would turn -1 into a huge
        // number.
        return index >= 0 && static_cast<size_t>(index) < fChildren.size() ? fChildren[static_cast<size_t>(index)]
                                                                           : kInvalidUID;
    }
    IStyleGroupHierarchy* QueryChild(int32_t index) const override
    {
        const UID child = GetChildUID(index);
        return child == kInvalidUID ? nullptr
                                    : static_cast<IStyleGroupHierarchy*>(
                                          ::GetDataBase(this)->Instantiate(child, IID_ISTYLEGROUPHIERARCHY));
    }
    UID GetParentUID() const override { return fParent; }
    PMString GetName() const override
    {
        // The name is kept by another interface of the same boss, which one depending on the kind.
        // The root has no group info and so has an empty name.
        if (fKind == kStyle) {
            InterfacePtr<IStyleInfo> info(this, IID_ISTYLEINFO);
            return info ? info->GetName() : PMString();
        }
        InterfacePtr<IStyleGroupInfo> info(this, IID_ISTYLEGROUPINFO);
        return info ? info->GetName() : PMString();
    }
    // Climbs from this node to the root and collects the names, innermost first, then joins them
    // in reverse. A style Body in a group Text collects Body, Text and gives Text, separator,
    // Body. The root adds nothing, so its own path is empty.
    PMString GetFullPath() const override
    {
        std::vector<PMString> names;
        IDataBase* db = ::GetDataBase(this);
        InterfacePtr<IStyleGroupHierarchy> node(db, ::GetUID(this), IID_ISTYLEGROUPHIERARCHY);
        // The limit of 64 steps ends the climb even if parent links should form a ring.
        for (int guard = 0; guard < 64 && node && node->GetNodeKind() != kRoot; ++guard) {
            names.push_back(node->GetName());
            node = InterfacePtr<IStyleGroupHierarchy>(db, node->GetParentUID(), IID_ISTYLEGROUPHIERARCHY);
        }
        PMString path;
        for (auto it = names.rbegin(); it != names.rend(); ++it) {
            if (!path.IsEmpty())
                path.Append(std::wstring(1, kStylePathSeparator));
            path.Append(*it);
        }
        return path;
    }
    // Looks at direct children only, styles and groups alike, and answers the first with exactly
    // this name. A style and a group below one parent therefore share one set of names.
    UID FindChildByName(const PMString& name) const override
    {
        for (UID child : fChildren) {
            InterfacePtr<IStyleGroupHierarchy> node(::GetDataBase(this), child, IID_ISTYLEGROUPHIERARCHY);
            if (node && node->GetName() == name)
                return child;
        }
        return kInvalidUID;
    }
    void AddChild(UID child, int32_t index) override
    {
        PreDirty();
        // A negative index or one past the end appends. With three children, 0 to 2 insert before
        // a child, 3 inserts at the end, and -1 or 4 append, also at the end. The child's own
        // parent link is not touched, and a child already listed is not looked for.
        if (index < 0 || static_cast<size_t>(index) > fChildren.size())
            fChildren.push_back(child);
        else
            fChildren.insert(fChildren.begin() + index, child);
    }
    void RemoveChild(UID child) override
    {
        PreDirty();
        // Takes out each entry equal to the child and does nothing if there is none. The child
        // keeps its parent UID and is not deleted.
        std::erase(fChildren, child);
    }
    void SetParentUID(UID parent) override
    {
        PreDirty();
        fParent = parent;
    }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        // The kind is not stored, as the constructor derives it anew. The parent comes before the
        // children in the stream.
        XferUID(stream, fParent);
        XferUIDVector(stream, fChildren);
    }
    void RemapUIDs(const UIDMap& map) override
    {
        fParent = map(fParent);
        RemapList(fChildren, map);
    }

private:
    int32_t fKind;
    UID fParent;
    std::vector<UID> fChildren;
};

// The name sits in the text field of the base class; setting it goes through the base's Change.
class StyleGroupInfoImpl final : public TextFieldImpl<IStyleGroupInfo> {
public:
    using TextFieldImpl::TextFieldImpl;
    PMString GetName() const override { return fText; }
    void SetName(const PMString& name) override { Change(name); }
};

// Follows a path from the root one name at a time, the reverse of GetFullPath. For the parts Text
// and Body it finds Text among the root's children, then Body among those of Text. The node found
// may be a group as well as a style.
UID FindPath(IDataBase* db, UID root, const PMString& path)
{
    const std::wstring& text = path.GetWideString();
    UID node = root;
    size_t start = 0;
    while (node != kInvalidUID) {
        const size_t end = text.find(kStylePathSeparator, start);
        // Without a further separator the last name runs to the end of the text.
        const std::wstring name = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        InterfacePtr<IStyleGroupHierarchy> hierarchy(db, node, IID_ISTYLEGROUPHIERARCHY);
        node = hierarchy ? hierarchy->FindChildByName(PMString(name)) : kInvalidUID;
        // The last name has been looked up, so node is the answer, kInvalidUID if that name is
        // missing.
        if (end == std::wstring::npos)
            return node;
        start = end + 1;
    }
    // Reached when a name before the last was not found, or when the root given was already
    // invalid.
    return kInvalidUID;
}

// Shares its boss with the root node of the tree. The manager's UID is thus the root's UID too,
// which is why path searches start at it and why new top-level styles get it as their parent.
class StyleGroupManagerImpl final : public CPMUnknown<IStyleGroupManager>, public HostUIDHolder {
public:
    using CPMUnknown::CPMUnknown;
    StyleKind GetStyleKind() const override { return static_cast<StyleKind>(fKind); }
    IStyleGroupHierarchy* QueryRootHierarchy() const override
    {
        return static_cast<IStyleGroupHierarchy*>(QueryInterface(IID_ISTYLEGROUPHIERARCHY));
    }
    UID GetDefaultStyleUID() const override { return fDefault; }
    void SetDefaultStyleUID(UID style) override
    {
        PreDirty();
        fDefault = style;
    }
    UID FindByFullPath(const PMString& path) const override
    {
        // The empty path is the root's own and names no style; without this test the search would
        // look for a child with an empty name.
        return path.IsEmpty() ? kInvalidUID : FindPath(::GetDataBase(this), ::GetUID(this), path);
    }
    // Not part of the interface, so SetUpDocumentStyles reaches it by a cast to this class.
    void SetKind(int32_t kind)
    {
        PreDirty();
        fKind = kind;
    }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        stream->XferInt32(fKind);
        XferUID(stream, fDefault);
    }
    void RemapUIDs(const UIDMap& map) override { fDefault = map(fDefault); }

private:
    int32_t fKind = 1;
    UID fDefault;
};

// Gathers the styles below a node, each group's contents at the place of the group among its
// siblings. The manager's UID serves as the start, since its boss carries the root node.
void CollectStyles(IDataBase* db, UID node, std::vector<UID>& styles)
{
    InterfacePtr<IStyleGroupHierarchy> hierarchy(db, node, IID_ISTYLEGROUPHIERARCHY);
    for (int32_t i = 0; hierarchy && i < hierarchy->GetChildCount(); ++i) {
        const UID child = hierarchy->GetChildUID(i);
        InterfacePtr<IStyleGroupHierarchy> childNode(db, child, IID_ISTYLEGROUPHIERARCHY);
        if (!childNode)
            continue;
        if (childNode->GetNodeKind() == IStyleGroupHierarchy::kStyle)
            styles.push_back(child);
        else
            CollectStyles(db, child, styles);
    }
}

// The document's way to one style tree. It stores just the UID of the tree's manager and passes
// questions on to it. The code does not use Kind; the parameter makes a class of its own for each
// of the four tables, which SetUpDocumentStyles has to cast to by kind.
template <int Kind>
class StyleNameTableImpl final : public CPMUnknown<IStyleNameTable>, public HostUIDHolder {
public:
    using CPMUnknown::CPMUnknown;
    UIDRef GetStyleGroupManagerRef() const override
    {
        // With no manager set the reference is null, and the methods that go through it test the
        // manager they get and answer kInvalidUID.
        return fManager == kInvalidUID ? UIDRef::gNull : UIDRef(::GetDataBase(this), fManager);
    }
    IStyleGroupHierarchy* QueryRootHierarchy() const override
    {
        return fManager == kInvalidUID ? nullptr
                                       : static_cast<IStyleGroupHierarchy*>(
                                             ::GetDataBase(this)->Instantiate(fManager, IID_ISTYLEGROUPHIERARCHY));
    }
    UID GetDefaultStyleUID() const override
    {
        InterfacePtr<IStyleGroupManager> manager(GetStyleGroupManagerRef(), IID_ISTYLEGROUPMANAGER);
        return manager ? manager->GetDefaultStyleUID() : kInvalidUID;
    }
    UID FindByFullPath(const PMString& path) const override
    {
        InterfacePtr<IStyleGroupManager> manager(GetStyleGroupManagerRef(), IID_ISTYLEGROUPMANAGER);
        return manager ? manager->FindByFullPath(path) : kInvalidUID;
    }
    std::vector<UID> GetStyles() const override
    {
        // Collected anew at each call, so the result is a snapshot that later changes to the tree
        // do not reach.
        std::vector<UID> styles;
        if (fManager != kInvalidUID)
            CollectStyles(::GetDataBase(this), fManager, styles);
        return styles;
    }
    // Must be called before a style of this kind can be made: NewStyle finds the manager through
    // this table.
    void SetManager(UID manager)
    {
        PreDirty();
        fManager = manager;
    }
    void ReadWrite(IPMStream* stream, ImplementationID) { XferUID(stream, fManager); }
    void RemapUIDs(const UIDMap& map) override { fManager = map(fManager); }

private:
    UID fManager;
};

// ---- Swatches ----

class SwatchNameImpl final : public TextFieldImpl<ISwatchName> {
public:
    using TextFieldImpl::TextFieldImpl;
    PMString GetSwatchName() const override { return fText; }
    void SetSwatchName(const PMString& name) override { Change(name); }
};

// A colour as a space and its components. The components are kept as given, without a check of
// their number or range, and are turned into RGB only on request. A new object is RGB 0, 0, 0.
class ColorDataImpl final : public CPMUnknown<IColorData> {
public:
    using CPMUnknown::CPMUnknown;
    int32_t GetColorSpace() const override { return fSpace; }
    std::vector<PMReal> GetColorData() const override { return fComponents; }
    void SetColor(int32_t space, const std::vector<PMReal>& components) override
    {
        PreDirty();
        fSpace = space;
        fComponents = components;
    }
    // Fills the three values and answers true, or answers false for an unknown space and leaves
    // them as they were.
    bool GetRGB(PMReal& red, PMReal& green, PMReal& blue) const override
    {
        // A component that is missing counts as 0, so a short list is never read past its end.
        auto c = [this](size_t i) { return i < fComponents.size() ? fComponents[i] : 0.0; };
        switch (fSpace) {
        case kRGB:
            red = c(0), green = c(1), blue = c(2);
            return true;
        case kCMYK:
            // A plain formula without colour profiles: each ink takes away its complement and
            // black darkens all three. For 0.5, 0, 0, 0.2 red is 0.5 * 0.8 = 0.4, and green and
            // blue are 1 * 0.8 = 0.8.
            red = (1 - c(0)) * (1 - c(3));
            green = (1 - c(1)) * (1 - c(3));
            blue = (1 - c(2)) * (1 - c(3));
            return true;
        case kGray:
            // The component is an amount of ink, not of light: 0 gives white, 1 black and 0.25 the
            // grey 0.75.
            red = green = blue = 1 - c(0);
            return true;
        case kLab: {
            // CIE L*a*b* (D65) to sRGB.
            const PMReal fy = (c(0) + 16) / 116;
            // The first component runs to 100, unlike the 0 to 1 of the other spaces. For white
            // (100, 0, 0) fy is 116 / 116 = 1, and fx and fz are 1 too.
            const PMReal fx = fy + c(1) / 500;
            const PMReal fz = fy - c(2) / 200;
            // A cube above 6/29 and a straight line below it. The two meet at 6/29, where both
            // give 216/24389, about 0.00886, so there is no jump.
            auto inverse = [](PMReal t) { return t > 6.0 / 29 ? t * t * t : 3 * (6.0 / 29) * (6.0 / 29) * (t - 4.0 / 29); };
            // The factors 0.95047 and 1.08883 scale to the D65 white; the factor for y is 1. White
            // thus comes out as these three numbers, which the matrix below turns into about 1, 1,
            // 1.
            const PMReal x = 0.95047 * inverse(fx), y = inverse(fy), z = 1.08883 * inverse(fz);
            auto gamma = [](PMReal v) {
                // Negative values, which colours outside sRGB produce, take the linear branch, so
                // pow never gets a negative base. The clamp then brings the result into 0 to 1.
                v = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
                return std::clamp(v, 0.0, 1.0);
            };
            // The matrix from XYZ to linear sRGB; the gamma curve has to come after it, as the
            // matrix holds for linear light only.
            red = gamma(3.2406 * x - 1.5372 * y - 0.4986 * z);
            green = gamma(-0.9689 * x + 1.8758 * y + 0.0415 * z);
            blue = gamma(0.0557 * x - 0.2040 * y + 1.0570 * z);
            return true;
        }
        default:
            return false;
        }
    }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        stream->XferInt32(fSpace);
        int32_t count = static_cast<int32_t>(fComponents.size());
        stream->XferInt32(count);
        // When reading, count now holds the stored number, and the vector must get its size before
        // the loop fills it. A negative count gives no components and one above 8 gives 8, so a
        // damaged number cannot ask for a huge vector. When writing, the vector stays as it is.
        if (stream->IsReading())
            fComponents.assign(static_cast<size_t>(std::clamp(count, 0, 8)), 0.0);
        for (PMReal& value : fComponents)
            stream->XferReal(value);
    }

private:
    int32_t fSpace = kRGB;
    std::vector<PMReal> fComponents{0, 0, 0};
};

// The document's swatches as UIDs, in the order in which they were added. Names are not kept here
// but read from each swatch, so a renamed swatch is found under its new name at once.
class SwatchListImpl final : public CPMUnknown<ISwatchList>, public HostUIDHolder {
public:
    using CPMUnknown::CPMUnknown;
    int32_t GetNumSwatches() const override { return static_cast<int32_t>(fSwatches.size()); }
    UIDRef GetNthSwatch(int32_t index) const override
    {
        return index >= 0 && static_cast<size_t>(index) < fSwatches.size()
                   ? UIDRef(::GetDataBase(this), fSwatches[static_cast<size_t>(index)])
                   : UIDRef::gNull;
    }
    UIDRef FindSwatch(const PMString& name) const override
    {
        // Compares one by one and answers the first match; an entry without a name interface is
        // passed over.
        for (UID swatch : fSwatches) {
            InterfacePtr<ISwatchName> data(::GetDataBase(this), swatch, IID_ISWATCHNAME);
            if (data && data->GetSwatchName() == name)
                return UIDRef(::GetDataBase(this), swatch);
        }
        return UIDRef::gNull;
    }
    // The three special swatches are not marked in any way but found by name. The names must stay
    // the same as those SetUpDocumentStyles gives them, and renaming such a swatch makes its
    // getter miss it.
    UID GetNoneSwatchUID() const override { return FindSwatch(PMString("None")).GetUID(); }
    UID GetBlackSwatchUID() const override { return FindSwatch(PMString("Black")).GetUID(); }
    UID GetPaperSwatchUID() const override { return FindSwatch(PMString("Paper")).GetUID(); }
    // Does not look for a swatch of the same name. NewColorSwatch and CopySwatch search first and
    // come here only if there is none.
    void AddSwatch(UID swatch) override
    {
        PreDirty();
        fSwatches.push_back(swatch);
    }
    void ReadWrite(IPMStream* stream, ImplementationID) { XferUIDVector(stream, fSwatches); }
    void RemapUIDs(const UIDMap& map) override { RemapList(fSwatches, map); }

private:
    std::vector<UID> fSwatches;
};

// ---- Fonts ----

class FontFamilyNameImpl final : public TextFieldImpl<IFontFamilyName> {
public:
    using TextFieldImpl::TextFieldImpl;
    PMString GetFamilyName() const override { return fText; }
    void SetFamilyName(const PMString& name) override { Change(name); }
};

// The font families that text and style attributes refer to by UID. One entry for each name lets
// equal fonts share a UID, which FindOrAddFamily ensures by searching before it adds.
class FontFamilyListImpl final : public CPMUnknown<IFontFamilyList>, public HostUIDHolder {
public:
    using CPMUnknown::CPMUnknown;
    int32_t GetFamilyCount() const override { return static_cast<int32_t>(fFamilies.size()); }
    UID GetNthFamilyUID(int32_t index) const override
    {
        return index >= 0 && static_cast<size_t>(index) < fFamilies.size() ? fFamilies[static_cast<size_t>(index)]
                                                                            : kInvalidUID;
    }
    UID FindFamily(const PMString& name) const override
    {
        for (UID family : fFamilies) {
            InterfacePtr<IFontFamilyName> data(::GetDataBase(this), family, IID_IFONTFAMILYNAME);
            if (data && data->GetFamilyName() == name)
                return family;
        }
        return kInvalidUID;
    }
    UID FindOrAddFamily(const PMString& name) override
    {
        const UID found = FindFamily(name);
        // An empty name is never added; the result of the search is passed on for it.
        if (found != kInvalidUID || name.IsEmpty())
            return found;
        IDataBase* db = ::GetDataBase(this);
        const UID family = db->NewUID(kFontFamilyBoss);
        InterfacePtr<IFontFamilyName> data(db, family, IID_IFONTFAMILYNAME);
        // The family has its name before it enters the list, so a search never meets a listed
        // family that is still unnamed.
        data->SetFamilyName(name);
        PreDirty();
        fFamilies.push_back(family);
        return family;
    }
    void ReadWrite(IPMStream* stream, ImplementationID) { XferUIDVector(stream, fFamilies); }
    void RemapUIDs(const UIDMap& map) override { RemapList(fFamilies, map); }

private:
    std::vector<UID> fFamilies;
};

// A UID without a family name gives an empty name. FontFamily refuses that, so CopyFontFamily then
// answers kInvalidUID.
PMString FamilyName(IDataBase* db, UID family)
{
    InterfacePtr<IFontFamilyName> data(db, family, IID_IFONTFAMILYNAME);
    return data ? data->GetFamilyName() : PMString();
}

// The family set in this list itself. A style that takes its font from its based-on style has none
// here and gives kInvalidUID, which Used leaves out.
UID FamilyOf(const AttributeBossList& list)
{
    InterfacePtr<ITextAttrUID> family(static_cast<ITextAttrUID*>(list.QueryByClassID(HostTextAttr::kFontFamily, IID_ITEXTATTRUID)));
    return family ? family->Get() : kInvalidUID;
}

// Keeps no state: each question walks the stories and styles anew, so the answers are never stale
// but cost a full pass. A caller that asks for each name by index repeats that pass every time.
class UsedFontListImpl final : public CPMUnknown<IUsedFontList> {
public:
    using CPMUnknown::CPMUnknown;
    // Counts with the styles included, as GetNthUsedFontName does, so that the indexes 0 to count
    // - 1 fit. GetMissingFontCount(false) works on the shorter list of the text alone.
    int32_t GetUsedFontCount() const override { return static_cast<int32_t>(Used(true).size()); }
    PMString GetNthUsedFontName(int32_t index) const override
    {
        const auto used = Used(true);
        return index >= 0 && static_cast<size_t>(index) < used.size() ? used[static_cast<size_t>(index)] : PMString();
    }
    int32_t GetMissingFontCount(bool includeStyles) const override
    {
        int32_t missing = 0;
        for (const PMString& name : Used(includeStyles)) {
            // A null answer counts as missing. A font that is found comes with a reference, which
            // has to be released here as just its existence matters.
            HostFont* font = HostFontManager::GetInstance().QueryFont(name);
            if (font == nullptr)
                ++missing;
            else
                font->Release();
        }
        return missing;
    }

private:
    // The family names of the text (each run's font), then of the styles.
    std::vector<PMString> Used(bool includeStyles) const
    {
        IDataBase* db = ::GetDataBase(this);
        std::vector<UID> families;
        // Keeps the order of first appearance and drops repeats. The search is linear, which suits
        // the few families of a document.
        auto add = [&families](UID family) {
            if (family != kInvalidUID && std::find(families.begin(), families.end(), family) == families.end())
                families.push_back(family);
        };
        // Queried from this object, as the story list is expected on the same document boss.
        InterfacePtr<IStoryList> stories(this, IID_ISTORYLIST);
        for (int32_t i = 0; stories && i < stories->Count(); ++i) {
            InterfacePtr<ITextModel> text(db, stories->GetNth(i), IID_ITEXTMODEL);
            InterfacePtr<IAttributeStrand> strand(text ? text->QueryStrand(kCharAttrStrandBoss) : nullptr);
            // Goes from run to run, not from character to character: the query sets length to what
            // is left of the run. With runs of 5 and 3 characters, at takes the values 0 and 5 and
            // the loop ends at 8.
            for (int32_t at = 0; strand && at < text->TotalLength();) {
                int32_t length = 1;
                InterfacePtr<ITextAttrUID> family(static_cast<ITextAttrUID*>(
                    strand->QueryAttributeAt(at, HostTextAttr::kFontFamily, IID_ITEXTATTRUID, &length)));
                if (family)
                    add(family->Get());
                // At least one character forward, so that a length of 0 cannot keep the loop in
                // place.
                at += std::max(1, length);
            }
        }
        if (includeStyles) {
            // Table and cell styles are not looked at for fonts.
            for (PMIID table : {IID_IPARASTYLENAMETABLE, IID_ICHARSTYLENAMETABLE}) {
                InterfacePtr<IStyleNameTable> styles(this, table);
                for (UID style : styles ? styles->GetStyles() : std::vector<UID>()) {
                    InterfacePtr<ITextAttributes> attributes(db, style, IID_ITEXTATTRIBUTES);
                    if (attributes)
                        add(FamilyOf(attributes->GetAttributes()));
                }
            }
        }
        // Names are read only now, once for each distinct family. Their order is that of the
        // families, so text fonts come before those that only styles use.
        std::vector<PMString> names;
        for (UID family : families)
            names.push_back(FamilyName(db, family));
        return names;
    }
};

// ---- Registration ----

enum : uint32_t {
    // The ids count up by one from the first. An entry put in between shifts the ids of those
    // after it, so add new ones at the end.
    kStyleInfoImpl = 0x7F02A0,
    kTextAttributesImpl,
    kStyleGroupHierarchyImpl,
    kStyleGroupInfoImpl,
    kStyleGroupManagerImpl,
    kParaStyleTableImpl,
    kCharStyleTableImpl,
    kTableStyleTableImpl,
    kCellStyleTableImpl,
    kSwatchNameImpl,
    kColorDataImpl,
    kSwatchListImpl,
    kFontFamilyNameImpl,
    kFontFamilyListImpl,
    kUsedFontListImpl,
};

// The persistent classes are those with a ReadWrite method; UsedFontListImpl has no state to store
// and is registered as plain.
constexpr auto P = ImplKind::kPersistent;
const ImplementationRecord kRecords[] = {
    MakeImplementationRecord<StyleInfoImpl, P>(kStyleInfoImpl, "StyleInfoImpl"),
    MakeImplementationRecord<TextAttributesImpl, P>(kTextAttributesImpl, "TextAttributesImpl"),
    MakeImplementationRecord<StyleGroupHierarchyImpl, P>(kStyleGroupHierarchyImpl, "StyleGroupHierarchyImpl"),
    MakeImplementationRecord<StyleGroupInfoImpl, P>(kStyleGroupInfoImpl, "StyleGroupInfoImpl"),
    MakeImplementationRecord<StyleGroupManagerImpl, P>(kStyleGroupManagerImpl, "StyleGroupManagerImpl"),
    MakeImplementationRecord<StyleNameTableImpl<1>, P>(kParaStyleTableImpl, "ParaStyleTableImpl"),
    MakeImplementationRecord<StyleNameTableImpl<0>, P>(kCharStyleTableImpl, "CharStyleTableImpl"),
    MakeImplementationRecord<StyleNameTableImpl<2>, P>(kTableStyleTableImpl, "TableStyleTableImpl"),
    MakeImplementationRecord<StyleNameTableImpl<3>, P>(kCellStyleTableImpl, "CellStyleTableImpl"),
    MakeImplementationRecord<SwatchNameImpl, P>(kSwatchNameImpl, "SwatchNameImpl"),
    MakeImplementationRecord<ColorDataImpl, P>(kColorDataImpl, "ColorDataImpl"),
    MakeImplementationRecord<SwatchListImpl, P>(kSwatchListImpl, "SwatchListImpl"),
    MakeImplementationRecord<FontFamilyNameImpl, P>(kFontFamilyNameImpl, "FontFamilyNameImpl"),
    MakeImplementationRecord<FontFamilyListImpl, P>(kFontFamilyListImpl, "FontFamilyListImpl"),
    MakeImplementationRecord<UsedFontListImpl, ImplKind::kPlain>(kUsedFontListImpl, "UsedFontListImpl"),
};

// The swatch "None" is no colour.
constexpr ClassID kNoneSwatchBoss{0x7F0123};

BossInterface I(PMIID iid, uint32_t impl) { return {iid, ImplementationID(impl)}; }

const PluginResources& Resources()
{
    // The first list defines new bosses, the second adds interfaces to the document boss. The
    // hierarchy implementation appears on three bosses and tells them apart by their class. The
    // "None" swatch has a name but no colour interface, which NewSwatchObject allows for.
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {
            {kStyleBoss,
             kInvalidClass,
             {I(IID_ISTYLEINFO, kStyleInfoImpl), I(IID_ITEXTATTRIBUTES, kTextAttributesImpl),
              I(IID_ISTYLEGROUPHIERARCHY, kStyleGroupHierarchyImpl)},
             "kStyleBoss"},
            {kStyleGroupBoss,
             kInvalidClass,
             {I(IID_ISTYLEGROUPINFO, kStyleGroupInfoImpl), I(IID_ISTYLEGROUPHIERARCHY, kStyleGroupHierarchyImpl)},
             "kStyleGroupBoss"},
            {kStyleGroupManagerBoss,
             kInvalidClass,
             {I(IID_ISTYLEGROUPMANAGER, kStyleGroupManagerImpl), I(IID_ISTYLEGROUPHIERARCHY, kStyleGroupHierarchyImpl)},
             "kStyleGroupManagerBoss"},
            {kPMColorBoss,
             kInvalidClass,
             {I(IID_ISWATCHNAME, kSwatchNameImpl), I(IID_ICOLORDATA, kColorDataImpl)},
             "kPMColorBoss"},
            {kNoneSwatchBoss, kInvalidClass, {I(IID_ISWATCHNAME, kSwatchNameImpl)}, "kNoneSwatchBoss"},
            {kFontFamilyBoss, kInvalidClass, {I(IID_IFONTFAMILYNAME, kFontFamilyNameImpl)}, "kFontFamilyBoss"},
        },
        {
            {kDocBoss,
             {I(IID_IPARASTYLENAMETABLE, kParaStyleTableImpl), I(IID_ICHARSTYLENAMETABLE, kCharStyleTableImpl),
              I(IID_ITABLESTYLENAMETABLE, kTableStyleTableImpl), I(IID_ICELLSTYLENAMETABLE, kCellStyleTableImpl),
              I(IID_ISWATCHLIST, kSwatchListImpl), I(IID_IFONTFAMILYLIST, kFontFamilyListImpl),
              I(IID_IUSEDFONTLIST, kUsedFontListImpl)}},
        }};
    return resources;
}

// The numbers must agree with the template arguments of StyleNameTableImpl in the records above.
// Any value other than 0, 1 and 2 leads to the cell styles.
PMIID TableOf(int32_t kind)
{
    switch (kind) {
    case 0:
        return IID_ICHARSTYLENAMETABLE;
    case 1:
        return IID_IPARASTYLENAMETABLE;
    case 2:
        return IID_ITABLESTYLENAMETABLE;
    default:
        return IID_ICELLSTYLENAMETABLE;
    }
}

// From the kind to the table on the document's root and on to its manager. This works once
// SetUpDocumentStyles has given the table its manager; callers test the result for null.
InterfacePtr<IStyleGroupManager> ManagerOf(IDataBase* db, int32_t kind)
{
    InterfacePtr<IStyleNameTable> table(RootRef(db), TableOf(kind));
    return InterfacePtr<IStyleGroupManager>(table ? table->GetStyleGroupManagerRef() : UIDRef::gNull,
                                            IID_ISTYLEGROUPMANAGER);
}

// Makes a swatch and lists it, without looking for its name and without a transaction of its own:
// both are left to the callers. The database needs a root object with a swatch list.
UID NewSwatchObject(IDataBase* db, ClassID classId, const PMString& name, int32_t space,
                    const std::vector<PMReal>& components)
{
    const UID swatch = db->NewUID(classId);
    InterfacePtr<ISwatchName> swatchName(db, swatch, IID_ISWATCHNAME);
    swatchName->SetSwatchName(name);
    InterfacePtr<IColorData> color(db, swatch, IID_ICOLORDATA);
    // A swatch class without a colour interface, such as "None", ignores the space and components
    // passed.
    if (color)
        color->SetColor(space, components);
    InterfacePtr<ISwatchList> list(RootRef(db), IID_ISWATCHLIST);
    list->AddSwatch(swatch);
    return swatch;
}

}  // namespace

namespace HostInternal {

// Reads a style's attributes without copying them. Null for a null pointer or another
// implementation of the interface. The pointer leads into the attributes object, so the caller
// must keep that object alive while using the list.
const AttributeBossList* StyleAttributeList(const ITextAttributes* attributes)
{
    const auto* implementation = dynamic_cast<const TextAttributesImpl*>(attributes);
    return implementation != nullptr ? &implementation->List() : nullptr;
}

UID DefaultStyle(IDataBase* db, int32_t kind)
{
    InterfacePtr<IStyleGroupManager> manager(ManagerOf(db, kind));
    return manager ? manager->GetDefaultStyleUID() : kInvalidUID;
}

// Fills a new document with its basic swatches and, for each kind of style, a manager and a
// default style. The order matters: the paragraph default refers to the black swatch, and a style
// can be made only after its table knows its manager. It adds without searching first, so it is
// meant to run once for a document.
void SetUpDocumentStyles(IDataBase* db)
{
    NewSwatchObject(db, kNoneSwatchBoss, PMString("None"), 0, {});
    NewSwatchObject(db, kPMColorBoss, PMString("Registration"), IColorData::kCMYK, {1, 1, 1, 1});
    NewSwatchObject(db, kPMColorBoss, PMString("Paper"), IColorData::kCMYK, {0, 0, 0, 0});
    const UID black = NewSwatchObject(db, kPMColorBoss, PMString("Black"), IColorData::kCMYK, {0, 0, 0, 1});
    // Indexed by kind. Two entries are called "[None]", which is no clash as character and cell
    // styles live in separate trees.
    const char* defaults[] = {"[None]", "[Basic Paragraph]", "[Basic Table]", "[None]"};
    for (int32_t kind = 0; kind < 4; ++kind) {
        const UID manager = db->NewUID(kStyleGroupManagerBoss);
        InterfacePtr<IStyleGroupManager> data(db, manager, IID_ISTYLEGROUPMANAGER);
        // The kind cannot be set through the interface, hence the cast to the class.
        if (auto* impl = dynamic_cast<StyleGroupManagerImpl*>(data.get()))
            impl->SetKind(kind);
        InterfacePtr<IStyleNameTable> table(RootRef(db), TableOf(kind));
        // Each table is a class of its own, so the cast has to match the kind. This must come
        // before NewStyle below, which would otherwise find no manager and answer kInvalidUID.
        if (kind == 0)
            dynamic_cast<StyleNameTableImpl<0>*>(table.get())->SetManager(manager);
        else if (kind == 1)
            dynamic_cast<StyleNameTableImpl<1>*>(table.get())->SetManager(manager);
        else if (kind == 2)
            dynamic_cast<StyleNameTableImpl<2>*>(table.get())->SetManager(manager);
        else
            dynamic_cast<StyleNameTableImpl<3>*>(table.get())->SetManager(manager);
        AttributeBossList attributes;
        // Only the paragraph default carries attributes, as the base for text that sets nothing
        // itself; the other three defaults start with an empty list.
        if (kind == 1) {
            const UID family = HostLayout::FontFamily(db, PMString("DejaVu Sans", PMString::kDontTranslateDuringCall));
            for (IPMUnknown* attribute : {HostNewUIDAttribute(HostTextAttr::kFontFamily, family),
                                          HostNewStringAttribute(HostTextAttr::kFontStyle, PMString("Book")),
                                          HostNewRealAttribute(HostTextAttr::kPointSize, 12),
                                          HostNewRealAttribute(HostTextAttr::kAutoLeading, 1.2),
                                          HostNewRealAttribute(HostTextAttr::kLeading, -9999),
                                          HostNewUIDAttribute(HostTextAttr::kFillColor, black),
                                          HostNewRealAttribute(HostTextAttr::kFillTint, 100)}) {
                // Takes charge of the newly made attribute and lets go of it at the end of each
                // round, after the list has applied it.
                InterfacePtr<IPMUnknown> held(attribute);
                attributes.ApplyAttribute(held);
            }
            attributes.ApplyAttributes(HostInternal::DefaultTextSettings());
        }
        // The first kInvalidUID puts the style at the top level of its tree, the second gives it
        // no based-on style.
        const UID style = HostLayout::NewStyle(db, kind, kInvalidUID,
                                               PMString(defaults[kind], PMString::kDontTranslateDuringCall),
                                               kInvalidUID, attributes);
        data->SetDefaultStyleUID(style);
    }
}

// A style of the source in the target: the style at the same path, else a
// copy (its groups made as needed, its based-on style resolved first).
UID CopyStyle(CopyResolver& resolver, UID style)
{
    IDataBase* source = resolver.source;
    IDataBase* target = resolver.target;
    InterfacePtr<IStyleInfo> info(source, style, IID_ISTYLEINFO);
    InterfacePtr<IStyleGroupHierarchy> node(source, style, IID_ISTYLEGROUPHIERARCHY);
    InterfacePtr<ITextAttributes> attributes(source, style, IID_ITEXTATTRIBUTES);
    // The kind selects the tree in the target. Without info the 1 has no effect, as the test below
    // returns then.
    InterfacePtr<IStyleGroupManager> manager(ManagerOf(target, info ? info->GetStyleKind() : 1));
    if (!info || !node || !attributes || !manager)
        return kInvalidUID;
    const PMString path = node->GetFullPath();
    // A style already at this path is used as it is, even if its attributes differ from the
    // source's. ImportStylesCmd, which wants them replaced, handles that case itself.
    if (const UID found = manager->FindByFullPath(path); found != kInvalidUID)
        return found;
    // A copy: first its groups, then the style below the last.
    UID parent = ::GetUID(manager);
    // The path is split at its separators: the parts A, B and C give three names, the last being
    // the style's and those before it its groups.
    std::vector<std::wstring> names;
    const std::wstring& text = path.GetWideString();
    for (size_t start = 0;;) {
        const size_t end = text.find(kStylePathSeparator, start);
        names.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    // Runs over the groups only: with A, B and C it handles A and B. The condition is written as i
    // + 1 < size so that nothing is subtracted from an unsigned number. A group that exists is
    // used, a missing one is made below the last.
    for (size_t i = 0; i + 1 < names.size(); ++i) {
        InterfacePtr<IStyleGroupHierarchy> parentNode(target, parent, IID_ISTYLEGROUPHIERARCHY);
        UID group = parentNode->FindChildByName(PMString(names[i]));
        // At the top level the parent is the manager itself, which NewStyleGroup expects as
        // kInvalidUID.
        if (group == kInvalidUID)
            group = HostLayout::NewStyleGroup(target, info->GetStyleKind(), parent == ::GetUID(manager) ? kInvalidUID : parent,
                                              PMString(names[i]));
        parent = group;
    }
    // The entry must exist before the Resolve calls below, as a chain of based-on styles can lead
    // back to this one. The real copy replaces it at the end.
    resolver.copies[style] = kInvalidUID;  // a style based on itself ends here
    const UID basedOn = info->GetBasedOn() == kInvalidUID ? kInvalidUID : resolver.Resolve(info->GetBasedOn());
    AttributeBossList list = attributes->GetAttributes();
    // The attributes refer to fonts and swatches by UIDs of the source, which mean nothing in the
    // target until they are mapped.
    list.RemapUIDs([&resolver](UID uid) { return resolver.Resolve(uid); });
    const UID copy = HostLayout::NewStyle(target, info->GetStyleKind(),
                                          parent == ::GetUID(manager) ? kInvalidUID : parent,
                                          PMString(names.back()), basedOn, list);
    // Later references to this style now lead to the one copy.
    resolver.copies[style] = copy;
    return copy;
}

UID CopySwatch(CopyResolver& resolver, UID swatch)
{
    InterfacePtr<ISwatchName> name(resolver.source, swatch, IID_ISWATCHNAME);
    InterfacePtr<ISwatchList> list(RootRef(resolver.target), IID_ISWATCHLIST);
    if (!name || !list)
        return kInvalidUID;
    // The name alone decides. A swatch of the same name in the target is used even if its colour
    // differs, so copied text can take on the target's colour.
    if (const UIDRef found = list->FindSwatch(name->GetSwatchName()); found != UIDRef::gNull)
        return found.GetUID();
    InterfacePtr<IColorData> color(resolver.source, swatch, IID_ICOLORDATA);
    // The copy gets the class of the original, so a swatch without colour data stays one; the 0
    // and the empty list are ignored for it.
    return NewSwatchObject(resolver.target, resolver.source->GetClass(swatch), name->GetSwatchName(),
                           color ? color->GetColorSpace() : 0, color ? color->GetColorData() : std::vector<PMReal>());
}

UID CopyFontFamily(CopyResolver& resolver, UID family)
{
    // Families are matched by name, so the copy shares an entry that the target already has.
    return HostLayout::FontFamily(resolver.target, FamilyName(resolver.source, family));
}

}  // namespace HostInternal

namespace HostLayout {

// Adds a style to the tree of its kind. A group of kInvalidUID means the top level. It answers
// kInvalidUID for an empty name, an unknown parent, a parent that is itself a style, or a name
// already used below that parent. These tests come before the transaction, so a refused call
// changes nothing.
UID NewStyle(IDataBase* db, int32_t kind, UID group, const PMString& name, UID basedOn,
             const AttributeBossList& attributes)
{
    InterfacePtr<IStyleGroupManager> manager(ManagerOf(db, kind));
    if (!manager || name.IsEmpty())
        return kInvalidUID;
    const UID parent = group == kInvalidUID ? ::GetUID(manager) : group;
    InterfacePtr<IStyleGroupHierarchy> parentNode(db, parent, IID_ISTYLEGROUPHIERARCHY);
    if (!parentNode || parentNode->GetNodeKind() == IStyleGroupHierarchy::kStyle
        || parentNode->FindChildByName(name) != kInvalidUID)
        return kInvalidUID;
    // The new object, its data and its place in the tree are written in one transaction, whose
    // result is the UID that the function returns.
    return InTransaction(db, [&] {
        const UID style = db->NewUID(kStyleBoss);
        InterfacePtr<IStyleInfo> info(db, style, IID_ISTYLEINFO);
        info->SetName(name);
        info->SetStyleKind(kind);
        info->SetBasedOn(basedOn);
        InterfacePtr<ITextAttributes> list(db, style, IID_ITEXTATTRIBUTES);
        list->SetAttributes(attributes);
        InterfacePtr<IStyleGroupHierarchy> node(db, style, IID_ISTYLEGROUPHIERARCHY);
        // Both directions of the link are needed: GetFullPath climbs by the parent, while searches
        // and lists go down by the children.
        node->SetParentUID(parent);
        parentNode->AddChild(style);
        return style;
    });
}

// Works like NewStyle, with the same tests, but for a group. The kind is used only to find the
// tree's top level and is not stored in the group.
UID NewStyleGroup(IDataBase* db, int32_t kind, UID parentGroup, const PMString& name)
{
    InterfacePtr<IStyleGroupManager> manager(ManagerOf(db, kind));
    if (!manager || name.IsEmpty())
        return kInvalidUID;
    const UID parent = parentGroup == kInvalidUID ? ::GetUID(manager) : parentGroup;
    InterfacePtr<IStyleGroupHierarchy> parentNode(db, parent, IID_ISTYLEGROUPHIERARCHY);
    if (!parentNode || parentNode->GetNodeKind() == IStyleGroupHierarchy::kStyle
        || parentNode->FindChildByName(name) != kInvalidUID)
        return kInvalidUID;
    return InTransaction(db, [&] {
        const UID group = db->NewUID(kStyleGroupBoss);
        InterfacePtr<IStyleGroupInfo> info(db, group, IID_ISTYLEGROUPINFO);
        info->SetName(name);
        InterfacePtr<IStyleGroupHierarchy> node(db, group, IID_ISTYLEGROUPHIERARCHY);
        node->SetParentUID(parent);
        // Listed last, after its name and parent are set, so that the group is complete when it
        // becomes reachable from above.
        parentNode->AddChild(group);
        return group;
    });
}

// Adds an RGB swatch under a name that is not yet taken; an empty or used name gives kInvalidUID,
// not the existing swatch. The values are stored as passed, and GetRGB gives them back unchanged.
UID NewColorSwatch(IDataBase* db, const PMString& name, PMReal red, PMReal green, PMReal blue)
{
    InterfacePtr<ISwatchList> list(RootRef(db), IID_ISWATCHLIST);
    if (!list || name.IsEmpty() || list->FindSwatch(name) != UIDRef::gNull)
        return kInvalidUID;
    return InTransaction(db, [&] { return NewSwatchObject(db, kPMColorBoss, name, IColorData::kRGB, {red, green, blue}); });
}

UID FontFamily(IDataBase* db, const PMString& name)
{
    InterfacePtr<IFontFamilyList> list(RootRef(db), IID_IFONTFAMILYLIST);
    if (!list || name.IsEmpty())
        return kInvalidUID;
    const UID found = list->FindFamily(name);
    // A family already listed is answered without a transaction, so a mere lookup changes nothing
    // in the document. FindOrAddFamily searches again inside the transaction and then adds the
    // name.
    return found != kInvalidUID ? found : InTransaction(db, [&] { return list->FindOrAddFamily(name); });
}

}  // namespace HostLayout

void RegisterHostStyles(HostObjectModel& model) { RegisterHostPart(model, Resources(), kRecords, std::size(kRecords)); }

// The implementations of a swatch's name and colour, for the commands that
// carry them as data.
ImplementationID HostSwatchNameImplementation() { return ImplementationID(kSwatchNameImpl); }
ImplementationID HostColorDataImplementation() { return ImplementationID(kColorDataImpl); }

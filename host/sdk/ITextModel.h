#pragma once

// Text: a story's text model with its attribute strands and owned items,
// the frame list that threads its frames, the text commands, the text
// utility, and the values of text attributes.
//
// A story's text always ends with a paragraph return (kTextChar_CR), which
// counts in its length. The character strand and the paragraph strand hold
// runs: each run is a style (its UID; kInvalidUID for no character style)
// and an attribute list of local overrides. Paragraph runs cover whole
// paragraphs. Owned items (inline objects, table frames, the plug-ins' own
// kinds) sit at their anchor characters.
//
// Edits change the model only inside a command or transaction (undo keeps
// the state before it). The commands of ITextModelCmds are the way for
// callers; the editing calls of ITextModel are what those commands run.

#include "AttributeBossList.h"
#include "HostGeometry.h"
#include "HostLayoutIDs.h"
#include "IAttrReport.h"
#include "IPMUnknown.h"
#include "PMString.h"
#include "UIDRef.h"

#include <string>
#include <vector>

class ICommand;
class IFrameList;
class IAttributeStrand;

struct OwnedItemData {
    int32_t at = 0;  // index of the anchor character
    UID uid;
    ClassID classId;
};
using OwnedItemDataList = std::vector<OwnedItemData>;

// A story (interface 0x202).
class ITextModel : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITEXTMODEL;

    virtual int32_t TotalLength() const = 0;
    // The length of the primary thread, the text the frames show: the whole
    // text unless the story has threads of other texts after it
    // (ITextStoryThread.h).
    virtual int32_t GetPrimaryStoryThreadSpan() const = 0;
    // The text of the range (clipped to the story).
    virtual std::wstring CopyRange(int32_t start, int32_t length) const = 0;
    // The character at the index, 0 outside the story.
    virtual wchar_t GetChar(int32_t index) const = 0;
    // The first index of the paragraph holding the index, and the index
    // after its return.
    virtual int32_t GetParagraphStart(int32_t index) const = 0;
    virtual int32_t GetParagraphEnd(int32_t index) const = 0;

    virtual IFrameList* QueryFrameList() const = 0;
    // kCharAttrStrandBoss or kParaAttrStrandBoss; referenced.
    virtual IAttributeStrand* QueryStrand(ClassID strand, PMIID interfaceId = IID_IATTRIBUTESTRAND) const = 0;

    // The owned items whose anchors lie in [start, end), in text order.
    virtual OwnedItemDataList GetOwnedItems(int32_t start, int32_t end) const = 0;
    virtual UID GetOwnedItemAt(int32_t index) const = 0;
    // The index of the owned item's anchor, -1 when the story lacks it.
    virtual int32_t GetOwnedItemIndex(UID item) const = 0;

    // Editing (inside a command or transaction). Indexes past the final
    // return, or a range that would delete it, fail with false.
    // Inserted text takes the character attributes of the character before
    // it (of the first character at the start) and joins the paragraph it
    // lands in.
    virtual bool Insert(int32_t position, const std::wstring& text) = 0;
    // Removes the range; owned items anchored in it are deleted with their
    // objects.
    virtual bool Delete(int32_t position, int32_t length) = 0;
    virtual bool Replace(int32_t position, int32_t length, const std::wstring& text) = 0;
    // Inserts the anchor character with the owned item at the position.
    virtual bool InsertOwnedItem(int32_t position, wchar_t anchor, UID item) = 0;
    // Moves the anchor character at `from` (with its owned item, which is
    // kept) so that it stands in front of the character now at `to`. False
    // when `from` holds no owned item or `to` is not in the story.
    virtual bool MoveOwnedItem(int32_t from, int32_t to) = 0;
    // Applies the attributes as local overrides of the range's runs (the
    // paragraph strand widens the range to whole paragraphs).
    virtual bool ApplyAttributes(int32_t start, int32_t length, const AttributeBossList& attributes,
                                 ClassID strand) = 0;
    virtual bool RemoveAttributes(int32_t start, int32_t length, const std::vector<ClassID>& classes,
                                  ClassID strand) = 0;
    virtual bool ApplyStyle(int32_t start, int32_t length, UID style, ClassID strand) = 0;
    // Removes every local override of the range.
    virtual bool ClearOverrides(int32_t start, int32_t length, ClassID strand) = 0;
};

// The runs of one strand (interface 0x20A).
class IAttributeStrand : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IATTRIBUTESTRAND;
    virtual ClassID GetStrandClass() const = 0;
    virtual int32_t GetRunCount() const = 0;
    // The run holding the index: its start and length.
    virtual int32_t GetRunStart(int32_t index) const = 0;
    // The characters from the index to the run's end.
    virtual int32_t GetRunLength(int32_t index) const = 0;
    virtual UID GetStyleUID(int32_t index, int32_t* runLength = nullptr) const = 0;
    virtual AttributeBossList GetLocalOverrides(int32_t index, int32_t* runLength = nullptr) const = 0;
    // The attribute of the class that applies at the index: the local
    // override, else the style's (through its based-on chain), else the
    // document's default style's; referenced, null when none sets it. The
    // readers of one stored value share its object: read it, and put a
    // changed value in an object of one's own.
    virtual IPMUnknown* QueryAttributeAt(int32_t index, ClassID attributeClass, PMIID interfaceId,
                                         int32_t* runLength = nullptr) const = 0;
    // The first index in [start, end) from which the run's attribute of
    // the class equals the value exactly; -1 when none.
    virtual int32_t FindAttribute(ClassID attributeClass, const IPMUnknown* value, int32_t start, int32_t end,
                                  int32_t* length = nullptr) const = 0;
};

// The frames a story's text flows through (on the story): frame columns in
// thread order, with the text each shows.
class IFrameList : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IFRAMELIST;
    virtual UID GetTextModelUID() const = 0;
    virtual int32_t GetFrameCount() const = 0;
    virtual UID GetNthFrameUID(int32_t index) const = 0;
    virtual int32_t GetFrameIndex(UID column) const = 0;
    virtual int32_t GetTextStart(int32_t index) const = 0;
    virtual int32_t GetTextSpan(int32_t index) const = 0;
    // Text does not fit the frames (the final return excepted).
    virtual bool IsOverset() const = 0;
    // Threading (the multi-column item's columns, at an index; -1 appends).
    virtual void InsertColumns(const std::vector<UID>& columns, int32_t index) = 0;
    virtual void RemoveColumn(UID column) = 0;
};

// Text commands of a story (interface 0x2FE). Each answers a new command,
// referenced, to process (CmdUtils::ProcessCommand); it fails when the
// story is locked or the range is not in the story.
class ITextModelCmds : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITEXTMODELCMDS;
    virtual ICommand* InsertCmd(int32_t position, const std::wstring& text) const = 0;
    // `flags` is the caller's; the stand-in keeps no use for it.
    virtual ICommand* DeleteCmd(int32_t position, int32_t length, int16_t flags = 0) const = 0;
    virtual ICommand* ReplaceCmd(int32_t position, int32_t length, const std::wstring& text) const = 0;
    // Several replacements at once, applied from the last to the first
    // (each range as the text was before the command).
    struct Replacement {
        int32_t position;
        int32_t length;
        std::wstring text;
    };
    virtual ICommand* ReplaceCmd(const std::vector<Replacement>& replacements) const = 0;
    virtual ICommand* ApplyCmd(int32_t start, int32_t length, const AttributeBossList& attributes,
                               ClassID strand) const = 0;
    virtual ICommand* RemoveAttributesCmd(int32_t start, int32_t length, const std::vector<ClassID>& classes,
                                          ClassID strand) const = 0;
    virtual ICommand* ApplyStyleCmd(int32_t start, int32_t length, UID style, ClassID strand) const = 0;
    virtual ICommand* ClearOverridesCmd(int32_t start, int32_t length, ClassID strand) const = 0;
    virtual ICommand* InsertOwnedItemCmd(int32_t position, wchar_t anchor, UID item) const = 0;
    virtual ICommand* MoveOwnedItemCmd(int32_t from, int32_t to) const = 0;
};

// Text utilities (interface 0x28A).
class ITextUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITEXTUTILS;
    virtual OwnedItemDataList GetOwnedItems(const UIDRef& story, int32_t start, int32_t end) const = 0;
    virtual bool IsOverset(const IFrameList* frames) const = 0;
    // The text frame (spline item) whose column shows the index, the null
    // reference when the text is overset there.
    virtual UIDRef GetFrameOfIndex(const UIDRef& story, int32_t index) const = 0;
    // The adornments that the reports (IAttrReport) of the local overrides
    // of the character run at the index ask for, in the order of their
    // priorities; and the overrides' descriptions, one after the other.
    virtual std::vector<TextAdornmentRequest> GetRunAdornments(const UIDRef& story, int32_t index) const = 0;
    virtual PMString DescribeRunAttributes(const UIDRef& story, int32_t index) const = 0;
};

// ---- Values of text attributes ----

class ITextAttrUID : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITEXTATTRUID;
    virtual UID Get() const = 0;
    virtual void Set(UID value) = 0;
};

class ITextAttrRealNumber : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITEXTATTRREAL;
    virtual PMReal Get() const = 0;
    virtual void Set(PMReal value) = 0;
};

class ITextAttrInt32 : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITEXTATTRINT;
    virtual int32_t Get() const = 0;
    virtual void Set(int32_t value) = 0;
};

class ITextAttrInt16 : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITEXTATTRINT16;
    virtual int16_t Get() const = 0;
    virtual void Set(int16_t value) = 0;
};

class ITextAttrPair : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITEXTATTRPAIR;
    virtual int32_t GetFirst() const = 0;
    virtual int32_t GetSecond() const = 0;
    virtual void Set(int32_t first, int32_t second) = 0;
};

class ITextAttrBoolean : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITEXTATTRBOOL;
    virtual bool Get() const = 0;
    virtual void Set(bool value) = 0;
};

class ITextAttrString : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITEXTATTRSTRING;
    virtual PMString Get() const = 0;
    virtual void Set(const PMString& value) = 0;
};

// A tab stop: position, alignment (0 left, 1 centre, 2 right, 3 on a
// character), a leader of at most eight UTF-16 code units and the
// character a tab of alignment 3 aligns on.
struct TabStop {
    enum Alignment { kLeft = 0, kCenter = 1, kRight = 2, kCharacter = 3 };
    PMReal position = 0;
    int32_t alignment = kLeft;
    std::wstring leader;
    wchar_t alignOn = L'.';
    // Keeps the leader's first eight UTF-16 code units (a pair is not cut).
    void SetLeader(const std::wstring& text);
    friend bool operator==(const TabStop&, const TabStop&) = default;
};

// The tab stops of a paragraph, ordered by position.
class TabStopTable {
public:
    int32_t Count() const { return static_cast<int32_t>(fStops.size()); }
    const TabStop& operator[](int32_t index) const { return fStops[static_cast<size_t>(index)]; }
    // Puts the stop in position order (after stops of the same position).
    void Insert(const TabStop& stop);
    friend bool operator==(const TabStopTable&, const TabStopTable&) = default;

private:
    std::vector<TabStop> fStops;
};

class ITextAttrTabStops : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITEXTATTRTABSTOPS;
    virtual TabStopTable Get() const = 0;
    virtual void Set(const TabStopTable& value) = 0;
};

// One OpenType feature: its four-byte tag (first character in the low
// byte) and its value.
struct OneOTFeature {
    uint32_t tag = 0;
    int32_t value = 0;
    friend bool operator==(const OneOTFeature&, const OneOTFeature&) = default;
};
using OTFeatureList = std::vector<OneOTFeature>;

class ITextAttrOTFeatures : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITEXTATTROTFEATURES;
    virtual OTFeatureList Get() const = 0;
    virtual void Set(const OTFeatureList& value) = 0;
};

// The formatting in force along a story (interface 0x233 on the story).
// There is no composition: what is in force is what the runs hold (the
// character run's override, its character style, the paragraph run's
// override, its paragraph style, the document's default paragraph style).
class IComposeScanner : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ICOMPOSESCANNER;
    // The attribute of the class in force at `start` (the range's first
    // run); referenced, null when nothing sets it; shared, as the strand's.
    virtual IPMUnknown* QueryAttributeAt(int32_t start, int32_t end, ClassID attributeClass,
                                         PMIID interfaceId) const = 0;
    // The characters from the index over which neither strand's run
    // changes; 0 outside the story.
    virtual int32_t GetRunLength(int32_t index) const = 0;
    // The font style in force at the index as flags: 2 bold, 1 italic
    // (from the style's name: "Bold", "Italic", "Oblique").
    virtual int32_t GetFontStyleBits(int32_t index) const = 0;
};

// A composed line of a story: the characters it shows, the frame column
// that shows it, whether the line ends in a hyphen the host added (at a
// discretionary hyphen), and its break kind: for a line ending in a
// paragraph return, the paragraph's start position (kStartParagraph: 0
// anywhere, 1 next column, 2 next page, 3 and 4 next frame, 5 next even
// page), else 0.
struct ComposedLine {
    int32_t start = 0;
    int32_t count = 0;
    UID column;
    bool hyphenated = false;
    int32_t breakKind = 0;
    friend bool operator==(const ComposedLine&, const ComposedLine&) = default;
};

// The lines of a story (interface 0x7F0092 on the story). Each frame column
// shows its part of the text (IFrameList) broken into lines to the width
// of the column: at paragraph returns and forced line breaks, else after
// the last space, hard hyphen or discretionary hyphen that lets the line
// fit, measured with the font manager's advance widths of each run's font
// and point size. A word wider than the column is cut where it no longer
// fits. Overset text has no lines. The lines are composed when asked for,
// so they always follow the text.
class IComposedLines : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ICOMPOSEDLINES;
    // The lines holding any character of [start, end), in text order.
    virtual std::vector<ComposedLine> GetLines(int32_t start, int32_t end) const = 0;
};

// A footnote: its reference in the text is an owned item of class
// kFootnoteReferenceBoss at a U+0004 anchor character. The footnotes of a
// story are numbered from 1 in text order; both markers show the number.
class IFootnoteReference : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IFOOTNOTEREFERENCE;
    enum MarkerKind { kReferenceMarker = 0, kFootnoteMarker = 1 };
    // The marker's text; empty when the reference is no longer in a story.
    virtual PMString GetMarkerText(int32_t kind) const = 0;
};

// The host's text attribute classes (each with one value interface of the
// kind named).
namespace HostTextAttr {
inline constexpr ClassID kFontFamily{0x1B2B};      // UID of a font family
inline constexpr ClassID kFontStyle{0x1B02};       // string
inline constexpr ClassID kPointSize{0x1B03};       // real
inline constexpr ClassID kAutoLeading{0x1B1A};     // real, the share of the point size
inline constexpr ClassID kLeading{0x1B1B};         // real, -9999 for automatic
inline constexpr ClassID kKerningMethod{0x1B07};   // int (class id)
inline constexpr ClassID kTracking{0x1B0B};        // real
inline constexpr ClassID kCapitalization{0x1B11};  // int
inline constexpr ClassID kPosition{0x1B3C};        // int
inline constexpr ClassID kUnderline{0x1B2A};       // int
inline constexpr ClassID kLigatures{0x1B08};       // bool
inline constexpr ClassID kNoBreak{0x1B24};         // bool
inline constexpr ClassID kStrikethrough{0x1B3D};   // bool
inline constexpr ClassID kHorizontalScale{0x1B06}; // real
inline constexpr ClassID kVerticalScale{0x1B15};   // real
inline constexpr ClassID kBaselineShift{0x1B10};   // real
inline constexpr ClassID kSkewAngle{0x1B4B};       // real
inline constexpr ClassID kLanguage{0x1B1D};        // UID
inline constexpr ClassID kFillColor{0x1B01};       // UID of a swatch
inline constexpr ClassID kFillTint{0x1B42};        // real
inline constexpr ClassID kAlignment{0x1B7E};       // int
inline constexpr ClassID kLeftIndent{0x1B16};      // real
inline constexpr ClassID kRightIndent{0x1B17};     // real
inline constexpr ClassID kFirstLineIndent{0x1B18}; // real
inline constexpr ClassID kSpaceBefore{0x1B26};     // real
inline constexpr ClassID kSpaceAfter{0x1B27};      // real
inline constexpr ClassID kListLevel{0x1A418};      // int16
inline constexpr ClassID kStartParagraph{0x1B37};  // int, a paragraph's start position
// The stand-in's own classes for settings the plug-ins read but never name
// by number: the paragraph border and the colours, tints and overprints of
// the paragraph rules.
inline constexpr ClassID kParagraphBorder{0x7F0A00};       // bool
inline constexpr ClassID kParagraphBorderColor{0x7F0A01};  // UID of a swatch
inline constexpr ClassID kRuleAboveColor{0x7F0A02};        // UID of a swatch
inline constexpr ClassID kRuleAboveTint{0x7F0A03};         // real
inline constexpr ClassID kRuleAboveOverprint{0x7F0A04};    // bool
inline constexpr ClassID kRuleAboveGapColor{0x7F0A05};     // UID of a swatch
inline constexpr ClassID kRuleAboveGapTint{0x7F0A06};      // real
inline constexpr ClassID kRuleAboveGapOverprint{0x7F0A07}; // bool
inline constexpr ClassID kRuleBelowColor{0x7F0A08};
inline constexpr ClassID kRuleBelowTint{0x7F0A09};
inline constexpr ClassID kRuleBelowOverprint{0x7F0A0A};
inline constexpr ClassID kRuleBelowGapColor{0x7F0A0B};
inline constexpr ClassID kRuleBelowGapTint{0x7F0A0C};
inline constexpr ClassID kRuleBelowGapOverprint{0x7F0A0D};
}  // namespace HostTextAttr

// A new attribute of a host class with its value; referenced as
// IPMUnknown, null for a class of another value kind.
IPMUnknown* HostNewRealAttribute(ClassID attributeClass, PMReal value);
IPMUnknown* HostNewIntAttribute(ClassID attributeClass, int32_t value);
IPMUnknown* HostNewInt16Attribute(ClassID attributeClass, int16_t value);
IPMUnknown* HostNewBoolAttribute(ClassID attributeClass, bool value);
IPMUnknown* HostNewUIDAttribute(ClassID attributeClass, UID value);
IPMUnknown* HostNewStringAttribute(ClassID attributeClass, const PMString& value);

// Attribute lists and the host's text attribute classes.

#include "AttributeBossList.h"
#include "HostBoss.h"
#include "HostLayoutInternal.h"
#include "HostMemStream.h"
#include "HostSession.h"
#include "ITableModel.h"
#include "ITextModel.h"

#include <algorithm>

namespace {

// The kind ties three places together: the table gives one to each class, ValueInterface turns it
// into the interface and implementation the class is registered with, and NewAttribute refuses a
// value of another kind. A new kind needs a case in ValueInterface, a value implementation and a
// record in kRecords.
enum class ValueKind { kReal, kInt, kInt16, kBool, kUID, kString, kPair, kTabStops, kOTFeatures, kGradient };

// One row of the table. Resources registers a class from each row, so a row added here is enough
// to make a class of an existing kind creatable.
struct AttributeClass {
    ClassID classId;
    ValueKind kind;
};

// Short names keep the table rows narrow. Tab stops, OpenType features and gradients have few rows
// and are written out in full there.
constexpr auto R = ValueKind::kReal;
constexpr auto N = ValueKind::kInt;
constexpr auto S16 = ValueKind::kInt16;
constexpr auto B = ValueKind::kBool;
constexpr auto U = ValueKind::kUID;
constexpr auto T = ValueKind::kString;
constexpr auto P2 = ValueKind::kPair;
constexpr ClassID C(uint32_t id) { return ClassID(id); }

// The host's attribute classes and the kind of their value. Character and
// paragraph formatting, underline and strikethrough settings, rules, tabs,
// bullets and numbering: every one a stored value of the runs.
const AttributeClass kAttributeClasses[] = {
    // Character formatting.
    {HostTextAttr::kFontFamily, U}, {HostTextAttr::kFontStyle, T}, {HostTextAttr::kPointSize, R},
    {HostTextAttr::kAutoLeading, R}, {HostTextAttr::kLeading, R}, {HostTextAttr::kKerningMethod, N},
    {C(6931), R},  // kerning amount
    {HostTextAttr::kTracking, R}, {HostTextAttr::kCapitalization, N}, {HostTextAttr::kPosition, N},
    {HostTextAttr::kUnderline, N}, {HostTextAttr::kLigatures, B}, {HostTextAttr::kNoBreak, B},
    {HostTextAttr::kStrikethrough, B}, {HostTextAttr::kHorizontalScale, R}, {HostTextAttr::kVerticalScale, R},
    {HostTextAttr::kBaselineShift, R}, {HostTextAttr::kSkewAngle, R}, {HostTextAttr::kLanguage, U},
    {HostTextAttr::kFillColor, U}, {HostTextAttr::kFillTint, R}, {C(17070), ValueKind::kOTFeatures},
    // Underline: weight, offset, type, colour, tint, overprint, gap tint, gap overprint.
    {C(7060), R}, {C(7057), R}, {C(7061), P2}, {C(7053), U}, {C(7059), R}, {C(7058), B}, {C(7056), R}, {C(7055), B},
    // Strikethrough, the same.
    {C(7070), R}, {C(7066), R}, {C(7069), P2}, {C(7062), U}, {C(7068), R}, {C(7067), B}, {C(7065), R}, {C(7064), B},
    // Paragraph formatting.
    {HostTextAttr::kAlignment, N}, {HostTextAttr::kLeftIndent, R}, {HostTextAttr::kRightIndent, R},
    {HostTextAttr::kFirstLineIndent, R}, {C(7013), R}, {HostTextAttr::kSpaceBefore, R},
    {HostTextAttr::kSpaceAfter, R}, {C(6925), S16}, {C(6926), S16},  // drop-cap characters, lines
    {C(16998), N}, {C(16997), B},                                     // baseline grid: mode, first line only
    {C(7027), N},                                                     // balance ragged lines
    {HostTextAttr::kParagraphBorder, B}, {HostTextAttr::kParagraphBorderColor, U},
    // Hyphenation.
    {C(6943), N}, {C(6947), S16}, {C(6944), S16}, {C(6945), S16}, {C(6932), S16}, {C(6949), R}, {C(6946), B},
    {C(7016), B}, {C(7045), B},
    // Justification: word spacing, letter spacing, glyph scaling (minimum, desired, maximum), single word.
    {C(6959), R}, {C(6957), R}, {C(6958), R}, {C(6962), R}, {C(6960), R}, {C(6961), R}, {C(6965), R}, {C(6963), R},
    {C(6964), R}, {C(7019), N},
    // Keep options.
    {C(6969), S16}, {C(6970), S16}, {C(6971), S16}, {C(6968), B}, {C(6967), N}, {C(6976), B},
    // Span columns: kind, columns, space before, after, inside and outside gutter.
    {C(7101), S16}, {C(7102), S16}, {C(7107), R}, {C(7108), R}, {C(7103), R}, {C(7104), R},
    // Rules above and below: on, type, width, weight, offset, left and right indent.
    {C(7004), B}, {C(7025), P2}, {C(6994), N}, {C(6989), R}, {C(6991), R}, {C(6992), R}, {C(6993), R},
    {C(7005), B}, {C(7026), P2}, {C(7001), N}, {C(6996), R}, {C(6998), R}, {C(6999), R}, {C(7000), R},
    // Their colour, tint, overprint, gap colour, gap tint, gap overprint.
    {HostTextAttr::kRuleAboveColor, U}, {HostTextAttr::kRuleAboveTint, R}, {HostTextAttr::kRuleAboveOverprint, B},
    {HostTextAttr::kRuleAboveGapColor, U}, {HostTextAttr::kRuleAboveGapTint, R},
    {HostTextAttr::kRuleAboveGapOverprint, B}, {HostTextAttr::kRuleBelowColor, U},
    {HostTextAttr::kRuleBelowTint, R}, {HostTextAttr::kRuleBelowOverprint, B}, {HostTextAttr::kRuleBelowGapColor, U},
    {HostTextAttr::kRuleBelowGapTint, R}, {HostTextAttr::kRuleBelowGapOverprint, B},
    {C(6953), ValueKind::kTabStops},
    // Bullets and numbering.
    {C(107521), N}, {C(107526), P2}, {C(107551), U}, {C(107540), T}, {C(107539), U}, {C(107556), T},
    {HostTextAttr::kListLevel, S16}, {C(107531), N}, {C(107555), T}, {C(107552), U}, {C(107545), B},
    {C(107527), N}, {C(107549), B}, {C(107550), N}, {C(107554), N},
    // Tables: header and footer, properties, borders (weight, type, colour,
    // tint, overprint, gap colour, gap tint, gap overprint), spacings.
    {C(66570), B}, {C(66571), B}, {C(66569), N}, {C(66568), N}, {C(66641), U}, {C(66648), B}, {C(66640), U},
    {C(66647), B}, {C(66642), U}, {C(46641), N}, {C(46723), N}, {C(66643), U}, {C(66649), B}, {C(66644), U},
    {C(66650), B}, {C(66574), N},
    {C(46675), R}, {C(46677), P2}, {C(46676), U}, {C(46764), R}, {C(46782), B}, {C(66601), U}, {C(66584), R}, {C(66618), B},
    {C(46678), R}, {C(46680), P2}, {C(46679), U}, {C(46765), R}, {C(46783), B}, {C(66602), U}, {C(66585), R}, {C(66619), B},
    {C(46681), R}, {C(46683), P2}, {C(46682), U}, {C(46766), R}, {C(46784), B}, {C(66603), U}, {C(66586), R}, {C(66620), B},
    {C(46684), R}, {C(46686), P2}, {C(46685), U}, {C(46767), R}, {C(46785), B}, {C(66604), U}, {C(66587), R}, {C(66621), B},
    {C(46690), R}, {C(46691), R},
    // Rows and columns: dimensions and keeps.
    {C(46751), N}, {C(46604), R}, {C(46702), R}, {C(46703), R}, {C(46753), N}, {C(66567), N},
    {C(46605), R}, {C(46815), R}, {C(46816), R},
    // Column and row strokes (colour, gap colour, gap overprint, gap tint, overprint, tint, type, weight).
    {C(46648), U}, {C(66600), U}, {C(66617), B}, {C(66583), R}, {C(46795), B}, {C(46777), R}, {C(46688), P2}, {C(46647), R},
    {C(46645), U}, {C(66599), U}, {C(66616), B}, {C(66582), R}, {C(46794), B}, {C(46776), R}, {C(46687), P2}, {C(46644), R},
    // Alternating fills (two counts, then colour, integer, overprint, tint twice).
    {C(46744), N}, {C(46743), N}, {C(46719), U}, {C(46721), N}, {C(46788), B}, {C(46770), R},
    {C(46720), U}, {C(46722), N}, {C(46789), B}, {C(46771), R},
    {C(46742), N}, {C(46741), N}, {C(46715), U}, {C(46717), N}, {C(46786), B}, {C(46768), R},
    {C(46716), U}, {C(46718), N}, {C(46787), B}, {C(46769), R},
    // Alternating strokes (two counts, then colour, integer, gap colour, gap
    // overprint, gap tint, overprint, tint, type, weight twice).
    {C(46821), N}, {C(46820), N},
    {C(46730), U}, {C(46732), N}, {C(66607), U}, {C(66624), B}, {C(66590), R}, {C(46792), B}, {C(46774), R}, {C(46734), P2}, {C(46738), R},
    {C(46731), U}, {C(46733), N}, {C(66608), U}, {C(66625), B}, {C(66591), R}, {C(46793), B}, {C(46775), R}, {C(46735), P2}, {C(46739), R},
    {C(46819), N}, {C(46818), N},
    {C(46724), U}, {C(46726), N}, {C(66605), U}, {C(66622), B}, {C(66588), R}, {C(46790), B}, {C(46772), R}, {C(46728), P2}, {C(46736), R},
    {C(46725), U}, {C(46727), N}, {C(66606), U}, {C(66623), B}, {C(66589), R}, {C(46791), B}, {C(46773), R}, {C(46729), P2}, {C(46737), R},
    // Cells: properties, priorities, insets, vertical justification, first baseline.
    {C(46709), R}, {C(46817), N}, {C(46640), N}, {C(46814), B}, {C(66659), U},
    {C(46843), N}, {C(46844), N}, {C(46841), N}, {C(46842), N}, {C(46805), B}, {C(46806), B},
    {C(46635), R}, {C(46636), R}, {C(46637), R}, {C(46638), R}, {C(46711), N}, {C(46712), R}, {C(46710), N}, {C(46802), R},
    // Cell edges top, left, bottom, right and the diagonal lines.
    {C(46663), R}, {C(46671), P2}, {C(46666), U}, {C(46762), R}, {C(46780), B}, {C(66594), U}, {C(66577), R}, {C(66611), B},
    {C(46661), R}, {C(46669), P2}, {C(46665), U}, {C(46760), R}, {C(46778), B}, {C(66592), U}, {C(66575), R}, {C(66609), B},
    {C(46664), R}, {C(46672), P2}, {C(46668), U}, {C(46763), R}, {C(46781), B}, {C(66595), U}, {C(66578), R}, {C(66612), B},
    {C(46662), R}, {C(46670), P2}, {C(46667), U}, {C(46761), R}, {C(46779), B}, {C(66593), U}, {C(66576), R}, {C(66610), B},
    {C(46808), R}, {C(46809), P2}, {C(46810), U}, {C(46811), R}, {C(46812), B}, {C(66596), U}, {C(66579), R}, {C(66613), B},
    {C(46807), B},
    // Cell fill and gradients.
    {C(46653), U}, {C(46654), R}, {C(46649), B}, {C(46797), ValueKind::kGradient}, {C(46798), ValueKind::kGradient},
};

// Searches the table from the front, so the first row would win if a class were listed twice. The
// pointer leads into the static table and stays valid; a class without a row gives nullptr, which
// callers have to check.
const AttributeClass* FindClass(ClassID classId)
{
    for (const auto& entry : kAttributeClasses) {
        if (entry.classId == classId)
            return &entry;
    }
    return nullptr;
}

// Two integers kept as one attribute value, both zero until set. They are set together, so a
// caller who wants to change one has to pass the other again.
class PairValueImpl final : public CPMUnknown<ITextAttrPair> {
public:
    using CPMUnknown::CPMUnknown;
    int32_t GetFirst() const override { return fFirst; }
    int32_t GetSecond() const override { return fSecond; }
    void Set(int32_t first, int32_t second) override
    {
        // Announced before either field changes, the same order as in the list and gradient
        // setters below.
        PreDirty();
        fFirst = first;
        fSecond = second;
    }
    // One function serves both directions: the stream takes the fields when writing and fills them
    // when reading. The order of the two calls is therefore the stored format.
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        stream->XferInt32(fFirst);
        stream->XferInt32(fSecond);
    }

private:
    int32_t fFirst = 0;
    int32_t fSecond = 0;
};

using HostInternal::ValueImpl;

// The stored form is a count, then for every stop its position, alignment, leader and align-on
// character. The writing and reading halves are separate loops, so a change to the order of one
// has to be made in the other.
void XferValue(IPMStream* stream, TabStopTable& table)
{
    int32_t count = table.Count();
    stream->XferInt32(count);
    if (stream->IsWriting()) {
        for (int32_t i = 0; i < count; ++i) {
            // The transfer calls take their arguments by reference, so the values go through local
            // copies and the table is left alone while writing.
            TabStop stop = table[i];
            PMString leader(stop.leader);
            // Widened to 32 bits because the size of wchar_t differs between platforms; the stored
            // form does not depend on it.
            int32_t alignOn = static_cast<int32_t>(stop.alignOn);
            stream->XferReal(stop.position);
            stream->XferInt32(stop.alignment);
            leader.ReadWrite(stream);
            stream->XferInt32(alignOn);
        }
        return;
    }
    // The old stops go before reading starts, so a stored count of zero gives an empty table and
    // not the previous one.
    table = TabStopTable();
    // The stream state is tested before every stop, so a count larger than the data ends the loop
    // once the stream fails. A negative count reads nothing.
    for (int32_t i = 0; i < count && stream->GetStreamState() == IPMStream::kStreamStateGood; ++i) {
        TabStop stop;
        PMString leader;
        int32_t alignOn = 0;
        stream->XferReal(stop.position);
        stream->XferInt32(stop.alignment);
        leader.ReadWrite(stream);
        stream->XferInt32(alignOn);
        // Going through SetLeader applies the length limit to stored leaders too.
        stop.SetLeader(leader.GetWideString());
        stop.alignOn = static_cast<wchar_t>(alignOn);
        // Insert puts each stop in its place by position, so the stored order need not be sorted.
        // Stops at the same position keep the order they were read in.
        table.Insert(stop);
    }
}

// Unlike the tab stops, one loop handles both directions. When writing, the count is the list's
// own size, which keeps the indexing below in range; when reading, the stream replaces it.
void XferValue(IPMStream* stream, OTFeatureList& features)
{
    int32_t count = static_cast<int32_t>(features.size());
    stream->XferInt32(count);
    if (stream->IsReading())
        features.clear();
    for (int32_t i = 0; i < count && stream->GetStreamState() == IPMStream::kStreamStateGood; ++i) {
        // When reading, this is only an empty holder for the transfer calls to fill, and the
        // result is appended at the end of the pass.
        OneOTFeature feature = stream->IsWriting() ? features[static_cast<size_t>(i)] : OneOTFeature{};
        // The unsigned tag travels as a signed integer and is cast back on reading. The bits are
        // unchanged, so tags with the top bit set survive the round trip.
        int32_t tag = static_cast<int32_t>(feature.tag);
        stream->XferInt32(tag);
        stream->XferInt32(feature.value);
        if (stream->IsReading())
            features.push_back({static_cast<uint32_t>(tag), feature.value});
    }
}

// Holds a whole list as one attribute value. Storage goes to the XferValue overload for the list
// type, which has to be declared above this template to be found. Get returns a copy, so a caller
// who edits the list has to hand it back through Set.
template <class Interface, class Value>
class ListValueImpl final : public CPMUnknown<Interface> {
public:
    using CPMUnknown<Interface>::CPMUnknown;
    Value Get() const override { return fValue; }
    void Set(const Value& value) override
    {
        // The explicit this is required: the base class depends on a template parameter, and the
        // compiler would not look for the bare name there.
        this->PreDirty();
        fValue = value;
    }
    void ReadWrite(IPMStream* stream, ImplementationID) { XferValue(stream, fValue); }

private:
    Value fValue{};
};
using TabStopsValueImpl = ListValueImpl<ITextAttrTabStops, TabStopTable>;

// All six numbers live in one array so that storing is a single loop. The slots are centre x,
// centre y, angle, length, highlight angle and highlight length, and that order is also the stored
// format.
class GradientValueImpl final : public CPMUnknown<ITableAttrGradient> {
public:
    using CPMUnknown::CPMUnknown;
    PMPoint GetCenter() const override { return PMPoint(fValues[0], fValues[1]); }
    PMReal GetAngle() const override { return fValues[2]; }
    PMReal GetLength() const override { return fValues[3]; }
    PMReal GetHiliteAngle() const override { return fValues[4]; }
    PMReal GetHiliteLength() const override { return fValues[5]; }
    void SetCenter(const PMPoint& center) override { Change(0, center.X()), Change(1, center.Y()); }
    void SetAngle(PMReal angle) override { Change(2, angle); }
    void SetLength(PMReal length) override { Change(3, length); }
    // The parameters come length first while the slots hold the angle first: SetHilite(10, 45)
    // puts 45 in slot 4 and 10 in slot 5.
    void SetHilite(PMReal length, PMReal angle) override { Change(5, length), Change(4, angle); }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        for (double& value : fValues)
            stream->XferReal(value);
    }

private:
    // Every setter goes through here, so no slot is written without PreDirty. Setters of two
    // values call it twice.
    void Change(size_t index, PMReal value)
    {
        PreDirty();
        fValues[index] = value;
    }
    double fValues[6] = {0, 0, 0, 0, 0, 0};
};
using OTFeaturesValueImpl = ListValueImpl<ITextAttrOTFeatures, OTFeatureList>;

// The formatting in force along a story, from its runs.
class ComposeScannerImpl final : public CPMUnknown<IComposeScanner> {
public:
    using CPMUnknown::CPMUnknown;
    // (Each is asked for every attribute of every formatting change an
    // export writes: the text model is looked up once a call.)
    IPMUnknown* QueryAttributeAt(int32_t start, int32_t, ClassID attributeClass, PMIID interfaceId) const override
    {
        // The scanner is added to the story boss in Resources, so the text model is queried from
        // the very object the scanner belongs to.
        InterfacePtr<ITextModel> model(this, IID_ITEXTMODEL);
        if (!model || !InRange(*model, start))
            return nullptr;
        // Only the character strand is asked, whatever the attribute class; this function does not
        // sort character classes from paragraph classes.
        InterfacePtr<IAttributeStrand> strand(model->QueryStrand(kCharAttrStrandBoss));
        // The reference passes on to the caller, who has to release it; GetFontStyleBits does so
        // by holding it in an InterfacePtr.
        return strand ? strand->QueryAttributeAt(start, attributeClass, interfaceId) : nullptr;
    }
    // Gives a stretch over which neither the character nor the paragraph formatting changes. An
    // index outside the text, or a missing strand, gives 0, so a caller that steps forward by the
    // result must treat 0 as the end or it will loop forever.
    int32_t GetRunLength(int32_t index) const override
    {
        InterfacePtr<ITextModel> model(this, IID_ITEXTMODEL);
        if (!model || !InRange(*model, index))
            return 0;
        InterfacePtr<IAttributeStrand> chars(model->QueryStrand(kCharAttrStrandBoss));
        InterfacePtr<IAttributeStrand> paras(model->QueryStrand(kParaAttrStrandBoss));
        if (!chars || !paras)
            return 0;
        // The shorter run decides: with 12 from the character strand and 5 from the paragraph
        // strand the result is 5, because the paragraph formatting may differ after that.
        return std::min(chars->GetRunLength(index), paras->GetRunLength(index));
    }
    // Derives the bits from the style's name, not from the font: 2 for bold and 1 for italic or
    // oblique. "Bold Oblique" gives 3, "Italic" gives 1 and "Regular" gives 0. Without a style
    // attribute the result is also 0.
    int32_t GetFontStyleBits(int32_t index) const override
    {
        // The cast from the plain interface pointer holds because the object was asked for by the
        // matching interface id.
        InterfacePtr<ITextAttrString> style(
            static_cast<ITextAttrString*>(QueryAttributeAt(index, index, HostTextAttr::kFontStyle, IID_ITEXTATTRSTRING)));
        if (!style)
            return 0;
        const std::wstring name = style->Get().GetWideString();
        // The search is case-sensitive and matches anywhere in the name, so "SemiBold" counts as
        // bold and "Semibold" does not.
        const bool bold = name.find(L"Bold") != std::wstring::npos;
        const bool italic = name.find(L"Italic") != std::wstring::npos || name.find(L"Oblique") != std::wstring::npos;
        return (bold ? 2 : 0) | (italic ? 1 : 0);
    }

private:
    // The position just past the last character is out of range, so a model of length 0 has no
    // valid index.
    static bool InRange(const ITextModel& model, int32_t index) { return index >= 0 && index < model.TotalLength(); }
};
using RealValueImpl = ValueImpl<ITextAttrRealNumber, PMReal>;
using IntValueImpl = ValueImpl<ITextAttrInt32, int32_t>;
using Int16ValueImpl = ValueImpl<ITextAttrInt16, int16_t>;
using BoolValueImpl = ValueImpl<ITextAttrBoolean, bool>;
using UIDValueImpl = ValueImpl<ITextAttrUID, UID>;
using StringValueImpl = ValueImpl<ITextAttrString, PMString, const PMString&>;

// These numbers end up in stored data, since AttributeBossList::ReadWrite writes the
// implementation id of each slot. Inserting a name in the middle of a run shifts the ones after
// it, and lists stored earlier would then name the wrong implementation. The unnumbered names
// count up: kInt16ValueImpl is 0x7F027E and kGradientValueImpl is 0x7F0A83.
enum : uint32_t {
    kRealValueImpl = 0x7F0278,
    kIntValueImpl,
    kBoolValueImpl,
    kUIDValueImpl,
    kStringValueImpl,
    kPairValueImpl,
    kInt16ValueImpl,
    kTabStopsValueImpl = 0x7F0A80,
    kOTFeaturesValueImpl,
    kComposeScannerImpl,
    kGradientValueImpl,
};

constexpr auto P = ImplKind::kPersistent;
// The value classes are persistent and each has a ReadWrite. The scanner is plain: it has no
// fields of its own and looks everything up in the text model on each call.
const ImplementationRecord kRecords[] = {
    MakeImplementationRecord<RealValueImpl, P>(kRealValueImpl, "RealValueImpl"),
    MakeImplementationRecord<IntValueImpl, P>(kIntValueImpl, "IntValueImpl"),
    MakeImplementationRecord<BoolValueImpl, P>(kBoolValueImpl, "BoolValueImpl"),
    MakeImplementationRecord<UIDValueImpl, P>(kUIDValueImpl, "UIDValueImpl"),
    MakeImplementationRecord<StringValueImpl, P>(kStringValueImpl, "StringValueImpl"),
    MakeImplementationRecord<PairValueImpl, P>(kPairValueImpl, "PairValueImpl"),
    MakeImplementationRecord<Int16ValueImpl, P>(kInt16ValueImpl, "Int16ValueImpl"),
    MakeImplementationRecord<TabStopsValueImpl, P>(kTabStopsValueImpl, "TabStopsValueImpl"),
    MakeImplementationRecord<OTFeaturesValueImpl, P>(kOTFeaturesValueImpl, "OTFeaturesValueImpl"),
    MakeImplementationRecord<ComposeScannerImpl, ImplKind::kPlain>(kComposeScannerImpl, "ComposeScannerImpl"),
    MakeImplementationRecord<GradientValueImpl, P>(kGradientValueImpl, "GradientValueImpl"),
};

// The interface id chosen here has to agree with the interface that the HostNew functions cast to,
// and for UIDs with the slot RemapUIDs looks up.
BossInterface ValueInterface(ValueKind kind)
{
    switch (kind) {
    case ValueKind::kReal:
        return {IID_ITEXTATTRREAL, ImplementationID(kRealValueImpl)};
    case ValueKind::kInt:
        return {IID_ITEXTATTRINT, ImplementationID(kIntValueImpl)};
    case ValueKind::kInt16:
        return {IID_ITEXTATTRINT16, ImplementationID(kInt16ValueImpl)};
    case ValueKind::kBool:
        return {IID_ITEXTATTRBOOL, ImplementationID(kBoolValueImpl)};
    case ValueKind::kUID:
        return {IID_ITEXTATTRUID, ImplementationID(kUIDValueImpl)};
    case ValueKind::kPair:
        return {IID_ITEXTATTRPAIR, ImplementationID(kPairValueImpl)};
    case ValueKind::kTabStops:
        return {IID_ITEXTATTRTABSTOPS, ImplementationID(kTabStopsValueImpl)};
    case ValueKind::kOTFeatures:
        return {IID_ITEXTATTROTFEATURES, ImplementationID(kOTFeaturesValueImpl)};
    case ValueKind::kGradient:
        return {IID_ITABLEATTRGRADIENT, ImplementationID(kGradientValueImpl)};
    // Strings are served here. A new kind without its own case would also land here and be
    // registered as a string without any warning.
    default:
        return {IID_ITEXTATTRSTRING, ImplementationID(kStringValueImpl)};
    }
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const PluginResources& Resources()
{
    static const PluginResources resources = [] {
        PluginResources r{kHostPluginID,
                          "ArdoHost",
                          {},
                          {{kTextStoryBoss, {{IID_ICOMPOSESCANNER, ImplementationID(kComposeScannerImpl)}}}}};
        // Every attribute class gets exactly one interface, the one for its kind.
        for (const auto& entry : kAttributeClasses)
            r.classes.push_back({entry.classId, kInvalidClass, {ValueInterface(entry.kind)}, "HostTextAttribute"});
        return r;
    }();
    return resources;
}

// Creates an attribute object and sets its value. The result is nullptr for a class without a
// table row, for a value of the wrong kind, such as a real number for kStrikethrough, and when the
// object cannot be created. Otherwise the caller owns the reference.
template <class Interface, class Value>
IPMUnknown* NewAttribute(ClassID classId, ValueKind kind, Value value)
{
    const AttributeClass* entry = FindClass(classId);
    // The kind test is what makes the cast below valid: a class of this kind was registered with
    // the interface being asked for.
    if (entry == nullptr || entry->kind != kind)
        return nullptr;
    auto* attribute = static_cast<Interface*>(CreateObject(classId, Interface::kDefaultIID));
    if (attribute != nullptr)
        attribute->Set(value);
    return attribute;
}

}  // namespace

// Each of these functions fixes one pairing of interface and kind. The kinds for pairs, tab stops,
// OpenType features and gradients have no such function; their objects are made with CreateObject,
// as the line types are below.
IPMUnknown* HostNewRealAttribute(ClassID c, PMReal v) { return NewAttribute<ITextAttrRealNumber>(c, ValueKind::kReal, v); }
IPMUnknown* HostNewIntAttribute(ClassID c, int32_t v) { return NewAttribute<ITextAttrInt32>(c, ValueKind::kInt, v); }
// The 16-bit and 32-bit kinds are distinct even when the value would fit both: a class listed as
// S16 has to be made here, and HostNewIntAttribute returns nullptr for it.
IPMUnknown* HostNewInt16Attribute(ClassID c, int16_t v)
{
    return NewAttribute<ITextAttrInt16>(c, ValueKind::kInt16, v);
}
IPMUnknown* HostNewBoolAttribute(ClassID c, bool v) { return NewAttribute<ITextAttrBoolean>(c, ValueKind::kBool, v); }
IPMUnknown* HostNewUIDAttribute(ClassID c, UID v) { return NewAttribute<ITextAttrUID>(c, ValueKind::kUID, v); }
IPMUnknown* HostNewStringAttribute(ClassID c, const PMString& v)
{
    return NewAttribute<ITextAttrString>(c, ValueKind::kString, v);
}

// ---- Defaults ----

AttributeBossList HostInternal::DefaultTextSettings()
{
    AttributeBossList list;
    // Takes over the reference it is given. The list copies the attribute's state, so the object
    // can be released as soon as it has been applied. A null attribute is skipped, and its class
    // is then simply absent from the defaults.
    auto add = [&list](IPMUnknown* attribute) {
        InterfacePtr<IPMUnknown> held(attribute);
        if (held)
            list.ApplyAttribute(held.get());
    };
    // Underline (mode 0) and strikethrough (off): automatic weight and
    // offset, solid, in the text's colour, full tints, no overprint.
    add(HostNewIntAttribute(HostTextAttr::kUnderline, 0));
    add(HostNewBoolAttribute(HostTextAttr::kStrikethrough, false));
    // The loop reads these ids by position, so both rows must keep the order real, real, pair,
    // UID, real, bool, real, bool. The HostNew functions refuse an id in a position of another
    // kind, and that default would be missing.
    static const uint32_t kLines[2][8] = {{7060, 7057, 7061, 7053, 7059, 7058, 7056, 7055},
                                          {7070, 7066, 7069, 7062, 7068, 7067, 7065, 7064}};
    for (const uint32_t* line : kLines) {
        add(HostNewRealAttribute(ClassID(line[0]), -9999));
        add(HostNewRealAttribute(ClassID(line[1]), -9999));
        // The pair is created directly and then handed to add, which releases it.
        if (auto* type = static_cast<ITextAttrPair*>(CreateObject(ClassID(line[2]), IID_ITEXTATTRPAIR))) {
            type->Set(0, 0);
            add(type);
        }
        add(HostNewUIDAttribute(ClassID(line[3]), kInvalidUID));
        add(HostNewRealAttribute(ClassID(line[4]), -1));
        add(HostNewBoolAttribute(ClassID(line[5]), false));
        add(HostNewRealAttribute(ClassID(line[6]), -1));
        add(HostNewBoolAttribute(ClassID(line[7]), false));
    }
    // Keep options: the first and last two lines together, not with the
    // next paragraph, lines not all together, start anywhere.
    add(HostNewInt16Attribute(ClassID(6969), 2));
    add(HostNewInt16Attribute(ClassID(6970), 2));
    add(HostNewInt16Attribute(ClassID(6971), 0));
    add(HostNewBoolAttribute(ClassID(6968), false));
    add(HostNewIntAttribute(HostTextAttr::kStartParagraph, 0));
    add(HostNewBoolAttribute(ClassID(6976), false));
    add(HostNewIntAttribute(ClassID(107521), 0));  // no list
    add(HostNewIntAttribute(ClassID(107550), 0));  // restart policy
    return list;
}

// ---- Tab stops ----

void TabStop::SetLeader(const std::wstring& text)
{
    leader.clear();
    int units = 0;
    for (wchar_t c : text) {
        // The limit of 8 is counted in UTF-16 units. Where wchar_t has 32 bits, a character above
        // 0xFFFF counts as two: after seven ordinary characters it would bring the count to 9, so
        // it is left out whole and the leader keeps seven.
        units += static_cast<uint32_t>(c) > 0xFFFF ? 2 : 1;
        if (units > 8)
            break;
        leader.push_back(c);
    }
}

void TabStopTable::Insert(const TabStop& stop)
{
    // Keeps the stops in ascending order of position. The search finds the place after any equal
    // ones, so a second stop at 20 goes behind the first and does not replace it.
    auto at = std::upper_bound(fStops.begin(), fStops.end(), stop.position,
                               [](PMReal position, const TabStop& s) { return position < s.position; });
    fStops.insert(at, stop);
}

// ---- AttributeBossList ----

ClassID AttributeBossList::GetClassN(int32_t index) const
{
    return index >= 0 && index < CountBosses() ? fEntries[static_cast<size_t>(index)].attributeClass : kInvalidClass;
}

// Entries hold stored bytes and no live objects, so this builds a fresh object from them. The
// bytes are copied: changing the object does not change the list until it is applied again. A
// class the object model cannot resolve gives nullptr.
IPMUnknown* AttributeBossList::NewObject(const Entry& entry)
{
    auto resolved = HostSession::GetObjectModel().Resolve(entry.attributeClass);
    if (!resolved)
        return nullptr;
    auto* boss = new HostBoss(std::move(resolved), nullptr, kInvalidUID);
    ObjectState state{entry.attributeClass, {}};
    for (const auto& [iid, slot] : *entry.slots)
        state.slots[iid] = HostSlotState{slot.implementationId, slot.bytes, {}};
    boss->LoadState(std::move(state));
    return boss;
}

// The pointer leads into the vector, so it is valid only until the list is next changed.
const AttributeBossList::Entry* AttributeBossList::FindEntry(ClassID attributeClass) const
{
    for (const Entry& entry : fEntries) {
        if (entry.attributeClass == attributeClass)
            return &entry;
    }
    return nullptr;
}

// Each call builds a new object, so two calls for the same index never return the same one. The
// caller owns the reference.
IPMUnknown* AttributeBossList::QueryBossN(int32_t index, PMIID interfaceId) const
{
    if (index < 0 || index >= CountBosses())
        return nullptr;
    IPMUnknown* boss = NewObject(fEntries[static_cast<size_t>(index)]);
    if (boss == nullptr)
        return nullptr;
    // The new object starts without a reference; a successful query supplies the one that keeps it
    // alive.
    IPMUnknown* object = boss->QueryInterface(interfaceId);
    if (object == nullptr) {
        // With no reference taken, nothing would ever free the object. Raising the count to one
        // and releasing it again destroys it.
        boss->AddRef();
        boss->Release();
    }
    return object;
}

IPMUnknown* AttributeBossList::QueryByClassID(ClassID attributeClass, PMIID interfaceId) const
{
    const Entry* entry = FindEntry(attributeClass);
    // The entry's distance from the start of the vector is its index.
    return entry != nullptr ? QueryBossN(static_cast<int32_t>(entry - fEntries.data()), interfaceId) : nullptr;
}

bool AttributeBossList::ContainsClass(ClassID attributeClass) const { return FindEntry(attributeClass) != nullptr; }

// As a list holds at most one entry per class, the result has one entry or none. The copied entry
// shares its slots with this list.
AttributeBossList AttributeBossList::Select(ClassID attributeClass) const
{
    AttributeBossList selected;
    for (const Entry& entry : fEntries) {
        if (entry.attributeClass == attributeClass)
            selected.fEntries.push_back(entry);
    }
    return selected;
}

// Stores a snapshot of the attribute and keeps no reference to it, so later changes to the object
// do not reach the list. An earlier entry of the same class is replaced. Objects that belong to a
// database, or that are not host objects, are refused with false.
bool AttributeBossList::ApplyAttribute(const IPMUnknown* attribute)
{
    HostBoss* boss = HostBossOf(attribute);
    if (boss == nullptr || boss->GetDataBase() != nullptr)
        return false;
    // (An attribute's state has no blocks.)
    ObjectState state = boss->SaveState();
    auto slots = std::make_shared<Slots>();
    for (auto& [iid, slot] : state.slots)
        (*slots)[iid] = StoredSlot{slot.implementationId, std::move(slot.bytes)};
    ApplyEntry(Entry{state.classId, std::move(slots)});
    return true;
}

void AttributeBossList::ApplyAttributes(const AttributeBossList& other)
{
    // Entries of the other list win over those of the same class here; the rest stay. Only the
    // pointer to the slots is copied, which works because shared slots are never changed in place.
    for (const Entry& entry : other.fEntries)
        ApplyEntry(entry);
}

// Does nothing when the class is not in the list.
void AttributeBossList::ClearOverride(ClassID attributeClass)
{
    std::erase_if(fEntries, [attributeClass](const Entry& e) { return e.attributeClass == attributeClass; });
}

// The stored form is the number of entries, then for each its class id and slot count, and for
// each slot the interface id, implementation id, byte count and bytes. Both halves below have to
// keep this order.
void AttributeBossList::ReadWrite(IPMStream* stream)
{
    int32_t count = CountBosses();
    stream->XferInt32(count);
    if (stream->IsWriting()) {
        for (Entry& entry : fEntries) {
            int32_t classId = static_cast<int32_t>(entry.attributeClass.Get());
            int32_t slots = static_cast<int32_t>(entry.slots->size());
            stream->XferInt32(classId);
            stream->XferInt32(slots);
            for (const auto& [iid, slot] : *entry.slots) {
                int32_t rawIid = static_cast<int32_t>(iid.Get());
                int32_t impl = static_cast<int32_t>(slot.implementationId.Get());
                int32_t size = static_cast<int32_t>(slot.bytes.size());
                stream->XferInt32(rawIid);
                stream->XferInt32(impl);
                stream->XferInt32(size);
                // A writing stream only reads the buffer.
                stream->XferByte(const_cast<uint8_t*>(slot.bytes.data()), size);
            }
        }
        return;
    }
    // Reading replaces the list. If the data breaks off, the entries completed before that point
    // remain and the unfinished one is dropped.
    fEntries.clear();
    auto good = [stream] { return stream->GetStreamState() == IPMStream::kStreamStateGood; };
    for (int32_t i = 0; i < count && good(); ++i) {
        int32_t classId = 0, slots = 0;
        stream->XferInt32(classId);
        stream->XferInt32(slots);
        Slots read;
        for (int32_t s = 0; s < slots && good(); ++s) {
            // The size starts at -1 so that a read which leaves it untouched is caught by the
            // range test below.
            int32_t rawIid = 0, impl = 0, size = -1;
            stream->XferInt32(rawIid);
            stream->XferInt32(impl);
            stream->XferInt32(size);
            // The size is checked before the buffer is allocated. Anything above 16,777,216 bytes
            // ends the reading, so a damaged number cannot demand gigabytes.
            if (!good() || size < 0 || size > (1 << 24))
                return;
            StoredSlot slot{ImplementationID(static_cast<uint32_t>(impl)), HostBytes(static_cast<size_t>(size))};
            if (stream->XferByte(slot.bytes.data(), size) != size)
                return;
            read[PMIID(static_cast<uint32_t>(rawIid))] = std::move(slot);
        }
        // An entry is added only when all its slots were read without failure. ApplyEntry sorts it
        // in, so the stored order does not matter, and a class stored twice keeps its last entry.
        if (good())
            ApplyEntry(Entry{ClassID(static_cast<uint32_t>(classId)), std::make_shared<const Slots>(std::move(read))});
    }
}

// Keeps the rule the list rests on: entries ascend by class id, with one per class. With 6969 and
// 7053 present, applying 6970 inserts it between them, while applying 7053 overwrites the existing
// entry. Adding to the vector in any other way could break the binary search.
void AttributeBossList::ApplyEntry(Entry entry)
{
    auto it = std::lower_bound(fEntries.begin(), fEntries.end(), entry.attributeClass,
                               [](const Entry& e, ClassID c) { return e.attributeClass < c; });
    if (it != fEntries.end() && it->attributeClass == entry.attributeClass)
        *it = std::move(entry);
    else
        fEntries.insert(it, std::move(entry));
}

// Passes every UID held as an attribute value through the map, for example after objects have
// received new ids. Only classes the table marks as UID are touched; a class without a row is left
// as it is.
void AttributeBossList::RemapUIDs(const std::function<UID(UID)>& map)
{
    for (Entry& entry : fEntries) {
        const AttributeClass* known = FindClass(entry.attributeClass);
        if (known == nullptr || known->kind != ValueKind::kUID)
            continue;
        auto slot = entry.slots->find(IID_ITEXTATTRUID);
        if (slot == entry.slots->end())
            continue;
        // The UID is decoded from the stored bytes and encoded again with the same transfer
        // function, so no attribute object has to be built.
        HostMemReadStream in(slot->second.bytes);
        UID value;
        HostInternal::XferUID(&in, value);
        // The invalid UID refers to no object and is kept without asking the map. The default
        // underline colour is such a value.
        value = value == kInvalidUID ? kInvalidUID : map(value);
        HostMemWriteStream out;
        HostInternal::XferUID(&out, value);
        // Other lists may share the slots: the changed ones are new.
        auto changed = std::make_shared<Slots>(*entry.slots);
        (*changed)[IID_ITEXTATTRUID].bytes = out.TakeBytes();
        // Only this list's entry moves to the new slots. The old ones live on for as long as
        // another list holds them.
        entry.slots = std::move(changed);
    }
}

void RegisterHostTextAttributes(HostObjectModel& model)
{
    // The resources name implementations by id and the records supply them, so each id that
    // Resources uses needs its record in kRecords.
    RegisterHostPart(model, Resources(), kRecords, std::size(kRecords));
}

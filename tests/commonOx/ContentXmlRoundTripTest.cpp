// Content XML formatting through the stand-in host and back, byte for
// byte: each value of every attribute family is imported with its text into
// a new story (or a new table and its cell), then the text style writes the
// story's (table's, cell's) formatting again, and the key's values must be
// the bytes other readers of the content expect.

#include "StylesFixture.h"

#include "ArdoLoginData.h"
#include "ArdoLoginDataModelImpl.h"
#include "DLContentUpdater.h"
#include "HostLayoutInternal.h"
#include "ImplementationRegistry.h"
#include "TwContentXml.h"
#include "TwParaAttributes.h"
#include "TwModelIDs.h"
#include "TwTextStyle.h"

#include <map>

namespace {

// The session's login data, as ArdoModel gives it: the list style names
// come from the login's preferences.
const PluginResources& LoginDataResources()
{
    static const PluginResources resources{
        kArdoModelPluginID, "ArdoModel", {}, {{kWorkspaceBoss, {{IID_IARDOLOGINDATA, kArdoLoginDataModelImpl}}}}};
    return resources;
}
PluginResourcesRegistration gResources(&LoginDataResources);

enum class Scope { kText, kTable, kCell };
// What the new story's paragraph has before the content comes in: the
// document's defaults, text without any colour, or rules above in black at
// full tints (settings that the rule's value carries but that are not
// applied from it).
enum class Ground { kDefaults, kNoColour, kBlackRule };

// The cases are ASCII.
std::string Ascii(const std::wstring& text) { return std::string(text.begin(), text.end()); }

struct Case {
    Scope scope;
    // Instructions in front of the text (of the table, of the cell); names
    // in braces stand for the document's objects (see Expand).
    std::wstring instructions;
    std::wstring key;
    // The key's values written again, in order.
    std::vector<std::wstring> again;
    Ground ground = Ground::kDefaults;
};

class ContentXmlRoundTripTest : public StylesTest {
protected:
    void SetUp() override
    {
        StylesTest::SetUp();
        fDb->BeginTransaction();
        fObjects[L"red"] = HostLayout::NewColorSwatch(fDb, PMString("Red"), 1, 0, 0);
        fObjects[L"blue"] = HostLayout::NewColorSwatch(fDb, PMString("Blue"), 0, 0, 1);
        InterfacePtr<ISwatchList> swatches(Root(fDb), IID_ISWATCHLIST);
        fObjects[L"black"] = swatches->GetBlackSwatchUID();
        fObjects[L"dejavu"] = HostLayout::FontFamily(fDb, PMString("DejaVu Sans"));
        fObjects[L"dot"] = HostLayout::NewStyle(fDb, 0, kInvalidUID, PMString("Dot"), kInvalidUID, {});
        HostLayout::NewStyle(fDb, 0, kInvalidUID, PMString("Emphasis"), kInvalidUID, {});
        HostLayout::NewStyle(fDb, 1, kInvalidUID, PMString("Body"), kInvalidUID, {});
        HostLayout::NewStyle(fDb, 1, kInvalidUID, PMString("Numbered"), HostInternal::DefaultStyle(fDb, 1), {});
        HostLayout::NewStyle(fDb, 1, kInvalidUID, PMString("Bulleted"), HostInternal::DefaultStyle(fDb, 1), {});
        fDb->EndTransaction();
        std::string error;
        ASSERT_TRUE(fSession->RegisterModule(GetModuleResources(), GetModuleImplementationList(), error)) << error;
        ArdoLoginData::GetInstance().Connect();
        ArdoLoginData::GetInstance().SetServerPref60(L"Numbered");
        ArdoLoginData::GetInstance().SetServerPref62(L"Bulleted");
    }
    void TearDown() override
    {
        ArdoLoginData::GetInstance().Disconnect();
        StylesTest::TearDown();
    }

    // "{red}" and the like become the UIDs of the document's objects.
    std::wstring Expand(std::wstring text) const
    {
        for (const auto& [name, uid] : fObjects) {
            const std::wstring mark = L"{" + name + L"}";
            for (size_t at; (at = text.find(mark)) != std::wstring::npos;)
                text.replace(at, mark.size(), std::to_wstring(uid.Get()));
        }
        return text;
    }

    // The content XML of a case: the instructions before the text "x",
    // before a one-cell table's rows or before its cell's text.
    static std::wstring Content(const Case& c)
    {
        const std::wstring table = c.scope == Scope::kTable ? c.instructions : L"";
        const std::wstring cell = c.scope == Scope::kCell ? c.instructions : L"";
        if (c.scope == Scope::kText)
            return L"<TEXT>" + c.instructions + L"x</TEXT>";
        return L"<TEXT><?TABLE on:1:1:1:0:0?>" + table + L"<?TATTR off:table?><?TABLEROW on:0?>" +
               L"<?TABLECELL on:0:0:1:1?>" + cell + L"<?TATTR off:cell?>x<?TABLECELL off?><?TABLEROW off?>" +
               L"<?TABLE off:1?></TEXT>";
    }

    // Imports the case into a new story and answers the key's values that
    // the text style writes from it.
    std::vector<std::wstring> RoundTrip(const Case& c)
    {
        fDb->BeginTransaction();
        const UID story = HostLayout::NewStory(fDb);
        fDb->EndTransaction();
        InterfacePtr<ITextModel> text(fDb, story, IID_ITEXTMODEL);
        AttributeBossList ground;
        auto add = [&ground](IPMUnknown* attribute) {
            InterfacePtr<IPMUnknown> held(attribute);
            ground.ApplyAttribute(held.get());
        };
        if (c.ground == Ground::kNoColour)
            add(Uid(6913, kInvalidUID));
        if (c.ground == Ground::kBlackRule) {
            add(Uid(HostTextAttr::kRuleAboveColor, fObjects[L"black"]));
            add(Real(HostTextAttr::kRuleAboveTint.Get(), 100));
            add(Real(HostTextAttr::kRuleAboveGapTint.Get(), 100));
        }
        fDb->BeginTransaction();
        text->ApplyAttributes(0, text->TotalLength(), ground, kParaAttrStrandBoss);
        fDb->EndTransaction();
        std::string error;
        const std::wstring content = Expand(Content(c));
        const auto xml = TwParseContentXml(Ascii(content), error);
        EXPECT_TRUE(xml) << error;
        if (!xml)
            return {};
        DLContentUpdater updater(nullptr);
        EXPECT_EQ(updater.UpdateStoryText(xml->getDocumentElement(), text.get(), 0), DLContentUpdater::kImported)
            << updater.GetLastError();

        TwTextStyle style(fDocument.get());
        style.SetHostObject(text.get());
        style.Reset();
        if (c.scope == Scope::kText) {
            style.WriteParagraph(0, fXml, fElement);
            style.WriteCharacter(0, fXml, fElement);
            style.WriteCPI(0, fXml, fElement);
        } else {
            InterfacePtr<ITableFrame> frame(fDb, text->GetOwnedItemAt(0), IID_ITABLEFRAME);
            InterfacePtr<ITableModel> table(fDb, frame ? frame->GetModelUID() : kInvalidUID, IID_ITABLEMODEL);
            EXPECT_TRUE(table) << "no table was made";
            if (!table)
                return {};
            if (c.scope == Scope::kTable)
                style.WriteTable(table.get(), fXml, fElement);
            else
                style.WriteCell(table.get(), GridAddress{0, 0}, fXml, fElement);
        }
        std::vector<std::wstring> values;
        for (const auto& [target, data] : TakeInstructions()) {
            if (target == c.key)
                values.push_back(data);
        }
        return values;
    }

    std::map<std::wstring, UID> fObjects;
};

// A stroke value as cells and table borders write it: weight, type, colour
// UID and text, tint, overprint, gap colour UID and text, gap tint, gap
// overprint.
const std::wstring kStroke = L"1.5:23:0:{red}:#FF0000:50:0:{blue}:#0000FF:0:1";
// A row or column stroke: colour, gap colour, gap overprint, gap tint,
// overprint, tint, type, weight.
const std::wstring kLineStroke = L"{blue}:#0000FF:{red}:#FF0000:0:0:1:100:5:1:0.5";
// A stroke pattern: two counts, then two entries of colour, integer, gap
// colour, gap overprint, gap tint, overprint, tint, type, weight.
const std::wstring kStrokePattern = L"2:3:{red}:#FF0000:1:{blue}:#0000FF:0:10:1:20:7:7:0.5:"
                                    L"{blue}:#0000FF:2:{red}:#FF0000:1:30:0:40:8:0:1.5";

std::wstring PI(const std::wstring& key, const std::wstring& value) { return L"<?" + key + L" " + value + L"?>"; }

Case Same(Scope scope, const std::wstring& key, const std::wstring& value)
{
    return {scope, PI(key, value), key, {value}};
}

}  // namespace

TEST_F(ContentXmlRoundTripTest, EveryFamilyGivesBackItsBytes)
{
    using S = Scope;
    const Case cases[] = {
        // Characters.
        {S::kText, PI(L"CFONTFACE", L"DejaVu Sans") + PI(L"CFONTSTYLE", L"Book"), L"CFONTFACE", {L"DejaVu Sans"}},
        {S::kText, PI(L"CFONTFACE", L"DejaVu Sans") + PI(L"CFONTSTYLE", L"Book"), L"CFONTSTYLE", {L"Book"}},
        Same(S::kText, L"CFONTSIZE", L"10.5"),
        Same(S::kText, L"CLEADING", L"auto"),
        Same(S::kText, L"CLEADING", L"14"),
        // Written negated, applied as it reads: the sign changes.
        {S::kText, PI(L"CBLSHIFT", L"-3"), L"CBLSHIFT", {L"3"}},
        Same(S::kText, L"CSCRIPT", L"subscript"),
        Same(S::kText, L"CCAP", L"small_lowercase"),
        Same(S::kText, L"CLIGATURE", L"on"),
        Same(S::kText, L"CNOBREAK", L"off"),
        Same(S::kText, L"CCOLOR", L"#FF0000:{red}:50"),
        Same(S::kText, L"CCOLOR", L"#000000:{black}:auto"),
        Same(S::kText, L"CLANGUAGE", L"en_US"),
        Same(S::kText, L"CTRACKING", L"25"),
        Same(S::kText, L"CHSCALE", L"100"),
        Same(S::kText, L"CHSCALE", L"auto"),
        Same(S::kText, L"CVSCALE", L"50"),
        Same(S::kText, L"COTFEATURES", L"ligasmcp"),
        {S::kText, PI(L"CSTYLENAME", L"Emphasis"), L"CSTYLENAME", {L"Emphasis"}},
        Same(S::kText, L"CPI", L"off"),
        // Underline, strikethrough and kerning.
        Same(S::kText, L"CKERNING", L"50:optical"),
        Same(S::kText, L"CKERNING", L"auto:metrics"),
        Same(S::kText, L"CUNDERLINE", L"off"),
        {S::kText, PI(L"CCOLOR", L"#000000:{black}:100") + PI(L"CUNDERLINE", L"on:1.5:auto:0:#000000:100:1:#000000:40:0"),
         L"CUNDERLINE", {L"on:1.5:auto:0:#000000:100:1:#000000:40:0"}},
        // No colour anywhere: the colour field stays empty.
        {S::kText, PI(L"CSTRIKETHROUGH", L"on:1:auto:0::100:0:#000000:100:1"), L"CSTRIKETHROUGH",
         {L"on:1:auto:0::100:0:#000000:100:1"}, Ground::kNoColour},
        // Paragraphs.
        {S::kText, PI(L"PSTYLENAME", L"Body"), L"PSTYLENAME", {L"Body"}},
        Same(S::kText, L"PALIGN", L"justified left"),
        Same(S::kText, L"PALIGN", L"default"),
        Same(S::kText, L"PLINDENT", L"12.5"),
        Same(S::kText, L"PRINDENT", L"3"),
        Same(S::kText, L"PFLINDENT", L"-6"),
        Same(S::kText, L"PLLINDENT", L"1"),
        Same(S::kText, L"PSAFTER", L"4"),
        Same(S::kText, L"PSBEFORE", L"2.25"),
        Same(S::kText, L"PDCCHARS", L"2"),
        Same(S::kText, L"PDCLINES", L"3"),
        Same(S::kText, L"PALIGNBLINE", L"on"),
        Same(S::kText, L"PBLINE", L"on"),
        Same(S::kText, L"PJUSTIFY", L"80:100:133:0:0:0:100:100:100:120:1"),
        // The last-word and across-columns flags are written inverted and
        // applied as they read.
        {S::kText, PI(L"PHYPHEN", L"1:6:2:3:2:8.5:1:0:1"), L"PHYPHEN", {L"1:6:2:3:2:8.5:1:1:0"}},
        Same(S::kText, L"PKOPTIONS", L"1:2:2:0:3:1"),
        Same(S::kText, L"SPANCOL", L"1:2:6:6:12:0"),
        // Rules and tabs.
        {S::kText, PI(L"PRULE", L"above:on:23:0:columnwidth:1:0:0:0:100:#000000:0:100:auto:0") +
                       PI(L"PRULE", L"below:off"),
         L"PRULE", {L"above:on:23:0:columnwidth:1:0:0:0:100:#000000:0:100:auto:0", L"below:off"}, Ground::kBlackRule},
        Same(S::kText, L"PTABS", L"on:l:36::|c:144:.:"),
        Same(S::kText, L"PTABS", L"on:d:72::,"),
        Same(S::kText, L"PTABS", L"on:d:72:.:,"),
        Same(S::kText, L"PTABS", L"off"),
        // Bullets and numbering: the written form, and the short form that
        // reads into the same list.
        Same(S::kText, L"PBN", L"B:L:U:8226:-1::Regular:-1::\t"),
        Same(S::kText, L"PBN", L"B:R:F:8226:{dot}:Dot:Regular:{dejavu}:DejaVu Sans:a:b"),
        Same(S::kText, L"PBN", L"B:C:G:-1::Regular:-1::"),
        Same(S::kText, L"PBN", L"B:C:G:183:-1::Regular:{dejavu}:DejaVu Sans:-"),
        {S::kText, PI(L"PBN", L"B:U:8226:-1:Regular:-1:\t"), L"PBN", {L"B:L:U:8226:-1::Regular:-1::\t"}},
        Same(S::kText, L"PBN", L"none"),
        // The stand-in host composes no list numbers: the number text stays
        // empty.
        {S::kText, PI(L"PSTYLENAME", L"Numbered") + PI(L"PBN", L"N:1:107639:A:^#.^t:L:-1::OFF:1:OFF:N:1.:"),
         L"PBN", {L"N:1:107639:A:^#.^t:L:-1::OFF:1:OFF:N::"}},
        {S::kText, PI(L"PSTYLENAME", L"Bulleted") + PI(L"PBN", L"N:2:107639:A:^#.^t:L:{dot}:ON:1:OFF:B"), L"PBN",
         {L"N:2:107639:A:^#.^t:L:{dot}:Dot:ON:1:OFF:B::"}},
        // Table cells.
        Same(S::kCell, L"TEPROPERTY", L"2.5:1:2:1:0"),
        Same(S::kCell, L"TEPRIORITY", L"1:2:3:4:1:0"),
        {S::kCell, PI(L"TEINSET", L"1:2:3:4:5"), L"TEINSET", {L"1:2:3:4"}},
        Same(S::kCell, L"TEVJUSTIFICATION", L"1:0.5"),
        Same(S::kCell, L"TEFBASELINE", L"2:4.5"),
        Same(S::kCell, L"TETSTROKE", kStroke),
        Same(S::kCell, L"TELSTROKE", kStroke),
        Same(S::kCell, L"TEBSTROKE", kStroke),
        Same(S::kCell, L"TERSTROKE", kStroke),
        Same(S::kCell, L"TEDLINE", kStroke + L":1"),
        Same(S::kCell, L"TEFILLCOLOR", L"{blue}:#0000FF:100:1"),
        Same(S::kCell, L"TEGFILL", L"0.5:0.25:90:1:30:0.75"),
        Same(S::kCell, L"TEGSTROKE", L"0.5:0.5:45:2:0:1"),
        // Tables.
        Same(S::kTable, L"THF", L"1:0:2:0:{red}:1:0:0"),
        // The name of the table's style follows; it is not read.
        {S::kTable, PI(L"TPROPERTY", L"0:1:2:0:1:0:0:3:Grid_ wide"), L"TPROPERTY", {L"0:1:2:0:1:0:0:3:[Basic Table]"}},
        Same(S::kTable, L"TLBORDERS", kStroke),
        Same(S::kTable, L"TRBORDERS", kStroke),
        Same(S::kTable, L"TTBORDERS", kStroke),
        Same(S::kTable, L"TBBORDERS", kStroke),
        Same(S::kTable, L"TSPACINGS", L"4:6"),
        Same(S::kTable, L"TRDIMENSIONS", L"0:1:30:2:3"),
        Same(S::kTable, L"TRKEEPS", L"0:1:2"),
        Same(S::kTable, L"TCDIMENSIONS", L"0:100:5:6"),
        Same(S::kTable, L"TCOLSTROKE", kLineStroke),
        Same(S::kTable, L"TROWSTROKE", kLineStroke),
        Same(S::kTable, L"TCOLFILLPTN", L"2:3:{red}:#FF0000:1:0:20:{blue}:#0000FF:2:1:30"),
        Same(S::kTable, L"TROWFILLPTN", L"1:1:{blue}:#0000FF:0:1:50:{red}:#FF0000:1:0:60"),
        Same(S::kTable, L"TCOLSTROKEPTN", kStrokePattern),
        Same(S::kTable, L"TROWSTROKEPTN", kStrokePattern),
    };
    for (const Case& c : cases) {
        const std::wstring content = Expand(Content(c));
        SCOPED_TRACE(testing::Message() << Ascii(content));
        std::vector<std::wstring> again;
        for (const std::wstring& value : c.again)
            again.push_back(Expand(value));
        EXPECT_EQ(RoundTrip(c), again);
    }
}

// Links the login data's implementation, which the registration names.
void RoundTripTestReferenceImplementations() { REFERENCE_PMINTERFACE(ArdoLoginDataModelImpl); }

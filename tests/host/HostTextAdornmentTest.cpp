// Text adornments of the host: the wax runs of a column (lines of the text
// grid split at attribute runs), the adornments a run's attribute reports
// ask for and the global ones active for the frame, drawn by priority
// behind or over the text, with the drawing's flags.

#include "AttributeBossList.h"
#include "CPMUnknown.h"
#include "HostGraphicsPort.h"
#include "HostLayoutEdit.h"
#include "HostSession.h"
#include "HostTextAdornments.h"
#include "IAttrReport.h"
#include "IDataBase.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "IDrwEvtHandler.h"
#include "ISession.h"
#include "ITextAdornment.h"
#include "ITextModel.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TestServiceProvider.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr PluginID kAdornmentTestPlugin{0x7B1000};
constexpr ClassID kBehindBoss{0x7B1100};
constexpr ClassID kFrontBoss{0x7B1101};
constexpr ClassID kGlobalBoss{0x7B1102};

std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}
HostGraphicsPort* gBehind = nullptr;
bool gGlobalActive = true;

// One line per drawn run: who, the run (index+count), its x, its line's
// top, its width, its last glyph, which port and the flags.
void Record(const char* who, GraphicsData* gd, int32_t flags, const IWaxRun* run)
{
    const IWaxGlyphs* glyphs = run->GetGlyphs();
    std::ostringstream line;
    line << who << ' ' << run->TextIndex() << '+' << run->GetCharCount() << " x" << run->GetXPosition() << " top"
         << run->GetWaxLine()->GetLineSeg()->top << " w" << glyphs->GetTotalWidth() << " last"
         << glyphs->GetGlyphIDs()[glyphs->GetGlyphCount() - 1]
         << (gd->GetGraphicsPort() == gBehind ? " behind" : " front") << " flags" << flags;
    Events().push_back(line.str());
}

template <int32_t kPriority>
class Adornment final : public CPMUnknown<ITextAdornment> {
public:
    using CPMUnknown::CPMUnknown;
    int32_t GetDrawPriority() const override { return kPriority; }
    void Draw(GraphicsData* gd, int32_t flags, const IWaxRun* run) override
    {
        Record(kPriority < 0 ? "behind" : "front", gd, flags, run);
    }
};
using BehindAdornment = Adornment<-5>;
using FrontAdornment = Adornment<7>;
CREATE_PMINTERFACE(BehindAdornment, 0x7B1200);
CREATE_PMINTERFACE(FrontAdornment, 0x7B1201);

class GlobalAdornment final : public CPMUnknown<IGlobalTextAdornment> {
public:
    using CPMUnknown::CPMUnknown;
    int32_t GetDrawPriority() const override { return 0; }
    bool IsActiveFor(const UIDRef& textFrame) const override
    {
        return gGlobalActive && textFrame.GetDataBase() != nullptr && textFrame.GetUID() != kInvalidUID;
    }
    void Draw(GraphicsData* gd, int32_t flags, const IWaxRun* run) override { Record("global", gd, flags, run); }
};
CREATE_PMINTERFACE(GlobalAdornment, 0x7B1202);
TEST_SERVICE_PROVIDER(GlobalProvider, 0x7B1203, kGlobalTextAdornmentService.Get());

// Added to the host's point size: a run with its own size asks for both
// adornments.
class SizeReport final : public CPMUnknown<IAttrReport> {
public:
    using CPMUnknown::CPMUnknown;
    bool IsParagraphAttribute() const override { return false; }
    bool IsCharacterAttribute() const override { return true; }
    bool IsTableAttribute() const override { return false; }
    bool IsHiddenAttribute() const override { return false; }
    int32_t GetAdornmentPriority() const override { return 0; }
    void AddAdornment(ITextAdornmentStyle* style) override
    {
        style->AddTextAdornment(kFrontBoss, HostTextAttr::kPointSize, nullptr);
        style->AddTextAdornment(kBehindBoss, HostTextAttr::kPointSize, nullptr);
    }
    void AppendDescription(PMString&) const override {}
};
CREATE_PMINTERFACE(SizeReport, 0x7B1204);

const PluginResources& Resources()
{
    auto i = [](uint32_t id) { return ImplementationID(id); };
    static const PluginResources resources{
        kAdornmentTestPlugin,
        "HostAdornmentTests",
        {{kBehindBoss, kInvalidClass, {{IID_ITEXTADORNMENT, i(0x7B1200)}}, "behind"},
         {kFrontBoss, kInvalidClass, {{IID_ITEXTADORNMENT, i(0x7B1201)}}, "front"},
         {kGlobalBoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, i(0x7B1203)}, {IID_IGLOBALTEXTADORNMENT, i(0x7B1202)}},
          "global"}},
        {{HostTextAttr::kPointSize, {{IID_IATTRREPORT, i(0x7B1204)}}}}};
    return resources;
}
PluginResourcesRegistration gResources(&Resources);

class HostTextAdornments : public testing::Test {
protected:
    void SetUp() override
    {
        Events().clear();
        gGlobalActive = true;
        gBehind = &fBehind;
        std::string error;
        ASSERT_TRUE(fSession.RegisterModule(GetModuleResources(), GetModuleImplementationList(), error)) << error;
        fSession.Startup();
        InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
        InterfacePtr<IDocFileHandler> files(app.get(), IID_IDOCFILEHANDLER);
        const UIDRef document = files->NewDocument(PMString("Adorned"));
        fDb = document.GetDataBase();
        InterfacePtr<ISpreadList> spreads(document, IID_ISPREADLIST);
        fSpread = spreads->GetNth(0);
    }
    void TearDown() override { gBehind = nullptr; }

    // A frame of 20 characters a line at (100, 50) in the spread; answers
    // its column, the story in `story`.
    UID Frame(const std::wstring& text, UID& story)
    {
        const UID layer = HostLayout::GetSpreadLayer(fDb, fSpread, kInvalidUID);
        const UID frame = HostLayout::NewTextFrame(fDb, layer, PMRect(100, 50, 220, 150), 1, text);
        story = HostLayout::GetStoryOfFrame(fDb, frame);
        InterfacePtr<IFrameList> frames(fDb, story, IID_IFRAMELIST);
        return frames->GetNthFrameUID(0);
    }
    void Size(UID story, int32_t start, int32_t length)
    {
        InterfacePtr<IPMUnknown> size(HostNewRealAttribute(HostTextAttr::kPointSize, 14));
        AttributeBossList list;
        list.ApplyAttribute(size.get());
        InterfacePtr<ITextModel> text(fDb, story, IID_ITEXTMODEL);
        fDb->BeginTransaction();
        ASSERT_TRUE(text->ApplyAttributes(start, length, list, kCharAttrStrandBoss));
        fDb->EndTransaction();
    }

    HostSession fSession;
    HostGraphicsPort fBehind;
    HostGraphicsPort fFront;
    IDataBase* fDb = nullptr;
    UID fSpread;
};

TEST_F(HostTextAdornments, RunsOfLinesAndAttributesGetTheirAdornmentsByPriorityBehindOrOverTheText)
{
    // 25 characters: a line of 20 and one of 5 with the return; a size of
    // its own on "cde" and on "vwx" across no line end.
    UID story;
    const UID column = Frame(L"abcdefghijklmnopqrstuvwxy", story);
    Size(story, 2, 3);
    Size(story, 21, 3);
    HostDrawColumnAdornments(fDb, column, fBehind, fFront, 0x40);

    EXPECT_EQ(Events(), (std::vector<std::string>{
                            "global 0+2 x100 top50 w12 last98 front flags64",
                            "behind 2+3 x112 top50 w18 last101 behind flags64",
                            "global 2+3 x112 top50 w18 last101 front flags64",
                            "front 2+3 x112 top50 w18 last101 front flags64",
                            "global 5+15 x130 top50 w90 last116 front flags64",
                            "global 20+1 x100 top64.4 w6 last117 front flags64",
                            "behind 21+3 x106 top64.4 w18 last120 behind flags64",
                            "global 21+3 x106 top64.4 w18 last120 front flags64",
                            "front 21+3 x106 top64.4 w18 last120 front flags64",
                            "global 24+2 x124 top64.4 w12 last-1 front flags64",
                        }));
}

TEST_F(HostTextAdornments, AGlobalAdornmentDrawsOnlyForFramesItIsActiveFor)
{
    gGlobalActive = false;
    UID story;
    const UID column = Frame(L"abc", story);
    Size(story, 0, 3);
    HostDrawColumnAdornments(fDb, column, fBehind, fFront, 0);
    EXPECT_EQ(Events(), (std::vector<std::string>{"behind 0+3 x100 top50 w18 last99 behind flags0",
                                                  "front 0+3 x100 top50 w18 last99 front flags0"}));
}

TEST_F(HostTextAdornments, LinesStopAtTheColumnsBottomAndBreakAtReturns)
{
    const std::wstring shown = L"ab\rcdefgh\r";
    const auto lines = HostGridLines(shown, 10, PMRect(0, 0, 30, 30));  // 5 a line, 2 lines fit
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].start, 10);
    EXPECT_EQ(lines[0].count, 3);  // "ab" and the return
    EXPECT_EQ(lines[1].start, 13);
    EXPECT_EQ(lines[1].count, 5);  // "cdefg"; "h" would be on a third line
    EXPECT_DOUBLE_EQ(lines[1].top, 14.4);
}

}  // namespace

// Text adornments of the host: the wax runs of a column (its lines as the
// text setting sets them, split at attribute runs), the adornments a run's attribute reports
// ask for and the global ones active for the frame, drawn by priority
// behind or over the text, with the drawing's flags.

#include "AttributeBossList.h"
#include "CPMUnknown.h"
#include "HostGraphicsPort.h"
#include "HostLayoutEdit.h"
#include "HostSession.h"
#include "HostTextAdornments.h"
#include "HostTextSetting.h"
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

    // A frame 120 points wide at (100, 50) in the spread (`height` high);
    // answers its column, the story in `story`.
    UID Frame(const std::wstring& text, UID& story, PMReal width = 120, PMReal height = 100)
    {
        const UID layer = HostLayout::GetSpreadLayer(fDb, fSpread, kInvalidUID);
        const UID frame = HostLayout::NewTextFrame(fDb, layer, PMRect(100, 50, 100 + width, 50 + height), 1, text);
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

    // The event a run of the line draws, as Record writes it: its x, top
    // and width are the set line's.
    static std::string Event(const std::string& who, const HostSetLine& line, const std::wstring& text, int32_t start,
                             int32_t count, const char* port, int32_t flags)
    {
        PMReal width = 0;
        for (int32_t i = start; i < start + count; ++i)
            width += line.width[static_cast<size_t>(i - line.start)];
        const wchar_t last = text[static_cast<size_t>(start + count - 1)];
        std::ostringstream event;
        event << who << ' ' << start << '+' << count << " x" << line.x[static_cast<size_t>(start - line.start)]
              << " top" << line.top << " w" << width << " last" << (last == kTextChar_CR ? -1 : static_cast<int>(last))
              << ' ' << port << " flags" << flags;
        return event.str();
    }

    HostSession fSession;
    HostGraphicsPort fBehind;
    HostGraphicsPort fFront;
    IDataBase* fDb = nullptr;
    UID fSpread;
};

TEST_F(HostTextAdornments, RunsOfLinesAndAttributesGetTheirAdornmentsByPriorityBehindOrOverTheText)
{
    // 25 characters without a space, cut into lines where the column is
    // full; a size of its own on "cde" and on "vwx", each run of them asks
    // for both adornments.
    UID story;
    const std::wstring text = L"abcdefghijklmnopqrstuvwxy\r";
    const UID column = Frame(text.substr(0, 25), story);
    Size(story, 2, 3);
    Size(story, 21, 3);
    HostDrawColumnAdornments(fDb, column, fBehind, fFront, 0x40);

    const std::vector<HostSetLine> lines = HostSetColumn(fDb, column);
    ASSERT_GE(lines.size(), 2u);
    ASSERT_EQ(lines.back().start + lines.back().count, 26);
    EXPECT_EQ(lines[1].top, lines[0].top + lines[0].height);
    std::vector<std::string> expected;
    for (const HostSetLine& line : lines) {
        ASSERT_TRUE(line.shown);
        // Runs end at the line's end and where the size changes.
        for (int32_t s = line.start, end = line.start + line.count; s < end;) {
            int32_t next = end;
            for (int32_t cut : {2, 5, 21, 24})
                if (cut > s && cut < next)
                    next = cut;
            const bool sized = (s >= 2 && s < 5) || (s >= 21 && s < 24);
            if (sized)
                expected.push_back(Event("behind", line, text, s, next - s, "behind", 64));
            expected.push_back(Event("global", line, text, s, next - s, "front", 64));
            if (sized)
                expected.push_back(Event("front", line, text, s, next - s, "front", 64));
            s = next;
        }
    }
    EXPECT_EQ(Events(), expected);
}

TEST_F(HostTextAdornments, AGlobalAdornmentDrawsOnlyForFramesItIsActiveFor)
{
    gGlobalActive = false;
    UID story;
    const UID column = Frame(L"abc", story);
    Size(story, 0, 3);
    HostDrawColumnAdornments(fDb, column, fBehind, fFront, 0);
    const std::vector<HostSetLine> lines = HostSetColumn(fDb, column);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].x[0], 100);
    EXPECT_EQ(lines[0].top, 50);
    EXPECT_EQ(Events(), (std::vector<std::string>{Event("behind", lines[0], L"abc\r", 0, 3, "behind", 0),
                                                  Event("front", lines[0], L"abc\r", 0, 3, "front", 0)}));
}

TEST_F(HostTextAdornments, OnlyTheLinesThatShowInTheColumnGetRuns)
{
    // Two lines fit the column's 30 points (a third's baseline would be
    // below it); the second breaks after "cd ef ", so "gh" is overset.
    UID story;
    const UID column = Frame(L"ab\rcd ef gh", story, 40, 30);
    const std::vector<HostSetLine> lines = HostSetColumn(fDb, column);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].start, 3);
    EXPECT_EQ(lines[1].count, 6);
    EXPECT_TRUE(lines[1].shown);
    InterfacePtr<IFrameList> frames(fDb, story, IID_IFRAMELIST);
    EXPECT_TRUE(frames->IsOverset());
    HostDrawColumnAdornments(fDb, column, fBehind, fFront, 0);
    ASSERT_FALSE(Events().empty());
    for (const std::string& event : Events())
        EXPECT_EQ(event.find("global 9+"), std::string::npos) << event;
}

}  // namespace

// The tag marks that ArdoUI registers at start-up, with both plug-ins loaded
// into the host in this process: the red frame of an editable page and the
// layers at the draw events of a spread, the brackets of tagged text, the
// fill of untagged text and what printing leaves out.

#include "ArdoLoginData.h"
#include "AttributeBossList.h"
#include "DLDocument.h"
#include "HostGraphicsPort.h"
#include "IArdoInsPointDataAttr.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "HostSession.h"
#include "HostTextAdornments.h"
#include "HostTextSetting.h"
#include "HostUI.h"
#include "IDocument.h"
#include "IDrwEvtHandler.h"
#include "IK2ServiceRegistry.h"
#include "ILayout.h"
#include "ISession.h"
#include "ITextAdornment.h"
#include "ITextModel.h"
#include "ITwDLDataTagTextAttr.h"
#include "ITwDLPreferences.h"
#include "ImplementationRegistry.h"
#include "TestSupport.h"
#include "TwModelIDs.h"
#include "TwOxHostUtils.h"
#include "TwOxPageData.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The same id goes on the page, into the document's entity entry and, by default, into tags, so
// the red frame test can link page and document through it.
constexpr int32_t kEntity = 601;

// Counts by plain substring search, moving on one character after each hit, so overlapping matches
// count too: "aa" occurs twice in "aaa". A part also matches inside longer words, as "fill" does
// in "rectfill". An empty part would match at each position and at the end.
size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Puts a space before each value, so the result can be appended straight to an operator name.
// Default stream formatting keeps six significant digits: 2.0 becomes " 2" and 100.1234 becomes "
// 100.123". The expected strings match only while the port writes numbers the same way.
std::string Numbers(std::initializer_list<double> values)
{
    std::ostringstream out;
    // A new stream takes the global locale, which could write a decimal comma or group digits and
    // break the text comparisons.
    out.imbue(std::locale::classic());
    for (double value : values)
        out << ' ' << value;
    return out.str();
}

// A bracket as the adornment draws it: its bar from `barLeft`, its arms
// between `from` and `to`, on the line from `top` (`height` high).
std::string Bracket(double barLeft, double from, double to, double top, double height = 14.4)
{
    // y grows downwards here, so a line with top 100 and height 14.4 has its bottom at 114.4.
    const double bottom = top + height;
    // The bar is a closed rectangle 2 points wide, and each arm is a separate moveto and lineto.
    // The arms may run either way: `from` 52 and `to` 57 point right, `from` 48 and `to` 43 point
    // left. The tests compare whole strings, so the order of the operators matters as much as the
    // shape.
    return "newpath\nmoveto" + Numbers({barLeft, top}) + "\nlineto" + Numbers({barLeft + 2, top}) + "\nlineto" +
           Numbers({barLeft + 2, bottom}) + "\nlineto" + Numbers({barLeft, bottom}) + "\nlineto" +
           Numbers({barLeft, top}) + "\nmoveto" + Numbers({from, top}) + "\nlineto" + Numbers({to, top}) +
           "\nmoveto" + Numbers({from, bottom}) + "\nlineto" + Numbers({to, bottom}) +
           "\nclosepath\nsetrgbcolor 1 0 0\nfill\n";
}

class TagMarks : public testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, but TearDown is still called. The
    // plug-ins are loaded before Startup, and the preferences are queried from the session only
    // after it.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(fHost.LoadPlugin(ardotest::RuntimeDir() + "/ArdoModel.so", error)) << error;
        ASSERT_TRUE(fHost.LoadPlugin(ardotest::RuntimeDir() + "/ArdoUI.so", error)) << error;
        fHost.Startup();
        fPreferences.reset(TwQuerySessionInterface<ITwDLPreferences>());
        ASSERT_TRUE(fPreferences);

        InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
        InterfacePtr<IDocFileHandler> files(app, IID_IDOCFILEHANDLER);
        fDocument = files->NewDocument(PMString("Marks"));
        fDb = fDocument.GetDataBase();
        ASSERT_NE(fDb, nullptr);
        InterfacePtr<ISpreadList> spreads(fDb, fDb->GetRootUID(), IID_ISPREADLIST);
        ASSERT_TRUE(spreads && spreads->Count() > 0);
        fSpread = UIDRef(fDb, spreads->GetNth(0));
        InterfacePtr<ISpread> spread(fSpread, IID_ISPREAD);
        fPage = UIDRef(fDb, spread->GetNthPageUID(0));
        InterfacePtr<IGeometry> page(fPage, IID_IGEOMETRY);
        // The page's own box is converted to spread coordinates, the system in which frames are
        // placed and drawn output is compared.
        fPageBounds = page->GetStrokeBoundingBox(InnerToSpreadMatrix(page.get()));
    }
    void TearDown() override
    {
        // The preferences interface comes from the session, so it is released before the host
        // shuts down.
        fPreferences.reset();
        fHost.Shutdown();
    }

    // A text frame 120 points wide at 100 points from the page's top left
    // corner; answers its story.
    UIDRef Frame(const std::wstring& text)
    {
        const UID layer = HostLayout::GetSpreadLayer(fDb, fSpread.GetUID(), kInvalidUID);
        const PMRect bounds(Left(), Top(), Left() + 120, Top() + 100);
        const UID frame = HostLayout::NewTextFrame(fDb, layer, bounds, 1, text);
        return UIDRef(fDb, HostLayout::GetStoryOfFrame(fDb, frame));
    }
    // The line of the story's (first) column that holds the index, as the
    // host sets it.
    static HostSetLine LineOf(const UIDRef& story, int32_t index)
    {
        // The column is set anew on each call, so the result reflects the attributes applied so
        // far; ask for a line only after tagging and sizing. The range is half open: a line with
        // start 10 and count 5 holds 10 to 14. As the method returns a value, a missing index is
        // reported with ADD_FAILURE and a default line is returned.
        InterfacePtr<IFrameList> frames(story, IID_IFRAMELIST);
        for (const HostSetLine& line : HostSetColumn(story.GetDataBase(), frames->GetNthFrameUID(0)))
            if (index >= line.start && index < line.start + line.count)
                return line;
        ADD_FAILURE() << "no line holds " << index;
        return HostSetLine();
    }
    // The start bracket of a stretch from the index, the end bracket of one
    // whose last character is at the index.
    static std::string Opening(const UIDRef& story, int32_t index)
    {
        const HostSetLine line = LineOf(story, index);
        // Positions are stored per line, so the story index is made relative first: index 20 on a
        // line starting at 18 reads x[2].
        const double x = line.x[static_cast<size_t>(index - line.start)];
        // With x at 50 the bar covers 50 to 52 and the arms run on to 57, into the tagged text.
        return Bracket(x, x + 2, x + 7, line.top, line.height);
    }
    static std::string Closing(const UIDRef& story, int32_t index)
    {
        const HostSetLine line = LineOf(story, index);
        const size_t at = static_cast<size_t>(index - line.start);
        const double x = line.x[at] + line.width[at];
        // Mirrors the opening bracket from the right edge of the last character: with x at 50 the
        // bar covers 48 to 50 and the arms run back to 43. Both brackets thus lie within the
        // stretch.
        return Bracket(x - 2, x - 2, x - 7, line.top, line.height);
    }
    double Left() const { return fPageBounds.Left() + 100; }
    double Top() const { return fPageBounds.Top() + 100; }

    // Takes over the caller's reference to the attribute, which `held` releases on return, so pass
    // a newly created object and don't use it afterwards. A failed ASSERT leaves only this helper,
    // not the calling test.
    static void Apply(const UIDRef& story, int32_t start, int32_t length, IPMUnknown* attribute)
    {
        InterfacePtr<IPMUnknown> held(attribute);
        AttributeBossList list;
        list.ApplyAttribute(held.get());
        InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
        story.GetDataBase()->BeginTransaction();
        ASSERT_TRUE(text->ApplyAttributes(start, length, list, kCharAttrStrandBoss));
        story.GetDataBase()->EndTransaction();
    }
    // The length counts characters from the start: 0 and 18 tag the indexes 0 to 17.
    static void Tag(const UIDRef& story, int32_t start, int32_t length, int32_t objectId = kEntity)
    {
        auto* tag = CreateObject2<ITwDLDataTagTextAttr>(kTwDLTagAttrBoss, IID_ITWDLDATATAGTEXTATTR);
        ASSERT_NE(tag, nullptr);
        tag->Set(PMString("P"), 3, 6, objectId);
        Apply(story, start, length, tag);
    }

    // Runs the adornment pass alone, so its output can be compared as a whole. Each call draws to
    // a new port and holds nothing from earlier calls.
    std::string Adornments(int32_t flags = 0)
    {
        HostGraphicsPort port;
        HostDrawSpreadAdornments(fSpread, port, flags);
        return port.Describe();
    }
    // Draws the whole spread, draw events included. Other output may be mixed in, so the tests
    // count fragments of this text instead of comparing all of it.
    std::string Spread(int32_t flags = 0)
    {
        HostGraphicsPort port;
        HostUI::DrawSpread(fSpread, port, flags);
        return port.Describe();
    }

    // Declared first and therefore destroyed last, after the interface and references below it.
    HostSession fHost;
    InterfacePtr<ITwDLPreferences> fPreferences;
    UIDRef fDocument;
    IDataBase* fDb = nullptr;
    UIDRef fSpread;
    UIDRef fPage;
    PMRect fPageBounds;
};

TEST_F(TagMarks, ArdoUIRegistersTheHandlerAndAdornmentsWithTheirPriorities)
{
    InterfacePtr<IK2ServiceRegistry> registry(GetExecutionContextSession(), IID_IK2SERVICEREGISTRY);
    // Collects the provider names in registry order. Comparing the full vector also proves that
    // there is no second provider.
    auto named = [&registry](ServiceID service) {
        std::vector<std::string> names;
        for (int32_t i = 0; i < registry->GetServiceProviderCount(service); ++i) {
            InterfacePtr<IK2ServiceProvider> provider(registry->QueryNthServiceProvider(service, i));
            PMString name;
            provider->GetName(&name);
            names.push_back(name.GetUTF8String());
        }
        return names;
    };
    EXPECT_EQ(named(kDrawEventService), std::vector<std::string>{"DLDrawEHSrvc"});
    ASSERT_EQ(named(kGlobalTextAdornmentService), std::vector<std::string>{"ArdoGTAServiceProvider"});

    InterfacePtr<IK2ServiceProvider> provider(registry->QueryNthServiceProvider(kGlobalTextAdornmentService, 0));
    InterfacePtr<IGlobalTextAdornment> global(provider, IID_IGLOBALTEXTADORNMENT);
    ASSERT_TRUE(global);
    EXPECT_EQ(global->GetDrawPriority(), -1073741824);
    // Both text adornments share one priority, 32768 below that of the global adornment above.
    for (ClassID adornmentClass : {kArdoTagAdornmentBoss, kArdoInsPointAdornmentBoss}) {
        InterfacePtr<ITextAdornment> adornment(CreateObject2<ITextAdornment>(adornmentClass));
        ASSERT_TRUE(adornment) << adornmentClass.Get();
        EXPECT_EQ(adornment->GetDrawPriority(), -1073774592);
    }
}

TEST_F(TagMarks, AnEditablePageGetsARedFrameInsideItsEdgeButNotInPrint)
{
    fPreferences->SetShowRedPage(true);
    TwOxPageData(fPage).SetEiId(kEntity);
    // A stroke is centred on its path, so a 5 point line is inset by 2.5 to keep its outer edge on
    // the page edge. Width and height each lose 5: a page 600 wide gives a rectangle of 595.
    const std::string frame =
        "gsave\nsetrgbcolor 1 0 0\nsetlinewidth 5\nrectstroke" +
        Numbers({fPageBounds.Left() + 2.5, fPageBounds.Top() + 2.5, fPageBounds.Width() - 5, fPageBounds.Height() - 5}) +
        "\ngrestore\n";

    DLDocument document(fDocument);
    // The entity is now known to the document but not open for editing. With the preference on and
    // the id on the page, the edit flag is the one condition left to change.
    document.SetEiInfo(kEntity, 0, 101, false, false);
    EXPECT_EQ(Count(Spread(), "setlinewidth 5"), 0u) << "the entity is not open for editing";

    document.SetEiEditFlag(kEntity, true, true);
    EXPECT_EQ(Count(Spread(), frame), 1u) << Spread();
    EXPECT_EQ(Count(Spread(kDrawFlagPrinting), "setlinewidth 5"), 0u);

    fPreferences->SetShowRedPage(false);
    EXPECT_EQ(Count(Spread(), "setlinewidth 5"), 0u);
}

TEST_F(TagMarks, EachLayerPreferenceDrawsItsLayerInASavedGraphicsState)
{
    // Without red pages the end of the spread is all the handler draws on:
    // each layer shown is a saved and restored graphics state.
    const size_t base = Count(Spread(), "gsave");
    EXPECT_EQ(Count(Spread(), "gsave"), Count(Spread(), "grestore"));
    fPreferences->SetShowAnnotLayer(false);
    fPreferences->SetShowAutotagLayer(true);
    // One less although the autotag layer was just switched on, so both layers must be shown by
    // default. If `base` is 3, the counts go to 2 here and to 1 once both are hidden.
    EXPECT_EQ(Count(Spread(), "gsave"), base - 1);
    fPreferences->SetShowAutotagLayer(false);
    EXPECT_EQ(Count(Spread(), "gsave"), base - 2);
    EXPECT_EQ(Count(Spread(), "gsave"), Count(Spread(), "grestore"));
}

TEST_F(TagMarks, BracketsMarkEachTaggedStretchOnceAcrossRunsAndLines)
{
    // "Tagged words here," tagged as one stretch of three attribute runs
    // (the middle one larger); then untagged text.
    const UIDRef story = Frame(L"Tagged words here, plain text.");
    Tag(story, 0, 18);
    // Enlarges "words", indexes 7 to 11, which splits the tagged stretch into the runs 0 to 6, 7
    // to 11 and 12 to 17.
    Apply(story, 7, 5, HostNewRealAttribute(HostTextAttr::kPointSize, 14));

    const std::string drawn = Adornments();
    // One fill per bracket: three runs bracketed separately would give six.
    EXPECT_EQ(Count(drawn, "fill"), 2u) << drawn;
    EXPECT_EQ(drawn, Opening(story, 0) + Closing(story, 17));
    // The expected brackets are computed from the set line itself, so this and the next check tie
    // that line to the frame's corner.
    EXPECT_EQ(LineOf(story, 0).x[0], Left());
    EXPECT_EQ(LineOf(story, 0).top, Top());

    fPreferences->SetTagHilited(false);
    EXPECT_EQ(Adornments(), "");
}

TEST_F(TagMarks, AStretchOverLinesIsOpenedOnItsFirstAndClosedAtTheStorysEnd)
{
    // The tag (with the final return) spans two lines.
    const UIDRef story = Frame(L"A stretch longer than a line");
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    Tag(story, 0, text->TotalLength());
    // The last index holds the return, so the last visible character is one before it: 28
    // characters and the return make 29, and `last` is 27.
    const int32_t last = text->TotalLength() - 2;
    ASSERT_GT(LineOf(story, last).start, 0) << "a second line";

    // The end bracket closes the last character, leaving out the return.
    EXPECT_EQ(Adornments(), Opening(story, 0) + Closing(story, last));
}

TEST_F(TagMarks, UntaggedTextOfPageDocumentsIsFilledInTheLoginsColour)
{
    fPreferences->SetShowUntaggedText(true);
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    login.Connect();
    // The bytes become fractions of 255: 0x33 is 51, or 0.2, 0x66 gives 0.4 and 0x99 gives 0.6, as
    // in the expected setrgbcolor.
    login.SetAdornmentColour(0x336699);
    const UIDRef story = Frame(L"Tagged words, plain");
    Tag(story, 0, 13);

    DLDocument document(fDocument);
    document.SetDocumentType(1);
    // The untagged run: " plain" and the return (which shows nothing),
    // filled line by line.
    std::string fills;
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    // Each round handles the rest of one line and then jumps to its end, so a run that wraps
    // yields one rectangle per line.
    for (int32_t i = 13; i < text->TotalLength();) {
        const HostSetLine line = LineOf(story, i);
        const int32_t end = std::min(line.start + line.count, text->TotalLength());
        double width = 0;
        for (int32_t k = i; k < end; ++k)
            width += line.width[static_cast<size_t>(k - line.start)];
        // A line holding only the return has no width and gets no fill. The rectangle starts at
        // the line's bottom and has a negative height: top 100 and height 14.4 give y 114.4 and
        // height -14.4.
        if (width > 0)
            fills += "setrgbcolor 0.2 0.4 0.6\nrectfill" +
                     Numbers({line.x[static_cast<size_t>(i - line.start)], line.top + line.height, width, -line.height}) +
                     "\n";
        i = end;
    }
    EXPECT_EQ(Adornments(), Opening(story, 0) + Closing(story, 12) + fills);

    document.SetDocumentType(2);
    EXPECT_EQ(Count(Adornments(), "rectfill"), 0u) << "not a page document";
    // The login object is shared through GetInstance, so the connection is closed before other
    // tests run.
    login.Disconnect();
}

TEST_F(TagMarks, AnInsertionPointShowsARedPinWhenInsertionPointsAreShown)
{
    const UIDRef story = Frame(L"ab\uFEFFcd");
    auto* point = CreateObject2<IArdoInsPointDataAttr>(kArdoInsPointAttrBoss, IID_IARDOINSPOINTDATAATTR);
    ASSERT_NE(point, nullptr);
    point->SetId(7);
    // Index 2 is the U+FEFF character between "ab" and "cd", which carries the insertion point
    // attribute.
    Apply(story, 2, 1, point);
    EXPECT_EQ(Adornments(), "") << "insertion points are hidden by default";

    fPreferences->SetShowInsertionPoints(true);
    // A stem from the line's bottom to a diamond of half-diagonal 1.8
    // whose top touches the line's top, where the insertion point stands.
    const HostSetLine line = LineOf(story, 2);
    // The story index serves directly as line index because the text stands on the frame's first
    // line, which starts at 0.
    const double x = line.x[2];
    const double top = Top();
    ASSERT_EQ(line.top, top);
    const std::string pin = "newpath\nmoveto" + Numbers({x, top + 14.4}) + "\nlineto" + Numbers({x, top + 3.6}) +
                            "\nlineto" + Numbers({x - 1.8, top + 1.8}) + "\nlineto" + Numbers({x, top}) +
                            "\nlineto" + Numbers({x + 1.8, top + 1.8}) + "\nlineto" + Numbers({x, top + 3.6}) +
                            "\nclosepath\n";
    // The same path is built twice, first stroked and then filled, all within one saved graphics
    // state.
    EXPECT_EQ(Adornments(), "gsave\nsetlinewidth 2\n" + pin + "setrgbcolor 1 0 0\nstroke\nsetlinewidth 2\n" + pin +
                                "setrgbcolor 1 0 0\nfill\ngrestore\n");
}

TEST_F(TagMarks, PrintingAndTheSecondModeDrawNoAdornments)
{
    fPreferences->SetShowUntaggedText(true);
    fPreferences->SetShowInsertionPoints(true);
    DLDocument(fDocument).SetDocumentType(1);
    const UIDRef story = Frame(L"Tagged, and not");
    Tag(story, 0, 7);
    // Shows that this setup does draw something, so the empty results below come from the flags.
    EXPECT_NE(Adornments(), "");
    EXPECT_EQ(Adornments(kDrawFlagPrinting), "");
    EXPECT_EQ(Adornments(kDrawFlagNoAdornments), "");
}

}  // namespace

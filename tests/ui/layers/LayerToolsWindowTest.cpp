// The tools of the annotation and autotag layers in the windowed shell,
// with both plug-ins logged in against the stand-ins, driven by scripted
// mouse and key lines on the demo page: notes, strokes and regions drawn,
// selected, moved, resized and deleted. The document is saved at the end
// and read back here, with ArdoModel's implementations, to see what the
// layers hold.

#include "ArdoAutotagDefaultValues.h"
#include "ArdoAutotagLayer.h"
#include "ArdoAutotagRegionShape.h"
#include "DesktopClientPeer.h"
#include "EditorialPeer.h"
#include "EditorialSessions.h"
#include "HostLayout.h"
#include "IArdoSpreadAutotagData.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "ILayout.h"
#include "ITwAnnotDataPersist.h"
#include "InterfacePtr.h"
#include "OxDocument.h"
#include "OxTestDocument.h"
#include "PagePicture.h"
#include "ShellProcess.h"
#include "ShellTalk.h"
#include "TestSupport.h"
#include "TwAnnotBezier.h"
#include "TwAnnotDefaultValues.h"
#include "TwAnnotLayer.h"
#include "TwAnnotTextShape.h"
#include "TwOxHostUtils.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

using ardotest::Eventually;
using ardotest::DarkPixels;
using ardotest::SameArea;

constexpr int kUserId = 31;
constexpr int kOtherUserId = 32;
const std::string kNoteTool = "tool 0x186200kAnnotTextToolStringKey";
const std::string kSketchTool = "tool 0x186200kAnnotSketchToolStringKey";
const std::string kSelectTool = "tool 0x186200kAnnotSelectToolStringKey";
const std::string kRegionTool = "tool 0x186200kArdoAutotagToolStringKey";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class LayerToolsWindow : public testing::Test, protected ardotest::ShellTalk {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0')
            GTEST_SKIP() << "no X display";
        fSessions.AddUser(ardopeer::PeerUser(kUserId, L"ana", L"secret", L"Ana Torres", 5));
        fSessions.AddUser(ardopeer::PeerUser(kOtherUserId, L"ben", L"secret", L"Ben Ruiz", 5));
        fSessions.Install(fPeer);
        ASSERT_TRUE(fPeer.Start());
        fDesktop.SetSession({900, kUserId, L"ana", 1});
        ASSERT_TRUE(fDesktop.Start());
        ardotest::WriteFile(fHome / "ArdoClient.cfg",
                            "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(fPeer.Port()) +
                                "\nLocalPort1=" + std::to_string(ardotest::ClosedLoopbackPort()) +
                                "\nLocalPort2=" + std::to_string(fDesktop.Port()) +
                                "\nConnectTimeout=5\nReceiveTimeout=20\n");
        ASSERT_NO_FATAL_FAILURE(OpenTalk(fHome.Path()));
    }

    // The shell on the demo page saved as the test's document (or on that
    // document, saved before), logged in with the desktop client's session.
    std::unique_ptr<ardotest::ShellProcess> Start(bool reopen = false)
    {
        std::vector<std::string> args{"--demo", "--save-as", fDocument.string()};
        if (reopen)
            args = {"--open", fDocument.string()};
        for (const std::string& arg : {std::string("--windowed"), std::string("--input"), fHome / "input"})
            args.push_back(arg);
        const std::vector<int> before = fPeer.NotificationSessions();
        auto shell = std::make_unique<ardotest::ShellProcess>(args, fHome.Path());
        EXPECT_TRUE(Eventually([&] { return Contains(shell->Output(), "ardo-host: windows open"); }))
            << shell->Output();
        // Logged in: a new session's notification connection is up.
        EXPECT_TRUE(Eventually([&] {
            const std::vector<int> sessions = fPeer.NotificationSessions();
            return std::any_of(sessions.begin(), sessions.end(), [&](int id) {
                return std::find(before.begin(), before.end(), id) == before.end();
            });
        })) << shell->Output();
        return shell;
    }
    void SaveAndQuit(ardotest::ShellProcess& shell)
    {
        Do(shell, "menu File:Save", "menu picked: File:Save");
        Do(shell, "quit");
        EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
        fOutput = shell.Output();
    }

    ardotest::TempDir fPeerDir{"layer-tools-peer"};
    ardotest::TempDir fHome{"layer-tools-home"};
    std::filesystem::path fDocument = std::filesystem::path(fHome.Path()) / "demo.ardodoc";
    ardopeer::EditorialSessions fSessions;
    ardopeer::EditorialPeer fPeer{TwUTF8Conv::Wide(fPeerDir.Path())};
    ardopeer::DesktopClientPeer fDesktop;
    std::string fOutput;
};

// The saved document's only spread, its layers and how its pasteboard
// points map to the spread's own.
struct SavedSpread {
    explicit SavedSpread(OxTestDocument& session, const std::filesystem::path& path)
    {
        const UIDRef opened = session.Files()->Open(path.string());
        const std::vector<UIDRef> spreads = TwListedRefs<ISpreadList>(opened);
        if (spreads.size() == 1)
            *this = SavedSpread(opened, spreads.front());
    }
    SavedSpread(const UIDRef& document_, const UIDRef& spread_) : document(document_), spread(spread_)
    {
        InterfacePtr<ITwAnnotDataPersist> annotations(spread, IID_ITWANNOTDATAPERSIST);
        annot = annotations ? annotations->GetLayer() : nullptr;
        InterfacePtr<IArdoSpreadAutotagData> autotagData(spread, IID_IARDOSPREADAUTOTAGDATA);
        autotag = autotagData ? autotagData->GetLayer() : nullptr;
        InterfacePtr<IPMUnknown> object(spread, IID_ISPREAD);
        toInner = InnerToPasteboardMatrix(object.get()).Inverse();
        InterfacePtr<IGeometry> geometry(spread, IID_IGEOMETRY);
        bounds = geometry ? geometry->GetPathBoundingBox() : PMRect();
    }
    PMPoint Inner(double x, double y) const { return toInner.Transform(PMPoint(x, y)); }
    // A point of the spread on the pasteboard, (dx, dy) from its top left.
    std::string At(double dx, double dy) const
    {
        const PMPoint p = toInner.Inverse().Transform(PMPoint(bounds.Left() + dx, bounds.Top() + dy));
        return std::to_string(static_cast<int>(p.X())) + " " + std::to_string(static_cast<int>(p.Y()));
    }

    UIDRef document = UIDRef::gNull;
    UIDRef spread = UIDRef::gNull;
    TwAnnotLayer* annot = nullptr;
    ArdoAutotagLayer* autotag = nullptr;
    PMMatrix toInner;
    PMRect bounds;
};

void ExpectNear(const PMPoint& actual, const PMPoint& expected, const char* what)
{
    EXPECT_NEAR(actual.X(), expected.X(), 1e-3) << what;
    EXPECT_NEAR(actual.Y(), expected.Y(), 1e-3) << what;
}

// The layout's part of a picture of the main window: between the tool box
// and the docked panels.
juce::Rectangle<int> LayoutArea(const juce::Image& main)
{
    return {120, 30, std::max(0, main.getWidth() - 120 - 270), std::max(0, main.getHeight() - 40)};
}

// Inside the outline of the selected note (blue) in a picture of the main
// window, its line left out.
juce::Rectangle<int> NoteInside(const juce::Image& main)
{
    const juce::Rectangle<int> layout = LayoutArea(main);
    int left = layout.getRight(), top = layout.getBottom(), right = -1, bottom = -1;
    for (int y = layout.getY(); y < layout.getBottom(); ++y)
        for (int x = layout.getX(); x < layout.getRight(); ++x) {
            const juce::Colour c = main.getPixelAt(x, y);
            if (c.getBlue() > 180 && c.getRed() < 80 && c.getGreen() < 80) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>(left + 5, top + 5, right - left - 10, bottom - top - 10);
}

// The pixels of the area tinted green, as the regions' default fill is.
int GreenPixels(const juce::Image& image, juce::Rectangle<int> area)
{
    int green = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x) {
            const juce::Colour c = image.getPixelAt(x, y);
            green += c.getGreen() > c.getRed() + 12 && c.getGreen() > c.getBlue() + 12 ? 1 : 0;
        }
    return green;
}

// The regions and notes the saved document holds.
std::pair<size_t, size_t> StoredShapes(const std::filesystem::path& document)
{
    OxTestDocument session;
    SavedSpread saved(session, document);
    std::vector<ArdoAutotagShape*> regions;
    std::vector<TwAnnotShape*> notes;
    if (saved.autotag != nullptr)
        saved.autotag->CollectShapes(regions);
    if (saved.annot != nullptr)
        saved.annot->CollectShapes(notes);
    return {regions.size(), notes.size()};
}

TEST_F(LayerToolsWindow, NotesAndStrokesAreDrawnSelectedMovedAndDeletedWithTheMouse)
{
    auto shell = Start();
    ASSERT_TRUE(shell);
    Do(*shell, "show-panel Annotations", "panel shown: Annotations");
    Do(*shell, kNoteTool, "tool selected: 0x186200kAnnotTextToolStringKey");
    // A move of 3 units or less is a click: no note (but the select tool
    // takes over, as after every gesture of the note tool).
    Do(*shell, "drag 300 200 303 203");
    Do(*shell, kNoteTool);
    const juce::Image before = Picture(*shell, "before", "panel-annotations.png");
    // The note, with the select tool active afterwards: the next drag on
    // the note moves it instead of drawing another. The annotation panel
    // shows the new note (its author and times under the titles).
    Do(*shell, "drag 100 150 250 250");
    ASSERT_TRUE(before.isValid()) << shell->Output();
    int pictures = 0;
    // The panel's window draws on its own repaint timer: pictures until it has.
    EXPECT_TRUE(Eventually([&] {
        const juce::Image drawn = Picture(*shell, "drawn" + std::to_string(++pictures), "panel-annotations.png");
        return drawn.isValid() && !SameArea(before, drawn, {100, 24, drawn.getWidth() - 110, 50});
    })) << "the note's author and times\n" << shell->Output();
    Do(*shell, "drag 150 200 190 230");
    // A stroke that runs off the spread: its points stay 6 inside.
    Do(*shell, kSketchTool, "tool selected: 0x186200kAnnotSketchToolStringKey");
    Do(*shell, "drag 300 650 2000 2000 10");
    // Selected alone by a click, deleted by Backspace.
    Do(*shell, kSelectTool, "tool selected: 0x186200kAnnotSelectToolStringKey");
    Click(*shell, "310 660");
    Do(*shell, "key backspace");
    // A marquee over the note's corner selects it.
    Do(*shell, "drag 60 100 145 185");
    SaveAndQuit(*shell);

    OxTestDocument session;
    SavedSpread saved(session, fDocument);
    ASSERT_NE(saved.annot, nullptr) << "the saved spread's annotations";
    std::vector<TwAnnotShape*> shapes;
    saved.annot->CollectShapes(shapes);
    std::vector<TwAnnotShape*> removed;
    saved.annot->CollectRemovedShapes(removed);
    ASSERT_EQ(shapes.size(), 1u) << removed.size() << " removed; only the note stays; the click drew nothing\n" << fOutput;
    auto* note = dynamic_cast<TwAnnotTextShape*>(shapes.front());
    ASSERT_NE(note, nullptr);
    ExpectNear(PMPoint(note->GetX(), note->GetY()), saved.Inner(140, 180), "the note moved by (40, 30)");
    EXPECT_NEAR(note->GetWidth(), 150, 1e-3);
    EXPECT_NEAR(note->GetHeight(), 100, 1e-3);
    EXPECT_EQ(note->GetCreatorId(), kUserId);
    EXPECT_EQ(note->GetAuthorName(), L"Ana Torres");
    EXPECT_GT(note->GetCreated(), 0);
    EXPECT_GE(note->GetModified(), note->GetCreated());
    EXPECT_EQ(note->GetSpreadUID(), saved.spread.GetUID().Get());
    // Drawn with the defaults (the session preferences', as in the shell).
    const TwAnnotDefaultValues& defaults = TwAnnotDefaultValues::GetInstance();
    EXPECT_EQ(note->GetColour(), defaults.GetLineColour());
    EXPECT_EQ(note->GetBackgroundColour(), defaults.GetBackgroundColour());
    EXPECT_EQ(note->GetTextColour(), defaults.GetTextColour());
    EXPECT_EQ(note->GetLineWidth(), defaults.GetLineWidth());
    EXPECT_EQ(note->GetFontSize(), defaults.GetFontSize());

    ASSERT_EQ(removed.size(), 1u) << "the stroke, deleted";
    auto* stroke = dynamic_cast<TwAnnotBezier*>(removed.front());
    ASSERT_NE(stroke, nullptr);
    EXPECT_EQ(stroke->GetCreatorId(), kUserId);
    EXPECT_EQ(stroke->GetColour(), defaults.GetLineColour());
    EXPECT_EQ(stroke->GetLineWidth(), defaults.GetLineWidth());
    ASSERT_GT(stroke->GetPoints().size(), 2u);
    for (const TwAnnotPoint& p : stroke->GetPoints()) {
        EXPECT_GE(p.x, saved.bounds.Left() + 6 - 1e-3);
        EXPECT_LE(p.x, saved.bounds.Right() - 6 + 1e-3);
        EXPECT_GE(p.y, saved.bounds.Top() + 6 - 1e-3);
        EXPECT_LE(p.y, saved.bounds.Bottom() - 6 + 1e-3);
    }
}

TEST_F(LayerToolsWindow, RegionsTakeTheNextIdAndAreSelectedResizedAndDeletedAndAnAbortLosesNothing)
{
    auto shell = Start();
    ASSERT_TRUE(shell);
    Do(*shell, kRegionTool, "tool selected: 0x186200kArdoAutotagToolStringKey");
    Do(*shell, "drag 320 450 322 452");
    Do(*shell, "drag 320 450 500 560");
    Do(*shell, kRegionTool, "tool selected: 0x186200kArdoAutotagToolStringKey");
    Do(*shell, "drag 320 600 500 700");
    // A third one, deleted at once with Backspace.
    Do(*shell, kRegionTool, "tool selected: 0x186200kArdoAutotagToolStringKey");
    Do(*shell, "drag 100 450 200 550");
    Do(*shell, "key backspace");
    // The region tool gave way to the select tool: the first region alone,
    // then the second one added with shift.
    Click(*shell, "400 500");
    Do(*shell, "modifiers shift");
    Click(*shell, "400 650");
    Do(*shell, "modifiers");
    // The second one's bottom-right handle: only it is resized.
    Do(*shell, "drag 500 700 540 740");
    // A move of the first one broken off by Escape puts it back.
    Do(*shell, "mouse-down 400 500");
    Do(*shell, "mouse-move 450 550");
    Do(*shell, "mouse-move 460 560");
    Do(*shell, "key escape");
    Do(*shell, "mouse-up 460 560");
    // Selected again and deleted with Delete.
    Click(*shell, "400 500");
    Do(*shell, "key delete");
    SaveAndQuit(*shell);

    OxTestDocument session;
    SavedSpread saved(session, fDocument);
    ASSERT_NE(saved.autotag, nullptr);
    std::vector<ArdoAutotagShape*> shapes;
    saved.autotag->CollectShapes(shapes);
    ASSERT_EQ(shapes.size(), 1u);
    const ArdoAutotagShape& second = *shapes.front();
    EXPECT_EQ(second.GetShapeId(), 2) << "the click took no id";
    EXPECT_EQ(second.GetOwnerSpread(), static_cast<int32_t>(saved.spread.GetUID().Get()));
    ExpectNear(PMPoint(second.GetX(), second.GetY()), saved.Inner(320, 600), "the second region's place");
    EXPECT_NEAR(second.GetWidth(), 220, 1e-3) << "resized by its handle";
    EXPECT_NEAR(second.GetHeight(), 140, 1e-3);
    const auto* region = dynamic_cast<const ArdoAutotagRegionShape*>(&second);
    ASSERT_NE(region, nullptr);
    const ArdoAutotagDefaultValues& defaults = ArdoAutotagDefaultValues::GetInstance();
    EXPECT_EQ(region->GetColumns(), defaults.GetColumns()) << "drawn with the defaults";
    EXPECT_EQ(region->GetCellCount(), defaults.GetCellCount());
    EXPECT_EQ(region->GetOrderNumber(), defaults.GetOrderNumber());
    EXPECT_EQ(region->GetGreen(), defaults.GetGreen());
    EXPECT_EQ(region->GetOpacity(), defaults.GetOpacity());
    EXPECT_EQ(saved.autotag->GetDeletedCount(), 2u) << "the third region, and the first once back in place";
}

// A gesture on another spread makes it the layout's spread and clears what
// the layer had selected on the spread before: a shift-click on the other
// spread then selects only the shape clicked, and a delete takes only that
// (it would take every spread's selection). The view shows one spread: the
// selected shape dragged far past its edge scrolls it to the other spread.
TEST_F(LayerToolsWindow, AGestureOnAnotherSpreadClearsTheSelectionOfTheSpreadBefore)
{
    // A region and one of the user's notes on each spread; their middles.
    std::string region[2], note[2];
    {
        OxTestDocument session;
        IDataBase* db = session.document.GetDataBase();
        const UIDRef other(db, HostLayout::NewSpread(db));
        ASSERT_NE(HostLayout::NewPage(db, other.GetUID()), kInvalidUID);
        const SavedSpread spreads[2] = {{session.document, session.spread}, {session.document, other}};
        for (int i = 0; i < 2; ++i) {
            const SavedSpread& spread = spreads[i];
            ASSERT_TRUE(spread.autotag && spread.annot);
            const double left = spread.bounds.Left(), top = spread.bounds.Top();
            auto shape = std::make_unique<ArdoAutotagRegionShape>(left + 30, top + 30, 100, 70);
            shape->SetShapeId(i + 1);
            shape->SetOwnerSpread(static_cast<int32_t>(spread.spread.GetUID().Get()));
            spread.autotag->AddShape(std::move(shape));
            spread.autotag->Save();
            auto text = std::make_unique<TwAnnotTextShape>(left + 30, top + 150, 100, 70);
            text->SetAuthor(kUserId, L"Ana Torres", L"");
            text->SetSpreadUID(spread.spread.GetUID().Get());
            spread.annot->AddShape(std::move(text));
            spread.annot->FlagChanged();
            region[i] = spread.At(80, 65);
            note[i] = spread.At(80, 185);
        }
        ASSERT_TRUE(OxDocument(session.document).SaveAs(TwUTF8Conv::Wide(fDocument.string())));
    }
    auto shell = Start(true);
    ASSERT_TRUE(shell);
    // The first spread's region selected and dragged down to the second
    // spread, where the region shift-clicked is deleted.
    Do(*shell, "tool 0x186200kArdoAutotagSelectToolStringKey", "tool selected: 0x186200kArdoAutotagSelectToolStringKey");
    Click(*shell, region[0]);
    Do(*shell, "drag " + region[0] + " -3000 5000 100");
    Do(*shell, "modifiers shift");
    Click(*shell, region[1]);
    Do(*shell, "modifiers");
    Do(*shell, "key delete");
    // The second spread's note selected and dragged back up, where the
    // note shift-clicked is deleted.
    Do(*shell, kSelectTool, "tool selected: 0x186200kAnnotSelectToolStringKey");
    Click(*shell, note[1]);
    Do(*shell, "drag " + note[1] + " 3000 -5000 100");
    Do(*shell, "modifiers shift");
    Click(*shell, note[0]);
    Do(*shell, "modifiers");
    Do(*shell, "key backspace");
    SaveAndQuit(*shell);

    OxTestDocument session;
    const UIDRef document = session.Files()->Open(fDocument.string());
    const std::vector<UIDRef> spreads = TwListedRefs<ISpreadList>(document);
    ASSERT_EQ(spreads.size(), 2u);
    const SavedSpread saved[2] = {{document, spreads[0]}, {document, spreads[1]}};
    ASSERT_TRUE(saved[0].autotag && saved[1].autotag && saved[0].annot && saved[1].annot);
    std::vector<ArdoAutotagShape*> regions[2];
    std::vector<TwAnnotShape*> notes[2], removed[2];
    for (int i = 0; i < 2; ++i) {
        saved[i].autotag->CollectShapes(regions[i]);
        saved[i].annot->CollectShapes(notes[i]);
        saved[i].annot->CollectRemovedShapes(removed[i]);
    }
    ASSERT_EQ(regions[0].size(), 1u) << "the first spread's region stays\n" << fOutput;
    EXPECT_NE(regions[0].front()->GetY(), saved[0].bounds.Top() + 30) << "moved";
    EXPECT_TRUE(regions[1].empty());
    EXPECT_EQ(saved[1].autotag->GetDeletedCount(), 1u);
    ASSERT_EQ(notes[1].size(), 1u) << "the second spread's note stays";
    EXPECT_NE(notes[1].front()->GetY(), saved[1].bounds.Top() + 150) << "moved";
    EXPECT_TRUE(removed[1].empty());
    EXPECT_TRUE(notes[0].empty());
    EXPECT_EQ(removed[0].size(), 1u);
}

// Another user's note can be selected but neither moved nor deleted, and a
// selection holding it deletes nothing, the user's own note neither.
TEST_F(LayerToolsWindow, AnotherUsersNoteIsNeitherMovedNorDeleted)
{
    auto first = Start();
    ASSERT_TRUE(first);
    Do(*first, kNoteTool, "tool selected: 0x186200kAnnotTextToolStringKey");
    Do(*first, "drag 100 150 250 250");
    SaveAndQuit(*first);

    fDesktop.SetSession({901, kOtherUserId, L"ben", 1});
    auto shell = Start(true);
    ASSERT_TRUE(shell);
    Do(*shell, kSelectTool, "tool selected: 0x186200kAnnotSelectToolStringKey");
    Click(*shell, "150 200");
    Do(*shell, "key backspace");
    Do(*shell, "drag 150 200 190 230");
    Do(*shell, kNoteTool, "tool selected: 0x186200kAnnotTextToolStringKey");
    Do(*shell, "drag 300 300 400 400");
    // A marquee over both notes, then Backspace.
    Do(*shell, "drag 60 100 450 450");
    Do(*shell, "key backspace");
    SaveAndQuit(*shell);

    OxTestDocument session;
    SavedSpread saved(session, fDocument);
    ASSERT_NE(saved.annot, nullptr);
    std::vector<TwAnnotShape*> shapes;
    saved.annot->CollectShapes(shapes);
    std::vector<TwAnnotShape*> removed;
    saved.annot->CollectRemovedShapes(removed);
    EXPECT_TRUE(removed.empty()) << fOutput;
    ASSERT_EQ(shapes.size(), 2u) << fOutput;
    const TwAnnotShape& anas = *shapes.front();
    EXPECT_EQ(anas.GetCreatorId(), kUserId);
    ExpectNear(PMPoint(anas.GetX(), anas.GetY()), saved.Inner(100, 150), "not moved");
    EXPECT_EQ(shapes.back()->GetCreatorId(), kOtherUserId);
    EXPECT_EQ(shapes.back()->GetAuthorName(), L"Ben Ruiz");
}


// Undo and redo of a region drawn: the layout shows what the document holds
// at every step, and what is saved is what was shown (a region undone is
// gone from the saved document too, a region redone is in it). A note is no
// step of the document's undo: undo leaves it, shown and saved.
TEST_F(LayerToolsWindow, UndoAndRedoOfARegionShowWhatIsSavedAndLeaveTheNotes)
{
    auto shell = Start();
    ASSERT_TRUE(shell);
    const auto main = [&](const std::string& folder) { return Picture(*shell, folder, "main-window.png"); };
    const juce::Image before = main("before");
    ASSERT_TRUE(before.isValid()) << shell->Output();
    const juce::Rectangle<int> layout = LayoutArea(before);
    const int green = GreenPixels(before, layout);

    Do(*shell, kNoteTool, "tool selected: 0x186200kAnnotTextToolStringKey");
    Do(*shell, "drag 100 600 250 700");
    Do(*shell, kRegionTool, "tool selected: 0x186200kArdoAutotagToolStringKey");
    Do(*shell, "drag 320 450 500 560");
    const juce::Image drawn = main("drawn");
    EXPECT_GT(GreenPixels(drawn, layout), green + 1000) << "the region shows";

    Do(*shell, "menu Edit:Undo", "menu picked: Edit:Undo");
    const juce::Image undone = main("undone");
    EXPECT_LT(GreenPixels(undone, layout), green + 100) << "one undo takes the region away";
    Do(*shell, "menu File:Save", "menu picked: File:Save");
    EXPECT_EQ(StoredShapes(fDocument), std::make_pair(size_t(0), size_t(1))) << "saved without the region";

    Do(*shell, "menu Edit:Redo", "menu picked: Edit:Redo");
    const juce::Image redone = main("redone");
    EXPECT_GT(GreenPixels(redone, layout), green + 1000) << "redo brings it back";
    Do(*shell, "menu File:Save", "menu picked: File:Save");
    EXPECT_EQ(StoredShapes(fDocument), std::make_pair(size_t(1), size_t(1))) << "saved with the region";

    Do(*shell, "menu Edit:Undo", "menu picked: Edit:Undo");
    SaveAndQuit(*shell);
    EXPECT_EQ(StoredShapes(fDocument), std::make_pair(size_t(0), size_t(1))) << fOutput;

    // Opened again: as saved.
    auto again = Start(true);
    ASSERT_TRUE(again);
    const juce::Image reopened = Picture(*again, "reopened", "main-window.png");
    EXPECT_LT(GreenPixels(reopened, LayoutArea(reopened)), green + 100);
    Do(*again, "quit");
    EXPECT_EQ(again->WaitWithin(std::chrono::seconds(120)), 0) << again->Output();
}

// A note drawn gives the annotation panel's text the keys: what is typed is
// the note's text, and the very next picture shows it on the page (a page
// drawn afresh shows nothing more).
TEST_F(LayerToolsWindow, ANotesTextTypedInThePanelShowsInTheNextPicture)
{
    auto shell = Start();
    ASSERT_TRUE(shell);
    Do(*shell, "show-panel Annotations", "panel shown: Annotations");
    Do(*shell, kNoteTool, "tool selected: 0x186200kAnnotTextToolStringKey");
    Do(*shell, "drag 100 150 350 300", "key focus: the panel Annotations");
    Do(*shell, "key H", "key to the plug-in's focused window");
    Do(*shell, "type arbour works", "key s");
    const juce::Image typed = Picture(*shell, "typed", "main-window.png");
    Do(*shell, "draw");
    const juce::Image drawn = Picture(*shell, "drawn", "main-window.png");
    ASSERT_TRUE(typed.isValid() && drawn.isValid()) << shell->Output();
    EXPECT_TRUE(SameArea(typed, drawn, LayoutArea(typed))) << "the text was on the page already";
    EXPECT_GT(DarkPixels(typed, NoteInside(typed)), 50) << "the text inside the note";
    SaveAndQuit(*shell);

    OxTestDocument session;
    SavedSpread saved(session, fDocument);
    ASSERT_NE(saved.annot, nullptr);
    std::vector<TwAnnotShape*> shapes;
    saved.annot->CollectShapes(shapes);
    ASSERT_EQ(shapes.size(), 1u) << fOutput;
    auto* note = dynamic_cast<TwAnnotTextShape*>(shapes.front());
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetText(), L"Harbour works") << fOutput;
}

// A document whose region is cut into 2^31-1 cells (drawing it once held
// the shell for minutes): it opens at once without the region, with a
// warning that says what was left out; the region's bytes stay in the
// document until the spread gets regions of its own.
TEST_F(LayerToolsWindow, ADocumentWithARegionOfTwoThousandMillionCellsOpensAtOnceWithAWarning)
{
    {
        OxTestDocument session;
        const SavedSpread spread(session.document, session.spread);
        ASSERT_NE(spread.autotag, nullptr);
        auto region = std::make_unique<ArdoAutotagRegionShape>(spread.bounds.Left() + 30, spread.bounds.Top() + 30,
                                                               200, 100);
        region->SetCellCount(0x7fffffff);
        spread.autotag->AddShape(std::move(region));
        spread.autotag->Save();
        ASSERT_TRUE(OxDocument(session.document).SaveAs(TwUTF8Conv::Wide(fDocument.string())));
    }
    auto shell = Start(true);
    ASSERT_TRUE(shell);
    // The layout drew the spread as the windows opened (and the login went
    // on meanwhile): the warning is up, or comes at once.
    const auto shown = std::chrono::steady_clock::now();
    ASSERT_TRUE(Eventually([&] { return Contains(shell->Output(), "alert shown: Part of this document"); }))
        << shell->Output();
    EXPECT_LT(std::chrono::steady_clock::now() - shown, std::chrono::seconds(5));
    EXPECT_TRUE(Contains(shell->Output(), "- the autotag regions of spread 1")) << shell->Output();
    Do(*shell, "alert-button 1");
    const juce::Image opened = Picture(*shell, "opened", "main-window.png");
    EXPECT_LT(GreenPixels(opened, LayoutArea(opened)), 100) << "the region is left out";
    SaveAndQuit(*shell);
    OxTestDocument session;
    SavedSpread saved(session, fDocument);
    ASSERT_NE(saved.autotag, nullptr);
    EXPECT_TRUE(saved.autotag->WasDropped()) << "the damaged region is still in the document";
}

}  // namespace

// The image preview on the display, with its previews downloaded from the
// stand-in editorial server (its store answers the page list, the version
// and the file of an item's preview) into the user's local repository; the
// zoom is driven by key presses and clicks on the bar through the window.

#include "ArdoImagePreviewComponent.h"
#include "ArdoLoginData.h"
#include "EditorialStore.h"
#include "ItemRecords.h"
#include "JuceTestSupport.h"
#include "SessionTestSupport.h"
#include "TestSupport.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kPreviewUser = 4712;
constexpr int kTemplateDocument = 7;
constexpr int kBinary = 16;
constexpr int kGetObjectPages = 30;
constexpr int kGetObjectVersion = 214;
constexpr int kDownloadPreview = 213;

using itemstest::Held;

// The item of a template document, or of another object, from its record.
Held DocumentItem(int id, const std::wstring& fileName, int version)
{
    return itemstest::Take(itemstest::Record(kTemplateDocument, id, {{5, itemstest::Text(fileName)}, {6, itemstest::Int(version)}}));
}
Held OtherItem(int type, int id) { return itemstest::Take(itemstest::Record(type, id)); }

// A PDF of `pages` pages of 200 × 100 points, each with a grey box.
void WritePdf(const fs::path& path, int pages)
{
    std::string kids, objects;
    const std::string content = "0.5 g 20 20 160 60 re f\n";
    for (int p = 0; p < pages; ++p) {
        kids += std::to_string(3 + 2 * p) + " 0 R ";
        objects += std::to_string(3 + 2 * p) + " 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 100]/Contents " +
                   std::to_string(4 + 2 * p) + " 0 R>>endobj\n" + std::to_string(4 + 2 * p) +
                   " 0 obj<</Length " + std::to_string(content.size()) + ">>stream\n" + content +
                   "endstream endobj\n";
    }
    std::ofstream file(path, std::ios::binary);
    file << "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[" << kids
         << "]/Count " << pages << ">>endobj\n"
         << objects << "trailer<</Root 1 0 R>>\n%%EOF\n";
}

void WritePng(const fs::path& path, int width, int height)
{
    juce::Image image(juce::Image::RGB, width, height, true);
    juce::Graphics(image).fillAll(juce::Colours::orange);
    juce::File file(path.string());
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
}

class ImagePreview : public uitest::JuceTest {
protected:
    void SetUp() override
    {
        JuceTest::SetUp();
        fSession = std::make_unique<sessiontest::ModelSession>();
        ArdoLoginData::GetInstance().Connect();
        sessiontest::Sessions().AddUser({kPreviewUser, L"lucia", L"secret", L"Lucia Paz"});
        ASSERT_NE(sessiontest::LogIn(kPreviewUser), 0);
        ArdoLoginData::GetInstance().SetUserName(L"lucia");
        ardotest::WriteFile(fFixture / "store.txt", "# previews only\n");
        fStore = std::make_unique<ardopeer::EditorialStore>(fFixture.Path(), fs::path(fFixture.Path()) / "work");
        fStore->Install(sessiontest::Peer());
        fPanel.setComponentID("P");
        fPanel.addAndMakeVisible(fPreview);
    }
    void TearDown() override
    {
        fPanel.removeFromDesktop();
        fStore.reset();
        fSession.reset();
        JuceTest::TearDown();
    }

    void Show(int width, int height)
    {
        fPanel.setBounds(100, 100, width, height);
        fPreview.setBounds(fPanel.getLocalBounds());
        fPanel.addToDesktop(0);
        fPanel.setVisible(true);
        ASSERT_TRUE(uitest::RunLoopUntil([&] { return fPreview.isShowing(); }));
    }

    // A PDF preview of `pages` pages of a template document, on the server only.
    void PutPreview(int id, int version, int pages, const std::vector<std::pair<int, int>>& sides)
    {
        const fs::path pdf = fs::path(fFixture.Path()) / ("doc" + std::to_string(id) + ".pdf");
        WritePdf(pdf, pages);
        fStore->PutItemPreview(kTemplateDocument, id, version, L"plantilla.pdf", pdf);
        fStore->SetDocumentPageSides(id, sides);
    }
    // The same, and the client's item of that version.
    Held PutDocument(int id, int version, int pages, const std::vector<std::pair<int, int>>& sides)
    {
        PutPreview(id, version, pages, sides);
        return DocumentItem(id, L"plantilla.pdf", version);
    }

    size_t Count(int command) const { return sessiontest::Peer().CountRequests(command); }

    ardotest::TempDir fFixture{"preview-store"};
    std::unique_ptr<sessiontest::ModelSession> fSession;
    std::unique_ptr<ardopeer::EditorialStore> fStore;
    juce::Component fPanel;
    ArdoImagePreviewComponent fPreview;
};

}  // namespace

TEST_F(ImagePreview, TheZoomStepsStopInsideItsLimits)
{
    UITEST_REQUIRE_DISPLAY();
    Show(600, 400);
    // Nothing shown: the keys are not handled.
    fPreview.grabKeyboardFocus();
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return fPreview.hasKeyboardFocus(false); }));
    EXPECT_FALSE(fPreview.keyPressed(juce::KeyPress('+', {}, '+')));

    // A raster preview, fetched by the next reload.
    const fs::path png = fs::path(fFixture.Path()) / "binary.png";
    WritePng(png, 120, 80);
    fStore->PutItemPreview(kBinary, 55, 1, L"binary.png", png);
    Held binary = OtherItem(kBinary, 55);
    fPreview.SetItem(binary.get(), false);
    EXPECT_TRUE(fPreview.IsPending());
    EXPECT_FALSE(fPreview.GetBar().isEnabled());
    fPreview.Reload();
    ASSERT_FALSE(fPreview.IsPending());
    EXPECT_TRUE(fPreview.GetBar().isEnabled());
    EXPECT_TRUE(fs::is_regular_file(fPreview.GetPath()));
    EXPECT_EQ(fs::path(fPreview.GetPath()).parent_path().filename(), "Preview");

    const auto zoomSteps = [&](const std::function<void()>& step, int presses) {
        int applied = 0;
        for (int i = 0; i < presses; ++i) {
            const float before = fPreview.GetZoom();
            step();
            applied += fPreview.GetZoom() != before ? 1 : 0;
        }
        return applied;
    };
    // The keys reach the preview when it has the focus (a click on a bar
    // button takes it away).
    const auto press = [&](juce::juce_wchar c) {
        fPreview.grabKeyboardFocus();
        ASSERT_TRUE(uitest::RunLoopUntil([&] { return fPreview.hasKeyboardFocus(false); }));
        uitest::Press(fPreview, juce::KeyPress(c, {}, c));
    };
    EXPECT_EQ(zoomSteps([&] { press('+'); }, 45), 40);
    EXPECT_LT(fPreview.GetZoom(), 5.0f);
    EXPECT_TRUE(fPreview.GetBar().zoomIn.isEnabled());  // still on: its next step passes 5
    uitest::Click(fPreview.GetBar().oneToOne);
    EXPECT_EQ(fPreview.GetZoom(), 1.0f);
    EXPECT_EQ(zoomSteps([&] { uitest::Click(fPreview.GetBar().zoomOut); }, 12), 8);
    EXPECT_NEAR(fPreview.GetZoom(), 0.2f, 0.001f);
    EXPECT_TRUE(fPreview.GetBar().zoomOut.isEnabled());  // still on: its next step falls short
    press('-');
    EXPECT_NEAR(fPreview.GetZoom(), 0.2f, 0.001f);

    // Fit: the smaller ratio of the area below the bar to the image with
    // its margins; the next step starts from there.
    uitest::Click(fPreview.GetBar().fit);
    EXPECT_TRUE(fPreview.IsFitMode());
    EXPECT_FLOAT_EQ(fPreview.GetZoom(), std::min(600.0f / 200.0f, 375.0f / 160.0f));
    EXPECT_FALSE(fPreview.GetBar().fit.isEnabled());
    press('+');
    EXPECT_FALSE(fPreview.IsFitMode());
    EXPECT_FLOAT_EQ(fPreview.GetZoom(), 375.0f / 160.0f + 0.1f);
}

TEST_F(ImagePreview, PagesArePairedByTheirSidesAndThePreviewIsDownloadedOnce)
{
    UITEST_REQUIRE_DISPLAY();
    Show(700, 500);
    Held document = PutDocument(70, 1, 3, {{1, 0}, {2, 0}, {3, 0}});
    fPreview.SetItem(document.get(), true);
    EXPECT_FALSE(fPreview.IsPending());
    EXPECT_EQ(Count(kGetObjectPages), 1u);
    EXPECT_EQ(Count(kDownloadPreview), 1u);
    EXPECT_EQ(Count(kGetObjectVersion), 0u);  // no local file yet: no version asked
    EXPECT_EQ(fPreview.GetPageSides(), (ArdoImagePreviewComponent::PageSides{{1, 0}, {2, 0}, {3, 0}}));

    // Pages 1 and 2 side by side, page 3 on the left of the second row.
    auto& view = fPreview.GetImageView();
    ASSERT_EQ(view.engine.GetPageCount(), 3);
    const auto slots = view.PageGrid(3);
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_EQ((std::vector<int>{slots[0].column, slots[0].row, slots[1].column, slots[1].row, slots[2].column,
                                slots[2].row}),
              (std::vector<int>{0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(view.contentWidth, 40 + 200 + 200 + 40);
    EXPECT_EQ(view.contentHeight, 40 + 140 + 100 + 40);
    uitest::Flush();
    uitest::SaveArtefact(fPanel.createComponentSnapshot(fPanel.getLocalBounds()), "image-preview.png");

    // The same document again: nothing at all.
    sessiontest::Peer().ClearRequests();
    fPreview.SetItem(document.get(), true);
    EXPECT_TRUE(sessiontest::Peer().Requests().empty());

    // Back to it after another item: the page list and the version only.
    Held other = OtherItem(kBinary, 1);
    fPreview.SetItem(other.get(), false);
    fPreview.SetItem(document.get(), true);
    EXPECT_EQ(Count(kGetObjectPages), 1u);
    EXPECT_EQ(Count(kGetObjectVersion), 1u);
    EXPECT_EQ(Count(kDownloadPreview), 0u);
    EXPECT_EQ(view.engine.GetPageCount(), 3);

    // A new version on the server is downloaded, and remembered.
    PutPreview(70, 2, 2, {{1, 3}, {2, 1}});
    fPreview.SetItem(other.get(), false);
    fPreview.SetItem(document.get(), true);
    EXPECT_EQ(Count(kDownloadPreview), 1u);
    EXPECT_EQ(fPreview.GetVersion(), 2);
    EXPECT_EQ(view.engine.GetPageCount(), 2);
    // Page 1 on the right with the left slot empty; side code 1 turns the
    // rest into one column.
    const auto right = view.PageGrid(2);
    EXPECT_EQ((std::vector<int>{right[0].column, right[0].row, right[1].column, right[1].row}),
              (std::vector<int>{1, 0, 0, 2}));
}

TEST_F(ImagePreview, APageWithoutSidesMakesOneColumnAndAMissingFileStaysPending)
{
    UITEST_REQUIRE_DISPLAY();
    Show(500, 400);
    Held document = PutDocument(71, 1, 3, {{1, 2}});
    fPreview.SetItem(document.get(), true);
    const auto slots = fPreview.GetImageView().PageGrid(3);
    EXPECT_EQ((std::vector<int>{slots[0].column, slots[0].row, slots[1].column, slots[1].row, slots[2].column,
                                slots[2].row}),
              (std::vector<int>{0, 0, 0, 1, 0, 2}));

    // A document the server has no preview of: the load fails, stays
    // pending, and the bar is disabled.
    Held missing = DocumentItem(72, L"missing.pdf", 1);
    fPreview.SetItem(missing.get(), true);
    EXPECT_TRUE(fPreview.IsPending());
    EXPECT_FALSE(fPreview.GetBar().isEnabled());

    // No item: the view is emptied and reads "Nothing to preview.".
    fPreview.SetItem(nullptr, true);
    EXPECT_EQ(fPreview.GetImageView().engine.GetPageCount(), 0);
    EXPECT_FALSE(fPreview.keyPressed(juce::KeyPress('+', {}, '+')));
}

TEST_F(ImagePreview, ServerUpdatesOfTheShownItemReloadOrClearIt)
{
    UITEST_REQUIRE_DISPLAY();
    Show(500, 400);
    Held document = PutDocument(73, 1, 2, {{1, 0}, {2, 0}});
    fPreview.SetItem(document.get(), true);
    ASSERT_EQ(fPreview.GetImageView().engine.GetPageCount(), 2);

    // Another item, or the same version: nothing happens.
    sessiontest::Peer().ClearRequests();
    Held otherDocument = DocumentItem(74, L"other.pdf", 5);
    fPreview.ItemsModified({otherDocument.get(), document.get()});
    EXPECT_TRUE(sessiontest::Peer().Requests().empty());

    // A new version: downloaded and shown.
    PutPreview(73, 2, 3, {{1, 0}, {2, 0}, {3, 0}});
    Held modified = DocumentItem(73, L"plantilla.pdf", 2);
    fPreview.ItemsModified({modified.get()});
    EXPECT_EQ(Count(kDownloadPreview), 1u);
    EXPECT_EQ(fPreview.GetVersion(), 2);
    EXPECT_EQ(fPreview.GetImageView().engine.GetPageCount(), 3);

    // Deleted on the server: the view is emptied and the bar disabled.
    fPreview.ItemsDeleted({modified.get()});
    EXPECT_EQ(fPreview.GetImageView().engine.GetPageCount(), 0);
    EXPECT_FALSE(fPreview.GetBar().isEnabled());
}

TEST_F(ImagePreview, TheBarLayoutIsStoredAsOneLineOfXmlAndReadBack)
{
    UITEST_REQUIRE_DISPLAY();
    Show(400, 300);
    EXPECT_EQ(fPreview.GetStatus(), L"<PREVIEWLAYOUT BarLayout=\"2\"/>");
    EXPECT_EQ(fPreview.GetStatusKey(), L"P/ImagePreview");
    EXPECT_EQ(fPreview.GetBar().getBounds(), juce::Rectangle<int>(0, 0, 400, 25));
    EXPECT_EQ(fPreview.GetBar().zoomIn.getBounds(), juce::Rectangle<int>(50, 2, 60, 20));

    struct Case {
        std::wstring text;
        int layout;
        bool barVisible;
        juce::Rectangle<int> image;
    };
    const Case cases[] = {
        {L"<PREVIEWLAYOUT BarLayout=\"0\"/>", 0, false, {0, 0, 400, 300}},
        {L"<PREVIEWLAYOUT BarLayout=\"1\"/>", 1, true, {75, 0, 325, 300}},
        {L"<PREVIEWLAYOUT/>", 1, true, {75, 0, 325, 300}},              // no attribute: nothing changes
        {L"PREVIEWLAYOUT BarLayout=4", 1, true, {75, 0, 325, 300}},  // not XML
        {L"<OTHER BarLayout=\"3\"/>", 1, true, {75, 0, 325, 300}},
        {L"<PREVIEWLAYOUT BarLayout=\"x\"/>", 0, false, {0, 0, 400, 300}},  // no number: 0
        {L"<PREVIEWLAYOUT BarLayout=\"3\"/>", 3, true, {0, 0, 325, 300}},
        // Entities that would expand each inside the others without end:
        // a state with a document type is refused unread.
        {L"<!DOCTYPE p [<!ENTITY a \"&a;&a;x\">]><PREVIEWLAYOUT BarLayout=\"&a;0\"/>", 3, true, {0, 0, 325, 300}},
    };
    for (const Case& c : cases) {
        fPreview.SetStatus(c.text);
        EXPECT_EQ(fPreview.GetBarLayout(), c.layout) << juce::String(c.text.c_str());
        EXPECT_EQ(fPreview.GetBar().isVisible(), c.barVisible) << juce::String(c.text.c_str());
        EXPECT_EQ(fPreview.GetImageView().getBounds(), c.image) << juce::String(c.text.c_str());
    }
    EXPECT_EQ(fPreview.GetBar().zoomIn.getBounds(), juce::Rectangle<int>(7, 80, 60, 20));

    // Remembered through the server from one preview to the next.
    {
        ArdoImagePreviewComponent first;
        fPanel.addAndMakeVisible(first);
        first.SetStatusParent(&fPanel);
        first.SetStatusEnabled(true);
        first.ChooseBarLayout(4);
    }
    EXPECT_EQ(sessiontest::Sessions().GetUserPreference(kPreviewUser, 39, L"P/ImagePreview"),
              L"<PREVIEWLAYOUT BarLayout=\"4\"/>");
    ArdoImagePreviewComponent second;
    second.SetStatusParent(&fPanel);
    second.SetStatusEnabled(true);
    EXPECT_EQ(second.GetBarLayout(), 4);
}

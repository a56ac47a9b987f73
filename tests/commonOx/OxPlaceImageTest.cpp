// Placing files into frames, relinking, the questions about a frame's link,
// snapshots drawn by the host and the pixels of placed images, over image
// and PDF files made by the tests.

#include "HostLayoutFixture.h"

#include "HostImages.h"
#include "HostLinksPanel.h"
#include "IClipboard.h"
#include "IColorCommands.h"
#include "IImageData.h"
#include "ILinks.h"
#include "IStyles.h"
#include "OxDocument.h"
#include "OxPageItem.h"
#include "TestSupport.h"
#include "TwOxLinks.h"
#include "TwOxUndo.h"
#include "TwTranslate.h"

#include <Magick++.h>

#include <filesystem>
#include <fstream>

using ardotest::TempDir;

namespace {

// An aggregate, so colours can be written as {0, 0, 255}; the defaulted comparison is exact in all
// three channels.
struct Rgb {
    uint8_t r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// An image of one colour, written with the resolution given.
void WriteImage(const std::string& path, unsigned width, unsigned height, Rgb color, double density = 72)
{
    Magick::InitializeMagick(nullptr);
    // Three bytes for each pixel in the order that the "RGB" map names below: a 20 × 10 image
    // needs 600.
    std::vector<uint8_t> pixels;
    for (unsigned i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {color.r, color.g, color.b});
    Magick::Image image(width, height, "RGB", Magick::CharPixel, pixels.data());
    image.resolutionUnits(Magick::PixelsPerInchResolution);
    // The geometry takes whole numbers, so 75.5 is cut to 75 here; the two calls after it set the
    // fraction.
    image.density(Magick::Geometry(static_cast<unsigned>(density), static_cast<unsigned>(density)));
    image.xResolution(density);  // the exact value, fractions included
    image.yResolution(density);
    image.write(path);
}

// A one-page PDF (200 × 100 points) with a red rectangle over its left half.
void WritePdf(const std::string& path)
{
    // Sets red as the fill colour and fills a square of 100 points from the page's origin. The
    // page is 100 points high, so the square covers the left half from top to bottom.
    const std::string content = "1 0 0 rg 0 0 100 100 re f\n";
    // Binary mode keeps line ends as written; the stream's length is counted from the string and
    // has to match the bytes in the file.
    std::ofstream file(path, std::ios::binary);
    file << "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
            "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
            "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 100]/Contents 4 0 R>>endobj\n"
            "4 0 obj<</Length "
         << content.size() << ">>stream\n"
         << content << "endstream endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";
}

Rgb PixelAt(const Magick::Image& image, unsigned x, unsigned y)
{
    const Magick::ColorRGB color = image.pixelColor(x, y);
    // The channels come as fractions from 0 to 1. Adding 0.5 rounds to the nearest byte; without
    // it a 10 that comes back as 9.999 would be cut to 9.
    auto byte = [](double v) { return static_cast<uint8_t>(v * 255 + 0.5); };
    return {byte(color.red()), byte(color.green()), byte(color.blue())};
}

// A rectangle of pixels: [x0, x1) × [y0, y1).
struct Band {
    unsigned x0, y0, x1, y1;
};

// Counts the pixels of the band that pass the test. A result equal to the band's area says that
// all of them do, as with {0, 0, 240, 10} and 2400 white pixels. The band has to lie within the
// image.
template <class Test>
int Count(const Magick::Image& image, Band band, Test test)
{
    int count = 0;
    for (unsigned y = band.y0; y < band.y1; ++y)
        for (unsigned x = band.x0; x < band.x1; ++x)
            count += test(PixelAt(image, x, y)) ? 1 : 0;
    return count;
}

// Each test writes its own image, PDF or text files to a temporary folder and places them in
// frames of a new document. Results are read back in three ways: from the wrapper, from the host's
// hierarchy and pixels, and from image files that the wrapper exports.
class OxPlaceImageTest : public HostLayoutTest {
protected:
    static UIDRef RefOf(IDataBase* db, UID uid) { return UIDRef(db, uid); }
    // The direct children in the hierarchy's order; an item without a hierarchy gives an empty
    // list.
    static std::vector<UID> Children(IDataBase* db, UID uid)
    {
        InterfacePtr<IHierarchy> hierarchy(db, uid, IID_IHIERARCHY);
        std::vector<UID> children;
        for (int32_t i = 0; hierarchy && i < hierarchy->GetChildCount(); ++i)
            children.push_back(hierarchy->GetChildUID(i));
        return children;
    }
    UID GraphicFrame(IDataBase* db, const PMRect& bounds)
    {
        return HostLayout::NewGraphicFrame(db, LayerOn(db, Spread(db)), bounds);
    }
    std::wstring Path(const std::string& name) const { return HostWideFromUTF8(fDir / name); }

    TempDir fDir{"ox-place"};
};

}  // namespace

TEST_F(OxPlaceImageTest, PlacingAnImageGivesTheFrameItsPixelsAndALink)
{
    WriteImage(fDir / "blue.png", 20, 10, {0, 0, 255});
    IDataBase* db = NewDocument();
    const UID frame = GraphicFrame(db, PMRect(100, 100, 200, 200));
    OxPageItem item(RefOf(db, frame));
    EXPECT_FALSE(item.HasLinkResource());
    // An empty frame counts as up to date although it has no link, so this answer alone does not
    // say that a link exists.
    EXPECT_TRUE(item.IsLinkUpToDate());  // an empty frame

    ASSERT_TRUE(item.PlaceFile(Path("blue.png"), false, false));
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);
    const UIDRef graphic = item.GetFirstChildRef();
    ASSERT_NE(graphic, UIDRef::gNull);
    std::vector<uint8_t> rgb;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(HostGetRGBPixels(db, graphic.GetUID(), false, rgb, width, height));
    EXPECT_EQ(width, 20u);
    EXPECT_EQ(height, 10u);
    // One pixel is enough, since the whole image has one colour.
    EXPECT_EQ(std::vector<uint8_t>(rgb.begin(), rgb.begin() + 3), (std::vector<uint8_t>{0, 0, 255}));
    EXPECT_TRUE(item.HasLinkResource());
    EXPECT_TRUE(item.IsLinkUpToDate());
    EXPECT_FALSE(item.IsLinkFileTypeCode());
    EXPECT_FALSE(item.IsLinkResourceState2());
    EXPECT_EQ(TwGetLinkedFileURI(item), L"file://" + Path("blue.png"));
    // The place gun is empty again, and the whole placing is one step.
    InterfacePtr<IPlaceGun> gun(Root(db), IID_IPLACEGUN);
    EXPECT_FALSE(gun->IsLoaded());
    // One undo must take the graphic out again; were importing and placing two steps, the graphic
    // would still be in the frame.
    fUndo->Undo(db);
    EXPECT_EQ(item.GetFirstChildRef(), UIDRef::gNull);

    // Placing a text file into a text frame; the frame's first style stays.
    std::ofstream(fDir / "text.txt") << "first\nsecond";
    const UID headline = HostLayout::NewStyle(db, 1, kInvalidUID, PMString("Headline"), kInvalidUID, {});
    const UID textFrame = HostLayout::NewTextFrame(db, LayerOn(db, Spread(db)), PMRect(0, 0, 300, 300), 1, L"old");
    db->BeginTransaction();
    // Covers the three characters of "old", the text that placing replaces.
    InterfacePtr<ITextModel>(db, HostLayout::GetStoryOfFrame(db, textFrame), IID_ITEXTMODEL)
        ->ApplyStyle(0, 3, headline, kParaAttrStrandBoss);
    db->EndTransaction();
    OxPageItem text(RefOf(db, textFrame));
    ASSERT_TRUE(text.PlaceFile(Path("text.txt"), true, false));
    // The line feed becomes a paragraph return, and the last return is there although the file
    // does not end with a line end.
    EXPECT_EQ(Text(db, HostLayout::GetStoryOfFrame(db, textFrame)), L"first\rsecond\r");
    // The style was set on the old text and is still the start style of the new text.
    EXPECT_EQ(text.GetStartTextStyle(), headline);
    // Placed text leaves no link on the frame, unlike a placed image.
    EXPECT_TRUE(TwGetLinkedFileURI(text).empty());
}

TEST_F(OxPlaceImageTest, PlacedTextFollowsTheFramesTextImportSettings)
{
    // Holds a single line end, an empty line and a run of three spaces, so each setting has
    // something to change. The line end at the file's close adds no empty paragraph to the
    // expected texts.
    std::ofstream(fDir / "lines.txt") << "one\ntwo\n\nthree   x\n";
    struct Case {
        const char* name;
        int32_t column;  // the column given the settings (-1: none)
        int16_t lineEnds, spaces;
        const wchar_t* text;
    };
    // A line end setting of 0 turns a single line end into a space and keeps the empty line as the
    // paragraph break: "one", "two" become "one two". A space setting of 0 turns the three spaces
    // into one tab. Other values, such as 7 and -1, act like 1.
    const Case cases[] = {
        {"no settings: every line a paragraph, spaces kept", -1, 1, 1, L"one\rtwo\r\rthree   x\r"},
        {"lines joined into paragraphs", 0, 0, 1, L"one two\rthree   x\r"},
        {"runs of spaces become tabs", 0, 1, 0, L"one\rtwo\r\rthree\tx\r"},
        {"both", 0, 0, 0, L"one two\rthree\tx\r"},
        {"any value but 0 is set", 0, 7, -1, L"one\rtwo\r\rthree   x\r"},
        {"only the first column's settings count", 1, 0, 0, L"one\rtwo\r\rthree   x\r"},
    };
    IDataBase* db = NewDocument();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two columns, so that the settings can also be put on the second one, where they must
        // have no effect.
        const UID frame = HostLayout::NewTextFrame(db, LayerOn(db, Spread(db)), PMRect(0, 0, 400, 300), 2, L"old");
        if (c.column >= 0) {
            // The columns are not direct children of the frame: its first child holds them, hence
            // the two steps down.
            const UID multi = Children(db, frame).front();
            InterfacePtr<ITextImportSettings> settings(db, Children(db, multi)[static_cast<size_t>(c.column)],
                                                       IID_ITEXTIMPORTSETTINGS);
            ASSERT_TRUE(settings);
            // Changes to the document's objects are made between BeginTransaction and
            // EndTransaction, here and in the other tests.
            db->BeginTransaction();
            settings->Set(c.lineEnds, c.spaces);
            db->EndTransaction();
        }
        ASSERT_TRUE(OxPageItem(RefOf(db, frame)).PlaceFile(Path("lines.txt"), false, false));
        EXPECT_EQ(Text(db, HostLayout::GetStoryOfFrame(db, frame)), c.text);
    }
}

TEST_F(OxPlaceImageTest, ALockedFrameRefusesPlacingAndMissingFilesPlaceNothing)
{
    WriteImage(fDir / "red.png", 4, 4, {255, 0, 0});
    IDataBase* db = NewDocument();
    OxPageItem locked(RefOf(db, GraphicFrame(db, PMRect(0, 0, 50, 50))));
    locked.SetLockState(true);
    // Read after the locking, so that a step added by the lock itself is not counted against the
    // refused placing.
    const int32_t level = TwGetUndoLevel(Root(db));
    EXPECT_FALSE(locked.PlaceFile(Path("red.png"), false, false));
    EXPECT_EQ(locked.GetFirstChildRef(), UIDRef::gNull);
    EXPECT_EQ(TwGetUndoLevel(Root(db)), level);

    OxPageItem open(RefOf(db, GraphicFrame(db, PMRect(0, 0, 50, 50))));
    EXPECT_FALSE(open.PlaceFile(Path("missing.png"), false, false));
    // A relative path is refused; the file has to be named by a full path.
    EXPECT_FALSE(open.PlaceFile(L"relative.png", false, false));
    // The file exists and has an image's extension, so it is the content that makes placing fail.
    std::ofstream(fDir / "broken.png") << "not an image";
    EXPECT_FALSE(open.PlaceFile(Path("broken.png"), false, false));
    EXPECT_EQ(open.GetFirstChildRef(), UIDRef::gNull);
    // The failures are told by the return value alone; none of them leaves an error in the global
    // code for later commands.
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);
}

TEST_F(OxPlaceImageTest, PlacingWithoutAFrameNeedsAParentAndTwoPoints)
{
    WriteImage(fDir / "red.png", 4, 4, {255, 0, 0});
    IDataBase* db = NewDocument();
    const UID layer = LayerOn(db, Spread(db));
    InterfacePtr<IHierarchy> parts(db, layer, IID_IHIERARCHY);
    const int32_t before = parts->GetChildCount();
    // A single point gives no rectangle to place into. The import has already been done by then,
    // which is why the gun stays loaded after the failure.
    EXPECT_EQ(OxDocument::PlaceFileInItem(db, IDFile(Path("red.png")), kInvalidUID, layer, {PMPoint(0, 0)}),
              kInvalidUID);
    InterfacePtr<IPlaceGun> gun(Root(db), IID_IPLACEGUN);
    EXPECT_TRUE(gun->IsLoaded());  // imported, not placed
    EXPECT_EQ(parts->GetChildCount(), before);

    // The two points are opposite corners of the new item, (10, 10) and (60, 40). The gun still
    // loaded from the call before does not stand in the way and is empty afterwards.
    const UID placed = OxDocument::PlaceFileInItem(db, IDFile(Path("red.png")), kInvalidUID, layer,
                                                   {PMPoint(10, 10), PMPoint(60, 40)});
    ASSERT_NE(placed, kInvalidUID);
    EXPECT_FALSE(gun->IsLoaded());
    EXPECT_EQ(parts->GetChildCount(), before + 1);
    // The new item is added last, so its index is the former count.
    EXPECT_EQ(SpreadBounds(db, parts->GetChildUID(before)), PMRect(10, 10, 60, 40));
    // Without a database the call returns kInvalidUID.
    EXPECT_EQ(OxDocument::PlaceFileInItem(nullptr, IDFile(Path("red.png")), kInvalidUID, layer, {}), kInvalidUID);
}

// The cases share one placed frame and run in order: its link goes from photo.png to
// newer/photo.png and then to green.png. The failing cases come first and leave the link alone.
// Moving the cases changes what the checks after the loop find.
TEST_F(OxPlaceImageTest, RelinkTellsWhyItFailed)
{
    WriteImage(fDir / "photo.png", 4, 4, {255, 0, 0});
    std::filesystem::create_directories(fDir / "other");
    std::filesystem::create_directories(fDir / "newer");
    // The three images differ in size (4, 8 and 2 pixels), so the width read at the end tells
    // which file the graphic shows.
    WriteImage(fDir / "newer/photo.png", 8, 8, {0, 255, 0});
    WriteImage(fDir / "green.png", 2, 2, {0, 255, 0});
    IDataBase* db = NewDocument();
    const UID layer = LayerOn(db, Spread(db));
    const UID placed = GraphicFrame(db, PMRect(0, 0, 50, 50));
    ASSERT_TRUE(OxPageItem(RefOf(db, placed)).PlaceFile(Path("photo.png"), false, false));
    const UID empty = GraphicFrame(db, PMRect(0, 0, 50, 50));
    // Has a graphic in the frame but no link on it, which gets past the child count and fails at
    // the list of links.
    const UID unlinked = HostLayout::NewGraphicFrame(db, layer, PMRect(0, 0, 50, 50), PMString("/x.png"));

    struct Case {
        const char* name;
        UIDRef item;
        std::wstring path;
        // When true, the path is the file itself. When false, it is a folder in which the linked
        // file's name is looked up: "other" has no photo.png and fails, "newer" has one.
        bool useAsIs;
        bool result;
        const wchar_t* message;
    };
    const Case cases[] = {
        {"no page item", RefOf(db, kInvalidUID), Path("green.png"), true, false, L"Invalid page item ref"},
        {"an empty frame", RefOf(db, empty), Path("green.png"), true, false, L"Invalid page item child count"},
        {"a graphic without a link", RefOf(db, unlinked), Path("green.png"), true, false,
         L"Invalid page item link list"},
        {"a folder without the file", RefOf(db, placed), Path("other"), false, false, L"File not found"},
        {"a relative path", RefOf(db, placed), L"green.png", true, false, L"Invalid file to resource id"},
        {"the same file", RefOf(db, placed), Path("photo.png"), true, true, L""},
        {"the file of that name in a folder", RefOf(db, placed), Path("newer"), false, true, L""},
        {"another file", RefOf(db, placed), Path("green.png"), true, true, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OxPageItem item(c.item);
        EXPECT_EQ(item.Relink(c.path, c.useAsIs), c.result);
        // GetMessage(true) gives the English text; a successful Relink leaves the message empty.
        EXPECT_EQ(item.GetMessage(true), c.message);
        // The reason for a failure is kept in the wrapper's message and not in the global error
        // code.
        EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);
    }
    // The graphic shows the last file linked.
    OxPageItem item(RefOf(db, placed));
    EXPECT_EQ(TwGetLinkedFileURI(item), L"file://" + Path("green.png"));
    std::vector<uint8_t> rgb;
    uint32_t width = 0, height = 0;
    // Reads the pixels held by the graphic, to show that relinking also brought in the new image
    // and did not just change the path.
    ASSERT_TRUE(HostGetRGBPixels(db, item.GetFirstChildRef().GetUID(), false, rgb, width, height));
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(std::vector<uint8_t>(rgb.begin(), rgb.begin() + 3), (std::vector<uint8_t>{0, 255, 0}));
}

TEST_F(OxPlaceImageTest, RelinkMessagesAreTranslated)
{
    TwSetUILocale("es", "ArdoClient", ardotest::RuntimeDir() + "/(ArdoUI Resources)");
    IDataBase* db = NewDocument();
    OxPageItem empty(RefOf(db, GraphicFrame(db, PMRect(0, 0, 50, 50))));
    // The file x.png does not exist, yet the message is about the child count: the frame is
    // checked before the path.
    EXPECT_FALSE(empty.Relink(Path("x.png"), true));
    // GetMessage(false) gives the same message in the language of the user interface, here
    // Spanish.
    EXPECT_EQ(empty.GetMessage(false), L"N\u00famero de hijos del elemento de p\u00e1gina no v\u00e1lido");
}

TEST_F(OxPlaceImageTest, LinksFollowTheFile)
{
    const std::string file = fDir / "changing.png";
    WriteImage(file, 4, 4, {255, 0, 0});
    IDataBase* db = NewDocument();
    OxPageItem item(RefOf(db, GraphicFrame(db, PMRect(0, 0, 50, 50))));
    ASSERT_TRUE(item.PlaceFile(HostWideFromUTF8(file), false, false));
    // A changed file leaves the link out of date until it is read again.
    WriteImage(file, 6, 6, {0, 0, 255});
    // Moves the file's time forward by 5 seconds. Both writes may fall within one tick of the file
    // system's clock, and the change would then not show in the time.
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(5));
    EXPECT_FALSE(item.IsLinkUpToDate());
    // Relinking to the same path is not skipped: it reads the changed file and brings the link up
    // to date.
    EXPECT_TRUE(item.Relink(HostWideFromUTF8(file), true));
    EXPECT_TRUE(item.IsLinkUpToDate());
    // A file that went is missing once looked at again.
    std::filesystem::remove(file);
    InterfacePtr<ILinkManager> links(Root(db), IID_ILINKMANAGER);
    // The link sits on the graphic, the frame's first child, and not on the frame.
    InterfacePtr<ILink> link(item.GetFirstChildRef(), IID_ILINK);
    // Makes the link manager look at the file again; the state asked for below is the one this
    // call stores.
    links->RefreshResourceState(link->GetResource());
    EXPECT_TRUE(item.IsLinkResourceState2());

    // EPS files have their own type code; an embedded link names no file.
    std::ofstream(fDir / "art.eps") << "%!PS";
    EXPECT_FALSE(item.IsLinkFileTypeCode());
    WriteImage(fDir / "formula.png", 2, 2, {0, 0, 0});
    OxPageItem formula(RefOf(db, GraphicFrame(db, PMRect(0, 0, 50, 50))));
    // The last argument embeds the link: the graphic still has a link resource, but there is no
    // file address to give.
    ASSERT_TRUE(formula.PlaceFile(Path("formula.png"), false, true));
    EXPECT_TRUE(formula.HasLinkResource());
    EXPECT_TRUE(TwGetLinkedFileURI(formula).empty());
}

TEST_F(OxPlaceImageTest, PlacedImageExportedAsPixelsMatchesItsSource)
{
    WriteImage(fDir / "source.tif", 30, 20, {10, 200, 30}, 75.5);
    IDataBase* db = NewDocument();
    OxPageItem item(RefOf(db, GraphicFrame(db, PMRect(0, 0, 100, 100))));
    ASSERT_TRUE(item.PlaceFile(Path("source.tif"), false, false));
    int32_t width = 0, height = 0;
    double xResolution = 0, yResolution = 0;
    // Size and resolution are those of the source image, not of the frame: 30 × 20 pixels,
    // although the frame is 100 points on each side.
    ASSERT_TRUE(item.ExportImagePixels(Path("out.png"), &width, &height, &xResolution, &yResolution));
    EXPECT_EQ(width, 30);
    EXPECT_EQ(height, 20);
    // The wrapper reports the resolution with its fraction; the PNG written beside it has whole
    // pixels per inch, so the two checks expect 75.5 and 75.
    EXPECT_NEAR(xResolution, 75.5, 1e-4);
    EXPECT_NEAR(yResolution, 75.5, 1e-4);
    Magick::Image written(fDir / "out.png");
    EXPECT_EQ(written.columns(), 30u);
    EXPECT_EQ(written.rows(), 20u);
    EXPECT_FALSE(written.matte());
    // The last pixel of the last row, which shows that the image was written to its end.
    EXPECT_EQ(PixelAt(written, 29, 19), (Rgb{10, 200, 30}));
    // Whole pixels per inch (PNG keeps pixels per metre, as whole numbers).
    const double perInch = written.xResolution() * (written.resolutionUnits() == Magick::PixelsPerCentimeterResolution ? 2.54 : 1);
    // 75 per inch are 2952.76 per metre. Kept as 2953 that reads back as 75.006, and as 2952 as
    // 74.981; the tolerance allows for both.
    EXPECT_NEAR(perInch, 75, 0.02);
    // The outputs are optional.
    EXPECT_TRUE(item.ExportImagePixels(Path("again.png"), nullptr, nullptr, nullptr, nullptr));
}

TEST_F(OxPlaceImageTest, PixelExportChannelsFollowTheColourSpace)
{
    IDataBase* db = NewDocument();
    struct Case {
        const char* name;
        uint32_t space;
        uint32_t channels;
        bool indexed;
        bool alpha;  // written with an alpha channel
    };
    // An alpha channel is expected when there is one channel more than the colours need: 5 for
    // CMYK, 2 for grey, 4 for RGB. The palette image has a single channel in the RGB space and is
    // told apart by its tag alone.
    const Case cases[] = {
        {"CMYK with an extra channel", 4, 5, false, true}, {"CMYK", 4, 4, false, false},
        {"grey with an extra channel", 1, 2, false, true}, {"grey", 1, 1, false, false},
        {"a palette", 2, 1, true, false},                  {"RGB with alpha", 2, 4, false, true},
        {"Lab", 8, 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UID frame = GraphicFrame(db, PMRect(0, 0, 10, 10));
        db->BeginTransaction();
        // Makes the graphic by hand, since no file is placed here: the pixels are set on it
        // directly, which allows channel counts chosen freely for each case.
        const UID graphic = db->NewUID(kImageItemBoss);
        db->EndTransaction();
        HostPixels pixels;
        pixels.width = 3;
        pixels.height = 2;
        pixels.colorSpace = c.space;
        pixels.channels = c.channels;
        // 3 × 2 pixels times the channels: 30 samples for CMYK with an extra channel, 6 for grey.
        pixels.samples.assign(6 * c.channels, 128);
        ASSERT_TRUE(HostSetPlacedPixels(db, graphic, pixels));
        db->BeginTransaction();
        // Export starts from the frame and looks for its graphic, so the graphic has to be hung
        // into the frame first.
        InterfacePtr<IHierarchy>(db, frame, IID_IHIERARCHY)->AddChild(graphic);
        if (c.indexed)
            InterfacePtr<IImageAttributes>(db, graphic, IID_IIMAGEATTRIBUTES)->SetTag(ImageTag::kIndexed, 1);
        db->EndTransaction();
        // Named after the case, so that no case reads the file of another.
        const std::string out = fDir / (std::string(c.name) + ".png");
        ASSERT_TRUE(OxPageItem(RefOf(db, frame)).ExportImagePixels(HostWideFromUTF8(out), nullptr, nullptr,
                                                                     nullptr, nullptr));
        EXPECT_EQ(Magick::Image(out).matte(), c.alpha);
    }
}

TEST_F(OxPlaceImageTest, PixelExportFailsCleanly)
{
    WriteImage(fDir / "red.png", 4, 4, {255, 0, 0});
    IDataBase* db = NewDocument();
    OxPageItem empty(RefOf(db, GraphicFrame(db, PMRect(0, 0, 50, 50))));
    // Without a graphic there is nothing to write, and no empty file is left behind.
    EXPECT_FALSE(empty.ExportImagePixels(Path("none.png"), nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(std::filesystem::exists(fDir / "none.png"));
    // The image library's errors are caught: a folder that does not exist.
    OxPageItem placed(RefOf(db, GraphicFrame(db, PMRect(0, 0, 50, 50))));
    ASSERT_TRUE(placed.PlaceFile(Path("red.png"), false, false));
    int32_t width = -1;
    EXPECT_FALSE(placed.ExportImagePixels(Path("missing/out.png"), &width, nullptr, nullptr, nullptr));
    // The width is known before writing starts, but it is not handed out when the writing fails.
    EXPECT_EQ(width, -1);
}

TEST_F(OxPlaceImageTest, SnapshotShowsTheFillAndThePlacedImage)
{
    // Half as wide and high as the frame, so that the fill stays visible to the right of the image
    // and below it.
    WriteImage(fDir / "blue.png", 50, 50, {0, 0, 255});  // 50 × 50 points at 72 per inch
    IDataBase* db = NewDocument();
    const UID frame = GraphicFrame(db, PMRect(100, 100, 200, 200));
    OxPageItem item(RefOf(db, frame));
    ASSERT_TRUE(item.PlaceFile(Path("blue.png"), false, false));
    item.SetFillColor(0xFF0000);
    ASSERT_NE(item.GetFillColorUID(), kInvalidUID);

    // A scale of 1 at 72 per inch gives one pixel for each point: the frame of 100 points becomes
    // 100 pixels, and the image ends at pixel 50.
    ASSERT_TRUE(item.SnapshotToPNG(Path("snap.png"), 1.0, 1.0, 72, 72));
    Magick::Image snap(fDir / "snap.png");
    EXPECT_EQ(snap.columns(), 100u);
    EXPECT_EQ(snap.rows(), 100u);
    EXPECT_EQ(PixelAt(snap, 10, 10), (Rgb{0, 0, 255}));   // the image at the frame's top left
    EXPECT_EQ(PixelAt(snap, 90, 90), (Rgb{255, 0, 0}));   // the fill beside it
    EXPECT_EQ(PixelAt(snap, 10, 90), (Rgb{255, 0, 0}));
    // Twice the scale, twice the pixels.
    ASSERT_TRUE(item.SnapshotToPNG(Path("big.png"), 2.0, 2.0, 72, 72));
    Magick::Image big(fDir / "big.png");
    EXPECT_EQ(big.columns(), 200u);
    // At twice the scale the image ends at pixel 100, so x = 190 is on the fill and x = 20 on the
    // image.
    EXPECT_EQ(PixelAt(big, 190, 20), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelAt(big, 20, 20), (Rgb{0, 0, 255}));
}

TEST_F(OxPlaceImageTest, SnapshotShowsTheStrokeAboveTheContent)
{
    // As large as the frame, so the image reaches under the inner half of the stroke and would
    // cover it if it were drawn last.
    WriteImage(fDir / "blue.png", 100, 100, {0, 0, 255});
    IDataBase* db = NewDocument();
    const UID red = HostLayout::NewColorSwatch(db, PMString("Red"), 1, 0, 0);
    const UID frame = GraphicFrame(db, PMRect(100, 100, 200, 200));
    const UID empty = GraphicFrame(db, PMRect(300, 100, 400, 200));
    OxPageItem item(RefOf(db, frame));
    ASSERT_TRUE(item.PlaceFile(Path("blue.png"), false, false));
    // Both frames get the same stroke, one with an image and one without content.
    for (UID stroked : {frame, empty}) {
        InterfacePtr<IGraphicAttributes> attributes(db, stroked, IID_IGRAPHICATTRIBUTES);
        db->BeginTransaction();
        attributes->SetStrokeSwatch(red);
        attributes->SetStrokeWeight(6);
        db->EndTransaction();
    }

    // The weight is centred on the edge: the snapshot takes in its outer
    // half, 3 points on each side.
    ASSERT_TRUE(item.SnapshotToPNG(Path("stroked.png"), 1.0, 1.0, 72, 72));
    Magick::Image snap(fDir / "stroked.png");
    // 100 points and 3 on each side make 106 pixels.
    ASSERT_EQ(snap.columns(), 106u);
    struct Probe {
        unsigned x, y;
        Rgb color;
    };
    // On the left the stroke takes the columns 0 to 5. Column 1 is in the outer half and column 4
    // in the inner half, over the image, so red at 4 shows the stroke on top. Column 10 is past
    // the stroke and shows the image.
    const Probe onImage[] = {
        {1, 53, {255, 0, 0}}, {4, 53, {255, 0, 0}}, {104, 53, {255, 0, 0}}, {53, 1, {255, 0, 0}},
        {53, 104, {255, 0, 0}}, {1, 1, {255, 0, 0}}, {10, 53, {0, 0, 255}}, {53, 53, {0, 0, 255}},
    };
    for (const Probe& p : onImage) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(PixelAt(snap, p.x, p.y), p.color);
    }
    // Without content or fill only the outline shows.
    ASSERT_TRUE(OxPageItem(RefOf(db, empty)).SnapshotToPNG(Path("outline.png"), 2.0, 2.0, 72, 72));
    Magick::Image outline(fDir / "outline.png");
    // At twice the scale, 106 points are 212 pixels and the stroke is 12 pixels wide: x = 6 is on
    // it, while 20 and 106 are inside and stay white.
    ASSERT_EQ(outline.columns(), 212u);
    EXPECT_EQ(PixelAt(outline, 6, 106), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelAt(outline, 20, 106), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(outline, 106, 106), (Rgb{255, 255, 255}));
}

TEST_F(OxPlaceImageTest, SnapshotShowsTheTextOfFramesAndPathsInItsColours)
{
    // No image is written in this test, so the library is set up here before the snapshot is read.
    Magick::InitializeMagick(nullptr);
    IDataBase* db = NewDocument();
    const UID blue = HostLayout::NewColorSwatch(db, PMString("Blue"), 0, 0, 1);
    // Twenty characters fill a line of 120 points; the rest goes on the
    // next line, and a paragraph return starts a third.
    const UID frame = HostLayout::NewTextFrame(db, LayerOn(db, Spread(db)), PMRect(0, 0, 120, 60), 1,
                                               std::wstring(20, L'H') + L"HHH\rMMMM");
    InterfacePtr<ITextModel> text(db, HostLayout::GetStoryOfFrame(db, frame), IID_ITEXTMODEL);
    AttributeBossList colour;
    InterfacePtr<IPMUnknown> fill(HostNewUIDAttribute(HostTextAttr::kFillColor, blue));
    colour.ApplyAttribute(fill);
    db->BeginTransaction();
    // The 23 letters H have the indexes 0 to 22 and the return has 23, so "MMMM" starts at 24.
    text->ApplyAttributes(24, 4, colour, kCharAttrStrandBoss);  // "MMMM"
    db->EndTransaction();

    ASSERT_TRUE(OxPageItem(RefOf(db, frame)).SnapshotToPNG(Path("text.png"), 2.0, 2.0, 72, 72));
    Magick::Image snap(fDir / "text.png");
    ASSERT_EQ(snap.columns(), 240u);
    ASSERT_EQ(snap.rows(), 120u);
    // The limits leave room for the soft edges of the letters, which mix with the white ground;
    // the test for white is exact, so a single stray pixel is noticed.
    auto dark = [](Rgb c) { return c.r < 96 && c.g < 96 && c.b < 96; };
    auto bluish = [](Rgb c) { return c.b > 160 && c.r < 96 && c.g < 96; };
    auto white = [](Rgb c) { return c == Rgb{255, 255, 255}; };
    // Lines are 14.4 points apart, baselines 12 points below their tops;
    // the bands hold their capitals at twice the scale.
    EXPECT_EQ(Count(snap, {0, 0, 240, 10}, white), 240 * 10);
    // The first baseline is 12 points down, at row 24, just inside the band that ends before row
    // 25. The next ones follow 28.8 pixels apart, at about 53 and 82, which gives the bands 41 to
    // 54 and 70 to 83 below.
    EXPECT_GT(Count(snap, {0, 12, 240, 25}, dark), 400);
    // A character is 6 points wide, 12 pixels here, so the twentieth takes the columns 228 to 239.
    // Ink there shows that the line does not break one character early.
    EXPECT_GT(Count(snap, {228, 12, 240, 25}, dark), 10);  // the twentieth character
    EXPECT_EQ(Count(snap, {0, 12, 240, 25}, bluish), 0);
    EXPECT_GT(Count(snap, {0, 41, 36, 54}, dark), 50);  // "HHH"
    // Three characters end at column 36; the rest of the second line must be empty, 204 columns by
    // 30 rows.
    EXPECT_EQ(Count(snap, {36, 30, 240, 60}, white), 204 * 30);
    EXPECT_GT(Count(snap, {0, 70, 48, 83}, bluish), 50);  // "MMMM"
    // No dark pixels here and no blue ones in the first line: the colour keeps to the four
    // characters it was applied to.
    EXPECT_EQ(Count(snap, {0, 70, 48, 83}, dark), 0);
    EXPECT_EQ(Count(snap, {48, 60, 240, 120}, white), 192 * 60);
    EXPECT_EQ(Count(snap, {0, 88, 240, 120}, white), 240 * 32);  // no fourth line

    // Text on a path: one line along the top edge of its item.
    const UID shape = HostLayout::NewRectangle(db, LayerOn(db, Spread(db)), PMRect(0, 200, 120, 260));
    ASSERT_NE(HostLayout::NewTextOnPath(db, shape, L"OOOO"), kInvalidUID);
    ASSERT_TRUE(OxPageItem(RefOf(db, shape)).SnapshotToPNG(Path("path.png"), 2.0, 2.0, 72, 72));
    Magick::Image path(fDir / "path.png");
    EXPECT_GT(Count(path, {0, 12, 48, 25}, dark), 50);
    // Four characters end at column 48, and the item is 240 × 120 pixels in all. Together with the
    // next check this leaves the text no place but the top left.
    EXPECT_EQ(Count(path, {48, 0, 240, 120}, white), 192 * 120);
    EXPECT_EQ(Count(path, {0, 30, 240, 120}, white), 240 * 90);
}

TEST_F(OxPlaceImageTest, PlacedPdfPageHasItsPixels)
{
    WritePdf(fDir / "page.pdf");
    IDataBase* db = NewDocument();
    OxPageItem item(RefOf(db, GraphicFrame(db, PMRect(0, 0, 300, 300))));
    ASSERT_TRUE(item.PlaceFile(Path("page.pdf"), false, false));
    // A PDF becomes a graphic of its own class, but it is linked and exported through the same
    // calls as an image.
    EXPECT_EQ(db->GetClass(item.GetFirstChildRef().GetUID()), kPlacedPDFItemBoss);
    EXPECT_EQ(TwGetLinkedFileURI(item), L"file://" + Path("page.pdf"));
    int32_t width = 0, height = 0;
    ASSERT_TRUE(item.ExportImagePixels(Path("page.png"), &width, &height, nullptr, nullptr));
    // The page of 200 × 100 points comes out with one pixel per point, whatever the size of the
    // frame.
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 100);
    Magick::Image page(fDir / "page.png");
    // On the red half of the page; x = 150 is on the half without content, which comes out white.
    EXPECT_EQ(PixelAt(page, 50, 50), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelAt(page, 150, 50), (Rgb{255, 255, 255}));
}

TEST_F(OxPlaceImageTest, CopiedGraphicSitsInItsFrameAsTheOriginal)
{
    WriteImage(fDir / "blue.png", 20, 20, {0, 0, 255});
    IDataBase* source = NewDocument("Source");
    OxPageItem original(RefOf(source, GraphicFrame(source, PMRect(100, 100, 200, 200))));
    ASSERT_TRUE(original.PlaceFile(Path("blue.png"), false, false));
    IDataBase* target = NewDocument("Target");
    // This frame already holds a graphic. Copying has to replace it, which the child count of 1
    // below confirms.
    const UID frame = HostLayout::NewGraphicFrame(target, LayerOn(target, Spread(target)), PMRect(0, 0, 50, 50),
                                                  PMString("/old.png"));
    OxPageItem copy(RefOf(target, frame));
    // What the user copied stays in the clipboard.
    const UIDRef users = RefOf(source, GraphicFrame(source, PMRect(300, 300, 320, 320)));
    // Puts an empty frame in the clipboard as the user's own content; copying a graphic between
    // documents must leave it there.
    ASSERT_EQ(OxDocument(Root(source)).CopyItemsToClipboard(UIDList(users)), kSuccess);
    InterfacePtr<IClipboardController> clipboard(GetExecutionContextSession(), IID_ICLIPBOARDCONTROLLER);
    // True while the clipboard holds exactly one item that has no children. A missing handler or
    // missing data gives an empty list and so false.
    const auto clipboardHolds = [&clipboard] {
        InterfacePtr<IDataExchangeHandler> active(clipboard->QueryActiveScrapHandler());
        InterfacePtr<IPageItemScrapData> held(active, IID_IPAGEITEMSCRAPDATA);
        const UIDList items = held ? held->GetItemList() : UIDList();
        InterfacePtr<IHierarchy> frame(items.IsEmpty() ? UIDRef::gNull : items.GetRef(0), IID_IHIERARCHY);
        return items.Length() == 1 && frame && frame->GetChildCount() == 0;  // the empty frame
    };
    // Checked before the copy as well, or the check after it would say nothing about what the copy
    // did.
    ASSERT_TRUE(clipboardHolds());
    ASSERT_TRUE(copy.CopyGraphicFrom(original));
    EXPECT_TRUE(clipboardHolds());
    InterfacePtr<IHierarchy> children(Root(target).GetDataBase(), frame, IID_IHIERARCHY);
    ASSERT_EQ(children->GetChildCount(), 1);
    // Its centre as far from the frame's centre as in the original (40
    // points up and left), with the original's link. (The PNG keeps its
    // resolution in whole pixels per metre: 20 pixels are 19.995 points.)
    const PMRect bounds = SpreadBounds(target, children->GetChildUID(0));
    // The image's centre was at 110 in a frame centred at 150, so 40 less. The target frame is
    // centred at 25, which puts the new centre at -15 and the edges at -25 and -5, outside the
    // frame.
    EXPECT_NEAR(bounds.Left(), -25, 0.01);
    EXPECT_NEAR(bounds.Top(), -25, 0.01);
    EXPECT_NEAR(bounds.Right(), -5, 0.01);
    EXPECT_NEAR(bounds.Bottom(), -5, 0.01);
    EXPECT_EQ(TwGetLinkedFileURI(copy), L"file://" + Path("blue.png"));
    EXPECT_TRUE(copy.HasLinkResource());
    // A frame with two children, or none, gives nothing to copy.
    OxPageItem empty(RefOf(source, GraphicFrame(source, PMRect(0, 0, 5, 5))));
    // The source frame is empty, so the call fails.
    EXPECT_FALSE(copy.CopyGraphicFrom(empty));
}

// The host's Links panel: the document's links in its order, and the rows
// the user selected, which the utilities answer in the panel's order for
// the front document while they are still links.
TEST_F(OxPlaceImageTest, TheLinksPanelAnswersItsSelectedLinksInItsOrder)
{
    WriteImage(fDir / "a.png", 4, 4, {255, 0, 0});
    WriteImage(fDir / "b.png", 4, 4, {0, 255, 0});
    IDataBase* db = NewDocument("Links");
    std::vector<UID> frames;
    // a.png is placed twice on purpose: rows stand for links and not for files, so it must be
    // listed twice.
    for (const char* file : {"a.png", "b.png", "a.png"}) {
        // Stacks the frames 60 points apart, at 0, 60 and 120, so they do not overlap.
        frames.push_back(GraphicFrame(db, PMRect(0, 60.0 * frames.size(), 50, 60.0 * frames.size() + 50)));
        ASSERT_TRUE(OxPageItem(RefOf(db, frames.back())).PlaceFile(Path(file), false, false));
    }
    GraphicFrame(db, PMRect(300, 300, 350, 350));  // empty: no link
    const std::vector<HostLinkRow> rows = HostListDocumentLinks(db);
    ASSERT_EQ(rows.size(), 3u);
    std::vector<std::string> names;
    for (size_t i = 0; i < rows.size(); ++i) {
        names.push_back(rows[i].fileName);
        // The UID in a row is that of the graphic in the frame, and the rows come in the order in
        // which the frames were made.
        EXPECT_EQ(Children(db, frames[i]), std::vector<UID>{rows[i].link}) << "the frame's graphic";
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a.png", "b.png", "a.png"}));

    Utils<ILinksPanelUtils> panel;
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->GetSelectedLinks().IsEmpty());
    // Given as third row, then first, which is not the document's order; the answer must keep the
    // order given.
    HostSetLinksPanelSelection(db, {rows[2].link, rows[0].link});
    // Asks the panel anew on each call, so the checks below see what deleting a frame or changing
    // the front document does.
    const auto selected = [&panel] {
        const UIDList links = panel->GetSelectedLinks();
        return std::vector<UID>(links.begin(), links.end());
    };
    EXPECT_EQ(selected(), (std::vector<UID>{rows[2].link, rows[0].link}));
    // A frame deleted drops its link out of the selection.
    InterfacePtr<ICommand> remove(CmdUtils::CreateCommand(kDeleteCmdBoss));
    remove->SetItemList(UIDList(RefOf(db, frames[2])));
    ASSERT_EQ(CmdUtils::ProcessCommand(remove), kSuccess);
    EXPECT_EQ(selected(), std::vector<UID>{rows[0].link});
    // Another document in front: none of its links is selected.
    NewDocument("Other");
    EXPECT_TRUE(selected().empty());
    // Clears the selection, which was set through a free function and is not part of this fixture,
    // before the test ends.
    HostSetLinksPanelSelection(nullptr, {});
}

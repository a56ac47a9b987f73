// The item displays: the registry by type code, each display's headers,
// widths and cells, the stage colours, fonts and icons, the advertisement's
// columns per CE (against the stand-in server's lists), the context-menu
// mechanics, and the binaries' menu and images.

#include "ArdoIcons.h"
#include "ArdoItemDisplay.h"
#include "ArdoItemDisplayAd.h"
#include "ArdoItemDisplayBinaries.h"
#include "ArdoItemTypes.h"
#include "ItemRecords.h"
#include "JuceTestSupport.h"
#include "StoreServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <typeinfo>

using namespace itemstest;

namespace {

// Lives from before the first test until after the last, so all tests read the same server lists.
ardopeer::StoreServer* gServer = nullptr;

class DisplaysEnvironment : public testing::Environment {
public:
    void SetUp() override { gServer = new ardopeer::StoreServer("tests/ui/items/fixtures/displays", "item-displays"); }
    void TearDown() override { delete gServer; }
};
// Registered during static initialisation, before the tests run. Googletest takes ownership of the
// environment, so nothing here deletes it.
[[maybe_unused]] testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(new DisplaysEnvironment);

// A missing display is reported with its type code, but the returned reference still needs one, so
// callers pass registered types.
ArdoItemDisplay& Display(int type)
{
    ArdoItemDisplay* display = ArdoItemDisplay::GetDisplay(type);
    EXPECT_NE(display, nullptr) << type;
    return *display;
}

std::vector<std::wstring> Headers(int type, int ceId = 0)
{
    std::vector<std::wstring> headers;
    for (int column = 0; column < Display(type).GetColumnCount(ceId); ++column)
        headers.push_back(Display(type).GetColumnHeader(column, ceId));
    return headers;
}

std::vector<int> Widths(int type, int ceId = 0)
{
    std::vector<int> widths;
    for (int column = 0; column < Display(type).GetColumnCount(ceId); ++column)
        widths.push_back(Display(type).GetColumnWidth(column, ceId));
    return widths;
}

// Picks the display by the item's own type. To show an item to a foreign display, call GetCellText
// on that display directly.
std::wstring Cell(const Held& item, int column) { return Display(item->GetType()).GetCellText(item.get(), column); }

uint32_t Argb(juce::Colour colour) { return colour.getARGB(); }

}  // namespace

TEST(ItemDisplays, RegistryMapsTypeCodesToDisplays)
{
    ArdoItemDisplay* base = ArdoItemDisplay::GetDisplay(0);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(typeid(*base), typeid(ArdoItemDisplay));
    // These codes share the one plain display object, which has no columns.
    for (int code : {10, 11, 14, 15}) {
        EXPECT_EQ(ArdoItemDisplay::GetDisplay(code), base) << code;
    }
    EXPECT_EQ(base->GetColumnCount(0), 0);
    for (int code : {-1, 17, 18, 19, 100})
        EXPECT_EQ(ArdoItemDisplay::GetDisplay(code), nullptr) << code;
    // The set drops duplicates, so a size of twelve proves that no two of the twelve codes share a
    // display.
    std::set<ArdoItemDisplay*> own;
    for (int code : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 16}) {
        ArdoItemDisplay* display = ArdoItemDisplay::GetDisplay(code);
        ASSERT_NE(display, nullptr) << code;
        EXPECT_NE(display, base) << code;
        own.insert(display);
    }
    EXPECT_EQ(own.size(), 12u);
    EXPECT_EQ(typeid(*ArdoItemDisplay::GetDisplay(16)), typeid(ArdoItemDisplayBinaries));
}

// Every display's headers in column order and its initial widths (0: the
// list's default).
TEST(ItemDisplays, HeadersAndWidthsOfEachDisplay)
{
    struct Case {
        int type;
        std::vector<std::wstring> headers;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {1, {L"Name", L"ID"}, {0, 0}},
        {13, {L"Name", L"ID"}, {0, 0}},
        {2, {L"Name", L"Date Init", L"Date End", L"Stage", L"Template", L"ID"}, {0, 0, 0, 0, 0, 0}},
        {3, {L"Name", L"ID", L"Stage", L"Identity code"}, {200, 0, 0, 0}},
        {4, {L"Name", L"ID", L"Publication instance", L"ContentsSequence"}, {200, 0, 200, 0}},
        {5,
         {L"Ardo number", L"Folio", L"InDesign number", L"Parent", L"PDF Valid", L"Publication instance", L"Document Name",
          L"Layout checked out by", L"Content checked out by", L"Stage", L"Document version", L"ID Template",
          L"Date of last check in", L"ID"},
         {50, 50, 80, 200, 60, 250, 200, 150, 150, 150, 100, 50, 160, 50}},
        {6,
         {L"Name", L"Type", L"Stage", L"Publication Instance", L"Checked out layout by", L"Checked out content by",
          L"Last check in date", L"Created by", L"Creation date", L"ID", L"Contents sequence", L"Page Indesign"},
         std::vector<int>(12, 0)},
        {7, {L"Name", L"ID", L"Version", L"Checked Out"}, {165, 60, 60, 185}},
        {8, {L"Name", L"ID", L"Version", L"Checked Out By"}, {165, 60, 60, 185}},
        {12,
         {L"Name", L"Identity code", L"Realization (%)", L"Accepted", L"Assigner", L"Receptor",
          L"Wanted initial date/time", L"End date/time", L"Is obsolete", L"ID"},
         std::vector<int>(10, 0)},
        {16, {L"Name", L"ID", L"Checked out by", L"File name", L"File type", L"Stage"}, std::vector<int>(6, 0)},
        // CE 3 has no advertisement fields: the fixed columns only.
        {9,
         {L"ID", L"Code", L"Horizontal Unit", L"Width", L"Vertical Unit", L"Height", L"File", L"Observations", L"Folio",
          L"Color", L"Odd Even"},
         {60, 80, 60, 60, 60, 60, 160, 300, 60, 60, 60}},
    };
    // CE 3 is passed to each display, as the advertisement's columns depend on it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(Headers(c.type, 3), c.headers);
        EXPECT_EQ(Widths(c.type, 3), c.widths);
        // The count is the first index past the last column. There the header must be empty and
        // the width 0, so a display with more columns than the table lists fails here as well.
        const int count = static_cast<int>(c.headers.size());
        EXPECT_EQ(Display(c.type).GetColumnHeader(count, 3), L"");
        EXPECT_EQ(Display(c.type).GetColumnWidth(count, 3), 0);
        EXPECT_EQ(Display(c.type).GetColumnHeader(-1, 3), L"");
    }
}

// Flag words keep their case per display; integers are plain decimals;
// dates are written with the display's format; another type's item or an
// unknown column gives an empty cell.
TEST(ItemDisplays, CellsOfFlagsNumbersAndDates)
{
    // The fields are given out of column order: field 6 fills column 3, field 8 column 1 and field
    // 9 column 4. This display writes dates day first with hyphens, so 2026-03-07 becomes
    // 07-03-2026.
    Held group = Take(Record(2, 501, {{5, Text(L"Weekly")}, {6, Int(-4)}, {8, Date("2026-03-07")}, {9, Bool(false)}}));
    EXPECT_EQ(Cell(group, 0), L"Weekly");
    EXPECT_EQ(Cell(group, 1), L"07-03-2026");
    EXPECT_EQ(Cell(group, 3), L"-4");
    EXPECT_EQ(Cell(group, 4), L"false");
    // The same flag as above, now true, is written with a capital, while false is in small
    // letters.
    Held template_ = Take(Record(2, 502, {{9, Bool(true)}}));
    EXPECT_EQ(Cell(template_, 4), L"True");

    // The page display drops the time of day from field 13: 18:30 on 1 February becomes
    // 01/02/2026. The task below has the same moment in field 12 and keeps the time.
    Held page = Take(Record(5, 503, {{36, Bool(false)}, {16, Int(7)}, {27, Text(L"pages-7.indd")}, {20, Int(33)},
                                     {13, DateTime("2026-02-01 18:30:00")}}));
    EXPECT_EQ(Cell(page, 0), L"7");
    EXPECT_EQ(Cell(page, 4), L"false");
    EXPECT_EQ(Cell(page, 6), L"pages-7.indd");
    EXPECT_EQ(Cell(page, 11), L"33");
    EXPECT_EQ(Cell(page, 12), L"01/02/2026");

    Held task = Take(Record(12, 504, {{7, Text(L"Proof")}, {25, Bool(false)}, {26, Int(-1)},
                                      {12, DateTime("2026-02-01 18:30:00")}, {13, Int(40)}}));
    EXPECT_EQ(Cell(task, 8), L"False");
    EXPECT_EQ(Cell(task, 3), L"Pending");
    EXPECT_EQ(Cell(task, 2), L"40");
    EXPECT_EQ(Cell(task, 7), L"01/02/2026 18:30");
    // The ID column takes the id from the second argument of Record, not from a field.
    EXPECT_EQ(Cell(task, 9), L"504");

    Held document = Take(Record(7, 505, {{5, Text(L"Cover")}, {7, Bool(true)}}));
    EXPECT_EQ(Cell(document, 3), L"Yes");

    // The page display knows nothing of a task; no display has column 99.
    EXPECT_EQ(Display(5).GetCellText(task.get(), 0), L"");
    EXPECT_EQ(Display(12).GetCellText(task.get(), 99), L"");
    // Comparing items when one is foreign to the display gives 0, so neither sorts before the
    // other.
    EXPECT_EQ(Display(5).Compare(task.get(), page.get(), 0), 0);
}

TEST(ItemDisplays, AcceptanceWordsAndTheirOrder)
{
    // The order of the states sets the indexes used below: tasks[0] is -1 and tasks[3] is 2. The
    // ids 510 + state run from 509 to 512, so no two tasks share one.
    const std::pair<int, const wchar_t*> states[] = {{-1, L"Pending"}, {0, L"Rejected"}, {1, L"Accepted"}, {2, L""}};
    std::vector<Held> tasks;
    for (const auto& [state, word] : states) {
        tasks.push_back(Take(Record(12, 510 + state, {{26, Int(state)}})));
        EXPECT_EQ(Cell(tasks.back(), 3), word) << state;
    }
    // State 2 sorts after accepted tasks.
    EXPECT_GT(Display(12).Compare(tasks[3].get(), tasks[2].get(), 3), 0);
    // Pending sorts before Rejected. The check above tells more: by its empty text, state 2 would
    // come before "Accepted", so the words alone do not decide the order.
    EXPECT_LT(Display(12).Compare(tasks[0].get(), tasks[1].get(), 3), 0);
}

TEST(ItemDisplays, StageTextIsBlackOnLightAndWhiteOnDarkColours)
{
    // Pure red and pure green each have one full channel, yet red counts as dark and green as
    // light. The channels are therefore weighted, and a plain average would fail one of the two.
    const std::pair<int, uint32_t> cases[] = {
        {0xFFFFFF, 0xFF000000u}, {0x000000, 0xFFFFFFFFu}, {0xFF0000, 0xFFFFFFFFu},
        {0x00FF00, 0xFF000000u}, {0x202020, 0xFFFFFFFFu}, {0xE0E0E0, 0xFF000000u},
    };
    for (const auto& [rgb, text] : cases) {
        EXPECT_EQ(Argb(ArdoItemDisplay::StageTextColour(rgb)), text) << std::hex << rgb;
        // The stage colour has no alpha, so the cell colour adds FF on top to make it opaque.
        EXPECT_EQ(Argb(ArdoItemDisplay::StageCellColour(rgb)), 0xFF000000u | static_cast<uint32_t>(rgb));
    }
}

// The stage cells of entities and pages take the item's colour; the other
// cells, and the stage cell of an item whose stage has no colour (0), keep
// white with black text.
TEST(ItemDisplays, StageCellsOfEntitiesAndPages)
{
    // Field 5 holds an entity's stage colour. The stage name is not in the record: fields 11 and
    // 4, here 1 and 20, lead to "writing" in the server's lists.
    Held dark = Take(Record(6, 520, {{5, Int(0x202020)}, {11, Int(1)}, {4, Int(20)}}));
    Held light = Take(Record(6, 521, {{5, Int(0xE0E0E0)}}));
    Held uncoloured = Take(Record(6, 524, {{5, Int(0)}, {11, Int(1)}, {4, Int(20)}}));
    EXPECT_EQ(Argb(Display(6).GetCellColour(dark.get(), 2)), 0xFF202020u);
    EXPECT_EQ(Argb(Display(6).GetTextColour(dark.get(), 2)), 0xFFFFFFFFu);
    EXPECT_EQ(Argb(Display(6).GetTextColour(light.get(), 2)), 0xFF000000u);
    EXPECT_EQ(Argb(Display(6).GetCellColour(uncoloured.get(), 2)), 0xFFFFFFFFu) << "not black";
    EXPECT_EQ(Argb(Display(6).GetTextColour(uncoloured.get(), 2)), 0xFF000000u);
    // Column 1 lies next to the stage column and must not take the item's colour.
    EXPECT_EQ(Argb(Display(6).GetCellColour(dark.get(), 1)), 0xFFFFFFFFu);
    EXPECT_EQ(Argb(Display(6).GetTextColour(dark.get(), 1)), 0xFF000000u);
    EXPECT_EQ(Cell(dark, 2), L"writing");

    // On a page the colour is in field 31, the stage is found through fields 12 and 3, and the
    // stage column is 9.
    Held page = Take(Record(5, 522, {{31, Int(0)}, {12, Int(1)}, {3, Int(10)}}));
    EXPECT_EQ(Argb(Display(5).GetCellColour(page.get(), 9)), 0xFFFFFFFFu);
    EXPECT_EQ(Argb(Display(5).GetTextColour(page.get(), 9)), 0xFF000000u);
    EXPECT_EQ(Cell(page, 9), L"Draft");
    Held red = Take(Record(5, 523, {{31, Int(0xFF0000)}}));
    EXPECT_EQ(Argb(Display(5).GetCellColour(red.get(), 9)), 0xFFFF0000u);
    EXPECT_EQ(Argb(Display(5).GetTextColour(red.get(), 9)), 0xFFFFFFFFu);
    EXPECT_EQ(Argb(Display(5).GetCellColour(red.get(), 8)), 0xFFFFFFFFu);
}

// Tasks for no user are italic, 12 high, also when a department has them.
TEST(ItemDisplays, TasksWithoutAUserAreItalic)
{
    Held none = Take(Record(12, 530));
    // Field 5 gives the task a department but field 4, the user, stays unset, so the font is still
    // italic although the receptor column shows "Sales".
    Held department = Take(Record(12, 531, {{5, Int(5)}, {16, Text(L"Sales")}}));
    Held user = Take(Record(12, 532, {{4, Int(3)}, {18, Text(L"ana")}}));
    for (const Held* task : {&none, &department}) {
        const juce::Font font = Display(12).GetCellFont(task->get(), 0);
        EXPECT_TRUE(font.isItalic());
        EXPECT_FLOAT_EQ(font.getHeight(), 12.0f);
    }
    EXPECT_EQ(Cell(department, 5), L"Sales");
    const juce::Font plain = Display(12).GetCellFont(user.get(), 0);
    EXPECT_FALSE(plain.isItalic());
    EXPECT_FLOAT_EQ(plain.getHeight(), 14.0f);
    // A display of another type gives a task its plain font.
    EXPECT_FALSE(Display(1).GetCellFont(user.get(), 0).isItalic());
}

class ItemDisplayImages : public uitest::JuceTest {};

TEST_F(ItemDisplayImages, RowIconsFollowTheItem)
{
    Held free = Take(Record(6, 540));
    // Field 12 marks a checked-out layout and field 34 checked-out content. Either one is enough
    // for the checked-out icon.
    Held layoutOut = Take(Record(6, 541, {{12, Int(3)}}));
    Held contentOut = Take(Record(6, 542, {{34, Int(3)}}));
    // juce::Image compares the shared pixel data and not the pixels, so equality means that the
    // display hands out the very image the icon function returns, not a copy that looks alike.
    EXPECT_EQ(Display(6).GetTypeIcon(free.get()), ArdoGetEiIcon());
    EXPECT_EQ(Display(6).GetTypeIcon(layoutOut.get()), ArdoGetEiCheckedOutIcon());
    EXPECT_EQ(Display(6).GetTypeIcon(contentOut.get()), ArdoGetEiCheckedOutIcon());
    Held plain = Take(Record(4, 543));
    Held alt = Take(Record(4, 544, {{33, Int(1)}}));
    EXPECT_EQ(Display(4).GetTypeIcon(plain.get()), ArdoGetItemTypeIcon(4));
    EXPECT_EQ(Display(4).GetTypeIcon(alt.get()), ArdoGetObjFuncAltIcon());
    // Without an item the task display falls back to the icon of its own type, but display 7 uses
    // the icon of type 0.
    EXPECT_EQ(Display(12).GetTypeIcon(nullptr), ArdoGetItemTypeIcon(12));
    EXPECT_EQ(Display(7).GetTypeIcon(nullptr), ArdoGetItemTypeIcon(0));
    EXPECT_EQ(Display(0).GetThumbnail(nullptr), ArdoGetItemTypeIcon(0));
    // Two null images compare equal, so without this check the comparisons above would also pass
    // if no icon had been loaded.
    for (const juce::Image& image : {ArdoGetEiIcon(), ArdoGetEiCheckedOutIcon(), ArdoGetObjFuncAltIcon()})
        EXPECT_TRUE(image.isValid());
}

// A thumbnail is read from its file in the folder while the binary is not
// busy; a busy binary, an empty name, a missing file, a folder or a name
// that climbs out of the folder give the placeholder.
TEST_F(ItemDisplayImages, ThumbnailsAndThePlaceholder)
{
    ardotest::TempDir dir("thumbnails");
    const std::filesystem::path folder = std::filesystem::path(dir.Path()) / "Thumbnails";
    // The subfolder serves twice: as a name that is a folder, and as a real step in
    // "sub/../../outside.png", so that this path leads to an existing file.
    std::filesystem::create_directories(folder / "sub");
    auto writePng = [](const std::filesystem::path& path) {
        // The size of 3 by 2 lets the checks below recognise the loaded image.
        juce::Image image(juce::Image::RGB, 3, 2, true);
        juce::FileOutputStream out{juce::File(path.string())};
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    };
    writePng(folder / "700_1.png");
    // A readable image just outside the folder. The climbing names reach it, so their placeholder
    // comes from refusing the name and not from a missing file.
    writePng(std::filesystem::path(dir.Path()) / "outside.png");
    ardotest::WriteFile(folder / "broken.png", "not an image");

    Held held = Take(Record(16, 550, {{9, Text(L"700_1.png")}, {10, Text(L"missing.png")}}));
    // Casting to a reference throws std::bad_cast if the record did not become a binary item,
    // which ends the test at once.
    auto& binary = dynamic_cast<ArdoItemBinary&>(*held);
    const std::wstring path = folder.wstring();
    const juce::Image loaded = ArdoItemDisplayBinaries::LoadThumbnail(binary, path, L"700_1.png");
    EXPECT_EQ(loaded.getWidth(), 3);
    EXPECT_EQ(loaded.getHeight(), 2);
    // A leading slash still means a name inside the folder. Joining with the / operator of
    // std::filesystem would discard the folder and look at the root.
    EXPECT_EQ(ArdoItemDisplayBinaries::LoadThumbnail(binary, path, L"/700_1.png").getWidth(), 3);
    const juce::Image placeholder = ArdoGetPlaceholderImage();
    // The comparison is by shared pixel data again, so each refused name must return the one
    // placeholder image. The file broken.png exists but cannot be decoded, and it counts as
    // refused too.
    for (const wchar_t* name : {L"", L"missing.png", L"sub", L"broken.png", L"../outside.png", L"sub/../../outside.png"})
        EXPECT_EQ(ArdoItemDisplayBinaries::LoadThumbnail(binary, path, name), placeholder) << testing::PrintToString(std::wstring(name));

    // While the downloader holds the binary, its files are not read.
    ASSERT_TRUE(binary.TrySetBusy());
    // The same name loaded above, so the busy flag alone makes the difference. Setting the flag
    // just before could succeed only because the earlier loads, failed ones included, had not left
    // it set.
    EXPECT_EQ(ArdoItemDisplayBinaries::LoadThumbnail(binary, path, L"700_1.png"), placeholder);
    binary.ClearBusy();
    EXPECT_TRUE(binary.TrySetBusy());  // the display gave the flag back
    binary.ClearBusy();
}

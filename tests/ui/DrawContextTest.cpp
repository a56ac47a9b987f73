#include "HostFontManager.h"
#include "HostGraphicsPort.h"
#include "HostPortRenderer.h"
#include "HostSession.h"
#include "TestSupport.h"
#include "TwDrawContext.h"
#include "TwDrawContextInDesignImpl.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

TwDrawContextInDesignImpl& Impl(TwDrawContext& context)
{
    return *static_cast<TwDrawContextInDesignImpl*>(context.GetImplementation());
}

// A facade without an implementation.
struct EmptyContext : TwDrawContext {
    EmptyContext() : TwDrawContext(nullptr) {}
};

// DejaVu Sans made into a family "Arial" whose ascent and descent are 0
// (the horizontal header's and the OS/2 table's, which stand in for each
// other): its name table replaced by one naming "Arial" "Regular".
bool WriteArialWithoutMetrics(const std::string& path)
{
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::vector<uint8_t> font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (font.size() < 12)
        return false;
    auto u16 = [&font](size_t at) { return static_cast<uint32_t>(font[at] << 8 | font[at + 1]); };
    auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
    auto put16 = [](std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
        bytes[at] = static_cast<uint8_t>(value >> 8);
        bytes[at + 1] = static_cast<uint8_t>(value);
    };
    std::vector<uint8_t> names{0, 0, 0, 2, 0, 6 + 2 * 12};  // format 0, two records, their strings' offset
    const std::u16string texts[] = {u"Arial", u"Regular"};
    uint32_t offset = 0;
    for (uint32_t id = 1; id <= 2; ++id) {
        const uint32_t length = static_cast<uint32_t>(texts[id - 1].size() * 2);
        for (uint32_t value : {3u, 1u, 0x409u, id, length, offset})
            names.insert(names.end(), {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
        offset += length;
    }
    for (const std::u16string& text : texts)
        for (char16_t c : text)
            names.insert(names.end(), {static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
    for (size_t table = 0; table < u16(4); ++table) {
        const size_t record = 12 + 16 * table;
        const std::string tag(font.begin() + record, font.begin() + record + 4);
        const size_t at = u32(record + 8);
        if (tag == "hhea") {
            put16(font, at + 4, 0);  // ascender, descender
            put16(font, at + 6, 0);
        } else if (tag == "OS/2") {
            for (size_t field : {68, 70, 74, 76})  // typographic and Windows ascent and descent
                put16(font, at + field, 0);
        } else if (tag == "name") {
            while (font.size() % 4 != 0)
                font.push_back(0);
            put16(font, record + 8, static_cast<uint32_t>(font.size() >> 16));
            put16(font, record + 10, static_cast<uint32_t>(font.size() & 0xFFFF));
            put16(font, record + 12, 0);
            put16(font, record + 14, static_cast<uint32_t>(names.size()));
            font.insert(font.end(), names.begin(), names.end());
        }
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(font.data()), static_cast<std::streamsize>(font.size()));
    return static_cast<bool>(out.flush());
}

// The font comes from the running session's font manager.
class DrawContext : public testing::Test {
protected:
    HostSession fSession;
};

}  // namespace

TEST_F(DrawContext, PathsAreShiftedByTheOffsetsButTextIsNot)
{
    HostGraphicsPort port;
    TwDrawContext context;
    Impl(context).SetPort(&port);
    Impl(context).SetOffset(5, 7);

    context.SetRGBColour(0, 0, 1);
    context.SetColour(1, 0, 0, 0.5);
    context.SetLineWidth(2);
    context.RectPath(10, 10, 30, 20);
    context.FillRect(1, 2, 3, 4);
    context.NewPath();
    context.MoveTo(0, 0);
    context.CurveToOneControl(1, 2, 3, 4);
    context.CurveTo(1, 2, 3, 4, 5, 6);
    context.Stroke();
    context.DrawText(12, L"Año", 10, 20);

    EXPECT_EQ(port.Describe(),
              "setrgbcolor 0 0 1\n"
              "setopacity 1\n"
              "setrgbcolor 1 0 0\n"
              "setopacity 1\n"
              "setopacity 0.5\n"
              "setlinewidth 2\n"
              "rectstroke 15 17 20 10\n"
              "rectfill 6 9 3 4\n"
              "newpath\n"
              "moveto 5 7\n"
              "curveto 6 9 8 11\n"
              "curveto 6 9 8 11 10 13\n"
              "stroke\n"
              "selectfont \"DejaVu Sans\" 12\n"
              "show 10 20 \"Año\"\n");
    EXPECT_EQ(port.GetOperations().back().text, u"Año");
}

TEST_F(DrawContext, WithoutPortOrImplementationNothingIsDrawn)
{
    TwDrawContext context;  // no port attached
    context.SetRGBColour(0, 0, 0);
    context.RectPath(0, 0, 10, 10);
    context.FillRect(0, 0, 10, 10);
    context.NewPath();
    context.MoveTo(1, 1);
    context.CurveTo(1, 1, 2, 2, 3, 3);
    context.Stroke();
    context.DrawText(10, L"x", 0, 0);

    EmptyContext empty;
    EXPECT_EQ(empty.GetImplementation(), nullptr);
    empty.RectPath(0, 0, 10, 10);
    empty.DrawText(10, L"x", 0, 0);
    double width = 7, height = 7;
    empty.MeasureText(12, L"text", width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

TEST_F(DrawContext, TextIsMeasuredWithTheDefaultFontWhenArialIsMissing)
{
    ASSERT_EQ(HostFontManager::GetInstance().QueryFont(PMString(L"Arial")), nullptr)
        << "this test expects a machine without Arial";

    TwDrawContext context;  // measuring needs no port
    const HostFont* font = Impl(context).GetFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetFamilyName(), L"DejaVu Sans");

    double width = -1, height = -1;
    context.MeasureText(12, L"Hello, world", width, height);

    // The same text measured by JUCE from the same font file.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::MemoryBlock data;
    ASSERT_TRUE(juce::File(font->GetFilePath()).loadFileAsData(data));
    auto typeface = juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
    ASSERT_NE(typeface, nullptr);
    const float juceHeight = static_cast<float>(font->GetAscent(12) + font->GetDescent(12));
    const juce::Font juceFont = juce::Font(typeface).withHeight(juceHeight);
    EXPECT_NEAR(width, juceFont.getStringWidthFloat("Hello, world"), 0.05);
    EXPECT_NEAR(height, 12.0 * (1901 + 483) / 2048, 1e-9);  // DejaVu Sans: ascender 1901, descender 483 of 2048
    EXPECT_GT(width, 50);
    EXPECT_LT(width, 100);

    for (double size : {0.0, -3.0}) {
        width = height = 5;
        context.MeasureText(size, L"Hello", width, height);
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);
    }
    context.MeasureText(12, L"", width, height);
    EXPECT_EQ(width, 0);
    EXPECT_GT(height, 0);
}

TEST_F(DrawContext, RenderedShapesLandWhereTheyWereDrawn)
{
    HostGraphicsPort port;
    {
        TwDrawContext context;
        Impl(context).SetPort(&port);
        Impl(context).SetOffset(20, 10);
        // A handle square: white fill, blue outline (at 30..70 × 30..60 after the shift).
        context.SetLineWidth(0);
        context.SetRGBColour(1, 1, 1);
        context.FillRect(10, 20, 40, 30);
        context.SetRGBColour(0, 0, 1);
        context.RectPath(10, 20, 50, 50);
        // A filled red box (at 100..140 × 20..50).
        context.SetColour(1, 0, 0, 1);
        context.FillRect(80, 10, 40, 30);
        // A thick green arch from (20, 160) over its control point (100, 100)
        // to (180, 160): its top is at (100, 130).
        context.SetColour(0, 0.8, 0, 1);
        context.SetLineWidth(6);
        context.NewPath();
        context.MoveTo(0, 150);
        context.CurveToOneControl(80, 90, 160, 150);
        context.Stroke();
        // A magenta cubic from (20, 190) to (160, 190) through (90, 175).
        context.SetColour(1, 0, 1, 1);
        context.SetLineWidth(4);
        context.NewPath();
        context.MoveTo(0, 180);
        context.CurveTo(40, 160, 100, 160, 140, 180);
        context.Stroke();
        // Text at (20, 100), not shifted.
        context.SetColour(0, 0, 0, 1);
        context.DrawText(24, L"Ardo", 20, 100);
    }

    ardotest::TempDir dir("draw");
    const std::string png = dir / "drawn.png";
    HostRenderOptions options;
    options.width = 200;
    options.height = 200;
    ASSERT_TRUE(HostRenderPortToPng(port, png, options));
    if (const char* keep = std::getenv("ARDO_KEEP_DRAWING"))
        HostRenderPortToPng(port, keep, options);

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::Image image = juce::ImageFileFormat::loadFrom(juce::File(png));
    ASSERT_TRUE(image.isValid());
    ASSERT_EQ(image.getWidth(), 200);

    auto pixel = [&image](int x, int y) { return image.getPixelAt(x, y); };
    auto isColour = [](juce::Colour c, int r, int g, int b) {
        return std::abs(c.getRed() - r) < 40 && std::abs(c.getGreen() - g) < 40 && std::abs(c.getBlue() - b) < 40;
    };
    // A hairline (width 0) on a pixel boundary covers half of the pixel on
    // each side of it.
    auto hairline = [&](int x0, int y0, int x1, int y1) {
        for (juce::Colour c : {pixel(x0, y0), pixel(x1, y1)})
            if (c.getBlue() > 200 && c.getRed() < 170 && c.getGreen() < 170)
                return true;
        return false;
    };
    // Background, the white handle's inside, its blue outline at x 30 and
    // 70, y 30 and 60.
    EXPECT_TRUE(isColour(pixel(5, 5), 255, 255, 255));
    EXPECT_TRUE(isColour(pixel(50, 45), 255, 255, 255));
    EXPECT_TRUE(hairline(29, 45, 30, 45));
    EXPECT_TRUE(hairline(69, 45, 70, 45));
    EXPECT_TRUE(hairline(50, 29, 50, 30));
    EXPECT_TRUE(hairline(50, 59, 50, 60));
    EXPECT_TRUE(isColour(pixel(32, 45), 255, 255, 255));
    // Nothing where the unshifted square would have been.
    EXPECT_TRUE(isColour(pixel(10, 35), 255, 255, 255));
    // The red box, and its unshifted place left empty.
    EXPECT_TRUE(isColour(pixel(120, 35), 255, 0, 0)) << pixel(120, 35).toDisplayString(true);
    EXPECT_TRUE(isColour(pixel(141, 35), 255, 255, 255));
    EXPECT_TRUE(isColour(pixel(90, 15), 255, 255, 255));
    // The arch is 6 wide around its top at (100, 130); its chord stays empty.
    EXPECT_TRUE(isColour(pixel(100, 130), 0, 204, 0)) << pixel(100, 130).toDisplayString(true);
    EXPECT_TRUE(isColour(pixel(21, 159), 0, 204, 0)) << pixel(21, 159).toDisplayString(true);
    EXPECT_TRUE(isColour(pixel(100, 124), 255, 255, 255));
    EXPECT_TRUE(isColour(pixel(100, 136), 255, 255, 255));
    EXPECT_TRUE(isColour(pixel(100, 160), 255, 255, 255));
    // The cubic passes (90, 175), not the straight line at y 190.
    EXPECT_TRUE(isColour(pixel(90, 175), 255, 0, 255)) << pixel(90, 175).toDisplayString(true);
    EXPECT_TRUE(isColour(pixel(90, 190), 255, 255, 255));

    // The text's ink lies right of x 20 and above its baseline at y 100.
    int inkInside = 0, inkShifted = 0;
    for (int y = 75; y <= 100; ++y)
        for (int x = 20; x < 80; ++x)
            if (pixel(x, y).getBrightness() < 0.5f)
                ++inkInside;
    for (int y = 101; y < 115; ++y)  // where a shifted text would have put its ink
        for (int x = 40; x < 100; ++x)
            if (pixel(x, y).getBrightness() < 0.5f)
                ++inkShifted;
    EXPECT_GT(inkInside, 50);
    EXPECT_EQ(inkShifted, 0);
}

TEST_F(DrawContext, ArialIsTakenFirstAndAFontWithoutVerticalMetricsGivesOneAndAHalfTimesTheSize)
{
    // The font folders are read on first use: a home of this test's own
    // with its "Arial" in the user's font folder.
    ardotest::TempDir home("fonts");
    std::filesystem::create_directories(home / ".fonts");
    ASSERT_TRUE(WriteArialWithoutMetrics(home / ".fonts/ArialWithoutMetrics.ttf"));
    ASSERT_EQ(setenv("HOME", home.Path().c_str(), 1), 0);
    ASSERT_EQ(unsetenv("XDG_DATA_HOME"), 0);

    TwDrawContext context;
    ASSERT_NE(Impl(context).GetFont(), nullptr);
    EXPECT_EQ(Impl(context).GetFont()->GetFamilyName(), L"Arial");
    double width = 0, height = 0;
    context.MeasureText(10, L"Hello", width, height);
    EXPECT_GT(width, 20);
    EXPECT_EQ(height, 15);
}

TEST(DrawContextWithoutSession, HasNoFontAndMeasuresNothing)
{
    ASSERT_EQ(HostSession::Current(), nullptr);
    HostGraphicsPort port;
    TwDrawContext context;
    Impl(context).SetPort(&port);
    EXPECT_EQ(Impl(context).GetFont(), nullptr);
    double width = 3, height = 3;
    context.MeasureText(12, L"Hello", width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    context.DrawText(12, L"Hello", 1, 2);
    EXPECT_EQ(port.Describe(), "selectfont \"\" 12\nshow 1 2 \"Hello\"\n");
}

// Colour texts, finding and making the system's swatches, and the fill of
// page items.

#include "HostLayoutFixture.h"

#include "IStyles.h"
#include "OxPageItem.h"
#include "TwOxColors.h"

namespace {

// The helpers read and write swatches through the host's own interfaces, so expectations do not
// lean on the Tw functions being tested. NameOf and ComponentsOf answer an empty value for an
// object without that interface, while SwatchCount needs a document with a swatch list.
class OxSwatchTest : public HostLayoutTest {
protected:
    static UID Swatch(IDataBase* db, const char* name, double r, double g, double b)
    {
        return HostLayout::NewColorSwatch(db, PMString(name), r, g, b);
    }
    static int32_t SwatchCount(IDataBase* db)
    {
        InterfacePtr<ISwatchList> swatches(Root(db), IID_ISWATCHLIST);
        return swatches->GetNumSwatches();
    }
    static std::wstring NameOf(IDataBase* db, UID swatch)
    {
        InterfacePtr<ISwatchName> name(db, swatch, IID_ISWATCHNAME);
        return name ? name->GetSwatchName().GetWideString() : std::wstring();
    }
    static std::vector<PMReal> ComponentsOf(IDataBase* db, UID swatch)
    {
        InterfacePtr<IColorData> color(db, swatch, IID_ICOLORDATA);
        return color ? color->GetColorData() : std::vector<PMReal>();
    }
};

}  // namespace

TEST_F(OxSwatchTest, ColoursAreNamedByTheirRGBValues)
{
    IDataBase* db = NewDocument();
    struct Case {
        const char* name;
        int32_t space;
        std::vector<PMReal> components;
        const wchar_t* text;
    };
    // A component becomes a byte by multiplying by 255 and dropping the fraction: 0.5 gives 127.5
    // and so 7F, 0.7 gives 178.5 and so B2. Grey counts ink, not light, so 0 is white. A space
    // that cannot be converted gives black whatever its components, here even with all of them 1.
    const Case cases[] = {
        {"RGB, halves truncated", 5, {1.0, 0.5, 0.0}, L"#FF7F00"},
        {"RGB, lower-case never", 5, {0.0, 0.7, 1.0}, L"#00B2FF"},
        {"CMYK black", 6, {0, 0, 0, 1}, L"#000000"},
        {"CMYK paper", 6, {0, 0, 0, 0}, L"#FFFFFF"},
        {"grey", 9, {0}, L"#FFFFFF"},
        {"an unsupported space", 3, {1, 1, 1}, L"#000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The helper only makes RGB swatches, so each starts as black and SetColor then puts the
        // space and components of the case over it.
        const UID swatch = Swatch(db, c.name, 0, 0, 0);
        db->BeginTransaction();
        InterfacePtr<IColorData>(db, swatch, IID_ICOLORDATA)->SetColor(c.space, c.components);
        db->EndTransaction();
        EXPECT_EQ(TwColorToName(swatch, Root(db)), c.text);
    }
    // Three ways of having no colour give the same black text: no swatch at all, an object that
    // carries no colour data, and null colour data.
    EXPECT_EQ(TwColorToName(kInvalidUID, Root(db)), L"#000000");
    EXPECT_EQ(TwColorToName(Spread(db), Root(db)), L"#000000");  // no colour
    EXPECT_EQ(TwColorValuesToName(nullptr, Root(db)), L"#000000");
}

TEST_F(OxSwatchTest, TheSwatchOfAColourIsFoundOrMade)
{
    struct Case {
        const char* name;
        std::vector<std::tuple<const char*, double, double, double>> existing;
        const wchar_t* expected;  // the name of the swatch answered
        int created;              // swatches made
    };
    const double g = 128 / 255.0;
    // Together the cases fix the order of choice: the system's name if its swatch has the colour,
    // then another swatch with that colour, and only then a new swatch. A new one takes the first
    // free name, counting up from (1), so an existing swatch is never recoloured to fit.
    const Case cases[] = {
        {"a fresh document", {}, L"Tarnwell #00FF80", 1},
        {"the system's swatch exists", {{"Tarnwell #00FF80", 0, 1, g}}, L"Tarnwell #00FF80", 0},
        {"the name is taken, another swatch has the colour",
         {{"Tarnwell #00FF80", 1, 0, 0}, {"Green", 0, 1, g}},
         L"Green",
         0},
        {"the name is taken and no swatch has the colour", {{"Tarnwell #00FF80", 1, 0, 0}}, L"Tarnwell #00FF80 (1)", 1},
        {"two names taken", {{"Tarnwell #00FF80", 1, 0, 0}, {"Tarnwell #00FF80 (1)", 0, 0, 1}},
         L"Tarnwell #00FF80 (2)", 1},
        {"the counted name has the colour", {{"Tarnwell #00FF80", 1, 0, 0}, {"Tarnwell #00FF80 (1)", 0, 1, g}},
         L"Tarnwell #00FF80 (1)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDataBase* db = NewDocument();
        for (const auto& [name, r, gr, b] : c.existing)
            Swatch(db, name, r, gr, b);
        // Counted after the case's own swatches are in, so those and the swatches a new document
        // brings do not affect the difference.
        const int32_t before = SwatchCount(db);
        const UID swatch = TwSwatchForRGB(Root(db), 0x00FF80);
        EXPECT_EQ(NameOf(db, swatch), c.expected);
        EXPECT_EQ(SwatchCount(db), before + c.created);
        EXPECT_EQ(TwColorToName(swatch, Root(db)), L"#00FF80");
        if (c.created == 1) {
            // Only a swatch made by the call has components to check. 0x80 is 128, so the third
            // must be 128 / 255; it is compared with a rounding tolerance, the 0 and 1 exactly.
            const auto components = ComponentsOf(db, swatch);
            ASSERT_EQ(components.size(), 3u);
            EXPECT_EQ(components[0], 0.0);
            EXPECT_EQ(components[1], 1.0);
            EXPECT_DOUBLE_EQ(components[2], g);
        }
    }
}

TEST_F(OxSwatchTest, AddingFindingAndFilling)
{
    IDataBase* db = NewDocument();
    const UID red = Swatch(db, "Red", 1, 0, 0);
    // A name that exists answers that swatch, whatever its colour.
    EXPECT_EQ(TwAddSwatch(L"Red", 0, 0, 1, Root(db)), red);
    const UID blue = TwAddSwatch(L"Blue", 0, 0, 1, Root(db));
    EXPECT_EQ(NameOf(db, blue), L"Blue");
    EXPECT_EQ(TwFindSwatchByColor(Root(db), L"#0000FF"), blue);
    EXPECT_EQ(TwFindSwatchByColor(Root(db), L"#0000ff"), kInvalidUID);  // the text exactly
    // Any space: the document's CMYK paper is white.
    EXPECT_EQ(NameOf(db, TwFindSwatchByColor(Root(db), L"#FFFFFF")), L"Paper");
    EXPECT_EQ(TwFindSwatchByColor(UIDRef::gNull, L"#0000FF"), kInvalidUID);
    EXPECT_EQ(TwFindOrCreateSwatch(UIDRef::gNull, L"#0000FF"), kInvalidUID);
    // A text that is no colour gives white.
    EXPECT_EQ(TwColorToName(TwFindOrCreateSwatch(Root(db), L"blue"), Root(db)), L"#FFFFFF");

    const UID frame = HostLayout::NewRectangle(db, LayerOn(db, Spread(db)), PMRect(0, 0, 10, 10));
    OxPageItem item(UIDRef(db, frame));
    EXPECT_EQ(item.GetFillColorUID(), kInvalidUID);
    // The Blue swatch added above has this colour, so the fill must reuse it and not make a second
    // one. The frame had no fill swatch before.
    item.SetFillColor(0x0000FF);
    EXPECT_EQ(item.GetFillColorUID(), blue);
    item.ApplyFillSwatch(red);
    EXPECT_EQ(item.GetFillColorUID(), red);
    item.ApplyFillSwatch(kInvalidUID);  // no swatch: nothing changes
    EXPECT_EQ(item.GetFillColorUID(), red);
}

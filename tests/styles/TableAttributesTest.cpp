// The table and cell attributes: values written from a table's, rows',
// columns' and cells' attributes, taken back and applied to another table.

#include "StylesFixture.h"

#include "TestSupport.h"
#include "TwCellAttributes.h"
#include "TwParaAttributes.h"
#include "TwTableAttributes.h"

namespace {

// Values are written from one table and applied to a second of the same size. Table and cell
// attributes work on a table model instead of a text index, so the helpers here call each
// attribute directly and do not go through TwStyle::Write and Apply.
class TableAttributesTest : public StylesTest {
protected:
    void SetUp() override
    {
        StylesTest::SetUp();
        fSource = NewTableModel(2, 3);
        fTarget = NewTableModel(2, 3);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use both
        // models without checking them.
        ASSERT_TRUE(fSource && fTarget);
    }
    void TearDown() override
    {
        // The models belong to fDb, so their references are dropped before the base fixture takes
        // its document down.
        fSource.reset();
        fTarget.reset();
        StylesTest::TearDown();
    }
    InterfacePtr<ITableModel> NewTableModel(int32_t rows, int32_t columns)
    {
        fDb->BeginTransaction();
        // The table goes in at index 0, ahead of the text, so the fixture's paragraph constants no
        // longer give the exact starts of the paragraphs.
        const UID model = HostLayout::NewTable(fDb, fStory, 0, rows, columns);
        fDb->EndTransaction();
        return InterfacePtr<ITableModel>(fDb, model, IID_ITABLEMODEL);
    }
    // Takes over one reference for each attribute, as Format does. An attribute the caller still
    // holds in an InterfacePtr needs an extra AddRef first.
    static AttributeBossList List(std::initializer_list<IPMUnknown*> attributes)
    {
        AttributeBossList list;
        for (IPMUnknown* attribute : attributes) {
            InterfacePtr<IPMUnknown> held(attribute);
            EXPECT_TRUE(held);
            if (held)
                list.ApplyAttribute(held.get());
        }
        return list;
    }
    static InterfacePtr<ITableCommands> Commands(ITableModel* table)
    {
        return InterfacePtr<ITableCommands>(table, IID_ITABLECOMMANDS);
    }

    // The table style's instructions for the table.
    std::vector<Instruction> WriteTable(TwStyle& style, ITableModel* table)
    {
        // The cast is unchecked: the style must come from TwMakeTableAttributes. The style's
        // memory is not reset here, so a second call with the same style can leave out unchanged
        // values.
        for (const auto& attribute : style.GetAttributes())
            static_cast<TwTableAttr*>(attribute.get())->WriteFromTable(table, fXml, fElement);
        return TakeInstructions();
    }
    std::vector<Instruction> WriteCell(TwStyle& style, ITableModel* table, GridAddress cell)
    {
        // Valid just for a style from TwMakeCellAttributes, as this cast is unchecked too.
        for (const auto& attribute : style.GetAttributes())
            static_cast<TwTableCellAttr*>(attribute.get())->WriteCell(table, cell, fXml, fElement);
        return TakeInstructions();
    }
    // Returns the first match. A key that was not written and one written with empty data both
    // give an empty string.
    static std::wstring Find(const std::vector<Instruction>& written, const std::wstring& key)
    {
        for (const auto& [target, data] : written) {
            if (target == key)
                return data;
        }
        return {};
    }
    // Takes the instructions into a fresh style and applies them.
    void ApplyTable(const std::vector<Instruction>& instructions, ITableModel* table)
    {
        auto style = MakeStyle(TwMakeTableAttributes);
        // The values are all set before the first is applied. A key may come several times, such
        // as TRDIMENSIONS once for each row, and its values then wait side by side in the
        // attribute.
        for (const auto& [target, data] : instructions)
            EXPECT_TRUE(style->SetValueForKey(target, data));
        for (const auto& attribute : style->GetAttributes())
            static_cast<TwTableAttr*>(attribute.get())->ApplyToTable(table);
    }
    void ApplyCell(const std::wstring& key, const std::wstring& value, ITableModel* table, GridAddress cell)
    {
        auto style = MakeStyle(TwMakeCellAttributes);
        EXPECT_TRUE(style->SetValueForKey(key, value));
        // The call goes to each attribute of the family, but just the one that took the key has a
        // value waiting. A std::bad_cast from a malformed number passes through to the caller,
        // which some tests expect.
        for (const auto& attribute : style->GetAttributes())
            static_cast<TwTableCellAttr*>(attribute.get())->ApplyCell(table, cell.row, cell.col);
    }
    template <class T>
    T* CellValue(ITableModel* table, GridAddress cell, uint32_t attributeClass)
    {
        InterfacePtr<ITableAttrAccessor> accessor(table, IID_ITABLEATTRACCESSOR);
        return static_cast<T*>(accessor->QueryCellAttribute(cell, ClassID(attributeClass), T::kDefaultIID));
    }
    double CellReal(ITableModel* table, GridAddress cell, uint32_t attributeClass)
    {
        InterfacePtr<ITextAttrRealNumber> value(CellValue<ITextAttrRealNumber>(table, cell, attributeClass));
        // The odd fallback matches no value the tests expect, so a missing attribute shows up as a
        // failed comparison and not as a plausible 0.
        return value ? value->Get() : -12345;
    }

    // The table that is formatted and written from; fTarget receives the values.
    InterfacePtr<ITableModel> fSource;
    InterfacePtr<ITableModel> fTarget;
};

}  // namespace

TEST_F(TableAttributesTest, EveryTableValueReadsBackToTheSameTable)
{
    const UID red = Swatch("Red", 1, 0, 0);
    const UID blue = Swatch("Blue", 0, 0, 1);
    fDb->BeginTransaction();
    // The colon in the name is deliberate: it also separates fields, so TPROPERTY must show it as
    // "Grid_ wide". Both tables get the style, so their names agree in the later comparison
    // whether or not applying carries the style over.
    const UID gridStyle = HostLayout::NewStyle(fDb, 2, kInvalidUID, PMString("Grid: wide"), kInvalidUID, {});
    fSource->SetTableStyleUID(gridStyle);
    fTarget->SetTableStyleUID(gridStyle);
    fDb->EndTransaction();
    EXPECT_EQ(Commands(fSource)->ApplyTableOverrides(List({
                  Bool(66570, true), Int(66569, 2), Uid(66641, red), Real(46675, 1.5), Pair(46677, 23, 0),
                  Uid(46676, red), Uid(66601, blue), Real(46764, 50), Bool(46784, true), Real(46690, 4),
                  Real(46691, 6), Uid(46648, blue), Pair(46688, 5, 1), Real(46647, 0.5), Int(46744, 2),
                  Uid(46719, red), Real(46770, 20), Uid(46730, blue), Pair(46734, 7, 7), Int(46818, 3),
              })),
              kSuccess);
    // The arguments are the first row and a count, so row 1 alone changes and row 0 keeps writing
    // zeros. The column call below likewise touches column 2 alone.
    EXPECT_EQ(Commands(fSource)->ApplyRowOverrides(1, 1, List({Int(46751, 1), Real(46604, 30), Int(66567, 2)})),
              kSuccess);
    EXPECT_EQ(Commands(fSource)->ApplyColumnOverrides(2, 1, List({Real(46605, 90), Real(46816, 200)})), kSuccess);

    auto style = MakeStyle(TwMakeTableAttributes);
    const auto written = WriteTable(*style, fSource);
    // Swatch UIDs are assigned at run time, so the expected texts are put together from them.
    const std::wstring r = std::to_wstring(red.Get()), b = std::to_wstring(blue.Get());
    // 66570 gives the leading 1, 66569 the 2 and 66641 the swatch UID; fields without an override
    // are written as 0.
    EXPECT_EQ(Find(written, L"THF"), L"1:0:2:0:" + r + L":0:0:0");
    EXPECT_EQ(Find(written, L"TPROPERTY"), L"0:0:0:0:0:0:0:0:Grid_ wide");
    // A colour takes two fields, its UID and its RGB value in hex, so the swatch made from 1, 0, 0
    // appears as its UID followed by #FF0000.
    EXPECT_EQ(Find(written, L"TLBORDERS"), L"1.5:23:0:" + r + L":#FF0000:50:0:" + b + L":#0000FF:0:0");
    EXPECT_EQ(Find(written, L"TTBORDERS"), L"0:0:0:0:#000000:0:1:0:#000000:0:0");
    EXPECT_EQ(Find(written, L"TSPACINGS"), L"4:6");
    EXPECT_EQ(Find(written, L"TCOLSTROKE"), L"" + b + L":#0000FF:0:#000000:0:0:0:0:5:1:0.5");
    EXPECT_EQ(Find(written, L"TCOLFILLPTN"), L"2:0:" + r + L":#FF0000:0:0:20:0:#000000:0:0:0");

    // Rows and columns each write their own value, in order, after the
    // row keeps and before the column stroke.
    std::vector<std::wstring> keys;
    for (const auto& [target, data] : written) {
        if (target == L"TRDIMENSIONS" || target == L"TCDIMENSIONS" || target == L"TRKEEPS")
            keys.push_back(target + L" " + data);
    }
    // Each value leads with its row or column index. Row 1 reads 1:1:30:0:0, from 46751 set to 1
    // and 46604 set to 30; column 2 reads 2:90:0:200, from 46605 and 46816.
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"TRDIMENSIONS 0:0:0:0:0", L"TRDIMENSIONS 1:1:30:0:0",
                                               L"TRKEEPS 0:0:0", L"TRKEEPS 1:0:2", L"TCDIMENSIONS 0:0:0:0",
                                               L"TCDIMENSIONS 1:0:0:0", L"TCDIMENSIONS 2:90:0:200"}));
    // keeps ends as the index of the last TRKEEPS and columns as that of the first TCDIMENSIONS,
    // so keeps < columns proves that no column value comes before a row keep. Here 0 also means
    // "not found yet".
    size_t keeps = 0, columns = 0, stroke = 0;
    for (size_t i = 0; i < written.size(); ++i) {
        keeps = written[i].first == L"TRKEEPS" ? i : keeps;
        columns = written[i].first == L"TCDIMENSIONS" && columns == 0 ? i : columns;
        stroke = written[i].first == L"TCOLSTROKE" ? i : stroke;
    }
    EXPECT_LT(keeps, columns);
    EXPECT_LT(columns, stroke);

    ApplyTable(written, fTarget);
    auto again = MakeStyle(TwMakeTableAttributes);
    // A fresh style has no earlier write to compare with, so it writes the full set, and the whole
    // list must match in order and text.
    EXPECT_EQ(WriteTable(*again, fTarget), written);
    // Unchanged since the last write: nothing but the per-line values of
    // tables with several rows and columns.
    for (const auto& [target, data] : WriteTable(*again, fTarget))
        EXPECT_TRUE(target == L"TRDIMENSIONS" || target == L"TRKEEPS" || target == L"TCDIMENSIONS") << target.size();
}

TEST_F(TableAttributesTest, TableValuesAreReadAsTheirFieldsAllow)
{
    auto style = MakeStyle(TwMakeTableAttributes);
    auto attr = [&](const wchar_t* key) { return static_cast<TwTableAttr*>(style->FindAttribute(key)); };
    InterfacePtr<ITableAttrAccessor> accessor(fTarget, IID_ITABLEATTRACCESSOR);
    // An attribute that is absent and one that is off both read as false here; the integer reader
    // below tells absence apart by returning -1.
    auto flag = [&](uint32_t c) {
        InterfacePtr<ITextAttrBoolean> v(
            static_cast<ITextAttrBoolean*>(accessor->QueryTableAttribute(ClassID(c), IID_ITEXTATTRBOOL)));
        return v && v->Get();
    };
    auto integer = [&](uint32_t c) {
        InterfacePtr<ITextAttrInt32> v(
            static_cast<ITextAttrInt32*>(accessor->QueryTableAttribute(ClassID(c), IID_ITEXTATTRINT)));
        return v ? v->Get() : -1;
    };
    // Empty pieces are dropped.
    EXPECT_TRUE(style->SetValueForKey(L"THF", L"1::0"));
    // With the gap gone, the pieces are 1 and 0, so the 0 lands on the second field, 66571, and
    // not on the third.
    attr(L"THF")->ApplyToTable(fTarget);
    EXPECT_TRUE(flag(66570));
    EXPECT_FALSE(flag(66571));
    // A short pattern applies its leading fields.
    EXPECT_TRUE(style->SetValueForKey(L"TCOLFILLPTN", L"4:5"));
    attr(L"TCOLFILLPTN")->ApplyToTable(fTarget);
    EXPECT_EQ(integer(46744), 4);
    EXPECT_EQ(integer(46743), 5);
    // A pattern colour of UID -1 is set without a value.
    EXPECT_TRUE(style->SetValueForKey(L"TROWFILLPTN", L"1:2:-1:#000000:3:0:50"));
    // The attribute must exist and hold kInvalidUID, which differs from not being set at all. The
    // fields around it still count: the fifth piece, 3, reaches 46717.
    attr(L"TROWFILLPTN")->ApplyToTable(fTarget);
    EXPECT_EQ(integer(46717), 3);
    InterfacePtr<ITextAttrUID> noValue(
        static_cast<ITextAttrUID*>(accessor->QueryTableAttribute(ClassID(46715), IID_ITEXTATTRUID)));
    EXPECT_EQ(noValue->Get(), kInvalidUID);
    // A malformed number applies nothing of its value.
    EXPECT_TRUE(style->SetValueForKey(L"TSPACINGS", L"12pt:3"));
    // Setting the value succeeds because the text is not parsed until it is applied. The throw
    // leaves the value pending, as the next line checks.
    EXPECT_THROW(attr(L"TSPACINGS")->ApplyToTable(fTarget), std::bad_cast);
    EXPECT_EQ(attr(L"TSPACINGS")->GetPendingValues().size(), 1u);
    // Each row value goes to its own row; a reset forgets them.
    EXPECT_TRUE(style->SetValueForKey(L"TRDIMENSIONS", L"0:1:10:0:0"));
    EXPECT_TRUE(style->SetValueForKey(L"TRDIMENSIONS", L"1:1:20:0:0"));
    // The first piece picks the row and the third is the height: 0:1:10:0:0 gives row 0 a height
    // of 10, and 1:1:20:0:0 gives row 1 a height of 20, which is 10 * (row + 1).
    EXPECT_TRUE(attr(L"TRDIMENSIONS")->ApplyToTable(fTarget));
    for (int32_t row : {0, 1}) {
        InterfacePtr<ITextAttrRealNumber> height(
            static_cast<ITextAttrRealNumber*>(accessor->QueryRowAttribute(row, ClassID(46604), IID_ITEXTATTRREAL)));
        EXPECT_DOUBLE_EQ(height->Get(), 10.0 * (row + 1));
    }
    style->Reset();
    EXPECT_TRUE(attr(L"TRDIMENSIONS")->GetPendingValues().empty());
    // The result says whether a value was waiting, so after the reset it is false.
    EXPECT_FALSE(attr(L"TRDIMENSIONS")->ApplyToTable(fTarget));
}

TEST_F(TableAttributesTest, EveryCellValueReadsBackToTheSameCell)
{
    const UID red = Swatch("Red", 1, 0, 0);
    const UID blue = Swatch("Blue", 0, 0, 1);
    const std::wstring r = std::to_wstring(red.Get()), b = std::to_wstring(blue.Get());
    InterfacePtr<ITableAttrGradient> gradient(TwNewValue<ITableAttrGradient>(ClassID(46797)));
    gradient->SetCenter(PMPoint(0.5, 0.25));
    gradient->SetAngle(90);
    gradient->SetLength(1);
    gradient->SetHilite(0.75, 30);
    // The InterfacePtr keeps one reference and List releases another, so a second one is needed
    // for the attribute to outlive the call.
    gradient->AddRef();
    // Bottom and right are exclusive: {0, 1, 1, 2} covers the single cell at row 0, column 1, the
    // one written from below.
    EXPECT_EQ(Commands(fSource)->ApplyCellOverrides(
                  GridArea{0, 1, 1, 2},
                  List({Real(46709, 2), Int(46843, 1), Bool(46806, true), Real(46635, 1), Real(46638, 4),
                        Int(46711, 1), Real(46712, 0.5), Real(46664, 2), Pair(46672, 3, 4), Uid(46668, red),
                        Uid(66595, blue), Bool(46781, true), Real(46808, 1), Bool(46807, true), Uid(46653, blue),
                        Real(46654, 60), Bool(46649, true), gradient.get()})),
              kSuccess);
    struct Case {
        const wchar_t* key;
        std::wstring written;
    };
    // Keys without an override check the defaults. In TEGFILL the centre, angle and length come
    // first, then the two SetHilite arguments in reverse: SetHilite(0.75, 30) ends the value with
    // 30:0.75.
    const Case cases[] = {
        {L"TEPROPERTY", L"2:0:0:0:0"},
        {L"TEPRIORITY", L"1:0:0:0:0:1"},
        {L"TEINSET", L"1:0:0:4"},
        {L"TEVJUSTIFICATION", L"1:0.5"},
        {L"TEFBASELINE", L"0:0"},
        {L"TEBSTROKE", L"2:3:4:" + r + L":#FF0000:0:1:" + b + L":#0000FF:0:0"},
        {L"TETSTROKE", L"0:0:0:0:#000000:0:0:0:#000000:0:0"},
        {L"TEDLINE", L"1:0:0:0:#000000:0:0:0:#000000:0:0:1"},
        {L"TEFILLCOLOR", b + L":#0000FF:60:1"},
        {L"TEGFILL", L"0.5:0.25:90:1:30:0.75"},
        {L"TEGSTROKE", L"0:0:0:0:0:0"},
    };
    auto style = MakeStyle(TwMakeCellAttributes);
    const auto written = WriteCell(*style, fSource, {0, 1});
    for (const Case& c : cases) {
        // Names the key in a failure message. Narrowing character by character works because the
        // keys are plain ASCII.
        SCOPED_TRACE(testing::Message() << std::string(c.key, c.key + wcslen(c.key)));
        const std::wstring value = Find(written, c.key);
        EXPECT_EQ(value, c.written);
        ApplyCell(c.key, value, fTarget, {1, 2});
    }
    auto again = MakeStyle(TwMakeCellAttributes);
    // Compares the complete output, so keys missing from the cases above must also agree between
    // the two cells.
    EXPECT_EQ(WriteCell(*again, fTarget, {1, 2}), written);
    // Without a reset an equal stroke of the next cell is not written again.
    const auto next = WriteCell(*again, fTarget, {1, 1});
    EXPECT_EQ(Find(next, L"TELSTROKE"), L"");
    // Cell {1, 1} was never formatted, but the style last wrote the stroke of {1, 2}, which starts
    // 2:3:4. The values differ, so the default is written out.
    EXPECT_EQ(Find(next, L"TEBSTROKE"), L"0:0:0:0:#000000:0:0:0:#000000:0:0");
}

TEST_F(TableAttributesTest, CellValuesAreReadByTheirRules)
{
    const GridAddress cell{0, 0};
    // A fifth piece is one more than the inset has fields; the first four still land in place, 1
    // in 46635 and 4 in 46638.
    ApplyCell(L"TEINSET", L"1:2:3:4:5", fTarget, cell);
    EXPECT_DOUBLE_EQ(CellReal(fTarget, cell, 46635), 1);
    EXPECT_DOUBLE_EQ(CellReal(fTarget, cell, 46638), 4);
    // The empty piece is dropped, leaving 5, 6, 7 and 8, so the second field, 46636, becomes 6.
    ApplyCell(L"TEINSET", L"5::6:7:8", fTarget, cell);
    EXPECT_DOUBLE_EQ(CellReal(fTarget, cell, 46636), 6);
    // The good pieces must not get through either: had they been applied, 46636 would now be 2 and
    // not 6.
    EXPECT_THROW(ApplyCell(L"TEINSET", L"a:2:3:4", fTarget, cell), std::bad_cast);
    EXPECT_DOUBLE_EQ(CellReal(fTarget, cell, 46636), 6);  // nothing applied
    ApplyCell(L"TEFBASELINE", L"2:4.5", fTarget, cell);
    EXPECT_DOUBLE_EQ(CellReal(fTarget, cell, 46802), 4.5);

    // Only "1" is an overprint; a colour UID of -1 is given as it is.
    for (const wchar_t* overprint : {L"true", L"01", L"1"}) {
        const std::wstring value = L"1:0:0:-1:#000000:100:" + std::wstring(overprint) + L":0:#000000:0:1";
        // The text under test is the seventh piece, read back from 46779. The -1 in the fourth
        // arrives as 0xFFFFFFFF, the same bits as an unsigned UID.
        ApplyCell(L"TERSTROKE", value, fTarget, cell);
        InterfacePtr<ITextAttrBoolean> flag(CellValue<ITextAttrBoolean>(fTarget, cell, 46779));
        EXPECT_EQ(flag->Get(), std::wstring(overprint) == L"1");
        InterfacePtr<ITextAttrUID> color(CellValue<ITextAttrUID>(fTarget, cell, 46667));
        EXPECT_EQ(color->Get(), UID(0xFFFFFFFFu));
    }
    // The UID field decides the colour and is stored as 7, whatever the hex text beside it says.
    // "01" is no overprint here either.
    ApplyCell(L"TEFILLCOLOR", L"7:#FF0000:100:01", fTarget, cell);
    InterfacePtr<ITextAttrUID> fill(CellValue<ITextAttrUID>(fTarget, cell, 46653));
    EXPECT_EQ(fill->Get(), UID(7));
    InterfacePtr<ITextAttrBoolean> fillOverprint(CellValue<ITextAttrBoolean>(fTarget, cell, 46649));
    EXPECT_FALSE(fillOverprint->Get());

    // A value cut short applies its leading fields.
    ApplyCell(L"TEPRIORITY", L"5:6:7:8", fTarget, cell);
    // Four pieces are given of the six this key writes, and the last of them, 8, reaches the
    // fourth field, 46842.
    InterfacePtr<ITextAttrInt32> priority(CellValue<ITextAttrInt32>(fTarget, cell, 46842));
    EXPECT_EQ(priority->Get(), 8);

    TwStyle owner(fDocument.get());
    TwTEInsetAttr inset(&owner);
    EXPECT_FALSE(inset.ApplyCell(fTarget, 0, 0));
    EXPECT_TRUE(inset.SetValueForKey(L"TEINSET", L"1:1:1:1"));
    // A null table is accepted, and the result is still true: it reports that a value was waiting,
    // not that a table received it.
    EXPECT_TRUE(inset.ApplyCell(nullptr, 0, 0));
}

TEST_F(TableAttributesTest, FormattingSurvivesSaveReopenAndUndo)
{
    TabStopTable table;
    TabStop stop;
    stop.position = 72;
    stop.alignment = TabStop::kCharacter;
    stop.SetLeader(L"..");
    stop.alignOn = L',';
    table.Insert(stop);
    InterfacePtr<ITextAttrTabStops> tabs(TwNewValue<ITextAttrTabStops>(ClassID(6953)));
    tabs->Set(table);
    // List-taking helpers release what they are given, so the pointer's own reference needs a
    // second beside it; the same holds for the features below.
    tabs->AddRef();
    InterfacePtr<ITextAttrOTFeatures> features(TwNewValue<ITextAttrOTFeatures>(ClassID(17070)));
    // The first letter sits in the lowest byte: 6C is l, 69 is i, 67 is g and 61 is a.
    features->Set({{0x6167696C, 1}});  // "liga"
    features->AddRef();
    // The table sits at the story's start: the first paragraph begins after it.
    Paragraph(kFirst + 1, {tabs.get()});
    Format(kFirst + 1, 4, {features.get(), Pair(7061, 3, 4)});
    ApplyCell(L"TELSTROKE", L"2:3:4:0:#000000:50:1:0:#000000:25:0", fSource, {1, 1});
    ApplyTable({{L"TRKEEPS", L"1:2:3"}}, fSource);
    // The UID is noted while the model is still held, as the table has to be found by it again in
    // the reopened file.
    const UID source = ::GetUID(fSource.get());

    // Reads everything through the database it is given, with new styles on each call, so no
    // remembered value can hide a difference between the two readings.
    auto written = [&](IDataBase* db) {
        InterfacePtr<ITableModel> model(db, source, IID_ITABLEMODEL);
        InterfacePtr<ITextModel> text(db, fStory, IID_ITEXTMODEL);
        auto chars = MakeStyle(TwMakeCharacterAttributes);
        auto paras = MakeStyle(TwMakeParagraphAttributes);
        auto tables = MakeStyle(TwMakeTableAttributes);
        auto cells = MakeStyle(TwMakeCellAttributes);
        // Replaces the host object MakeStyle set from fText, which is null by the time of the
        // second reading.
        chars->SetHostObject(text.get());
        paras->SetHostObject(text.get());
        auto all = Write(*chars, kFirst + 1);
        for (auto& instruction : Write(*paras, kFirst + 1))
            all.push_back(instruction);
        for (auto& instruction : WriteTable(*tables, model))
            all.push_back(instruction);
        for (auto& instruction : WriteCell(*cells, model, {1, 1}))
            all.push_back(instruction);
        return all;
    };
    const auto before = written(fDb);
    EXPECT_EQ(Find(before, L"PTABS"), L"on:d:72:..:,");
    EXPECT_EQ(Find(before, L"COTFEATURES"), L"liga");
    EXPECT_EQ(Find(before, L"TELSTROKE"), L"2:3:4:0:#000000:50:1:0:#000000:25:0");

    ardotest::TempDir folder("styles");
    const std::string path = folder / "formatted.indd";
    // These references point into the database about to be closed, so they are dropped before
    // Close.
    fSource.reset();
    fTarget.reset();
    fText.reset();
    fDocument.reset();
    ASSERT_EQ(fFiles->SaveAs(Root(fDb), path), kSuccess);
    ASSERT_EQ(fFiles->Close(Root(fDb)), kSuccess);
    // The old pointer is of no use after Close. fDocument is then fetched again before the second
    // reading, since MakeStyle passes it to each style.
    fDb = fFiles->Open(path).GetDataBase();
    ASSERT_NE(fDb, nullptr);
    fDocument.reset(static_cast<IDocument*>(fDb->Instantiate(fDb->GetRootUID(), IID_IDOCUMENT)));
    EXPECT_EQ(written(fDb), before);

    // The cell's override is one undo step.
    InterfacePtr<ITableModel> reopened(fDb, source, IID_ITABLEMODEL);
    // TELSTROKE fills several attributes at once. Its first field, 46661, goes from 2 to 9, and a
    // single undo step must bring the 2 back.
    ApplyCell(L"TELSTROKE", L"9:0:0:0:#000000:0:0:0:#000000:0:0", reopened, {1, 1});
    EXPECT_DOUBLE_EQ(CellReal(reopened, {1, 1}, 46661), 9);
    ASSERT_EQ(fUndo->UndoSteps(fDb, 1), kSuccess);
    EXPECT_DOUBLE_EQ(CellReal(reopened, {1, 1}, 46661), 2);
}

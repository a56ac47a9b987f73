// The style classes and the text style: which style takes a key, what one
// write appends after earlier writes, the table and cell closers, and named
// styles applied by name.

#include "StylesFixture.h"

#include "IClipboard.h"
#include "TwParaAttributes.h"
#include "TwTableAttributes.h"
#include "TwTextStyle.h"

namespace {

std::string Narrow(const wchar_t* text) { return std::string(text, text + wcslen(text)); }

// Gives each test its own text style, bound to the test document and its text and already reset,
// so the first write in a test has no earlier write to compare with. Tests drive fStyle and read
// back the instructions that one call appended; Write takes them away again, so the next result
// starts empty.
class TextStyleTest : public StylesTest {
protected:
    // The base set-up has to run first, because fDocument and fText are read here.
    void SetUp() override
    {
        StylesTest::SetUp();
        fStyle = std::make_unique<TwTextStyle>(fDocument.get());
        fStyle->SetHostObject(fText.get());
        fStyle->Reset();
    }
    // The style was built on a raw pointer to the document, so it goes before the base class tears
    // the fixture down.
    void TearDown() override
    {
        fStyle.reset();
        StylesTest::TearDown();
    }
    using WriteFn = bool (TwTextStyle::*)(int32_t, XERCES_CPP_NAMESPACE::DOMDocument*,
                                          XERCES_CPP_NAMESPACE::DOMElement*);
    // Takes a member pointer so that one helper serves WriteParagraph, WriteCharacter and
    // WriteCPI. The bool they return is dropped; tests that care about it call the style directly.
    std::vector<Instruction> Write(WriteFn write, int32_t index)
    {
        ((*fStyle).*write)(index, fXml, fElement);
        return TakeInstructions();
    }
    // Keeps the order and any repeats, so comparing two results also compares the sequence of the
    // keys, but not their values.
    static std::vector<std::wstring> Keys(const std::vector<Instruction>& written)
    {
        std::vector<std::wstring> keys;
        for (const auto& instruction : written)
            keys.push_back(instruction.first);
        return keys;
    }
    UID ParaStyleAt(int32_t index)
    {
        InterfacePtr<IAttributeStrand> strand(fText->QueryStrand(kParaAttrStrandBoss));
        return strand->GetStyleUID(index);
    }
    // A style based on the default style of its kind.
    UID NewStyle(int32_t kind, const char* name)
    {
        // Kind 1 picks the paragraph style table and any other number the character style table;
        // callers here pass 1 or 0.
        InterfacePtr<IStyleNameTable> table(fDocument->GetDocWorkSpace(),
                                            kind == 1 ? IID_IPARASTYLENAMETABLE : IID_ICHARSTYLENAMETABLE);
        fDb->BeginTransaction();
        const UID style =
            HostLayout::NewStyle(fDb, kind, kInvalidUID, PMString(name), table->GetDefaultStyleUID(), {});
        fDb->EndTransaction();
        return style;
    }
    // Tests compare this with a level taken earlier instead of expecting a fixed number.
    int32_t UndoLevel() { return fUndo->GetUndoLevel(fDb); }

    std::unique_ptr<TwTextStyle> fStyle;
};

TEST_F(TextStyleTest, AKeyIsTakenByTheFirstStyleThatOwnsIt)
{
    struct Case {
        // The number in style is also the index into the styles array built in the loop below, so
        // the two orders must stay the same.
        const wchar_t* key;
        const wchar_t* value;
        int style;  // 0 paragraph, 1 character, 2 CPI, 3 table, 4 cell, -1 none
    };
    // The last two rows must be refused by all five styles: an unknown key, and a known key in
    // lower case, which shows that keys are matched by case.
    const Case cases[] = {
        {L"PSTYLENAME", L"Body", 0}, {L"PALIGN", L"center", 0}, {L"PRULE", L"below:on", 0},
        {L"CSTYLENAME", L"Strong", 1}, {L"CFONTSIZE", L"9", 1}, {L"CPI", L"Index", 2},
        {L"THF", L"1:1", 3}, {L"TEINSET", L"1:2:3:4", 4}, {L"NOKEY", L"1", -1}, {L"palign", L"center", -1},
    };
    for (const Case& c : cases) {
        fStyle->Reset();
        EXPECT_EQ(fStyle->SetValueForKey(c.key, c.value), c.style >= 0) << Narrow(c.key);
        TwStyle* const styles[] = {&fStyle->GetParaStyle(), &fStyle->GetCharStyle(), &fStyle->GetCPIStyle(),
                                   &fStyle->GetTableStyle(), &fStyle->GetCellStyle()};
        for (int i = 0; i < 5; ++i) {
            // Null when the style does not know the key, which makes taken false for the styles
            // that should not own it.
            TwAttributes* owner = styles[i]->FindAttribute(c.key);
            // A table attribute may hold its value as pending without being set, so either state
            // counts at index 3. The cast is reached only for that index.
            const bool taken = owner != nullptr &&
                               (owner->IsSet() || (i == 3 && !static_cast<TwTableAttr*>(owner)->GetPendingValues().empty()));
            // A "PRULE" below is taken by the second rule, not the one FindAttribute names.
            if (i == 0 && std::wstring(c.key) == L"PRULE") {
                // The first rule must stay untouched. The second one is found by its position, 12,
                // so inserting an attribute ahead of it in the paragraph style means changing this
                // number.
                EXPECT_FALSE(owner->IsSet());
                EXPECT_TRUE(styles[0]->GetAttributes()[12]->IsSet());
                continue;
            }
            EXPECT_EQ(taken, i == c.style) << Narrow(c.key) << " style " << i;
        }
    }
}

TEST_F(TextStyleTest, OnlyChangesAreWrittenUntilTheParagraphStyleChanges)
{
    // Nothing was written since the reset in SetUp, so this result is the full set that later
    // writes are measured against.
    const auto firstPara = Write(&TwTextStyle::WriteParagraph, kFirst);
    ASSERT_FALSE(firstPara.empty());
    EXPECT_EQ(firstPara.front().first, L"PSTYLENAME");
    const auto firstChar = Write(&TwTextStyle::WriteCharacter, kFirst);
    EXPECT_FALSE(firstChar.empty());
    EXPECT_FALSE(Write(&TwTextStyle::WriteCPI, kFirst).empty());

    // Same formatting: nothing.
    EXPECT_TRUE(Write(&TwTextStyle::WriteParagraph, kSecond).empty());
    EXPECT_TRUE(Write(&TwTextStyle::WriteCharacter, kSecond).empty());
    EXPECT_TRUE(Write(&TwTextStyle::WriteCPI, kSecond).empty());

    // Another paragraph style: its name first, then every paragraph value,
    // then every character value again.
    NewStyle(1, "Body");
    EXPECT_TRUE(fStyle->SetValueForKey(L"PSTYLENAME", L"Body"));
    fStyle->ApplyParagraphStyle(kThird, 5);
    // Forgets the earlier writes, so the two writes at kFirst set the state that the third
    // paragraph is then compared with.
    fStyle->Reset();
    Write(&TwTextStyle::WriteParagraph, kFirst);
    Write(&TwTextStyle::WriteCharacter, kFirst);
    const auto thirdPara = Write(&TwTextStyle::WriteParagraph, kThird);
    ASSERT_FALSE(thirdPara.empty());
    EXPECT_EQ(thirdPara.front(), Instruction(L"PSTYLENAME", L"Body"));
    // Body is made with an empty attribute list on top of the default style, so the same number of
    // keys is expected although the name differs.
    EXPECT_EQ(Keys(thirdPara).size(), Keys(firstPara).size());
    // Bold and italic follow their own changes, not the resets.
    std::vector<Instruction> again;
    for (const auto& instruction : firstChar) {
        if (instruction.first != L"CBOLD" && instruction.first != L"CITALIC")
            again.push_back(instruction);
    }
    // Whole instructions are compared here, values as well as keys.
    EXPECT_EQ(Write(&TwTextStyle::WriteCharacter, kThird), again);

    // After a reset everything with a value is written again.
    fStyle->Reset();
    EXPECT_EQ(Keys(Write(&TwTextStyle::WriteParagraph, kFirst)), Keys(firstPara));
}

TEST_F(TextStyleTest, TheNamedStyleResultsOfWrite)
{
    TwParaStyle para(fDocument.get());
    TwCharStyle character(nullptr, fDocument.get());
    TwCPICharStyle cpi(fDocument.get());
    for (TwStyle* style : std::initializer_list<TwStyle*>{&para, &character, &cpi})
        style->SetHostObject(fText.get());
    // Only the paragraph style answers differently when the same index is written twice. The other
    // two return true both times, so their result does not tell a caller whether anything changed.
    EXPECT_TRUE(para.Write(kFirst, fXml, fElement));
    EXPECT_FALSE(para.Write(kFirst, fXml, fElement));
    EXPECT_TRUE(character.Write(kFirst, fXml, fElement));
    EXPECT_TRUE(character.Write(kFirst, fXml, fElement));
    EXPECT_TRUE(cpi.Write(kFirst, fXml, fElement));
    EXPECT_TRUE(cpi.Write(kFirst, fXml, fElement));
    EXPECT_EQ(para.FindAttribute(L"PSTYLENAME"), &para.GetStyleNameAttribute());
    EXPECT_EQ(character.FindAttribute(L"CFONTSTYLE"), character.GetAttributes()[1].get());
    EXPECT_EQ(character.FindAttribute(L"NOKEY"), nullptr);
    // The style name is applied only by name, never as an attribute.
    EXPECT_TRUE(para.SetValueForKey(L"PSTYLENAME", L"Body"));
    auto list = std::make_shared<AttributeBossList>();
    // Apply succeeds even though it adds nothing, so true does not mean that an attribute was
    // produced.
    EXPECT_TRUE(para.Apply(list));
    EXPECT_TRUE(list->IsEmpty());
}

TEST_F(TextStyleTest, TablesAndCellsAlwaysEndWithTheirCloser)
{
    fDb->BeginTransaction();
    // One row and one column: the row and column values stay the same too.
    const UID model = HostLayout::NewTable(fDb, fStory, 0, 1, 1);
    fDb->EndTransaction();
    InterfacePtr<ITableModel> table(fDb, model, IID_ITABLEMODEL);
    ASSERT_TRUE(table);
    EXPECT_TRUE(fStyle->WriteTable(table.get(), fXml, fElement));
    auto written = TakeInstructions();
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), Instruction(L"TATTR", L"off:table"));
    // The second write finds every value unchanged, which leaves the closer alone; the cell below
    // goes through the same two steps.
    EXPECT_TRUE(fStyle->WriteTable(table.get(), fXml, fElement));
    EXPECT_EQ(TakeInstructions(), std::vector<Instruction>{Instruction(L"TATTR", L"off:table")});

    const GridAddress cell{0, 0};
    EXPECT_TRUE(fStyle->WriteCell(table.get(), cell, fXml, fElement));
    written = TakeInstructions();
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), Instruction(L"TATTR", L"off:cell"));
    EXPECT_TRUE(fStyle->WriteCell(table.get(), cell, fXml, fElement));
    EXPECT_EQ(TakeInstructions(), std::vector<Instruction>{Instruction(L"TATTR", L"off:cell")});
}

TEST_F(TextStyleTest, AKnownNameGivesExactlyOneApplyStyleCommand)
{
    IActiveContext* context = GetActiveContext();
    ASSERT_NE(context, nullptr);
    InterfacePtr<IDocument> front(context->GetContextDocument(), IID_IDOCUMENT);
    ASSERT_EQ(front.get(), fDocument.get()) << "the test document is the one the user works on";
    const UID body = NewStyle(1, "Body");
    NewStyle(0, "Strong");
    const UID before = ParaStyleAt(kSecond);

    // Nothing taken, an unknown name, a CPI name: no command.
    const int32_t level = UndoLevel();
    fStyle->ApplyParagraphStyle(kSecond, 6);
    // An unknown name is still accepted as a value; it is only when the style is applied that it
    // comes to nothing.
    EXPECT_TRUE(fStyle->SetValueForKey(L"PSTYLENAME", L"Nobody"));
    fStyle->ApplyParagraphStyle(kSecond, 6);
    EXPECT_TRUE(fStyle->SetValueForKey(L"CPI", L"Index"));
    fStyle->ApplyCPIStyle(kSecond, 6);
    EXPECT_EQ(UndoLevel(), level);
    EXPECT_EQ(ParaStyleAt(kSecond), before);

    EXPECT_TRUE(fStyle->SetValueForKey(L"PSTYLENAME", L"Body"));
    fStyle->ApplyParagraphStyle(kSecond, 6);
    EXPECT_EQ(UndoLevel(), level + 1);
    EXPECT_EQ(fUndo->GetUndoName(fDb).GetWideString(), L"Apply Style");
    EXPECT_EQ(ParaStyleAt(kSecond), body);
    // The range starts at kSecond, so the paragraph before it keeps its style.
    EXPECT_EQ(ParaStyleAt(kFirst), before);

    EXPECT_TRUE(fStyle->SetValueForKey(L"CSTYLENAME", L"Strong"));
    fStyle->ApplyCharacterStyle(kSecond, 3);
    // One more step than after the paragraph style: the paragraph name taken earlier is not
    // applied again.
    EXPECT_EQ(UndoLevel(), level + 2);
}

TEST_F(TextStyleTest, FontsAreKeptInTheOrderAdded)
{
    fStyle->AddFontUsed(L"Minion", L"Bold", L"Minion-Bold");
    // The same family and style with another PostScript name is kept as an entry of its own,
    // giving three in all, but FindFontName returns the first match, Minion-Bold.
    fStyle->AddFontUsed(L"Minion", L"Bold", L"Minion-Other");
    fStyle->AddFontUsed(L"Myriad", L"Regular", L"Myriad-Roman");
    ASSERT_EQ(fStyle->GetFontsUsed().size(), 3u);
    EXPECT_EQ(fStyle->GetFontsUsed()[2]->fPostScriptName, L"Myriad-Roman");
    EXPECT_EQ(fStyle->GetCharStyle().FindFontName(L"Minion", L"Bold"), L"Minion-Bold");
    // A known family with an unknown style gives an empty name, not another style of that family.
    EXPECT_EQ(fStyle->GetCharStyle().FindFontName(L"Minion", L"Italic"), L"");
}

}  // namespace

// The content XML text importer and the content updater's story import:
// text nodes and instructions of a content element become runs of a story
// with their formatting and special characters, and the bounded reader of
// untrusted content XML.

#include "StylesFixture.h"

#include "DLContentUpdater.h"
#include "DLTextXmlImporter.h"
#include "TwContentXml.h"

#include <set>
#include <string>
#include <vector>

namespace {

// Feeds short content XML strings through TwParseContentXml and DLContentUpdater into the styles
// fixture's story, then reads text, sizes, alignments and styles back from the story. SetUp
// empties that story, and tests that import several cases empty it again in between, because an
// import adds to what is there. Two tests also call DLTextXmlImporter directly, to see the run
// state its instructions leave behind. The last test needs no story and runs the XML reader alone
// under tight limits.
class ContentImportTest : public StylesTest {
protected:
    void SetUp() override
    {
        StylesTest::SetUp();
        // An empty story: only its final character.
        fDb->BeginTransaction();
        fText->Delete(0, fText->TotalLength() - 1);
        fDb->EndTransaction();
    }
    XERCES_CPP_NAMESPACE::DOMElement* Parse(const std::string& xml)
    {
        std::string error;
        // The returned element belongs to the document held in fParsed, so it must not be used
        // after the next Parse call replaces that document.
        fParsed = TwParseContentXml(xml, error);
        EXPECT_TRUE(fParsed) << error << " in " << xml;
        return fParsed ? fParsed->getDocumentElement() : nullptr;
    }
    // Imports at the position; the result.
    int32_t Import(const std::string& xml, int32_t position = 0, int32_t* count = nullptr)
    {
        return fUpdater.UpdateStoryText(Parse(xml), fText.get(), position, count);
    }
    // Leaves out the story's final character, so an emptied story reads as an empty string.
    std::wstring Text() { return fText->CopyRange(0, fText->TotalLength() - 1); }
    double PointSizeAt(int32_t index)
    {
        InterfacePtr<IAttributeStrand> strand(fText->QueryStrand(kCharAttrStrandBoss));
        InterfacePtr<ITextAttrRealNumber> size(static_cast<ITextAttrRealNumber*>(
            strand->QueryAttributeAt(index, HostTextAttr::kPointSize, IID_ITEXTATTRREAL)));
        // -1 stands for a missing attribute and equals none of the sizes the tests import.
        return size ? size->Get() : -1;
    }
    // Alignment belongs to the paragraph strand, so every index within one paragraph should answer
    // alike. The tests compare these values only with each other and do not rely on the host's
    // numbering.
    int32_t AlignmentAt(int32_t index)
    {
        InterfacePtr<IAttributeStrand> strand(fText->QueryStrand(kParaAttrStrandBoss));
        InterfacePtr<ITextAttrInt32> align(
            static_cast<ITextAttrInt32*>(strand->QueryAttributeAt(index, ClassID(7038), IID_ITEXTATTRINT)));
        return align ? align->Get() : -1;
    }

    // Built without a document: each call brings its own text model or story reference.
    DLContentUpdater fUpdater{nullptr};
    TwDOMDocumentPtr fParsed;
};

TEST_F(ContentImportTest, EverySpecialCharacterInstructionGivesItsCharacter)
{
    struct Case {
        const char* target;
        wchar_t character;
    };
    const Case cases[] = {
        {"INDENTTOHERE", 0x0007}, {"DISCHYPHEN", 0x00AD},
        {"EMSPACE", 0x2003},       {"ENSPACE", 0x2002},      {"FIGURESPACE", 0x2007},
        {"HAIRSPACE", 0x200A},     {"FLURSPACE", 0x2001},    {"THINSPACE", 0x2009},
        {"PUNCTUATIONSPACE", 0x2008}, {"QUARTERSPACE", 0x2005}, {"SIXTHSPACE", 0x2006},
        {"RIGHTALIGNEDTAB", 0x0008}, {"FOOTNOTEMARKER", 0x0004}, {"TEXTCHARNULL", 0x0000},
        {"PAGENUMBER", 0x0018},    {"SECTIONNAME", 0x0019},  {"NONROMANSPECIALGLYPH", 0x001A},
        {"UNKNOWNCHAR", 0x0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        fDb->BeginTransaction();
        // Without this the characters of the previous case would still stand behind the new ones
        // and the whole-text comparison would fail.
        fText->Delete(0, fText->TotalLength() - 1);
        fDb->EndTransaction();
        int32_t count = -1;
        EXPECT_EQ(Import(std::string("<TEXT>a<?") + c.target + "?>b</TEXT>", 0, &count), DLContentUpdater::kImported);
        // Adding a single wchar_t keeps a zero character as a real one, so the cases with 0x0000
        // expect a three-character text and not one cut off after the "a".
        EXPECT_EQ(Text(), std::wstring(L"a") + c.character + L"b");
        EXPECT_EQ(count, 3);
    }
    // The break instructions are recorded for the run and put nothing into
    // the text.
    for (const char* target : {"BREAKCOLUMN", "BREAKFRAME", "BREAKPAGE", "BREAKEVENPAGE"}) {
        SCOPED_TRACE(target);
        fDb->BeginTransaction();
        fText->Delete(0, fText->TotalLength() - 1);
        fDb->EndTransaction();
        int32_t count = -1;
        // The break stands once between two texts and once after the last, so both the run change
        // and the end of the import are covered.
        EXPECT_EQ(Import(std::string("<TEXT>a<?") + target + "?>b<?" + target + "?></TEXT>", 0, &count),
                  DLContentUpdater::kImported);
        EXPECT_EQ(Text(), L"ab");
        EXPECT_EQ(count, 2);
    }
}

TEST_F(ContentImportTest, RunsArriveInOrderWithLineFeedsAsParagraphs)
{
    int32_t count = -1;
    EXPECT_EQ(Import("<TEXT>A<?EMSPACE?>B<!-- note -->C</TEXT>", 0, &count), DLContentUpdater::kImported);
    EXPECT_EQ(Text(), L"A\u2003BC");
    // The four are A, the em space, B and C. The comment splits the text into two nodes but adds
    // no character and does not stop the import.
    EXPECT_EQ(count, 4);

    fDb->BeginTransaction();
    fText->Delete(0, fText->TotalLength() - 1);
    fDb->EndTransaction();
    EXPECT_EQ(Import("<TEXT>one\ntwo</TEXT>"), DLContentUpdater::kImported);
    EXPECT_EQ(Text(), L"one\rtwo");
    // "one" and its carriage return take indexes 0 to 3, so index 5, the "w", lies in a paragraph
    // that starts at 4.
    EXPECT_EQ(fText->GetParagraphStart(5), 4);

    // Nothing to insert: nothing changes.
    const int32_t length = fText->TotalLength();
    // Starting from -1 shows that the import writes a count of 0 itself, even when nothing is
    // inserted.
    count = -1;
    EXPECT_EQ(Import("<TEXT><?CFONTSIZE 20?><EMPTY/></TEXT>", 0, &count), DLContentUpdater::kImported);
    EXPECT_EQ(fText->TotalLength(), length);
    EXPECT_EQ(count, 0);
}

TEST_F(ContentImportTest, FormattingAppliesToTheNextRunOnly)
{
    const double plain = PointSizeAt(0);
    const int32_t plainAlignment = AlignmentAt(0);
    // If the default size were already 20, the checks below could not tell applied formatting from
    // none.
    ASSERT_NE(plain, 20);
    // The second run is not formatted again: it keeps what the host gives
    // text typed after the first; the third run's size is its own.
    EXPECT_EQ(Import("<TEXT><?CFONTSIZE 20?><?PALIGN center?>big\n<?THINSPACE?>next<?CFONTSIZE 9?>small</TEXT>"),
              DLContentUpdater::kImported);
    EXPECT_EQ(Text(), L"big\r\u2009nextsmall");
    EXPECT_EQ(PointSizeAt(0), 20);
    // Index 3 is the carriage return, which still belongs to the first run. The thin space follows
    // at 4, "next" at 5 to 8, and "small" begins at 9.
    EXPECT_EQ(PointSizeAt(3), 20);
    EXPECT_EQ(PointSizeAt(9), 9);
    EXPECT_NE(AlignmentAt(0), plainAlignment);
    // Nothing taken is applied twice: the next import starts plain.
    const int32_t level = fUndo->GetUndoLevel(fDb);
    EXPECT_EQ(Import("<TEXT>more</TEXT>", 0), DLContentUpdater::kImported);
    EXPECT_EQ(fUndo->GetUndoLevel(fDb), level + 1);  // the insertion alone

    // A paragraph style by name.
    fDb->BeginTransaction();
    const UID body = HostLayout::NewStyle(fDb, 1, kInvalidUID, PMString("Body"), kInvalidUID, {});
    fDb->EndTransaction();
    // The position in front of the story's final character, so the styled text goes behind
    // everything imported so far.
    const int32_t at = fText->TotalLength() - 1;
    EXPECT_EQ(Import("<TEXT><?PSTYLENAME Body?>\nstyled</TEXT>", at), DLContentUpdater::kImported);
    InterfacePtr<IAttributeStrand> strand(fText->QueryStrand(kParaAttrStrandBoss));
    // The line feed becomes a carriage return at `at`, the "s" follows at `at` + 1 and the "t" at
    // `at` + 2, so this index lies in the paragraph after the break.
    EXPECT_EQ(strand->GetStyleUID(at + 2), body);
}

TEST_F(ContentImportTest, AValueMetAgainIsAppliedAsTheFirstTime)
{
    // More sizes than an attribute keeps made, each met twice, with the
    // alignments in between; every run has its own size and alignment.
    const char* aligns[] = {"left", "center", "right"};
    std::string xml = "<TEXT>";
    std::vector<double> sizes;
    for (int round = 0; round < 2; ++round) {
        // Sizes 6 to 45 give 40 different values per round, 80 paragraphs in all. Both the size
        // and the alignment sequence start over with the second round.
        for (int i = 0; i < 40; ++i) {
            sizes.push_back(6 + i);
            xml += "<?PALIGN " + std::string(aligns[i % 3]) + "?><?CFONTSIZE " + std::to_string(6 + i) + "?>x\n";
        }
    }
    ASSERT_EQ(Import(xml + "</TEXT>"), DLContentUpdater::kImported);
    std::set<int32_t> alignments;
    for (size_t i = 0; i < sizes.size(); ++i) {
        // Each paragraph is an "x" and its carriage return, two characters, so paragraph i starts
        // at 2 * i.
        const auto at = static_cast<int32_t>(2 * i);
        EXPECT_EQ(PointSizeAt(at), sizes[i]) << "paragraph " << i;
        // Paragraphs 0, 1 and 2 serve as the samples for left, center and right. The % 40 has to
        // come first because the sequence restarts: paragraph 40 is left again (40 % 40 % 3 = 0),
        // while 40 % 3 alone would point to center.
        EXPECT_EQ(AlignmentAt(at), AlignmentAt(static_cast<int32_t>(2 * (i % 40 % 3)))) << "paragraph " << i;
        alignments.insert(AlignmentAt(at));
    }
    // Guards the comparison above, which would also hold if no alignment had been applied and all
    // paragraphs were alike.
    EXPECT_EQ(alignments.size(), 3u);
}

TEST_F(ContentImportTest, SpecialCharactersAfterTheLastTextAreKept)
{
    int32_t count = -1;
    EXPECT_EQ(Import("<TEXT>end<?BREAKPAGE?><?EMSPACE?></TEXT>", 0, &count), DLContentUpdater::kImported);
    EXPECT_EQ(Text(), L"end\u2003");
    // Three letters and the em space; the page break in between adds nothing to the count.
    EXPECT_EQ(count, 4);
}

TEST_F(ContentImportTest, InstructionsRecordTheirRunState)
{
    DLTextXmlImporter importer(fDocument.get());
    importer.ImportInstruction(L"TEXTINBOX", L"3");
    EXPECT_EQ(importer.GetRunState().textBox, 3);
    EXPECT_TRUE(importer.GetRunState().textBoxFirstTime);
    // The blanks around the number are ignored, so this is box 3 a second time and the first-time
    // flag goes off.
    importer.ImportInstruction(L"TEXTINBOX", L" 3 ");
    EXPECT_FALSE(importer.GetRunState().textBoxFirstTime);
    // The empty field between the two colons takes no place among the numbers: 1, 2, 3 and 4 are
    // read, then the name.
    importer.ImportInstruction(L"LABELSTART", L"1:2::3:4:Name");
    importer.ImportInstruction(L"LABELFINISH", L"9");
    importer.ImportInstruction(L"TCINFO", L"");
    importer.ImportInstruction(L"ArdoINSPOINT", L"1:17");
    importer.ImportInstruction(L"TABLE", L"on:5:2:2:0:0");
    importer.ImportInstruction(L"BREAKFRAME", L"");
    importer.ImportInstruction(L"breakframe", L"");  // no such instruction
    const auto& run = importer.GetRunState();
    EXPECT_TRUE(run.labelStart && run.labelFinish && run.tcInfo && run.insPoint && run.table && run.pageBreak);
    // The finishing label writes its 9 over the first number, the 1 from the start, and leaves the
    // other three.
    EXPECT_EQ((std::vector<int32_t>(run.labelNumbers, run.labelNumbers + 4)), (std::vector<int32_t>{9, 2, 3, 4}));
    EXPECT_EQ(run.labelName, L"Name");
    EXPECT_EQ(run.insPointKind, 1);
    EXPECT_EQ(run.insPointId, 17);
    EXPECT_EQ(run.tableText, L"on:5:2:2:0:0");
    EXPECT_EQ(run.breakCharacter, wchar_t(0xE00D));
    // A break is kept as run state, not as pending text, which is why imported stories show no
    // character for it.
    EXPECT_TRUE(importer.GetPendingText().empty());
    EXPECT_EQ(importer.GetTextBoxes(), (std::set<int32_t>{3}));
    importer.ResetRun();
    EXPECT_FALSE(importer.GetRunState().insPoint);
    EXPECT_TRUE(importer.GetPendingText().empty());
    // The set of text boxes outlives a run; ResetRun clears the run's own state only.
    EXPECT_EQ(importer.GetTextBoxes(), (std::set<int32_t>{3}));

    // Kind 2 has no id.
    importer.ImportInstruction(L"ArdoINSPOINT", L"2:x");
    EXPECT_EQ(importer.GetRunState().insPointKind, 2);
}

TEST_F(ContentImportTest, NumbersThatAreNoNumbersEndTheImportWithAnError)
{
    struct Case {
        const char* instruction;
    };
    const Case cases[] = {{"<?TEXTINBOX abc?>"}, {"<?TEXTINBOX?>"}, {"<?TEXTINBOX 3x?>"},
                          {"<?LABELSTART 1:b?>"}, {"<?ArdoINSPOINT 1:7.5?>"}, {"<?ArdoINSPOINT k?>"},
                          {"<?CFONTSIZE big?>"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instruction);
        fDb->BeginTransaction();
        fText->Delete(0, fText->TotalLength() - 1);
        fDb->EndTransaction();
        int32_t count = -1;
        // Text stands on both sides of the instruction, and a special character follows, so the
        // case shows an import interrupted midway.
        EXPECT_EQ(Import(std::string("<TEXT>before") + c.instruction + "after<?EMSPACE?>more</TEXT>", 0, &count),
                  DLContentUpdater::kUnreadableInstruction);
        EXPECT_FALSE(fUpdater.GetLastError().empty());
        // What came before stays.
        EXPECT_EQ(Text().substr(0, 6), L"before");
        // At least the six letters of "before" are counted although the import ended with an
        // error.
        EXPECT_GE(count, 6);
    }
    DLTextXmlImporter importer(fDocument.get());
    // Called directly, the importer throws; through the updater the same trouble arrives as a
    // result code and a text in GetLastError.
    EXPECT_THROW(importer.ImportInstruction(L"TEXTINBOX", L""), DLTextImportError);
}

TEST_F(ContentImportTest, UpdateStoryInsertsInFrontOfTheFinalCharacter)
{
    fDb->BeginTransaction();
    fText->Insert(0, L"ab");
    fDb->EndTransaction();
    // Two letters and the final character. UpdateStory is given no position, so the expected
    // "abnew" plus carriage return shows that it goes in front of that last character.
    ASSERT_EQ(fText->TotalLength(), 3);
    std::set<UID> reusable;
    fUpdater.UpdateStory(static_cast<const XERCES_CPP_NAMESPACE::DOMElement*>(Parse("<TEXT>new</TEXT>")),
                         ::GetUIDRef(fText.get()), kInvalidUID, 1, 6, 600, reusable);
    EXPECT_EQ(fText->CopyRange(0, fText->TotalLength()), L"abnew\r");
}

TEST(ContentXmlReader, UntrustedTextIsBounded)
{
    // This test has no fixture to start Xerces, so it does so itself; further Initialize calls in
    // one process are allowed.
    XERCES_CPP_NAMESPACE::XMLPlatformUtils::Initialize();
    struct Case {
        std::string xml;
        bool read;
    };
    TwContentXmlLimits limits;
    // Elements a, b, c and d make four levels and are read, while an e inside d is the fifth and
    // is refused. Six b siblings stay at level two, so only nesting counts.
    limits.maxDepth = 4;
    // The case with 300 letters comes to 307 bytes with its tags, the only one above this bound.
    limits.maxBytes = 200;
    const Case cases[] = {
        {"<a><b><c><d/></c></b></a>", true},
        {"<a><b><c><d><e/></d></c></b></a>", false},
        {"<a><b/><b/><b/><b/><b/><b/></a>", true},
        {"<!DOCTYPE a [<!ENTITY x \"xx\">]><a>&x;</a>", false},
        {"<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a/>", false},
        {"<a>&unknown;</a>", false},
        {"<a><b></a>", false},
        {"", false},
        {"<a>" + std::string(300, 'x') + "</a>", false},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto xml = TwParseContentXml(c.xml, error, limits);
        EXPECT_EQ(bool(xml), c.read) << c.xml;
        // The error text is empty exactly when a document came back, so a caller may test either
        // one.
        EXPECT_EQ(error.empty(), c.read) << c.xml;
    }
}

}  // namespace

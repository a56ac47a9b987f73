/*
 * Builds tables and insertion points in host text while a caller walks through content
 * instructions. Opening a table records its UID and the position behind its anchor, opening a cell
 * records where its text starts, and the closing values take these entries off again, so they work
 * as stacks and tables and cells must close in reverse order of opening. CurrentText follows the
 * innermost open cell, so an index handed back counts in that text and not in the outer story. A
 * refused host command has its error cleared and the walk goes on; a table beyond the cell limit
 * throws instead.
 */
#include "TwContentTables.h"

#include "HostUtils.h"
#include "IArdoInsPointDataAttr.h"
#include "IArdoTagUtils.h"
#include "ICommand.h"
#include "ITableModel.h"
#include "TwAttrValues.h"
#include "TwDateUtils.h"
#include "TwModelIDs.h"
#include "TwOxHostUtils.h"

namespace {

constexpr PMReal kNewRowHeight = 60;
constexpr PMReal kNewColumnWidth = 100;
// The character an insertion point occupies.
constexpr wchar_t kInsPointCharacter = 0xFEFF;

// A host result; a failure leaves no error behind for what follows.
bool Done(ErrorCode result)
{
    if (result != kSuccess)
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    return result == kSuccess;
}

// Takes over the reference on the command, so a freshly created one can be passed straight in and
// the caller must not release it. A null command counts as a failure.
bool Run(ICommand* created)
{
    InterfacePtr<ICommand> command(created);
    return command && Done(CmdUtils::ProcessCommand(command));
}

}  // namespace

template <class T>
std::optional<T> TwReadNumber(const std::wstring& field)
{
    try {
        if constexpr (std::is_integral_v<T>)
            return TwLexicalCastToInt(field, "C");
        else
            return TwStringToDouble(field, "C");
    } catch (const std::bad_cast&) {
        // Just std::bad_cast means that the field is not a number; other exceptions go on to the
        // caller.
        return std::nullopt;
    }
}

// The template's body is in this file, so other files can use just the types instantiated here; a
// further number type needs its own line.
template std::optional<int32_t> TwReadNumber<int32_t>(const std::wstring&);
template std::optional<double> TwReadNumber<double>(const std::wstring&);

int32_t TwContentTables::CountTableAnchors(ITextModel* text, int32_t index)
{
    int32_t count = 0;
    // The bound is tested before the character is read, so a run that reaches the end of the text
    // stops there. A table character followed by two continuation characters and a letter gives 3.
    while (text != nullptr && index + count < text->TotalLength()) {
        const wchar_t c = text->GetChar(index + count);
        if (c != kTextChar_Table && c != kTextChar_TableContinued)
            break;
        ++count;
    }
    return count;
}

ITextModel* TwContentTables::CurrentText(ITextModel* story)
{
    // The pointer answered is borrowed from fCellText, so this reset ends the life of the one from
    // the previous call. If the cell's table or its text cannot be opened, the story itself is
    // answered.
    fCellText.reset();
    if (fOpenCells.empty())
        return story;
    IDataBase* db = ::GetDataBase(story);
    InterfacePtr<ITableModel> table(db, fOpenCells.back().table, IID_ITABLEMODEL);
    if (!table)
        return story;
    fCellText.reset(static_cast<ITextModel*>(db->Instantiate(table->GetTableTextModelUID(), IID_ITEXTMODEL)));
    return fCellText ? fCellText.get() : story;
}

InterfacePtr<ITableModel> TwContentTables::QueryCurrentTable(IDataBase* db) const
{
    if (fOpenTables.empty() || db == nullptr)
        return InterfacePtr<ITableModel>();
    return InterfacePtr<ITableModel>(db, fOpenTables.back(), IID_ITABLEMODEL);
}

bool TwContentTables::Table(ITextModel* story, const std::wstring& data, int32_t& index)
{
    const auto fields = TwSplitFields(data);
    if (!fields.empty() && fields[0] == L"on") {
        ITextModel* text = CurrentText(story);
        CreateTable(text, data, index);
        // The index stays in front of the anchor while the place behind it is kept for the closing
        // value: a table at 10 with one table character and two continuation characters resumes at
        // 13.
        fResumePositions.push_back(index + CountTableAnchors(text, index));
        return true;
    }
    if (!fOpenTables.empty())
        fOpenTables.pop_back();
    if (!fResumePositions.empty()) {
        index = fResumePositions.back();
        fResumePositions.pop_back();
    }
    return false;
}

void TwContentTables::CreateTable(ITextModel* text, const std::wstring& data, int32_t index)
{
    const auto fields = TwSplitFields(data);
    int32_t bodyRows = 0, columns = 0, headerRows = 0, footerRows = 0;
    // Field 1, the uid, is not read here. "on:7:3:2:1:0" gives 3 body rows, 2 columns, 1 header
    // row and 0 footer rows; counts missing at the end stay 0.
    TwReadFields(fields, 2, {&bodyRows, &columns, &headerRows, &footerRows});
    // Counted in 64 bits: three row counts near 2^31 must not wrap into a
    // small table.
    const int64_t rows = int64_t(bodyRows) + headerRows + footerRows;
    // The limit itself is allowed: 50000 rows by 2 columns are 100000 cells and pass, 50001 rows
    // by 2 are refused. The throw comes before the insertion, so the text is still unchanged.
    if (bodyRows > 0 && columns > 0 && headerRows >= 0 && footerRows >= 0 && rows * columns > kMaxCells)
        throw TwTableTooLarge(L"The content asks for a table of " + std::to_wstring(rows) + L" rows and " +
                              std::to_wstring(columns) + L" columns; a table may have at most " +
                              std::to_wstring(kMaxCells) + L" cells");
    Utils<ITableUtils> tables;
    if (!tables || text == nullptr)
        return;
    const UIDRef story = ::GetUIDRef(text);
    if (tables->InsertTable(story, index, bodyRows, columns, headerRows, footerRows, kNewRowHeight, kNewColumnWidth,
                            kTextCellContentBoss) == kInvalidUID) {
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
        return;
    }
    // The UID kept is that of the table model, found through the frame that the anchor character
    // at the index owns. QueryCurrentTable and the cells opened later rely on it being the
    // model's.
    InterfacePtr<ITableFrame> frame(story.GetDataBase(), text->GetOwnedItemAt(index), IID_ITABLEFRAME);
    if (frame && frame->GetModelUID() != kInvalidUID)
        fOpenTables.push_back(frame->GetModelUID());
}

void TwContentTables::Cell(ITextModel* story, const std::wstring& data, int32_t& index)
{
    InterfacePtr<ITableModel> table(QueryCurrentTable(::GetDataBase(story)));
    if (!table)
        return;
    const auto fields = TwSplitFields(data);
    if (!fields.empty() && fields[0] == L"off") {
        if (!fOpenCells.empty())
            fOpenCells.pop_back();
        // The top entry is the cell's own text start; the one below it is where the enclosing
        // table resumes. With 11 and 40 on the stack, 40 is dropped and the index becomes 11,
        // which stays for the closing "TABLE".
        if (!fResumePositions.empty()) {
            fResumePositions.pop_back();
            if (!fResumePositions.empty())
                index = fResumePositions.back();
        }
        return;
    }
    int32_t row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    TwReadFields(fields, 1, {&row, &column, &rowSpan, &columnSpan});
    InterfacePtr<ITableCommands> commands(table, IID_ITABLECOMMANDS);
    InterfacePtr<ITableTextContainer> cells(table, IID_ITABLETEXTCONTAINER);
    if (!commands || !cells)
        return;
    // The end row and column are exclusive: "on:1:2:1:3" merges row 1, columns 2 to 4, as the area
    // {1, 2, 2, 5}. A refused merge does not end the step, and the cell is still opened.
    if (rowSpan != 1 || columnSpan != 1)
        Done(commands->MergeCells({row, column, row + rowSpan, column + columnSpan}));
    // An address covered by another cell's span has that cell as its anchor and is skipped, as is
    // one outside the table. No cell is opened then.
    if (row < 0 || column < 0 || row >= table->GetTotalRows() || column >= table->GetTotalCols() ||
        table->GetCellAnchor({row, column}) != GridAddress{row, column})
        return;
    int32_t start = 0, end = 0;
    if (!cells->GetCellTextRange({row, column}, start, end))
        return;
    // From here the index counts in the table's own text, so the caller has to fetch the text
    // again through CurrentText, which finds it by the table UID stored below.
    index = start;
    fResumePositions.push_back(start);
    fOpenCells.push_back({row, column, start, ::GetUID(table.get())});
}

int32_t TwInsertInsPoint(ITextModel* text, int32_t index, int32_t id)
{
    if (id == 0 || text == nullptr)
        return 0;
    InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
    InterfacePtr<IArdoInsPointDataAttr> attribute(tags ? tags->CreateInsPoint(id) : nullptr);
    InterfacePtr<ITextModelCmds> commands(text, IID_ITEXTMODELCMDS);
    // The character has to be in the text before the attribute can be applied to it. The 1
    // answered counts this character whether or not the attribute was accepted, so the caller's
    // index stays right.
    if (!attribute || !commands || !Run(commands->InsertCmd(index, std::wstring(1, kInsPointCharacter))))
        return 0;
    AttributeBossList list;
    list.ApplyAttribute(attribute);
    Run(commands->ApplyCmd(index, 1, list, kCharAttrStrandBoss));
    return 1;
}

void TwKeepInsPointAlone(ITextModel* text, int32_t start, int32_t length)
{
    // The character before the range decides: with U+FEFF at 5 and "abc" inserted at 6, the
    // attribute comes off 6 to 8 and stays on 5. A start of 0 has nothing before it.
    if (text == nullptr || start <= 0 || length <= 0 || text->GetChar(start - 1) != kInsPointCharacter)
        return;
    InterfacePtr<IAttributeStrand> chars(text->QueryStrand(kCharAttrStrandBoss));
    InterfacePtr<IPMUnknown> taken(
        chars ? chars->QueryAttributeAt(start, kArdoInsPointAttrBoss, IID_IARDOINSPOINTDATAATTR) : nullptr);
    InterfacePtr<ITextModelCmds> commands(text, IID_ITEXTMODELCMDS);
    if (taken && commands)
        Run(commands->RemoveAttributesCmd(start, length, {kArdoInsPointAttrBoss}, kCharAttrStrandBoss));
}

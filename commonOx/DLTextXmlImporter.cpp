/*
 * Collects processing instructions until a run of text arrives, then inserts the run and formats
 * it. ImportInstruction offers an instruction to the text style first and looks in the table for
 * those the style does not take; the results gather in the style, the run state and the pending
 * characters. InsertRun puts the pending characters in front of the text, applies paragraph and
 * then character formatting, and clears the run state and style once both succeed. Instructions
 * must therefore be imported before the run they belong to.
 */
#include "DLTextXmlImporter.h"

#include "ICommand.h"
#include "TwAttrValues.h"
#include "TwUCSConv.h"

#include <xercesc/dom/DOMProcessingInstruction.hpp>

#include <typeinfo>

namespace {

// What an instruction that no formatting attribute takes stands for.
enum class Action { kTextBox, kBreak, kCharacter, kTable, kLabelStart, kLabelFinish, kTcInfo, kInsPoint };

// The character matters for kBreak and kCharacter rows. In a kCharacter row a zero is a real
// value: it is appended to the pending text like the others.
struct Instruction {
    const wchar_t* target;
    Action action;
    wchar_t character;
};

// Compared in this order, exactly.
constexpr Instruction kInstructions[] = {
    {L"TEXTINBOX", Action::kTextBox, 0},
    {L"BREAKCOLUMN", Action::kBreak, 0xE00B},
    {L"BREAKFRAME", Action::kBreak, 0xE00D},
    {L"BREAKPAGE", Action::kBreak, 0xE00C},
    {L"BREAKEVENPAGE", Action::kBreak, 0xE00F},
    {L"INDENTTOHERE", Action::kCharacter, 0x0007},
    {L"DISCHYPHEN", Action::kCharacter, 0x00AD},
    {L"EMSPACE", Action::kCharacter, 0x2003},
    {L"ENSPACE", Action::kCharacter, 0x2002},
    {L"FIGURESPACE", Action::kCharacter, 0x2007},
    {L"HAIRSPACE", Action::kCharacter, 0x200A},
    {L"FLURSPACE", Action::kCharacter, 0x2001},
    {L"THINSPACE", Action::kCharacter, 0x2009},
    {L"PUNCTUATIONSPACE", Action::kCharacter, 0x2008},
    {L"QUARTERSPACE", Action::kCharacter, 0x2005},
    {L"SIXTHSPACE", Action::kCharacter, 0x2006},
    {L"RIGHTALIGNEDTAB", Action::kCharacter, 0x0008},
    {L"FOOTNOTEMARKER", Action::kCharacter, 0x0004},
    {L"TEXTCHARNULL", Action::kCharacter, 0x0000},
    {L"TABLE", Action::kTable, 0},
    {L"PAGENUMBER", Action::kCharacter, 0x0018},
    {L"SECTIONNAME", Action::kCharacter, 0x0019},
    {L"NONROMANSPECIALGLYPH", Action::kCharacter, 0x001A},
    {L"UNKNOWNCHAR", Action::kCharacter, 0x0000},
    {L"LABELSTART", Action::kLabelStart, 0},
    {L"LABELFINISH", Action::kLabelFinish, 0},
    {L"TCINFO", Action::kTcInfo, 0},
    {L"ArdoINSPOINT", Action::kInsPoint, 0},
};

// Replaces what is not printable ASCII with a question mark, so error messages stay plain; a tab
// or an accented letter each become one "?".
std::string Narrow(const std::wstring& text)
{
    std::string narrow;
    for (wchar_t c : text)
        narrow += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    return narrow;
}

// Turns the failed conversion into the importer's own error, which names the instruction and the
// text it held.
int32_t ReadNumber(const std::wstring& target, const std::wstring& text)
{
    try {
        return TwLexicalCastToInt(text, "C");
    } catch (const std::bad_cast&) {
        throw DLTextImportError("the instruction \"" + Narrow(target) + "\" holds \"" + Narrow(text) +
                                "\" where a whole number belongs");
    }
}

// QueryInterface adds a reference, which passes to the caller; the callers hold it in an
// InterfacePtr that releases it.
ITextModelCmds* QueryCommands(ITextModel* text)
{
    return text != nullptr ? static_cast<ITextModelCmds*>(text->QueryInterface(IID_ITEXTMODELCMDS)) : nullptr;
}

// Applies the style taken by name, then lets the text style fill a new list
// and applies it to the range along the strand: 0 for an empty list, 1
// without a command, else the host's result.
int32_t ApplyFormatting(ITextModel* text, TwTextStyle& style, int32_t start, int32_t length, ClassID strand)
{
    InterfacePtr<ITextModelCmds> commands(QueryCommands(text));
    if (!commands)
        return 1;
    style.SetHostObject(text);
    const bool paragraph = strand == kParaAttrStrandBoss;
    auto list = std::make_shared<AttributeBossList>();
    // The named styles go on before the attribute list is applied, so that the single attributes
    // lie on top of the style.
    if (paragraph) {
        style.ApplyParagraphStyle(start, length);
        style.ApplyParagraphAttributes(list);
    } else {
        style.ApplyCharacterStyle(start, length);
        style.ApplyCPIStyle(start, length);
        style.ApplyCharacterAttributes(list);
    }
    // Nothing to apply counts as success, which lets InsertRun go on to the next step.
    if (list->IsEmpty())
        return 0;
    InterfacePtr<ICommand> command(commands->ApplyCmd(start, length, *list, strand));
    if (!command)
        return 1;
    return CmdUtils::ProcessCommand(command.get());
}

}  // namespace

DLTextXmlImporter::DLTextXmlImporter(IDocument* document) : fStyle(document) { ResetRun(); }

void DLTextXmlImporter::ImportNode(const XERCES_CPP_NAMESPACE::DOMProcessingInstruction* instruction)
{
    if (instruction == nullptr)
        return;
    ImportInstruction(TwUCSConv::ToWString(instruction->getTarget()), TwUCSConv::ToWString(instruction->getData()));
}

void DLTextXmlImporter::ImportInstruction(const std::wstring& target, const std::wstring& data)
{
    // Stored before anything can throw or return, so the getters also show an instruction that
    // failed or was not known.
    fTarget = target;
    fData = data;
    try {
        if (fStyle.SetValueForKey(fTarget, fData))
            return;
    } catch (const std::bad_cast&) {
        throw DLTextImportError("the formatting \"" + Narrow(target) + "\" cannot be read from \"" + Narrow(data) +
                                "\"");
    }
    const Instruction* found = nullptr;
    for (const Instruction& instruction : kInstructions) {
        if (fTarget == instruction.target) {
            found = &instruction;
            break;
        }
    }
    if (found == nullptr)
        return;
    switch (found->action) {
    case Action::kTextBox: {
        fRun.textBox = ReadNumber(fTarget, fData);
        // The second part of the insert result is true when the number was new: TEXTINBOX with 7
        // gives true, a later one with 7 gives false. The set outlives the run, as neither
        // InsertRun nor ResetRun clears it.
        fRun.textBoxFirstTime = fTextBoxes.insert(fRun.textBox).second;
        break;
    }
    case Action::kBreak:
        // Recorded for the run, not inserted: the break instructions put no
        // character into the text.
        fRun.pageBreak = true;
        // One break is kept per run, the last one: BREAKCOLUMN followed by BREAKPAGE leaves
        // 0xE00C.
        fRun.breakCharacter = found->character;
        break;
    case Action::kCharacter:
        // Characters add up in the order of their instructions; EMSPACE then ENSPACE leaves 0x2003
        // 0x2002 waiting for the next run.
        fPending += found->character;
        break;
    case Action::kTable:
        fRun.table = true;
        fRun.tableText = fData;
        break;
    case Action::kLabelStart:
    case Action::kLabelFinish: {
        // The first four fields are numbers and the fifth is the name. Missing fields leave the
        // earlier values: three fields set labelNumbers[0] to [2] and touch neither [3] nor
        // labelName. Start and finish share this storage, so the later of the two in a run
        // overwrites the earlier.
        const auto fields = TwSplitFields(fData);
        for (size_t i = 0; i < fields.size() && i < 4; ++i)
            fRun.labelNumbers[i] = ReadNumber(fTarget, fields[i]);
        if (fields.size() > 4)
            fRun.labelName = fields[4];
        (found->action == Action::kLabelStart ? fRun.labelStart : fRun.labelFinish) = true;
        break;
    }
    case Action::kTcInfo:
        fRun.tcInfo = true;
        break;
    case Action::kInsPoint: {
        const auto fields = TwSplitFields(fData);
        if (!fields.empty())
            fRun.insPointKind = ReadNumber(fTarget, fields[0]);
        // The second field is read as a number for kind 1 alone; with another kind it may hold any
        // text without raising an error.
        if (fRun.insPointKind == 1 && fields.size() > 1)
            fRun.insPointId = ReadNumber(fTarget, fields[1]);
        fRun.insPoint = true;
        break;
    }
    }
}

bool DLTextXmlImporter::InsertRun(ITextModel* text, int32_t position, const std::wstring& run,
                                  DLTextXmlImporter& importer, bool skipFormatting, int32_t extraLength,
                                  int32_t* inserted)
{
    if (inserted != nullptr)
        *inserted = 0;
    InterfacePtr<ITextModelCmds> commands(QueryCommands(text));
    if (!commands)
        return true;
    // The pending characters count towards the length: two of them before a run of five insert 7
    // characters, and with an extraLength of 1 the formatting covers 8.
    const std::wstring all = importer.fPending + run;
    importer.fPending.clear();
    const auto length = static_cast<int32_t>(all.size());
    InterfacePtr<ICommand> insert(commands->InsertCmd(position, all));
    if (!insert || CmdUtils::ProcessCommand(insert.get()) != kSuccess)
        return true;
    if (inserted != nullptr)
        *inserted = length;
    importer.fStyle.SetHostObject(text);
    // The run state and the style stay as collected here, so they carry over to the next run that
    // is formatted.
    if (skipFormatting)
        return false;
    try {
        // Character formatting is tried only after paragraph formatting succeeded. If either
        // fails, the state is not reset and stays for the following run.
        if (ApplyParagraphFormatting(text, importer, position, length + extraLength) == kSuccess &&
            ApplyCharacterFormatting(text, importer, position, length + extraLength) == kSuccess) {
            importer.fRun = RunState();
            importer.fStyle.Reset();
        }
    } catch (const std::bad_cast&) {
        // The text is already in the story at this point, so the failure is noted, with up to 40
        // characters of the run, and not returned.
        importer.fError = "a formatting value before the text \"" + Narrow(run.substr(0, 40)) +
                          "\" cannot be read";
    }
    return false;
}

int32_t DLTextXmlImporter::ApplyParagraphFormatting(ITextModel* text, DLTextXmlImporter& importer, int32_t start,
                                                    int32_t length)
{
    return ApplyFormatting(text, importer.fStyle, start, length, kParaAttrStrandBoss);
}

int32_t DLTextXmlImporter::ApplyCharacterFormatting(ITextModel* text, DLTextXmlImporter& importer, int32_t start,
                                                    int32_t length)
{
    return ApplyFormatting(text, importer.fStyle, start, length, kCharAttrStrandBoss);
}

// The set of text boxes seen is left alone, so textBoxFirstTime keeps its meaning across runs.
void DLTextXmlImporter::ResetRun()
{
    fRun = RunState();
    fPending.clear();
    fTarget.clear();
    fData.clear();
    fStyle.Reset();
}

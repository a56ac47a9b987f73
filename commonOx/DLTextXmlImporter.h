#pragma once

// Turns the text of a content XML element into host text: text nodes become
// runs inserted into a story, and the processing instructions in front of a
// run give it its formatting (through the text style) or stand for special
// characters, breaks, labels, tables, text boxes and insertion points. One
// importer serves one content node.

#include "TwTextStyle.h"

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>

XERCES_CPP_NAMESPACE_BEGIN
class DOMProcessingInstruction;
XERCES_CPP_NAMESPACE_END

// An instruction of the content XML that cannot be read (a number that is
// no number); the import stops with this error.
class DLTextImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DLTextXmlImporter {
public:
    // What the instructions since the last run recorded.
    struct RunState {
        int32_t textBox = 0;
        bool textBoxFirstTime = false;
        bool pageBreak = false;
        wchar_t breakCharacter = 0;
        bool table = false;
        std::wstring tableText;
        bool labelStart = false;
        bool labelFinish = false;
        int32_t labelNumbers[4] = {0, 0, 0, 0};
        std::wstring labelName;
        bool tcInfo = false;
        bool insPoint = false;
        int32_t insPointKind = 0;
        int32_t insPointId = 0;
    };

    explicit DLTextXmlImporter(IDocument* document);
    DLTextXmlImporter(const DLTextXmlImporter&) = delete;
    DLTextXmlImporter& operator=(const DLTextXmlImporter&) = delete;

    // Takes the instruction's formatting or interprets it; a target that
    // nothing knows is ignored. Throws DLTextImportError for a number that
    // cannot be read.
    void ImportNode(const XERCES_CPP_NAMESPACE::DOMProcessingInstruction* instruction);
    // The same with the target and data already read.
    void ImportInstruction(const std::wstring& target, const std::wstring& data);

    // Inserts the pending characters and the text at the position and,
    // unless skipped, gives the range (plus `extraLength`) the collected
    // formatting. True on failure (nothing inserted); formatting that fails
    // does not make the run fail (a value that cannot be read is kept in
    // GetLastError). `inserted` receives the characters
    // inserted.
    static bool InsertRun(ITextModel* text, int32_t position, const std::wstring& run, DLTextXmlImporter& importer,
                          bool skipFormatting, int32_t extraLength, int32_t* inserted = nullptr);
    // 0, or the host's error code (1 without a command).
    static int32_t ApplyParagraphFormatting(ITextModel* text, DLTextXmlImporter& importer, int32_t start,
                                            int32_t length);
    static int32_t ApplyCharacterFormatting(ITextModel* text, DLTextXmlImporter& importer, int32_t start,
                                            int32_t length);
    // Clears the run state, the pending characters and the current
    // instruction, and resets the text style.
    void ResetRun();

    const std::wstring& GetPendingText() const { return fPending; }
    // The target and data of the instruction handled last.
    const std::wstring& GetTarget() const { return fTarget; }
    const std::wstring& GetData() const { return fData; }
    const RunState& GetRunState() const { return fRun; }
    const std::set<int32_t>& GetTextBoxes() const { return fTextBoxes; }
    TwTextStyle& GetTextStyle() { return fStyle; }
    // Why the formatting of a run could not be applied (a value that cannot
    // be read); empty when it could.
    const std::string& GetLastError() const { return fError; }

private:
    TwTextStyle fStyle;
    std::wstring fPending;
    std::wstring fTarget;
    std::wstring fData;
    RunState fRun;
    std::set<int32_t> fTextBoxes;
    std::string fError;
};

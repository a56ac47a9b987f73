// Plain text files made into a story's text.

#include "HostTextImport.h"

#include "HostLayoutIDs.h"
#include "PMString.h"

#include <vector>

namespace {

// The file's lines, without their line ends (CR LF, LF or CR); characters
// a story keeps for itself (anchors, table marks, other control
// characters but tab) are left out.
std::vector<std::wstring> Lines(const std::wstring& text)
{
    std::vector<std::wstring> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\r' || c == L'\n') {
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
                ++i;
            lines.emplace_back();
            continue;
        }
        if ((c < 0x20 && c != L'\t') || c == 0x7F || c == kTextChar_ObjectReplacementCharacter ||
            c == kTextChar_ZeroSpaceNoBreak)
            continue;
        lines.back().push_back(c);
    }
    // A line end at the end of the file ends the last line; it opens none.
    if (lines.size() > 1 && lines.back().empty())
        lines.pop_back();
    return lines;
}

std::wstring CollapseSpaces(const std::wstring& text)
{
    std::wstring out;
    for (size_t i = 0; i < text.size();) {
        size_t run = 0;
        while (i + run < text.size() && text[i + run] == L' ')
            ++run;
        if (run >= 3) {
            out.push_back(L'\t');
            i += run;
        } else if (run > 0) {
            out.append(run, L' ');
            i += run;
        } else {
            out.push_back(text[i++]);
        }
    }
    return out;
}

}  // namespace

std::wstring HostImportPlainText(const std::string& bytes, const HostTextImportSettings& settings)
{
    const std::vector<std::wstring> lines = Lines(HostWideFromUTF8(bytes));
    std::wstring text;
    bool paragraphOpen = false;  // the last paragraph has a line of text
    for (size_t i = 0; i < lines.size(); ++i) {
        if (settings.paragraphPerLine) {
            if (i > 0)
                text.push_back(kTextChar_CR);
            text += lines[i];
        } else if (lines[i].empty()) {
            // An empty line ends the paragraph; more of them add nothing.
            if (paragraphOpen)
                text.push_back(kTextChar_CR);
            paragraphOpen = false;
        } else {
            if (paragraphOpen)
                text.push_back(L' ');
            text += lines[i];
            paragraphOpen = true;
        }
    }
    // The story's own final return ends the last paragraph.
    if (!settings.paragraphPerLine && !text.empty() && text.back() == kTextChar_CR)
        text.pop_back();
    // Runs of spaces count as placed, joined lines included.
    return settings.keepSpaces ? text : CollapseSpaces(text);
}

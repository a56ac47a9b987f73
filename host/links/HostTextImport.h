#pragma once

// Plain text files placed into text frames, inside the stand-in host: the
// file's bytes (UTF-8) made into a story's text by the frame's text-import
// settings (ITextImportSettings).

#include <string>

struct HostTextImportSettings {
    // Every line end ends a paragraph; otherwise a line end inside a
    // paragraph becomes a space and only an empty line ends a paragraph.
    bool paragraphPerLine = true;
    // Spaces are kept; otherwise a run of three or more becomes one tab.
    bool keepSpaces = true;
};

// The text of the file's bytes: line ends (CR LF, LF or CR) become
// paragraph returns as the settings say; bytes that are not UTF-8 become
// U+FFFD and control characters other than tab are left out.
std::wstring HostImportPlainText(const std::string& bytes, const HostTextImportSettings& settings);

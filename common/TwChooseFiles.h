#pragma once

// Asks the user for files to open.

#include <string>
#include <vector>

// Shows a file chooser titled `title`, starting in `folder` (empty or no
// folder: the working folder), listing the
// files that match `patterns` (wildcards separated by ';' or ','; empty: all
// files), and answers the full paths chosen (one at most unless `several`),
// none when the user cancelled or no window can be shown.
// Where the desktop has its own file dialog it is used. Otherwise the
// toolkit's chooser runs as one of our modal windows, in whose loop the
// application around the plug-in goes on serving: a path typed into its name
// box and Return (twice: once to go to the file, once to open it), or rows
// picked in its list (Ctrl+A: all) and "Open", answer it.
std::vector<std::wstring> TwChooseFilesToOpen(const std::wstring& title, const std::wstring& folder,
                                              const std::wstring& patterns, bool several);

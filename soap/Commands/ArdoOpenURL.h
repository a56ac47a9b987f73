#pragma once

// Opening a link that the server handed over (the "URL" export parameter
// of SCExportGroup) in the user's browser. The link never passes through a
// shell: the launcher program is started with the link as its one
// argument, and only web links are accepted.

#include <string>
#include <vector>

// True for an http or https link (scheme in any case) of printable
// characters without spaces, at most 8192 characters long.
bool ArdoIsWebURL(const std::wstring& url);

// Starts `launcher` (looked up on PATH) with the link as its only argument
// and does not wait for it. False, with an error in the log, for a link
// that is not a web link or a launcher that cannot be started.
bool ArdoOpenWebURL(const std::wstring& url, const std::string& launcher = "xdg-open");

// Starts `program` with `arguments` (each one argument of the program, never
// read by a shell) and does not wait for it; its end is collected in the
// background. `searchPath` looks a bare name up on PATH. False when the
// program cannot be started.
bool ArdoStartProgram(const std::string& program, const std::vector<std::string>& arguments, bool searchPath);

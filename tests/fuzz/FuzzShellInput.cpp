// The shell's input lines as another program writes them (the windowed
// shell's --input and a serving shell's --requests file): the bytes come in
// pieces of the size the first byte chooses and are cut into lines; each
// line is split and its numbers read as the window's input reads them, and
// a script request (get, set, duplicate) is run against a document with a
// page, a page item and a story, as the request file runs it. No line held
// or handed on is longer than the bound, nothing kept waits beyond it, and
// a drag's steps stay within theirs.

#include "ArdoEngineExec.h"
#include "FuzzEngineQueue.h"
#include "FuzzHostDocument.h"
#include "FuzzSupport.h"
#include "HostInputLines.h"
#include "HostScriptStep.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool holds, const char* what)
{
    if (!holds)
        ardofuzz::Fail(what);
}

void ReadNumbers(const std::string& command, const std::string& rest)
{
    std::vector<double> values;
    if (command == "drag") {
        int steps = 0;
        if (HostDragLine(rest, values, steps))
            Check(steps >= 1 && steps <= kHostMaxDragSteps, "a drag's steps beyond their bound");
        return;
    }
    for (size_t count : {size_t(1), size_t(2), size_t(4)}) {
        if (!HostInputNumbers(rest, count, values))
            break;
        for (double value : values)
            Check(std::isfinite(value) && std::fabs(value) <= kHostMaxInputNumber, "a number beyond its bound");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::Init();
    ardofuzz::CloseEngineQueue();
    const ardofuzz::HostDocument& document = ardofuzz::TheHostDocument();
    ardofuzz::Input input(data, size);
    const size_t piece = input.Byte() % 64 + 1;
    const std::string bytes = input.Rest();

    HostInputLines lines;
    int scripts = 0;
    const auto line = [&](std::string text) {
        Check(text.size() <= kHostMaxInputLine, "a line longer than the bound handed on");
        std::string command, rest;
        if (!HostSplitInputLine(text, command, rest))
            return;
        (void)HostIsUtf8(text);
        ReadNumbers(command, rest);
        if ((command == "get" || command == "set" || command == "duplicate") && scripts++ < 8) {
            std::string answer;
            (void)RunScriptStep(text, &answer, false);
        }
    };
    const auto dropped = [](size_t count) { Check(count > kHostMaxInputLine, "a line within the bound dropped"); };
    for (size_t at = 0; at < bytes.size(); at += piece) {
        lines.Add(bytes.data() + at, std::min(piece, bytes.size() - at), line, dropped);
        Check(lines.Pending() <= kHostMaxInputLine, "more than a line's bound kept waiting");
    }
    ArdoEngineLocalRequests::GetInstance().JoinAll();
    document.DropUndo();
    return 0;
}

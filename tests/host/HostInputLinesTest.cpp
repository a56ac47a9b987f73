// The shell's input lines as another program writes them: cut into lines
// whatever the pieces, overlong lines dropped whole, and the numbers of a
// line read only within their bounds.

#include "HostInputLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What one run of the reader reported: the lines it delivered and the byte counts of those it
// dropped. The two lists are kept apart, so their order relative to each other is not recorded.
struct Cut {
    std::vector<std::string> lines;
    std::vector<size_t> dropped;
};

// The bytes given `piece` at a time.
Cut CutInto(const std::string& bytes, size_t piece, HostInputLines& lines)
{
    Cut cut;
    // The last piece is whatever is left, so it may be shorter. The reader is the caller's, so an
    // unfinished line waits in it for the next call.
    for (size_t at = 0; at < bytes.size(); at += piece)
        lines.Add(bytes.data() + at, std::min(piece, bytes.size() - at),
                  [&](std::string line) { cut.lines.push_back(std::move(line)); },
                  [&](size_t count) { cut.dropped.push_back(count); });
    return cut;
}

}  // namespace

TEST(HostInputLines, LinesComeWholeInOrderWhateverThePieces)
{
    // One byte over the bound and exactly the bound: the first must be dropped, the second
    // delivered.
    const std::string long1(kHostMaxInputLine + 1, 'x');
    const std::string justFits(kHostMaxInputLine, 'y');
    // The bytes end in two long runs with no line end between or after them, so one unfinished
    // line of twice the length stays open.
    const std::string bytes = "one\r\n\ntwo\n" + long1 + "\n" + justFits + "\nthree\n" + long1 + long1;
    for (size_t piece : {size_t(1), size_t(7), size_t(4096), bytes.size()}) {
        SCOPED_TRACE(piece);
        HostInputLines lines;
        const Cut cut = CutInto(bytes, piece, lines);
        // The return before the line feed is cut off with it, and an empty line is still delivered
        // as an empty string.
        EXPECT_EQ(cut.lines, (std::vector<std::string>{"one", "", "two", justFits, "three"}));
        EXPECT_EQ(cut.dropped, (std::vector<size_t>{long1.size()}));
        // A line that never ends keeps no more than the bound waiting, and
        // is dropped whole once it ends.
        EXPECT_LE(lines.Pending(), kHostMaxInputLine);
        // The first line end here closes the line left open above, so its full length is reported
        // although its bytes were not kept.
        const Cut end = CutInto("\nfour\n", piece, lines);
        EXPECT_EQ(end.lines, (std::vector<std::string>{"four"}));
        EXPECT_EQ(end.dropped, (std::vector<size_t>{2 * long1.size()}));
    }
}

TEST(HostInputLines, NumbersAndDragStepsAreReadWithinTheirBounds)
{
    std::string command, rest;
    EXPECT_TRUE(HostSplitInputLine("  drag   1 2 3 4", command, rest));
    EXPECT_EQ(command, "drag");
    EXPECT_EQ(rest, "1 2 3 4");
    EXPECT_FALSE(HostSplitInputLine("# drag 1 2 3 4", command, rest));
    EXPECT_FALSE(HostSplitInputLine(" \t", command, rest));

    // Four numbers and an optional step count. A missing count or 0 gives 8 steps, 1000 is taken
    // as it is, and 2000000000 makes the whole line fail.
    const struct {
        const char* text;
        bool read;
        int steps;
    } drags[] = {
        {"100 120 300 260 4", true, 4},    {"100 120 300 260", true, 8},
        {"1 2 3 4 0", true, 8},            {"1 2 3 4 1000", true, 1000},
        {"1 2 3 4 2000000000", false, 0},  {"1 2 3 4 1e300", false, 0},
        {"1 2 3 4 nan", false, 0},         {"1 2 3 4 x", false, 0},
        {"1e300 2 3 4", false, 0},         {"1 2 inf 4 5", false, 0},
        {"1 2 3", false, 0},
    };
    for (const auto& drag : drags) {
        SCOPED_TRACE(drag.text);
        std::vector<double> values;
        int steps = 0;
        EXPECT_EQ(HostDragLine(drag.text, values, steps), drag.read);
        // The step count means something only for a line that was accepted.
        if (drag.read)
            EXPECT_EQ(steps, drag.steps);
    }
    std::vector<double> values;
    // Both ends of the range are allowed; one further, -10000001, is refused.
    EXPECT_TRUE(HostInputNumbers("-10000000 10000000", 2, values));
    EXPECT_FALSE(HostInputNumbers("-10000001 0", 2, values));
    EXPECT_FALSE(HostInputNumbers("99999999999999999999", 1, values));
}

TEST(HostInputLines, OnlyWellFormedUtf8ReachesTheToolkit)
{
    // Escapes split the bytes by hand, so the malformed sequences reach the check exactly as
    // written.
    const struct {
        const char* text;
        bool utf8;
    } cases[] = {
        {"type caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
        {"type \xC3", false},                  // cut
        {"type \xC0\xAF", false},              // overlong
        {"type \xED\xA0\x80", false},          // a surrogate
        {"type \xF4\x90\x80\x80", false},      // beyond U+10FFFF
        {"type \xFF", false},
        {"type \x80", false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.text);
        EXPECT_EQ(HostIsUtf8(item.text), item.utf8);
    }
}

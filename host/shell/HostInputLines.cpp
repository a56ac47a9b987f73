/*
 * Cuts bytes that arrive in pieces of any size into bounded lines, and takes words and numbers out
 * of a finished line. HostInputLines carries the unfinished tail from one Add to the next, so one
 * object must get the pieces of a single stream in order. The free functions keep no state;
 * HostDragLine builds on HostInputNumbers. Add does not check encoding, so HostIsUtf8 is a
 * separate call.
 */
#include "HostInputLines.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>

void HostInputLines::Add(const char* bytes, size_t count, const std::function<void(std::string)>& line,
                         const std::function<void(size_t)>& dropped)
{
    size_t start = 0;
    while (start < count) {
        const void* found = std::memchr(bytes + start, '\n', count - start);
        const size_t end = found != nullptr ? static_cast<size_t>(static_cast<const char*>(found) - bytes) : count;
        const size_t length = end - start;
        // Tested before appending, so fPending never exceeds the limit: 65,530 bytes kept plus 10
        // new ones exceed 65,536 and start a drop, counted as 65,540. A carriage return counts,
        // the newline does not.
        if (!fDropping && fPending.size() + length > kHostMaxInputLine) {
            fDropping = true;
            fDropped = fPending.size();
            fPending.clear();
            // clear() alone may keep the capacity.
            fPending.shrink_to_fit();
        }
        if (fDropping)
            fDropped += length;
        else
            fPending.append(bytes + start, length);
        if (found == nullptr)
            break;
        if (fDropping) {
            fDropping = false;
            dropped(fDropped);
        } else {
            std::string complete;
            // The swap also leaves fPending empty for the next line.
            complete.swap(fPending);
            if (!complete.empty() && complete.back() == '\r')
                complete.pop_back();
            line(std::move(complete));
        }
        start = end + 1;
    }
}

bool HostIsUtf8(const std::string& text)
{
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = at + text.size();
    while (at < end) {
        const unsigned char lead = *at++;
        if (lead < 0x80)
            continue;
        int more = 0;
        // `least` is the smallest code point that needs this length; C0 80 decodes to 0, below
        // 0x80, and is refused as overlong.
        uint32_t code = 0, least = 0;
        if ((lead & 0xE0) == 0xC0) {
            more = 1, code = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            more = 2, code = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            more = 3, code = lead & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // Must precede the loop, which reads `more` bytes unchecked.
        if (end - at < more)
            return false;
        for (int i = 0; i < more; ++i, ++at) {
            if ((*at & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (*at & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
    }
    return true;
}

bool HostSplitInputLine(const std::string& line, std::string& command, std::string& rest)
{
    std::istringstream in(line);
    command.clear();
    rest.clear();
    in >> command;
    if (command.empty() || command[0] == '#')
        return false;
    // With nothing after the command the read fails and `rest` stays empty, which still counts as
    // success.
    std::getline(in >> std::ws, rest);
    return true;
}

bool HostInputNumbers(const std::string& text, size_t count, std::vector<double>& values)
{
    std::istringstream in(text);
    // On failure `values` has already been overwritten.
    values.assign(count, 0);
    for (double& value : values)
        if (!(in >> value) || !std::isfinite(value) || std::fabs(value) > kHostMaxInputNumber)
            return false;
    return true;
}

bool HostDragLine(const std::string& text, std::vector<double>& values, int& steps)
{
    if (!HostInputNumbers(text, 4, values))
        return false;
    std::istringstream in(text);
    std::string word;
    for (int i = 0; i < 4; ++i)
        in >> word;
    steps = 8;
    if (!(in >> word))
        return true;
    // A count below 1 takes the usual steps.
    std::vector<double> five;
    // Reads all five again, so the fifth gets the same finite check; the upper bound also keeps
    // the cast to int in range.
    if (!HostInputNumbers(text, 5, five) || five[4] > kHostMaxDragSteps)
        return false;
    // The fraction is cut: 2.9 gives 2 steps, while 0.5 keeps 8.
    if (five[4] >= 1)
        steps = static_cast<int>(five[4]);
    return true;
}

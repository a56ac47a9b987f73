// A stand-in for an outside editor: appends one line per argument it was
// started with, then an empty line, to the file named by
// ARDO_EDITOR_RECORD, in one appending write, so that editors started
// together keep each other's lines.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const char* record = std::getenv("ARDO_EDITOR_RECORD");
    if (record == nullptr)
        return 2;
    std::string lines;
    for (int i = 1; i < argc; ++i)
        lines += std::string(argv[i]) + '\n';
    lines += '\n';
    const int file = open(record, O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (file < 0)
        return 1;
    const bool written = write(file, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
    close(file);
    return written ? 0 : 1;
}

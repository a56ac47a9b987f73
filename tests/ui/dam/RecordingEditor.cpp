// A stand-in for an outside editor: appends one line per argument it was
// started with (then an empty line) to the file named by
// ARDO_EDITOR_RECORD, written to a temporary name and moved into place so
// that a reader sees either nothing new or the whole start.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    const char* record = std::getenv("ARDO_EDITOR_RECORD");
    if (record == nullptr)
        return 2;
    std::string before;
    {
        std::ifstream in(record, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        before = text.str();
    }
    const std::string temporary = std::string(record) + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << before;
        for (int i = 1; i < argc; ++i)
            out << argv[i] << '\n';
        out << '\n';
    }
    return std::rename(temporary.c_str(), record) == 0 ? 0 : 1;
}

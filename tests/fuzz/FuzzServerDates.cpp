// Date texts of server records as item lists write and order them: each of
// two texts is read as a date-time and as a date (year first and last),
// written with the lists' formats; whatever the text, nothing reads outside
// it, a written date stays short, and a text that reads as a moment is
// written as a whole day/month/year.

#include "FuzzSupport.h"
#include "TwDateUtils.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Check(const std::wstring& written, const char* what)
{
    if (written.size() > 64) {
        std::fprintf(stderr, "%s wrote %zu characters\n", what, written.size());
        std::abort();
    }
}

time_t Read(const std::string& text)
{
    Check(TwFormatServerDateTime(text, L"%d/%m/%Y"), "day/month/year");
    Check(TwFormatServerDateTime(text, L"%d/%m/%Y %H:%M"), "day/month/year hours:minutes");
    Check(TwFormatTmDate(TwParseDateToTm(text)), "day-month-year");
    (void)TwParseDate(text, false);
    return TwParseDateTime(text) ^ TwParseDate(text, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::Input input(data, size);
    const std::string first = input.Piece(64);
    const std::string second = input.Piece(64);
    for (const std::string* text : {&first, &second}) {
        if (TwParseDateTime(*text) != 0 && TwFormatServerDateTime(*text, L"%d/%m/%Y").size() != 10) {
            std::fprintf(stderr, "a readable date-time was not written as day/month/year\n");
            std::abort();
        }
    }
    (void)(Read(first) + Read(second));
    return 0;
}

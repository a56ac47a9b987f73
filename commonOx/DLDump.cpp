/*
 * Builds a dump text by putting each field's ready-made value text into its format and appending
 * the results to one string.
 */
#include "DLDump.h"

std::wstring DLDumpLines(std::initializer_list<DLDumpField> fields)
{
    std::wstring text;
    for (const DLDumpField& field : fields) {
        const std::wstring format(field.format);
        size_t at = format.find(L'%');
        // In "5% %d" the search moves on from index 1 to index 3.
        while (at != std::wstring::npos && at + 1 < format.size() && format[at + 1] != L'd' && format[at + 1] != L's')
            at = format.find(L'%', at + 1);
        if (at == std::wstring::npos || at + 1 >= format.size()) {
            text += format;
            continue;
        }
        text.append(format, 0, at).append(field.value).append(format, at + 2, std::wstring::npos);
    }
    return text;
}

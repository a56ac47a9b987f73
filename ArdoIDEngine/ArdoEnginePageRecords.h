#pragma once

// What the two page commands of the engine (create document pages, apply
// document pages) share about the page records the server sends.

#include "ArdoRecords.h"
#include "TwException.h"
#include "TwTranslate.h"

#include <boost/throw_exception.hpp>

#include <cstdint>
#include <version>
#if __cpp_lib_source_location
#include <source_location>
#endif

namespace ardoengine {

// Where a function was called from: the caller's file, line and function
// when taken as a default argument. Debian 12's clang has no
// std::source_location; there the compiler's builtins give the same place,
// with the function's plain name.
struct CallerPlace {
    const char* file;
    int line;
    const char* function;
#if __cpp_lib_source_location
    static CallerPlace Current(const std::source_location& where = std::source_location::current())
    {
        return {where.file_name(), static_cast<int>(where.line()), where.function_name()};
    }
#else
    static CallerPlace Current(const char* file = __builtin_FILE(), int line = __builtin_LINE(),
                               const char* function = __builtin_FUNCTION())
    {
        return {file, line, function};
    }
#endif
};

// A command's failure: the internal error with the translated text, thrown
// as from the place that called this (the check that refused), so that the
// reply's detail names it.
[[noreturn]] inline void Refuse(const wchar_t* text,
                                const CallerPlace& where = CallerPlace::Current())
{
    boost::throw_exception(TwSoapException(SCErrInternal, TwTranslate(text)),
                           boost::source_location(where.file, where.line, where.function));
}

// Record `index` of a command's page list; "Invalid data" when it cannot
// be read.
template <class Command>
void ReadPageRecord(const Command& command, int index, SDApplyDocPage& record,
                    const CallerPlace& where = CallerPlace::Current())
{
    if (!command.GetPage(index, record))
        Refuse(L"Invalid data", where);
}

// The side of page a record wants: right-hand (2) for an odd order number,
// left-hand (3) for an even one, as OxPage::GetSide answers.
inline int SideOfOrder(int32_t order)
{
    return order % 2 != 0 ? 2 : 3;
}
inline int SideOfRecord(const SDApplyDocPage& record)
{
    return SideOfOrder(record.GetPageOrder());
}

// The order stored for a record: 0 for the second key page when the rule
// holds (both key pages are among the records), else the record's own.
class PageOrderRule {
public:
    PageOrderRule(bool applies, int32_t secondKeyPageId) : fApplies(applies), fSecondKey(secondKeyPageId) {}
    int32_t OrderOf(const SDApplyDocPage& record) const
    {
        return fApplies && record.GetPageId() == fSecondKey ? 0 : record.GetPageOrder();
    }

private:
    bool fApplies;
    int32_t fSecondKey;
};

// Whether both key pages are page ids among the command's readable records.
template <class Command>
bool BothKeyPagesListed(const Command& command, int32_t firstKey, int32_t secondKey)
{
    bool first = false;
    bool second = false;
    for (int i = 0; i < command.GetPageCount(); ++i) {
        SDApplyDocPage record;
        if (!command.GetPage(i, record))
            continue;
        first = first || record.GetPageId() == firstKey;
        second = second || record.GetPageId() == secondKey;
    }
    return first && second;
}

}  // namespace ardoengine

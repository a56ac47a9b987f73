#pragma once

// The bytes a record writes through the program's binary encoding, for the
// targets that read a record, write it and read it again.

#include "TwMemSerializer.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ardofuzz {

template <class Record>
std::string Written(Record& record)
{
    TwMemSerializer out(nullptr, 0, true);
    record.Write(out);
    return std::string(static_cast<const char*>(out.GetData()), out.GetSize());
}

// A reader over the bytes (none when they are empty).
inline TwMemSerializer Reader(std::string& bytes)
{
    return TwMemSerializer(bytes.empty() ? nullptr : bytes.data(), bytes.size(), false);
}

// The record's bytes read into a new record (made from `args`) must write
// the same bytes again; aborts otherwise. Answers those bytes.
template <class Record, class... Args>
std::string CheckReadsBack(Record& record, const Args&... args)
{
    std::string once = Written(record);
    Record again(args...);
    TwMemSerializer in = Reader(once);
    again.Read(in);
    if (Written(again) != once) {
        std::fprintf(stderr, "a record read back from its own bytes wrote other bytes\n");
        std::abort();
    }
    return once;
}

}  // namespace ardofuzz

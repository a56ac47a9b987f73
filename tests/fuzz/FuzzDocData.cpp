// The document's editorial record and a story's text-flow ids, as a document
// holds them (versions 1 to 6 of the document record): the first byte
// chooses the record, the rest is its data. What was read must write and
// read back to the same bytes.

#include "ArdoTextModel.h"
#include "FuzzSupport.h"
#include "TwMemSerializer.h"
#include "TwOxDocData.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <class Record>
std::string Written(Record& record)
{
    TwMemSerializer out(nullptr, 0, true);
    record.Write(out);
    return std::string(static_cast<const char*>(out.GetData()), out.GetSize());
}

template <class Record>
void ReadWriteRead(std::string bytes)
{
    Record first{UIDRef()};
    TwMemSerializer in(bytes.empty() ? nullptr : bytes.data(), bytes.size(), false);
    first.Read(in);
    std::string once = Written(first);

    Record second{UIDRef()};
    TwMemSerializer again(once.empty() ? nullptr : once.data(), once.size(), false);
    second.Read(again);
    if (Written(second) != once) {
        std::fprintf(stderr, "a record read back from its own bytes wrote other bytes\n");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::Init();
    ardofuzz::Input input(data, size);
    const bool document = input.Byte() % 2 == 0;
    const std::string bytes = input.Rest();
    if (document)
        ReadWriteRead<TwOxDocData>(bytes);
    else
        ReadWriteRead<ArdoTextModel::TextModelData>(bytes);
    return 0;
}

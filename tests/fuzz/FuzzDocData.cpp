// The document's editorial record and a story's text-flow ids, as a document
// holds them (versions 1 to 6 of the document record): the first byte
// chooses the record, the rest is its data. What was read must write and
// read back to the same bytes.

#include "ArdoTextModel.h"
#include "FuzzRecords.h"
#include "FuzzSupport.h"
#include "TwOxDocData.h"

#include <string>

namespace {

template <class Record>
void ReadWriteRead(std::string bytes)
{
    Record first{UIDRef()};
    TwMemSerializer in = ardofuzz::Reader(bytes);
    first.Read(in);
    ardofuzz::CheckReadsBack(first, UIDRef());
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

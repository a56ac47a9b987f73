/*
 * Moves the serialiser's bytes through a binary file stream, whose fail state serves as the error
 * record.
 */
#include "TwFileSerializer.h"

#include "TwFileUtils.h"

#include <limits>

TwFileSerializer::TwFileSerializer(const std::wstring& path, bool writing) : TwSerializer(writing)
{
    fStream.open(TwWidePath(path), std::ios_base::binary | (writing ? std::ios_base::out : std::ios_base::in));
}

void TwFileSerializer::Rewind()
{
    fStream.seekg(0);
}

bool TwFileSerializer::WriteBytes(const void* data, size_t size)
{
    // A larger size would turn negative in the cast to the signed streamsize.
    if (size > static_cast<size_t>(std::numeric_limits<std::streamsize>::max()))
        return false;
    fStream.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return !fStream.fail();
}

bool TwFileSerializer::ReadBytes(void* data, size_t size)
{
    if (size > static_cast<size_t>(std::numeric_limits<std::streamsize>::max()))
        return false;
    fStream.read(static_cast<char*>(data), static_cast<std::streamsize>(size));
    return !fStream.fail() && static_cast<size_t>(fStream.gcount()) == size;
}

void TwFileSerializer::StepBack(size_t n)
{
    // The position is -1 on a failed stream. A step past the start is ignored: from position 10, n
    // = 4 leads to 6, but from position 3 nothing moves.
    const std::streamoff position = fStream.tellg();
    if (position >= 0 && static_cast<size_t>(position) >= n)
        fStream.seekg(position - static_cast<std::streamoff>(n));
}

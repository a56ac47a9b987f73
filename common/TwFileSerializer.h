#pragma once

// The binary encoding over a file. Made for writing, the file is created (or
// emptied); made for reading, it must exist. A file that cannot be opened
// gives a serialiser whose HasData is false and whose operations all fail.
// After a failed read the stream stays failed: every later operation fails,
// Rewind included. The file is closed when the serialiser goes.

#include "TwSerializer.h"

#include <boost/filesystem/fstream.hpp>

#include <string>

class TwFileSerializer : public TwSerializer {
public:
    TwFileSerializer(const std::wstring& path, bool writing);
    ~TwFileSerializer() override = default;

    bool HasData() override { return fStream.is_open(); }

    void Rewind() override;
    bool WriteBytes(const void* data, size_t size) override;
    // A short read stores the bytes that were left at the start of `data`.
    bool ReadBytes(void* data, size_t size) override;
    void StepBack(size_t n) override;

private:
    boost::filesystem::fstream fStream;
};

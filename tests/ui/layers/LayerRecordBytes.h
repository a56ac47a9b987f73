#pragma once

// The bytes of the layers' records and side files, for the layer tests.

#include "TwMemSerializer.h"
#include "TwSerializable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

// What the record writes.
inline std::string Written(TwSerializable& record)
{
    TwMemSerializer out(nullptr, 0, true);
    EXPECT_TRUE(record.Write(out));
    return std::string(static_cast<const char*>(out.GetData()), out.GetSize());
}

// The raw bytes of a value, in the host's order.
template <class T>
std::string Raw(T value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

inline std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

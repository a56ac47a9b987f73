#pragma once

// A seekable Boost Iostreams device over a byte vector in memory (not owned;
// the vector outlives the device and its stream). Writing past the end
// appends; seeking is limited to existing bytes, and a seek from the end
// counts from the last byte.
//
//     std::vector<char> bytes;
//     boost::iostreams::stream<TwContainerDevice<std::vector<char>>> out(bytes);
//     out.write(data, size);
//     out.flush();  // `bytes` now holds the data

#include <boost/iostreams/categories.hpp>
#include <boost/iostreams/positioning.hpp>

#include <algorithm>
#include <ios>

template <class Container>
class TwContainerDevice {
public:
    using char_type = typename Container::value_type;
    using category = boost::iostreams::seekable_device_tag;

    explicit TwContainerDevice(Container& container) : fContainer(container) {}

    // Copies what is left, up to n; -1 when nothing is left.
    std::streamsize read(char_type* s, std::streamsize n)
    {
        const auto left = static_cast<std::streamsize>(fContainer.size() - fPosition);
        const std::streamsize count = std::min(n, left);
        if (count <= 0)
            return -1;
        std::copy(fContainer.begin() + static_cast<std::ptrdiff_t>(fPosition),
                  fContainer.begin() + static_cast<std::ptrdiff_t>(fPosition + static_cast<size_t>(count)), s);
        fPosition += static_cast<size_t>(count);
        return count;
    }

    // Overwrites the bytes from the position, appends the rest; returns n.
    std::streamsize write(const char_type* s, std::streamsize n)
    {
        if (n <= 0)
            return n;
        const size_t count = static_cast<size_t>(n);
        const size_t over = std::min(count, fContainer.size() - fPosition);
        std::copy(s, s + over, fContainer.begin() + static_cast<std::ptrdiff_t>(fPosition));
        fContainer.insert(fContainer.end(), s + over, s + count);
        fPosition = over == count ? fPosition + over : fContainer.size();
        return n;
    }

    // Fails with "bad seek direction" or "bad seek offset".
    boost::iostreams::stream_offset seek(boost::iostreams::stream_offset off, std::ios_base::seekdir way)
    {
        using boost::iostreams::stream_offset;
        const auto size = static_cast<stream_offset>(fContainer.size());
        stream_offset next = 0;
        if (way == std::ios_base::beg)
            next = off;
        else if (way == std::ios_base::cur)
            next = static_cast<stream_offset>(fPosition) + off;
        else if (way == std::ios_base::end)
            next = size + off - 1;
        else
            throw std::ios_base::failure("bad seek direction");
        if (next < 0 || next >= size)
            throw std::ios_base::failure("bad seek offset");
        fPosition = static_cast<size_t>(next);
        return next;
    }

private:
    Container& fContainer;
    size_t fPosition = 0;
};

#pragma once

// Between the program's wide text (UTF-32 here) and the UTF-16 code units of
// the stored records. A holder is a stack object around one text; both sides
// live as long as the holder. Code points beyond U+10FFFF, and unpaired
// surrogates read back, become U+FFFD.

#include <iconv.h>

#include <cstddef>
#include <string>

class TwIConv {
public:
    // From UTF-16 code units up to the first NUL (a null pointer is empty).
    explicit TwIConv(const char16_t* units);
    // From a wide text up to its first NUL (a null pointer is empty).
    explicit TwIConv(const wchar_t* text);
    virtual ~TwIConv() = default;

    TwIConv(const TwIConv&) = delete;
    TwIConv& operator=(const TwIConv&) = delete;

    const char16_t* GetUTF16() const { return fUtf16; }
    // The number of UTF-16 code units up to the first NUL.
    size_t GetLength() const;
    const wchar_t* GetWide() const { return fWide; }

    // The process-wide pair of descriptors for a conversion through iconv.
    // The holders convert in code and never open them; the object closes
    // any that is set when the plug-in unloads.
    class Converters {
    public:
        Converters() = default;
        virtual ~Converters();
        Converters(const Converters&) = delete;
        Converters& operator=(const Converters&) = delete;

    private:
        iconv_t fToUtf16 = reinterpret_cast<iconv_t>(-1);
        iconv_t fToWide = reinterpret_cast<iconv_t>(-1);
    };

private:
    const char16_t* fUtf16;
    std::u16string fUtf16Buffer;
    const wchar_t* fWide;
    std::wstring fWideBuffer;
};

#pragma once

// Conversion between the program's wide text (wchar_t, UTF-32 on this
// platform) and a narrow encoding: UTF-8 (mode 0 or 1, and any unknown
// mode), ISO_8859-1 (2), macintosh (3) or WINDOWS-1252 (4).
//
// A holder is a stack object: construct it around a text and take the
// converted side, which lives as long as the holder. A conversion never
// throws: a failure is logged and leaves the converted side empty. Narrow
// text that is not valid in the mode's encoding is read as ISO_8859-1.

#include <iconv.h>

#include <mutex>
#include <string>

class TwUTF8Conv {
public:
    TwUTF8Conv(const char* text, int mode);
    TwUTF8Conv(const wchar_t* text, int mode);
    explicit TwUTF8Conv(int mode);
    virtual ~TwUTF8Conv();

    TwUTF8Conv(const TwUTF8Conv&) = delete;
    TwUTF8Conv& operator=(const TwUTF8Conv&) = delete;

    // Converts the string's bytes with the mode's encoding, replacing any
    // earlier result. No second attempt as ISO_8859-1.
    const wchar_t* ToWide(const std::string& text);

    const char* GetNarrow() const { return fNarrow; }
    const wchar_t* GetWide() const { return fWide; }

    // Shorthands over a holder, for callers that want strings.
    static std::string Narrow(const std::wstring& text, int mode = 0);
    static std::wstring Wide(const std::string& text, int mode = 0);

    // The process-wide conversion descriptors, opened at load and closed at
    // unload. Each descriptor has its own lock: iconv descriptors keep state
    // and must not be used by two threads at once.
    class Converters {
    public:
        Converters();
        virtual ~Converters();

        enum Index {
            kUtf8ToWide, kLatin1ToWide, kMacToWide, kCp1252ToWide,
            kWideToUtf8, kWideToLatin1, kWideToMac, kWideToCp1252,
            kCount
        };

        // Converts `in` (inLength bytes) into `out` (outCapacity bytes).
        // Returns the number of bytes written, or -1 with errno set; -2 when
        // the descriptor could not be opened.
        long Convert(Index index, const char* in, size_t inLength, char* out, size_t outCapacity);

    private:
        iconv_t fDescriptors[kCount];
        std::mutex fLocks[kCount];
    };

private:
    static int EncodingIndex(int mode);
    bool NarrowToWide(const char* text, size_t length, int encodingIndex, bool latin1Fallback);

    const char* fNarrow = nullptr;
    char* fNarrowBuffer = nullptr;
    const wchar_t* fWide = nullptr;
    wchar_t* fWideBuffer = nullptr;
    int fMode;
};

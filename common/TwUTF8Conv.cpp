/*
 * Converts text between wchar_t and four narrow encodings through iconv. A mode is mapped to an
 * encoding index, which picks one of the descriptors in a single shared Converters object; Convert
 * then runs under that descriptor's lock. Each holder allocates a worst-case output buffer before
 * converting, so the text is never measured first. On failure the buffer is freed and the
 * converted side points to an empty literal, so a getter used after a conversion does not return
 * null.
 */
#include "TwUTF8Conv.h"

#include "ArdoLog.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// The narrow encodings by mode index 0..3 (UTF-8, ISO_8859-1, macintosh,
// WINDOWS-1252). glibc's name for the program's wide text is "WCHAR_T".
const char* const kNarrowNames[] = {"UTF-8", "ISO_8859-1", "MACINTOSH", "WINDOWS-1252"};
const char* const kWideName = "WCHAR_T";

TwUTF8Conv::Converters& SharedConverters()
{
    // A function-local static is built on first use, so a conversion made during another file's
    // static initialisation still finds open descriptors.
    static TwUTF8Conv::Converters converters;
    return converters;
}

// Instantiated at load, so the descriptors exist before the first conversion.
[[maybe_unused]] TwUTF8Conv::Converters& gLoadTimeConverters = SharedConverters();

void LogFailure(int error)
{
    ARDO_LOG(error) << L"Error num: " << error << L" ejecutando iconv.";
}

}  // namespace

TwUTF8Conv::Converters::Converters()
{
    for (int i = 0; i < 4; ++i) {
        // Both halves of Index follow the order of kNarrowNames. Mode 4, for example, has encoding
        // index 3 and so uses slot 3 (kCp1252ToWide) for reading and slot 4 + 3 = 7
        // (kWideToCp1252) for writing. A new encoding must be added to the names, the enum and
        // this loop together.
        fDescriptors[kUtf8ToWide + i] = iconv_open(kWideName, kNarrowNames[i]);
        fDescriptors[kWideToUtf8 + i] = iconv_open(kNarrowNames[i], kWideName);
    }
}

TwUTF8Conv::Converters::~Converters()
{
    for (auto& descriptor : fDescriptors) {
        if (descriptor != reinterpret_cast<iconv_t>(-1))
            iconv_close(descriptor);
        descriptor = reinterpret_cast<iconv_t>(-1);
    }
}

long TwUTF8Conv::Converters::Convert(Index index, const char* in, size_t inLength, char* out,
                                     size_t outCapacity)
{
    iconv_t descriptor = fDescriptors[index];
    if (descriptor == reinterpret_cast<iconv_t>(-1))
        return -2;

    std::lock_guard<std::mutex> lock(fLocks[index]);
    // Returns the descriptor to its initial state, since an earlier conversion that failed midway
    // may have left some behind.
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    char* inPtr = const_cast<char*>(in);
    char* outPtr = out;
    size_t inLeft = inLength;
    size_t outLeft = outCapacity;
    if (iconv(descriptor, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
        return -1;
    // Flush any shift state into the output.
    if (iconv(descriptor, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1))
        return -1;
    // This is a count of bytes, not characters; wide results must be divided by sizeof(wchar_t).
    return static_cast<long>(outCapacity - outLeft);
}

int TwUTF8Conv::EncodingIndex(int mode)
{
    switch (mode) {
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    default: return 0;
    }
}

// Both sides stay null until ToWide has run, and that sets only the wide one.
TwUTF8Conv::TwUTF8Conv(int mode) : fMode(mode) {}

TwUTF8Conv::TwUTF8Conv(const char* text, int mode) : fMode(mode)
{
    // The narrow side borrows the caller's pointer without copying, so that text must outlive the
    // holder's use of it.
    fNarrow = text != nullptr ? text : "";
    NarrowToWide(fNarrow, std::strlen(fNarrow), EncodingIndex(mode), true);
}

TwUTF8Conv::TwUTF8Conv(const wchar_t* text, int mode) : fMode(mode)
{
    fWide = text != nullptr ? text : L"";
    const size_t units = std::wcslen(fWide);

    // Every character takes at most four bytes in UTF-8 and one in the
    // single-byte sets; the terminator always fits.
    const size_t capacity = 4 * units + 1;
    fNarrowBuffer = static_cast<char*>(std::malloc(capacity));
    if (fNarrowBuffer == nullptr) {
        fNarrow = "";
        return;
    }

    const auto index = static_cast<Converters::Index>(Converters::kWideToUtf8 + EncodingIndex(mode));
    const long written = SharedConverters().Convert(index, reinterpret_cast<const char*>(fWide),
                                                    units * sizeof(wchar_t), fNarrowBuffer, capacity - 1);
    if (written < 0) {
        // Only -1 comes with a meaningful errno; -2 means the descriptor never opened, and nothing
        // is logged.
        if (written == -1)
            LogFailure(errno);
        std::free(fNarrowBuffer);
        fNarrowBuffer = nullptr;
        fNarrow = "";
        return;
    }
    fNarrowBuffer[written] = '\0';
    fNarrow = fNarrowBuffer;
}

TwUTF8Conv::~TwUTF8Conv()
{
    std::free(fNarrowBuffer);
    std::free(fWideBuffer);
}

bool TwUTF8Conv::NarrowToWide(const char* text, size_t length, int encodingIndex, bool latin1Fallback)
{
    // Frees the earlier result, so a pointer from a previous ToWide or GetWide is invalid from
    // here on.
    std::free(fWideBuffer);
    fWideBuffer = nullptr;
    fWide = L"";

    // Each input byte yields at most one character, plus the terminator.
    const size_t capacity = (length + 1) * sizeof(wchar_t);
    fWideBuffer = static_cast<wchar_t*>(std::malloc(capacity));
    if (fWideBuffer == nullptr)
        return false;

    auto& converters = SharedConverters();
    auto index = static_cast<Converters::Index>(Converters::kUtf8ToWide + encodingIndex);
    long written = converters.Convert(index, text, length, reinterpret_cast<char*>(fWideBuffer),
                                      capacity - sizeof(wchar_t));
    // The retry starts again at the beginning of the buffer and overwrites partial output. A lone
    // byte 0xE9 is invalid UTF-8, for instance, and comes out as U+00E9. A descriptor that did not
    // open (-2) gets no retry.
    if (written == -1 && latin1Fallback)
        written = converters.Convert(Converters::kLatin1ToWide, text, length,
                                     reinterpret_cast<char*>(fWideBuffer), capacity - sizeof(wchar_t));
    if (written < 0) {
        if (written == -1)
            LogFailure(errno);
        std::free(fWideBuffer);
        fWideBuffer = nullptr;
        return false;
    }
    // For U+00E9 in UTF-8, length is 2 and the buffer holds 3 wide characters; 4 bytes are
    // written, so the terminator goes to index 4 / 4 = 1.
    fWideBuffer[static_cast<size_t>(written) / sizeof(wchar_t)] = L'\0';
    fWide = fWideBuffer;
    return true;
}

const wchar_t* TwUTF8Conv::ToWide(const std::string& text)
{
    NarrowToWide(text.c_str(), text.size(), EncodingIndex(fMode), false);
    return fWide;
}

std::string TwUTF8Conv::Narrow(const std::wstring& text, int mode)
{
    TwUTF8Conv conv(text.c_str(), mode);
    return conv.GetNarrow();
}

std::wstring TwUTF8Conv::Wide(const std::string& text, int mode)
{
    TwUTF8Conv conv(text.c_str(), mode);
    return conv.GetWide();
}

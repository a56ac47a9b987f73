/*
 * Holds one text in both encodings: the given side is kept and the other converted once, in the
 * constructor.
 */
#include "TwIConv.h"

#include "TwUCSConv.h"

TwIConv::TwIConv(const char16_t* units)
    : fWideBuffer(TwUCSConv::ToWString(units))
{
    // Points at the caller's units without copying them, so they must outlive the holder.
    fUtf16 = units != nullptr ? units : u"";
    fWide = fWideBuffer.c_str();
}

TwIConv::TwIConv(const wchar_t* text)
{
    fWideBuffer = text != nullptr ? text : L"";
    const TwUCSConv conv(fWideBuffer);
    fUtf16Buffer.assign(conv.GetText(), conv.GetLength());
    fUtf16 = fUtf16Buffer.c_str();
    fWide = fWideBuffer.c_str();
}

size_t TwIConv::GetLength() const
{
    return std::char_traits<char16_t>::length(fUtf16);
}

TwIConv::Converters::~Converters()
{
    for (iconv_t descriptor : {fToUtf16, fToWide}) {
        // iconv_open reports failure as -1, so that value also marks an unset descriptor.
        if (descriptor != reinterpret_cast<iconv_t>(-1))
            iconv_close(descriptor);
    }
}

namespace {

// Created at load, closed at unload.
TwIConv::Converters gConverters;

}  // namespace

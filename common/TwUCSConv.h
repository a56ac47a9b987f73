#pragma once

// Hands a text to the XML library as XMLCh (UTF-16) text. The program's wide
// strings are UTF-32 here, so a wide text is converted into a buffer owned
// by the holder (within the holder itself when it is short, as names and
// most values are); narrow texts are read as UTF-8. A holder lives on the
// stack of one call and its text as long as the holder.

#include <xercesc/util/XercesDefs.hpp>

#include <string>

class TwUCSConv {
public:
    explicit TwUCSConv(const std::wstring& text);
    // (A null text is empty.)
    explicit TwUCSConv(const wchar_t* text);
    explicit TwUCSConv(const char* text);
    explicit TwUCSConv(const XMLCh* text);
    virtual ~TwUCSConv() = default;

    TwUCSConv(const TwUCSConv&) = delete;
    TwUCSConv& operator=(const TwUCSConv&) = delete;

    const XMLCh* GetText() const { return fText; }
    size_t GetLength() const;

    // XMLCh text back to the program's wide text (unpaired surrogates become
    // U+FFFD).
    static std::wstring ToWString(const XMLCh* text);

private:
    // Converts `length` wide characters into the holder's own buffer.
    void Convert(const wchar_t* text, size_t length);
    // Room for `units` units and the terminating zero: the inline buffer
    // when they fit, else the owned string.
    XMLCh* Room(size_t units);

    static constexpr size_t kInline = 64;
    XMLCh fInline[kInline];
    std::u16string fOwned;
    const XMLCh* fText;
};

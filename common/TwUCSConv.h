#pragma once

// Hands a text to the XML library as XMLCh (UTF-16) text. The program's wide
// strings are UTF-32 here, so a wide text is converted into a buffer owned
// by the holder; narrow texts are read as UTF-8. A holder lives on the stack
// of one call and its text as long as the holder.

#include <xercesc/util/XercesDefs.hpp>

#include <string>

class TwUCSConv {
public:
    explicit TwUCSConv(const std::wstring& text);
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
    std::u16string fOwned;
    const XMLCh* fText;
};

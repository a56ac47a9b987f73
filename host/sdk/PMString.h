#pragma once

// The host's string: wide text plus a "translatable" flag (texts that must
// not go through the host's translation set it to false).

#include <cstdint>
#include <string>

class IPMStream;

class PMString {
public:
    enum TranslationCode { kTranslateDuringCall, kDontTranslateDuringCall };

    PMString() = default;
    // From UTF-8 text.
    PMString(const char* text, TranslationCode code = kTranslateDuringCall);
    PMString(const std::wstring& text, TranslationCode code = kTranslateDuringCall);

    void SetTranslatable(bool translatable) { fTranslatable = translatable; }
    bool GetTranslatable() const { return fTranslatable; }

    const std::wstring& GetWideString() const { return fText; }
    std::string GetUTF8String() const;
    std::u16string GetUTF16String() const;
    void SetUTF16String(const std::u16string& units);

    bool IsEmpty() const { return fText.empty(); }
    int32_t CharCount() const { return static_cast<int32_t>(fText.size()); }
    void Clear() { fText.clear(); }

    void Append(const PMString& other) { fText += other.fText; }
    void Append(const std::wstring& text) { fText += text; }
    void AppendNumber(int32_t value);
    // A real with `precision` digits after the point; precision -1 gives the
    // shortest text that reads back as the same value, without exponent and
    // without trailing zeros (50.0 gives "50").
    void AppendNumber(double value, int32_t precision);

    // The text as UTF-16 code units (the translatable flag is not stored).
    void ReadWrite(IPMStream* stream);

    friend bool operator==(const PMString& a, const PMString& b) { return a.fText == b.fText; }

private:
    std::wstring fText;
    bool fTranslatable = true;
};

// Conversions at the host's byte boundaries (invalid input becomes U+FFFD).
std::wstring HostWideFromUTF8(const std::string& text);
std::string HostUTF8FromWide(const std::wstring& text);
std::u16string HostUTF16FromWide(const std::wstring& text);
std::wstring HostWideFromUTF16(const std::u16string& units);

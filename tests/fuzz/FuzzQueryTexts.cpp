// The texts of stored queries that come from outside: operands of a
// definition line (parameter placeholders, the selection, literals) as the
// server sends them, and parameter texts kept from an earlier run, given to
// every kind of parameter editor. Whatever the text, a placeholder's number
// is 0 or what the rest of the text reads as, the pieces of a parameter
// text hold no separator and are never empty, and every editor keeps
// answering texts of its own form.

#include "ArdoQuery.h"
#include "ArdoQueryNumbers.h"
#include "ArdoQueryParameter.h"
#include "FuzzSupport.h"
#include "TwUTF8Conv.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "query texts: %s\n", what);
        std::abort();
    }
}

bool IsHexColour(const std::wstring& text)
{
    if (text.size() != 6)
        return false;
    for (wchar_t c : text)
        if (!((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F')))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::Init();
    const std::wstring text = TwUTF8Conv::Wide(std::string(reinterpret_cast<const char*>(data), size));

    bool vFlag = false;
    const int number = ArdoQuery::PlaceholderNumber(text, vFlag);
    if (number != 0) {
        int read = 0;
        Check(ArdoQueryNumbers::ReadInt(text.substr(vFlag ? 2 : 1), read) && read == number, "placeholder number");
    }

    for (const std::wstring& piece : ArdoQueryNumbers::SplitNonEmpty(text, L',')) {
        Check(!piece.empty(), "empty piece");
        Check(piece.find(L',') == std::wstring::npos, "separator in a piece");
    }
    int64_t wide = 0;
    (void)ArdoQueryNumbers::ReadInt64(text, wide);
    double decimal = 0;
    (void)ArdoQueryNumbers::ReadDouble(text, decimal);

    std::unique_ptr<ArdoQueryParameter> editors[] = {
        std::make_unique<ArdoQueryParameterString>(L"a", 0),
        std::make_unique<ArdoQueryParameterInteger>(L"b", 0, 0, 2147483647.0, 1),
        std::make_unique<ArdoQueryParameterChoice>(L"c", 1),
        std::make_unique<ArdoQueryParameterBool>(L"d", 0),
        std::make_unique<ArdoQueryParameterDate>(L"e", 0),
        std::make_unique<ArdoQueryParameterDouble>(L"f", 0, 0, 1e308, 0.5),
        std::make_unique<ArdoQueryParameterColour>(L"g", 0),
    };
    static_cast<ArdoQueryParameterChoice*>(editors[2].get())->AddChoice(3, L"Three");
    for (const auto& editor : editors) {
        editor->SetValueText(text);
        const std::unique_ptr<ArdoQueryParameter> copy(editor->Clone());
        Check(copy->GetValueText() == editor->GetValueText(), "copied value");
        Check(copy->GetDisplayText() == editor->GetDisplayText(), "copied display");
    }
    const std::wstring yesNo = editors[3]->GetValueText();
    Check(yesNo == L"0" || yesNo == L"1", "yes or no");
    const std::wstring colour = editors[6]->GetDisplayText();
    Check(colour.empty() || IsHexColour(colour), "colour digits");
    return 0;
}

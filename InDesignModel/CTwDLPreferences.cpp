/*
 * Compares, stores and streams the preference values. Same and Xfer are overloaded for the four
 * value types, so Change and ReadWrite can treat every field alike. ReadWrite walks a table whose
 * entries pair a member pointer with a fallback, and the table's order alone fixes the stored
 * layout.
 */
#include "CTwDLPreferences.h"

#include "IPMStream.h"
#include "ImplementationRegistry.h"

#include <cmath>
#include <variant>

namespace {

constexpr double kRealTolerance = 1e-8;

bool Same(bool a, bool b) { return a == b; }
bool Same(int32_t a, int32_t b) { return a == b; }
// The tolerance is absolute: 1.0 and 1.000000001 differ by 1e-9 and count as equal, 1.0 and
// 1.0000001 do not.
bool Same(double a, double b) { return std::fabs(a - b) < kRealTolerance; }
bool Same(const CTwDLPreferences::Colour& a, const CTwDLPreferences::Colour& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (!Same(a[i], b[i]))
            return false;
    return true;
}

void Xfer(IPMStream* stream, bool& value) { stream->XferBool(value); }
void Xfer(IPMStream* stream, int32_t& value) { stream->XferInt32(value); }
void Xfer(IPMStream* stream, double& value) { stream->XferReal(value); }
void Xfer(IPMStream* stream, CTwDLPreferences::Colour& value)
{
    for (double& component : value)
        stream->XferReal(component);
}

}  // namespace

// The stored form: the fields in stored order, each with the value it takes
// when older data ends before it (the first field is always stored).
struct TwDLPreferenceFields {
    using P = CTwDLPreferences;
    using Member = std::variant<bool P::*, int32_t P::*, double P::*, P::Colour P::*>;
    using Value = std::variant<bool, int32_t, double, P::Colour>;
    struct Field {
        Member member;
        Value missing;
    };

    static const Field* Begin() { return kFields; }
    static const Field* End() { return kFields + std::size(kFields); }

    // Position is the only key to a stored value, so new fields may only go at the end; inserting
    // or swapping entries would shift what existing data is read into. Each fallback needs exactly
    // its member's type, since std::get throws on a mismatch.
    static constexpr Field kFields[] = {
        {&P::fTagHilited, true},
        {&P::fContinueTag, false},
        {&P::fShowUntaggedText, false},
        {&P::fShowRedPage, false},
        {&P::fShowAnnotLayer, true},
        {&P::fSpareFlagA, false},
        {&P::fSpareFlagB, false},
        {&P::fAnnotFontSize, 12.0},
        {&P::fAnnotLineWidth, 1.0},
        {&P::fAnnotColour1, P::Colour{0, 0, 0, 1}},
        {&P::fAnnotColour2, P::Colour{1, 1, 1, 1}},
        {&P::fShowInsertionPoints, false},
        {&P::fAnnotColour3, P::Colour{0, 0, 0, 1}},
        {&P::fShowAutotagLayer, false},
        {&P::fAutotagFlag, false},
        {&P::fAutotagNumber1, int32_t{1}},
        {&P::fAutotagColour, P::Colour{0, 1, 0, 0.12}},
        {&P::fAutotagNumber2, int32_t{1}},
    };
};

template <typename T>
void CTwDLPreferences::Change(T& field, const T& value)
{
    if (Same(field, value))
        return;
    // PreDirty has to come before the assignment, while the old value is still there to be
    // captured.
    PreDirty();
    field = value;
}

// The setters are inline in the header but the template body is here, so other translation units
// link against these instantiations.
template void CTwDLPreferences::Change(bool&, const bool&);
template void CTwDLPreferences::Change(int32_t&, const int32_t&);
template void CTwDLPreferences::Change(double&, const double&);
template void CTwDLPreferences::Change(Colour&, const Colour&);

void CTwDLPreferences::Get(const Colour& c, double& r, double& g, double& b, double& a)
{
    r = c[0];
    g = c[1];
    b = c[2];
    a = c[3];
}

void CTwDLPreferences::ReadWrite(IPMStream* stream, ImplementationID)
{
    // A field that the data lacks, or that is cut short, takes its value
    // for missing data.
    const auto ended = [stream] {
        return stream->IsReading() && stream->GetStreamState() != IPMStream::kStreamStateGood;
    };
    for (const auto* field = TwDLPreferenceFields::Begin(); field != TwDLPreferenceFields::End(); ++field) {
        std::visit(
            [&](auto member) {
                auto& value = this->*member;
                using T = std::remove_reference_t<decltype(value)>;
                if (!ended())
                    Xfer(stream, value);
                // Tested again after the transfer: if data stops inside fAutotagColour, the partly
                // read colour becomes 0, 1, 0, 0.12, and fAutotagNumber2 then gets 1 without a
                // read. When writing, ended() is false and no fallback applies.
                if (ended())
                    value = std::get<T>(field->missing);
            },
            field->member);
    }
}

CREATE_PERSIST_PMINTERFACE(CTwDLPreferences, kTwDLPreferencesImpl.Get());

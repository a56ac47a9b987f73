#pragma once

// The value routines the table and cell attributes share: the kinds of
// field with their writers and readers, the stroke value and the gradient.

#include "TwAttrValues.h"
#include "TwAttributes.h"

#include "ITableModel.h"

#include <vector>

enum class TwTableField {
    kInt,     // a 32-bit integer
    kFlag,    // written 1 or 0, read as an integer (0 false)
    kReal,
    kColor,   // two tokens: the swatch UID and its colour text (not read)
    kUID,
    kStroke,  // two tokens: the stroke type's two integers
    kNumber,  // an integer
};
struct TwTableFieldRow {
    TwTableField kind;
    uint32_t hostClass;
};

// The value interface of a kind.
PMIID TwTableFieldInterface(TwTableField kind);
// The text of one field from a host attribute (empty without one); a colour
// is "UID:colour text".
std::wstring TwTableFieldText(const TwAttributes& owner, TwTableField kind, IPMUnknown* attribute);
// Takes the field's tokens from the front and adds its attribute to the
// list; nothing when no token is left or the host cannot make one. A
// colour UID of -1 adds the attribute without a value. Throws
// std::bad_cast for a token that is no number.
void TwReadTableField(TwFieldReader& tokens, const TwTableFieldRow& field, AttributeBossList& list);
// The attribute holding the field's value; null when the host cannot make
// one. Throws std::bad_cast.
IPMUnknown* TwNewTableAttribute(TwTableField kind, uint32_t hostClass, const std::wstring& first,
                                const std::wstring& second = std::wstring());

// A stroke value: weight, type (two integers), colour (UID and text), tint,
// overprint, gap colour (UID and text), gap tint, gap overprint.
struct TwStrokeValue {
    double weight = 0;
    int32_t typeFirst = 0;
    int32_t typeSecond = 0;
    int32_t color = 0;
    std::wstring colorText;
    double tint = 0;
    bool overprint = false;
    int32_t gapColor = 0;
    std::wstring gapColorText;
    double gapTint = 0;
    bool gapOverprint = false;
};
// The eight host classes of a stroke value, in the order above.
struct TwStrokeClasses {
    uint32_t weight, type, color, tint, overprint, gapColor, gapTint, gapOverprint;
};
// The eight fields of a stroke value, in its order.
std::vector<TwTableFieldRow> TwStrokeFieldRows(const TwStrokeClasses& classes);
// Reads the eleven tokens (flags true only for "1"); false when the value
// has fewer. Throws std::bad_cast.
bool TwParseStrokeValue(const std::wstring& value, TwStrokeValue& stroke);
// The eight attributes of a stroke value; false (and the list as it was)
// when the host cannot make one.
bool TwAddStrokeAttributes(const TwStrokeValue& stroke, const TwStrokeClasses& classes, AttributeBossList& list);

// The six reals of a gradient: centre, then the four values.
std::wstring TwGradientText(const ITableAttrGradient& gradient);
// Takes six tokens and adds the gradient; nothing when fewer are left.
void TwReadGradient(TwFieldReader& tokens, uint32_t hostClass, AttributeBossList& list);

#pragma once

// The report of a text attribute (on the attribute's own class): what kind
// of attribute it is, the adornments it asks to have drawn on the runs that
// carry it, and its description in the user interface. The text utilities
// (ITextUtils) collect them for a run of a story.

#include "HostIds.h"
#include "IPMUnknown.h"
#include "PMString.h"

#include <vector>

inline constexpr PMIID IID_IATTRREPORT{0x7F0095};

// An adornment a run asks for: the adornment's class and the attribute class
// that asked.
struct TextAdornmentRequest {
    ClassID adornment;
    ClassID attributeClass;
    friend bool operator==(const TextAdornmentRequest&, const TextAdornmentRequest&) = default;
};

// The drawing style of a run being composed: attributes add adornments.
class ITextAdornmentStyle {
public:
    // `data` is the adornment's data (may be null; not kept).
    virtual void AddTextAdornment(ClassID adornment, ClassID attributeClass, IPMUnknown* data) = 0;

protected:
    ~ITextAdornmentStyle() = default;
};

class IAttrReport : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IATTRREPORT;
    virtual bool IsParagraphAttribute() const = 0;
    virtual bool IsCharacterAttribute() const = 0;
    virtual bool IsTableAttribute() const = 0;
    virtual bool IsHiddenAttribute() const = 0;
    // The order among the adornments of a run (lower first).
    virtual int32_t GetAdornmentPriority() const = 0;
    virtual void AddAdornment(ITextAdornmentStyle* style) = 0;
    // Appends the attribute's description to the text.
    virtual void AppendDescription(PMString& description) const = 0;
};

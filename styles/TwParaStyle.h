#pragma once

// The paragraph style: the paragraph attributes, with the paragraph style's
// name ("PSTYLENAME") written first and applied by name.

#include "TwNamedStyle.h"

class TwParaStyle : public TwNamedStyle {
public:
    explicit TwParaStyle(IDocument* source);
    virtual void ApplyStyleByName(int32_t start, int32_t length);
};

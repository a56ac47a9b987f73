#pragma once

// The application's main window (interface 0x112 on the application): its
// handle, a 32-bit value that callers widen with its sign.

#include "IPMUnknown.h"

#include <cstdint>

inline constexpr PMIID IID_IMAINWINDOW{0x112};

class IMainWindow : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IMAINWINDOW;
    virtual int32_t GetMainWindowHandle() const = 0;
};

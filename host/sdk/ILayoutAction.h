#pragma once

// A plug-in's hook on the layout's selection actions: a boss offering
// kLayoutActionService (the host's provider, kLayoutActionProviderImpl)
// with an ILayoutAction. Edit > Deselect All calls DeselectAll of every
// layout action with the spread the front layout view shows, after the
// host has emptied its own selection.

#include "IPMUnknown.h"
#include "UIDRef.h"

inline constexpr PMIID IID_ILAYOUTACTION{0x7F0DE0};
inline constexpr ServiceID kLayoutActionService{0x7F0DE1};
inline constexpr ImplementationID kLayoutActionProviderImpl{0x7F0DE2};

class ILayoutAction : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ILAYOUTACTION;

    // Everything on the spread was deselected.
    virtual void DeselectAll(const UIDRef& spread) = 0;
    // Everything on the spread was selected.
    virtual void SelectAll(const UIDRef& spread) = 0;
};

#pragma once

// Text adornments: drawing that goes with the composed text on screen.
//
// While the host draws a text frame's column in a view it hands each wax
// run (a stretch of one line in one attribute run) to the adornments that
// run asks for (the IAttrReport of its attributes names their classes; the
// class carries ITextAdornment) and to every global adornment (services
// kGlobalTextAdornmentService whose boss carries IGlobalTextAdornment) that
// is active for the frame. A run's adornments draw in the order of their
// priorities, the lowest first; those with a priority below 0 draw behind
// the run's text, the others over it. Printing, PDF export and snapshots
// draw no adornments.

#include "HostGeometry.h"
#include "HostIds.h"
#include "IPMUnknown.h"
#include "UIDRef.h"

#include <cstdint>

class GraphicsData;
class ITextModel;

inline constexpr PMIID IID_ITEXTADORNMENT{0x7F0D10};
inline constexpr PMIID IID_IGLOBALTEXTADORNMENT{0x7F0D11};
inline constexpr ServiceID kGlobalTextAdornmentService{525};

// Draw flags of adornments besides kDrawFlagPrinting (IDrwEvtHandler.h):
// a drawing in which adornments are left out as well.
inline constexpr int32_t kDrawFlagNoAdornments = 0x1000;

// The segment of a composed line (interface 0x24C of a wax line): its top
// and height in the drawing's coordinates.
struct PMLineSeg {
    PMReal top = 0;
    PMReal height = 0;
    PMReal Bottom() const { return top + height; }
};

// A composed line.
class IWaxLine {
public:
    // The story the line shows (referenced); null when gone.
    virtual ITextModel* QueryTextModel() const = 0;
    // Interface 0x24C: null when the line has no segment.
    virtual const PMLineSeg* GetLineSeg() const = 0;

protected:
    ~IWaxLine() = default;
};

// The glyphs of a run: one per character, the glyph ID -1 standing for a
// character that shows none (a paragraph return), with their advances.
class IWaxGlyphs {
public:
    virtual int32_t GetGlyphCount() const = 0;
    virtual const int32_t* GetGlyphIDs() const = 0;
    virtual const PMReal* GetGlyphWidths() const = 0;
    // The advance of every glyph together.
    virtual PMReal GetTotalWidth() const = 0;
    // Where the glyph starts, from the run's x position.
    virtual PMReal GetXOffset(int32_t glyph) const = 0;
    // Interface 0x2AA: the run's top and bottom; false when it has none.
    virtual bool GetSegment(PMReal& top, PMReal& bottom) const = 0;

protected:
    ~IWaxGlyphs() = default;
};

// Interface 0xB308 of a run that shows an inline object: whether it is one,
// and the inline (the owned item) and the page item it holds.
class IWaxInlineRun {
public:
    virtual bool IsInlineObject() const = 0;
    virtual UIDRef GetInline() const = 0;
    virtual UIDRef GetInlineContent() const = 0;

protected:
    ~IWaxInlineRun() = default;
};

// A wax run: characters of one line that share their attributes.
class IWaxRun {
public:
    // Where the run starts on its line.
    virtual PMReal GetXPosition() const = 0;
    // The story index of its first character and its character count.
    virtual int32_t TextIndex() const = 0;
    virtual int32_t GetCharCount() const = 0;
    virtual const IWaxLine* GetWaxLine() const = 0;
    virtual const IWaxGlyphs* GetGlyphs() const = 0;
    // Interface 0xB308, null for runs of plain text.
    virtual const IWaxInlineRun* GetInlineRun() const = 0;

protected:
    ~IWaxRun() = default;
};

// An adornment that runs ask for (on the class an attribute report names).
class ITextAdornment : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITEXTADORNMENT;
    virtual int32_t GetDrawPriority() const = 0;
    // `gd` holds the port (the spread's coordinates); `flags` the drawing's
    // flags.
    virtual void Draw(GraphicsData* gd, int32_t flags, const IWaxRun* run) = 0;
};

// An adornment of every run of the frames it is active for.
class IGlobalTextAdornment : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IGLOBALTEXTADORNMENT;
    virtual int32_t GetDrawPriority() const = 0;
    // The text frame (its multi-column item) about to be drawn.
    virtual bool IsActiveFor(const UIDRef& textFrame) const = 0;
    virtual void Draw(GraphicsData* gd, int32_t flags, const IWaxRun* run) = 0;
};

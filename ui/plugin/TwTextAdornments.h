#pragma once

// The editorial state of text on screen, as host text adornments:
// - CTwDLTextAdornment (0x186219, on the tag adornment's class) draws red
//   brackets at the start and the end of each tagged stretch of text;
// - ArdoInsPointAdornment (0x186286) draws a red pin at each insertion
//   point;
// - ArdoGlobalTextAdornment (0x18623E, with its service provider
//   ArdoGTAServiceProvider, 0x18623D) fills a rectangle of the login's
//   adornment colour behind the untagged text of page documents.
// Each follows its tag-display preference; none draws while printing or
// writing PDF.

#include "IK2ServiceRegistry.h"
#include "ITextAdornment.h"

class IAttributeStrand;
class ITextModel;

class CTwDLTextAdornment final : public CPMUnknown<ITextAdornment> {
public:
    explicit CTwDLTextAdornment(IPMUnknown* boss) : CPMUnknown<ITextAdornment>(boss) {}

    int32_t GetDrawPriority() const override { return -1073741824 - 32768; }
    void Draw(GraphicsData* gd, int32_t flags, const IWaxRun* run) override;

    // A tagged stretch of a story: [start, end).
    struct Range {
        int32_t start = 0;
        int32_t end = 1;
    };
    // The stretch tagged like the text at `start` (a run of `count`
    // characters), reaching over neighbouring attribute runs of exactly the
    // same tag; false when that text is not tagged.
    static bool FindTagRange(const ITextModel& text, int32_t start, int32_t count, Range& range);
    // Whether the run starts (or ends) its tagged stretch; a run that ends
    // the story always ends one.
    static bool IsRangeBoundary(const IWaxRun& run, bool atStart);

private:
    static void DrawBrackets(GraphicsData* gd, const IWaxRun& run, bool isStart, bool isEnd);
};

class ArdoInsPointAdornment final : public CPMUnknown<ITextAdornment> {
public:
    explicit ArdoInsPointAdornment(IPMUnknown* boss) : CPMUnknown<ITextAdornment>(boss) {}

    int32_t GetDrawPriority() const override { return -1073741824 - 32768; }
    void Draw(GraphicsData* gd, int32_t flags, const IWaxRun* run) override;

private:
    static void DrawPin(GraphicsData* gd, const IWaxRun& run);
};

class ArdoGTAServiceProvider final : public CServiceProvider {
public:
    explicit ArdoGTAServiceProvider(IPMUnknown* boss) : CServiceProvider(boss) {}
    void GetName(PMString* name) override;
    ServiceID GetServiceID() override { return kGlobalTextAdornmentService; }
};

class ArdoGlobalTextAdornment final : public CPMUnknown<IGlobalTextAdornment> {
public:
    explicit ArdoGlobalTextAdornment(IPMUnknown* boss) : CPMUnknown<IGlobalTextAdornment>(boss) {}

    int32_t GetDrawPriority() const override { return -1073741824; }
    // Page documents (type 1) while untagged text is to be shown.
    bool IsActiveFor(const UIDRef& textFrame) const override;
    void Draw(GraphicsData* gd, int32_t flags, const IWaxRun* run) override;

    // The run's text is tagged to an object (a tag with an object id).
    static bool IsRunTagged(const IWaxRun& run);
};

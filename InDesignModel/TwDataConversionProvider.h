#pragma once

// How documents saved with format 5.1 of ArdoModel's data are converted to
// 5.2: one conversion, and which implementations' data take part in it.
// The host asks these questions when it opens an older document.

#include <cstdint>

class TwDataConversionProvider {
public:
    struct Format {
        int32_t major;
        int32_t minor;
        uint32_t plugin;
        friend bool operator==(const Format&, const Format&) = default;
    };
    // The answer that leaves the decision to the host's base behaviour.
    static constexpr int32_t kBaseAnswer = -1;
    static constexpr int32_t kConvert = 2;

    virtual ~TwDataConversionProvider() = default;

    int32_t CountConversions() const { return 1; }
    // False for an index other than 0.
    bool GetConversion(int32_t index, Format& from, Format& to) const;
    // kConvert for the page data and the two implementations of the older
    // format that no plug-in registers any more; kBaseAnswer for the rest.
    int32_t ShouldConvertImplementation(uint32_t implementationId) const;
};

#pragma once

// What new autotag regions and the autotag panel start from: columns or
// rows, cell count, order number and colour, kept in the session's
// preferences (ArdoModel). The colour is kept both as four components
// (0 to 1) and packed ARGB for the panel's swatch (each byte the component
// times 255, truncated).

#include <cstdint>

class ArdoAutotagDefaultValues {
public:
    // Made and loaded from the preferences on first use.
    static ArdoAutotagDefaultValues& GetInstance();
    virtual ~ArdoAutotagDefaultValues() = default;

    // From the session's preferences; the values stay without them.
    void Load();
    // Into the session's preferences (each value that differs).
    void Save();

    bool GetColumns() const { return fColumns; }
    int32_t GetCellCount() const { return fCellCount; }
    int32_t GetOrderNumber() const { return fOrderNumber; }
    double GetRed() const { return fRed; }
    double GetGreen() const { return fGreen; }
    double GetBlue() const { return fBlue; }
    double GetOpacity() const { return fOpacity; }
    uint32_t GetColour() const { return fColour; }

    void SetColumns(bool columns) { fColumns = columns; }
    void SetCellCount(int32_t count) { fCellCount = count; }
    void SetOrderNumber(int32_t number) { fOrderNumber = number; }
    // The packed colour, and the components from its bytes.
    void SetColour(uint32_t argb);

protected:
    ArdoAutotagDefaultValues() = default;

private:
    bool fColumns = false;
    int32_t fCellCount = 1;
    int32_t fOrderNumber = 1;
    double fRed = 0;
    double fGreen = 0;
    double fBlue = 0;
    double fOpacity = 1.0;
    uint32_t fColour = 0xFF000000;
};

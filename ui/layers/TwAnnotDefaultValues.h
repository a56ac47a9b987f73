#pragma once

// The defaults of new annotations: line width, font size and the line,
// background and text colours, kept in the session's preferences (ArdoModel)
// and changed there through its undoable command. A colour is kept both as
// four components (0 to 1) and packed ARGB (each byte the component times
// 255, truncated).

#include <array>
#include <cstdint>
#include <memory>

class TwAnnotDefaultValues;

// Where the defaults are loaded from and saved to.
class TwAnnotDefaultValuesImplement {
public:
    virtual ~TwAnnotDefaultValuesImplement() = default;
    virtual void Load(TwAnnotDefaultValues& defaults) = 0;
    virtual void Save(TwAnnotDefaultValues& defaults) = 0;
};

// The session's preferences.
class TwAnnotDefaultValuesInDesignImpl final : public TwAnnotDefaultValuesImplement {
public:
    void Load(TwAnnotDefaultValues& defaults) override;
    // Through the command that sets the defaults (nothing when it cannot be
    // made).
    void Save(TwAnnotDefaultValues& defaults) override;
};

class TwAnnotDefaultValues {
public:
    using Colour = std::array<double, 4>;

    // Made and loaded on first use.
    static TwAnnotDefaultValues& GetInstance();
    virtual ~TwAnnotDefaultValues() = default;

    void Load();
    void Save();

    void SetLineWidth(double width, bool save);
    void SetFontSize(double size, bool save);
    void SetLineColour(double red, double green, double blue, double alpha, bool save);
    void SetLineColour(uint32_t argb, bool save);
    void SetBackgroundColour(double red, double green, double blue, double alpha, bool save);
    void SetBackgroundColour(uint32_t argb, bool save);
    void SetTextColour(double red, double green, double blue, double alpha, bool save);
    void SetTextColour(uint32_t argb, bool save);

    double GetLineWidth() const { return fLineWidth; }
    double GetFontSize() const { return fFontSize; }
    const Colour& GetLineColour() const { return fLine.components; }
    const Colour& GetBackgroundColour() const { return fBackground.components; }
    const Colour& GetTextColour() const { return fText.components; }
    uint32_t GetPackedLineColour() const { return fLine.packed; }
    uint32_t GetPackedBackgroundColour() const { return fBackground.packed; }
    uint32_t GetPackedTextColour() const { return fText.packed; }

    static uint32_t Pack(const Colour& colour);
    static Colour Unpack(uint32_t argb);

protected:
    // With the values of a fresh session and the session's storage.
    TwAnnotDefaultValues();

private:
    struct Both {
        Colour components;
        uint32_t packed;
        void Set(const Colour& colour);
        void Set(uint32_t argb);
    };
    void Saved(bool save);
    template <class Value>
    void Store(Both& colour, Value value, bool save)
    {
        colour.Set(value);
        Saved(save);
    }

    std::unique_ptr<TwAnnotDefaultValuesImplement> fStorage;
    double fLineWidth = 1.0;
    double fFontSize = 12.0;
    Both fLine;
    Both fBackground;
    Both fText;
};

/*
 * Holds the settings in memory and sends changes down one path: each setter hands its field and
 * the new value to Change, which ignores a value equal to the stored one and otherwise calls
 * PreDirty before storing it. Getters read the fields directly. ReadWrite goes by the table in
 * TwDLPreferenceFields, so a new persistent field needs an entry there as well as a member here.
 */
#pragma once

// The tag-display preferences, persistent with the session's workspace (and
// the data of the preference commands). The stored form has no version:
// eighteen fields in a fixed order, and data written by older builds, which
// ends early, gives the fields it lacks their values for missing data.

#include "CPMUnknown.h"
#include "ITwDLPreferences.h"

#include <array>

class IPMStream;

class CTwDLPreferences : public CPMUnknown<ITwDLPreferences> {
public:
    using Colour = std::array<double, 4>;  // red, green, blue, alpha

    explicit CTwDLPreferences(IPMUnknown* boss) : CPMUnknown<ITwDLPreferences>(boss) {}
    ~CTwDLPreferences() override = default;

    void SetTagHilited(bool on) override { Change(fTagHilited, on); }
    bool GetTagHilited() const override { return fTagHilited; }
    void SetContinueTag(bool on) override { Change(fContinueTag, on); }
    bool GetContinueTag() const override { return fContinueTag; }
    void SetShowUntaggedText(bool on) override { Change(fShowUntaggedText, on); }
    bool GetShowUntaggedText() const override { return fShowUntaggedText; }
    void SetShowRedPage(bool on) override { Change(fShowRedPage, on); }
    bool GetShowRedPage() const override { return fShowRedPage; }
    void SetShowAnnotLayer(bool on) override { Change(fShowAnnotLayer, on); }
    bool GetShowAnnotLayer() const override { return fShowAnnotLayer; }
    void SetSpareFlagA(bool on) override { Change(fSpareFlagA, on); }
    bool GetSpareFlagA() const override { return fSpareFlagA; }
    void SetSpareFlagB(bool on) override { Change(fSpareFlagB, on); }
    bool GetSpareFlagB() const override { return fSpareFlagB; }
    // A width within 1e-8 of the stored one is dropped, so the getter keeps returning the old
    // value.
    void SetAnnotLineWidth(double width) override { Change(fAnnotLineWidth, width); }
    double GetAnnotLineWidth() const override { return fAnnotLineWidth; }
    void SetAnnotFontSize(double size) override { Change(fAnnotFontSize, size); }
    double GetAnnotFontSize() const override { return fAnnotFontSize; }
    // The braces build a temporary Colour; Change deduces T from the field alone, since a braced
    // list takes no part in deduction.
    void SetAnnotColour1(double r, double g, double b, double a) override { Change(fAnnotColour1, {r, g, b, a}); }
    void GetAnnotColour1(double& r, double& g, double& b, double& a) const override { Get(fAnnotColour1, r, g, b, a); }
    void SetAnnotColour2(double r, double g, double b, double a) override { Change(fAnnotColour2, {r, g, b, a}); }
    void GetAnnotColour2(double& r, double& g, double& b, double& a) const override { Get(fAnnotColour2, r, g, b, a); }
    void SetAnnotColour3(double r, double g, double b, double a) override { Change(fAnnotColour3, {r, g, b, a}); }
    void GetAnnotColour3(double& r, double& g, double& b, double& a) const override { Get(fAnnotColour3, r, g, b, a); }
    void SetShowInsertionPoints(bool on) override { Change(fShowInsertionPoints, on); }
    bool GetShowInsertionPoints() const override { return fShowInsertionPoints; }
    void SetShowAutotagLayer(bool on) override { Change(fShowAutotagLayer, on); }
    bool GetShowAutotagLayer() const override { return fShowAutotagLayer; }
    void SetAutotagFlag(bool on) override { Change(fAutotagFlag, on); }
    bool GetAutotagFlag() const override { return fAutotagFlag; }
    void SetAutotagNumber1(int32_t value) override { Change(fAutotagNumber1, value); }
    int32_t GetAutotagNumber1() const override { return fAutotagNumber1; }
    void SetAutotagColour(double r, double g, double b, double a) override { Change(fAutotagColour, {r, g, b, a}); }
    void GetAutotagColour(double& r, double& g, double& b, double& a) const override { Get(fAutotagColour, r, g, b, a); }
    void SetAutotagNumber2(int32_t value) override { Change(fAutotagNumber2, value); }
    int32_t GetAutotagNumber2() const override { return fAutotagNumber2; }

    // The stream's mode decides between reading and writing. Reading sets the fields directly,
    // without Change and its PreDirty.
    void ReadWrite(IPMStream* stream, ImplementationID id);

private:
    // Instantiated in the .cpp for bool, int32_t, double and Colour; a setter for another field
    // type needs its own instantiation there or it will not link.
    template <typename T>
    void Change(T& field, const T& value);
    static void Get(const Colour& c, double& r, double& g, double& b, double& a);

    // The table forms pointers to the private members below, which takes friendship.
    friend struct TwDLPreferenceFields;

    // These initial values hold for an object nothing has been read into. Data that ends early
    // takes the table's fallbacks instead, and the two differ for fSpareFlagA and
    // fShowAutotagLayer.
    bool fTagHilited = true;
    bool fContinueTag = false;
    bool fShowUntaggedText = false;
    bool fShowRedPage = false;
    bool fShowAnnotLayer = true;
    bool fSpareFlagA = true;
    bool fSpareFlagB = false;
    // Declared before the font size but stored after it; the order of these declarations does not
    // affect the stored form.
    double fAnnotLineWidth = 1.0;
    double fAnnotFontSize = 12.0;
    Colour fAnnotColour1{0, 0, 0, 1};
    Colour fAnnotColour2{1, 1, 1, 1};
    Colour fAnnotColour3{0, 0, 0, 1};
    bool fShowInsertionPoints = false;
    bool fShowAutotagLayer = true;
    bool fAutotagFlag = false;
    int32_t fAutotagNumber1 = 1;
    Colour fAutotagColour{0, 1, 0, 0.12};
    int32_t fAutotagNumber2 = 1;
};

#pragma once

// The tag-display preferences (interface 0xC1A09 on the session's
// workspace, and the data of the eight commands that change them): how
// tagged text and the plug-ins' layers are shown, and the defaults of new
// annotations and autotag shapes. Setters change a value only when it
// differs (reals by 1e-8 or more) and make the object dirty then.

#include "IPMUnknown.h"
#include "TwModelIDs.h"

#include <cstdint>

class ITwDLPreferences : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITWDLPREFERENCES;

    virtual void SetTagHilited(bool on) = 0;
    virtual bool GetTagHilited() const = 0;
    virtual void SetContinueTag(bool on) = 0;
    virtual bool GetContinueTag() const = 0;
    virtual void SetShowUntaggedText(bool on) = 0;
    virtual bool GetShowUntaggedText() const = 0;
    virtual void SetShowRedPage(bool on) = 0;
    virtual bool GetShowRedPage() const = 0;
    virtual void SetShowAnnotLayer(bool on) = 0;
    virtual bool GetShowAnnotLayer() const = 0;
    virtual void SetSpareFlagA(bool on) = 0;
    virtual bool GetSpareFlagA() const = 0;
    virtual void SetSpareFlagB(bool on) = 0;
    virtual bool GetSpareFlagB() const = 0;
    virtual void SetAnnotLineWidth(double width) = 0;
    virtual double GetAnnotLineWidth() const = 0;
    virtual void SetAnnotFontSize(double size) = 0;
    virtual double GetAnnotFontSize() const = 0;
    virtual void SetAnnotColour1(double red, double green, double blue, double alpha) = 0;
    virtual void GetAnnotColour1(double& red, double& green, double& blue, double& alpha) const = 0;
    virtual void SetAnnotColour2(double red, double green, double blue, double alpha) = 0;
    virtual void GetAnnotColour2(double& red, double& green, double& blue, double& alpha) const = 0;
    virtual void SetAnnotColour3(double red, double green, double blue, double alpha) = 0;
    virtual void GetAnnotColour3(double& red, double& green, double& blue, double& alpha) const = 0;
    virtual void SetShowInsertionPoints(bool on) = 0;
    virtual bool GetShowInsertionPoints() const = 0;
    virtual void SetShowAutotagLayer(bool on) = 0;
    virtual bool GetShowAutotagLayer() const = 0;
    virtual void SetAutotagFlag(bool on) = 0;
    virtual bool GetAutotagFlag() const = 0;
    virtual void SetAutotagNumber1(int32_t value) = 0;
    virtual int32_t GetAutotagNumber1() const = 0;
    virtual void SetAutotagColour(double red, double green, double blue, double alpha) = 0;
    virtual void GetAutotagColour(double& red, double& green, double& blue, double& alpha) const = 0;
    virtual void SetAutotagNumber2(int32_t value) = 0;
    virtual int32_t GetAutotagNumber2() const = 0;
};

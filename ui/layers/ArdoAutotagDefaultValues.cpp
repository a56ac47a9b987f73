/*
 * Copies the autotag defaults between one process-wide object and the session's preferences.
 * GetInstance loads them once; the setters change only the object, so a change lasts beyond the
 * session's memory only after Save.
 */
#include "ArdoAutotagDefaultValues.h"

#include "ITwDLPreferences.h"
#include "InterfacePtr.h"
#include "TwAnnotDefaultValues.h"
#include "TwOxHostUtils.h"

#include <mutex>

ArdoAutotagDefaultValues& ArdoAutotagDefaultValues::GetInstance()
{
    // The base constructor is protected, so this local type is what allows the static object to be
    // created.
    struct Made : ArdoAutotagDefaultValues {};
    static Made instance;
    static std::once_flag loaded;
    std::call_once(loaded, [] { instance.Load(); });
    return instance;
}

void ArdoAutotagDefaultValues::Load()
{
    InterfacePtr<ITwDLPreferences> preferences(TwQuerySessionInterface<ITwDLPreferences>());
    if (!preferences)
        return;
    fColumns = preferences->GetAutotagFlag();
    fCellCount = preferences->GetAutotagNumber1();
    preferences->GetAutotagColour(fRed, fGreen, fBlue, fOpacity);
    fOrderNumber = preferences->GetAutotagNumber2();
    fColour = TwAnnotDefaultValues::Pack({fRed, fGreen, fBlue, fOpacity});
}

void ArdoAutotagDefaultValues::Save()
{
    InterfacePtr<ITwDLPreferences> preferences(TwQuerySessionInterface<ITwDLPreferences>());
    if (!preferences)
        return;
    preferences->SetAutotagFlag(fColumns);
    preferences->SetAutotagNumber1(fCellCount);
    preferences->SetAutotagColour(fRed, fGreen, fBlue, fOpacity);
    preferences->SetAutotagNumber2(fOrderNumber);
}

void ArdoAutotagDefaultValues::SetColour(uint32_t argb)
{
    // The packed value is kept as given and not rebuilt from the components, which would risk a
    // truncated byte.
    fColour = argb;
    const TwAnnotDefaultValues::Colour c = TwAnnotDefaultValues::Unpack(argb);
    fRed = c[0];
    fGreen = c[1];
    fBlue = c[2];
    fOpacity = c[3];
}

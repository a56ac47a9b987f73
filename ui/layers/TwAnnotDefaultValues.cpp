/*
 * Holds one shared set of annotation defaults in memory and carries it to and from the session's
 * preferences. GetInstance loads the set once; after that the getters answer from memory, and a
 * setter reaches the preferences only when its save flag is true. Colour setters go through Both,
 * which renews the components and the packed value together so that they do not drift apart.
 */
#include "TwAnnotDefaultValues.h"

#include "ICommand.h"
#include "ISession.h"
#include "ITwDLPreferences.h"
#include "InterfacePtr.h"
#include "TwModelIDs.h"
#include "TwOxHostUtils.h"

#include <mutex>

namespace {

// The component must lie in 0 to 1; 0.5 gives 127.5 and is cut to 127.
uint8_t ChannelByte(double component) { return static_cast<uint8_t>(static_cast<int>(component * 255)); }

}  // namespace

uint32_t TwAnnotDefaultValues::Pack(const Colour& c)
{
    // Alpha comes last in the components but takes the top byte: opaque red {1, 0, 0, 1} packs to
    // 0xFFFF0000.
    return (uint32_t(ChannelByte(c[3])) << 24) | (uint32_t(ChannelByte(c[0])) << 16) | (uint32_t(ChannelByte(c[1])) << 8) | ChannelByte(c[2]);
}

TwAnnotDefaultValues::Colour TwAnnotDefaultValues::Unpack(uint32_t argb)
{
    return {((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
            ((argb >> 24) & 0xFF) / 255.0};
}

void TwAnnotDefaultValues::Both::Set(const Colour& colour)
{
    components = colour;
    packed = Pack(colour);
}

void TwAnnotDefaultValues::Both::Set(uint32_t argb)
{
    packed = argb;
    components = Unpack(argb);
}

TwAnnotDefaultValues::TwAnnotDefaultValues() : fStorage(std::make_unique<TwAnnotDefaultValuesInDesignImpl>())
{
    // These colours remain in force when Load finds no preferences.
    fLine.Set(Colour{0, 0, 0, 1});
    fBackground.Set(Colour{1, 1, 1, 1});
    fText.Set(Colour{0, 0, 0, 1});
}

TwAnnotDefaultValues& TwAnnotDefaultValues::GetInstance()
{
    // The constructor is protected, so a local derived type is needed to make the instance.
    // Loading is a separate step because it calls setters on the finished object; call_once makes
    // other threads wait until it is done.
    struct Made : TwAnnotDefaultValues {};
    static Made instance;
    static std::once_flag loaded;
    std::call_once(loaded, [] { instance.Load(); });
    return instance;
}

void TwAnnotDefaultValues::Load() { fStorage->Load(*this); }

void TwAnnotDefaultValues::Save() { fStorage->Save(*this); }

void TwAnnotDefaultValues::Saved(bool save)
{
    if (save)
        Save();
}

void TwAnnotDefaultValues::SetLineWidth(double width, bool save)
{
    fLineWidth = width;
    Saved(save);
}

void TwAnnotDefaultValues::SetFontSize(double size, bool save)
{
    fFontSize = size;
    Saved(save);
}

void TwAnnotDefaultValues::SetLineColour(double r, double g, double b, double a, bool save)
{
    Store(fLine, Colour{r, g, b, a}, save);
}

void TwAnnotDefaultValues::SetLineColour(uint32_t argb, bool save) { Store(fLine, argb, save); }

void TwAnnotDefaultValues::SetBackgroundColour(double r, double g, double b, double a, bool save)
{
    Store(fBackground, Colour{r, g, b, a}, save);
}

void TwAnnotDefaultValues::SetBackgroundColour(uint32_t argb, bool save) { Store(fBackground, argb, save); }

void TwAnnotDefaultValues::SetTextColour(double r, double g, double b, double a, bool save)
{
    Store(fText, Colour{r, g, b, a}, save);
}

void TwAnnotDefaultValues::SetTextColour(uint32_t argb, bool save) { Store(fText, argb, save); }

void TwAnnotDefaultValuesInDesignImpl::Load(TwAnnotDefaultValues& defaults)
{
    InterfacePtr<ITwDLPreferences> preferences(TwQuerySessionInterface<ITwDLPreferences>());
    if (!preferences)
        return;
    // The save flag must be false throughout: Save writes the whole set, so saving here would send
    // out colours that have not been loaded yet.
    defaults.SetLineWidth(preferences->GetAnnotLineWidth(), false);
    defaults.SetFontSize(preferences->GetAnnotFontSize(), false);
    double r = 0, g = 0, b = 0, a = 0;
    preferences->GetAnnotColour1(r, g, b, a);
    defaults.SetLineColour(r, g, b, a, false);
    preferences->GetAnnotColour2(r, g, b, a);
    defaults.SetBackgroundColour(r, g, b, a, false);
    preferences->GetAnnotColour3(r, g, b, a);
    defaults.SetTextColour(r, g, b, a, false);
}

void TwAnnotDefaultValuesInDesignImpl::Save(TwAnnotDefaultValues& defaults)
{
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kTwDLSetAnnotDefaultValuesCmdBoss));
    // This is the command's own copy of the preferences interface; the values filled in here take
    // effect when the command is processed.
    InterfacePtr<ITwDLPreferences> data(command, IID_ITWDLPREFERENCES);
    if (!command || !data)
        return;
    data->SetAnnotLineWidth(defaults.GetLineWidth());
    data->SetAnnotFontSize(defaults.GetFontSize());
    // Colours 1, 2 and 3 are line, background and text, the same pairing as in Load; both must
    // change together.
    const auto set = [&](void (ITwDLPreferences::*setter)(double, double, double, double),
                         const TwAnnotDefaultValues::Colour& c) { (data.get()->*setter)(c[0], c[1], c[2], c[3]); };
    set(&ITwDLPreferences::SetAnnotColour1, defaults.GetLineColour());
    set(&ITwDLPreferences::SetAnnotColour2, defaults.GetBackgroundColour());
    set(&ITwDLPreferences::SetAnnotColour3, defaults.GetTextColour());
    CmdUtils::ProcessCommand(command);
}

#pragma once

#include "PlugIn.h"

#include <memory>

namespace juce {
class LookAndFeel_V3;
}

// ArdoUI's single plug-in object. Load sets up what every other part of the
// plug-in relies on: the log, the XML library, the image library, the
// user-interface texts and JUCE with its look and feel; Unload takes them
// down again.
class TwPlugin : public PlugIn {
public:
    TwPlugin();
    ~TwPlugin() override;

    bool Load(IPMUnknown* host) override;
    bool Unload() override;

private:
    std::unique_ptr<juce::LookAndFeel_V3> fLookAndFeel;
};

#pragma once

// The host view of the import panel: it makes the panel, except in
// local-login mode, where the view stays empty.

#include "JuceView.h"

class ArdoImportView : public JuceView {
public:
    explicit ArdoImportView(IPMUnknown* boss) : JuceView(boss) {}
    JuceIDPanel* CreateComponent() override;
};

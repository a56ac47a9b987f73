#pragma once

// The import panel: one ArdoImportComponent filling the panel. The selection
// observer feeds the open panel the front document and its CE through the
// static operations, which do nothing while the panel is closed. The panel
// enables itself once start-up has completed, never in local-login mode.

#include "JuceIDPanel.h"
#include "TwPostInit.h"

#include <memory>

class ArdoImportComponent;
class DLDocument;

class ArdoImportPalette : public JuceIDPanel, public TwPostInit {
public:
    ArdoImportPalette();
    ~ArdoImportPalette() override;

    // The open panel, null while it is closed.
    static ArdoImportPalette* GetInstance();
    // Hands the document to the open panel's content.
    static void SetDocument(const DLDocument& document);
    // The open panel's list takes the CE's virtual paths, and the id is
    // remembered; without an open panel nothing changes.
    static void SetCEId(int ceId);
    // The CE id last given to an open panel (0 before any).
    static int GetCEId();

    ArdoImportComponent& GetComponent() { return *fComponent; }

    void PostInit() override;
    void resized() override;

private:
    std::unique_ptr<ArdoImportComponent> fComponent;
};

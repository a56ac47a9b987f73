#pragma once

// Replaces images placed from the asset store by the current version of
// their binary: the frames carry the binary's id in their data; each binary
// is downloaded once next to the document and every chosen frame relinked
// to the download. The user picks which items (all, the selection, the
// selection in the links panel) and which kind of image (all, EPS only).

#include "DLDocument.h"
#include "DLPageItem.h"
#include "TwJuceDialogComponent.h"

#include <vector>

class OxDocument;

class ArdoDAMUpdateDlg : public TwJuceDialogComponent, public juce::Button::Listener {
public:
    // Scopes and image types.
    enum { kSelectedItems = 1, kAllItems = 2, kLinksPanelSelection = 3 };
    enum { kEpsImages = 1, kAllTypes = 2 };

    ArdoDAMUpdateDlg();
    ~ArdoDAMUpdateDlg() override;

    int GetScope() const { return fScope; }
    int GetImageType() const { return fImageType; }
    void buttonClicked(juce::Button* button) override;

private:
    int fScope = kAllItems;
    int fImageType = kAllTypes;
    juce::GroupComponent fResources, fTypes;
    juce::ToggleButton fAll, fSelected, fLinks, fAllTypes, fEps;
    juce::TextButton fOk, fCancel;
};

class ArdoDAMImageUpdater {
public:
    explicit ArdoDAMImageUpdater(const OxDocument& document);

    // Asks for the scope and image type, then updates (nothing when the
    // dialog is not confirmed).
    void Run();
    // The update itself for the choices of the dialog.
    void Update(int scope, int imageType);

    // The page items behind the links selected in the host's Links panel,
    // in the panel's order (none when it shows another document).
    void GetLinksPanelItems(std::vector<DLPageItem>& items) const;

private:
    DLDocument fDocument;
};

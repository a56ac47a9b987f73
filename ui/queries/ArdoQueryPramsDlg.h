#pragma once
// The content of the modal dialog that asks a query's parameter values: a
// table of the parameters (label, value editor) and the buttons Ok (Return)
// and Cancel (Escape). The values go straight into the editors; the dialog
// keeps none.
#include "ArdoQueryParameter.h"
#include "TwJuceDialogComponent.h"
#include "TwStaticLineComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class ArdoQueryPramsDlg : public TwJuceDialogComponent, public juce::Button::Listener, public juce::TableListBoxModel {
public:
    // The editors are not owned.
    explicit ArdoQueryPramsDlg(const std::vector<ArdoQueryParameter*>& parameters);
    ~ArdoQueryPramsDlg() override;

    int getNumRows() override;
    void paintRowBackground(juce::Graphics&, int, int, int, bool) override {}
    void paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell(int row, int column, bool selected, juce::Component* existing) override;
    void buttonClicked(juce::Button* button) override;
    void resized() override;

    juce::TableListBox& GetTable() { return *fTable; }
    juce::TextButton& GetOkButton() { return *fOk; }
    juce::TextButton& GetCancelButton() { return *fCancel; }
    TwStaticLineComponent& GetSeparator() { return *fSeparator; }

private:
    std::unique_ptr<juce::TextButton> fOk;
    std::unique_ptr<juce::TextButton> fCancel;
    std::unique_ptr<TwStaticLineComponent> fSeparator;
    std::unique_ptr<juce::TableListBox> fTable;
    std::vector<ArdoQueryParameter*> fParameters;
};

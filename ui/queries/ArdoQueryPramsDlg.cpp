/*
 * Fills a two-column table from the parameter editors and ends the dialog on Ok or Cancel. The
 * table asks this class, its model, for each cell: the label is painted as text, and the value
 * cell gets a component made by the row's editor. From then on the component talks to its editor
 * directly, so buttonClicked() has no value to collect and only passes 1 or 0 to EndDialog(). The
 * editors must outlive the table.
 */
#include "ArdoQueryPramsDlg.h"
#include "TwJuceTranslate.h"

#include "TwTranslate.h"

#include <algorithm>

namespace {

// The table lets the Return key's press on to the window: its list would
// keep it, so that Ok, whose shortcut it is, never saw the key go down and
// Return typed in a value's field did nothing.
class ParametersTable final : public juce::TableListBox {
public:
    using juce::TableListBox::TableListBox;
    bool keyStateChanged(bool isKeyDown) override
    {
        // While Return is down the list is not asked at all, so a change of another key during
        // that time is passed on as well.
        return !juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::returnKey) &&
               juce::TableListBox::keyStateChanged(isKeyDown);
    }
};
}  // namespace

ArdoQueryPramsDlg::ArdoQueryPramsDlg(const std::vector<ArdoQueryParameter*>& parameters)
    : fOk(std::make_unique<juce::TextButton>("ok button")),
      fCancel(std::make_unique<juce::TextButton>("cancel button")),
      fSeparator(std::make_unique<TwStaticLineComponent>("slSeparator", 0, 0, 4)),
      fTable(std::make_unique<ParametersTable>("table", this)),
      fParameters(parameters)
{
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable |
                      juce::TableHeaderComponent::draggable | juce::TableHeaderComponent::appearsOnColumnMenu;
    // The ids 1 and 2 are what paintCell() and refreshComponentForCell() test; they stay with
    // their columns when the user drags these into another order.
    fTable->getHeader().addColumn(Translated(L"Parameter"), 1, 200, 30, -1, flags);
    fTable->getHeader().addColumn(Translated(L"Value"), 2, 380, 30, -1, flags);
    fTable->setOutlineThickness(1);
    fTable->setRowHeight(22);
    fTable->setHeaderHeight(22);
    addAndMakeVisible(*fTable);
    addAndMakeVisible(*fOk);
    fOk->setButtonText(Translated(L"Ok"));
    fOk->addShortcut(juce::KeyPress(juce::KeyPress::returnKey));
    fOk->addListener(this);
    addAndMakeVisible(*fCancel);
    fCancel->setButtonText(Translated(L"Cancel"));
    fCancel->addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));
    fCancel->addListener(this);
    addAndMakeVisible(*fSeparator);
    setSize(600, 400);
}

ArdoQueryPramsDlg::~ArdoQueryPramsDlg()
{
    // The table's cell components are deleted with it, before the editors
    // they talk to may go.
    fTable.reset();
}

int ArdoQueryPramsDlg::getNumRows() { return static_cast<int>(fParameters.size()); }

void ArdoQueryPramsDlg::paintCell(juce::Graphics& g, int row, int column, int width, int height, bool)
{
    std::wstring text;
    // An unknown row or column leaves the text empty, and the cell then shows just its bottom
    // line.
    if (row >= 0 && row < getNumRows()) {
        if (column == 1)
            text = fParameters[static_cast<size_t>(row)]->GetLabel();
        else if (column == 2)
            text = fParameters[static_cast<size_t>(row)]->GetDisplayText();
    }
    g.setColour(juce::Colours::black);
    g.drawText(juce::String(text.c_str()), 2, 0, width - 4, height, juce::Justification::centredLeft, true);
    // paintRowBackground() draws nothing, so this faint line is what separates the rows.
    g.setColour(juce::Colours::black.withAlpha(0.2f));
    g.fillRect(0, height - 1, width, 1);
}

juce::Component* ArdoQueryPramsDlg::refreshComponentForCell(int row, int column, bool, juce::Component* existing)
{
    // The table hands over the component of the previous call, to be reused or deleted here. A new
    // one can replace it without losing an edit, since the value lives in the editor.
    delete existing;
    if (column != 2 || row < 0 || row >= getNumRows())
        return nullptr;
    return fParameters[static_cast<size_t>(row)]->CreateComponent();
}

void ArdoQueryPramsDlg::buttonClicked(juce::Button* button)
{
    if (button == fOk.get())
        EndDialog(1);
    else if (button == fCancel.get())
        EndDialog(0);
}

void ArdoQueryPramsDlg::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const auto clamp = [](int v) { return std::max(0, v); };
    // At 600 x 400 the table ends at y = 359, the separator is at 364 and the buttons run from 371
    // to 395. The clamp keeps sizes from going negative in a very small window.
    fTable->setBounds(4, 5, clamp(w - 8), clamp(h - 46));
    fSeparator->setBounds(0, h - 36, clamp(w), 2);
    fCancel->setBounds(w - 240, h - 29, 96, 24);
    fOk->setBounds(w - 100, h - 29, 96, 24);
}

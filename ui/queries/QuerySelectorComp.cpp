/*
 * Passes the user's choice of a query and clicks on the refresh button to the listeners. The
 * chosen id is kept in fSelected, which both the combo box and SetSelectedQuery() update; only the
 * combo box's own change is reported.
 */
#include "QuerySelectorComp.h"

#include "ArdoIcons.h"

#include <algorithm>

void QuerySelectorComp::RefreshButton::clicked(const juce::ModifierKeys& modifiers)
{
    // Stored before the button's listeners are called, because buttonClicked() reads the modifiers
    // from there.
    fModifiers = modifiers;
    juce::ImageButton::clicked(modifiers);
}

QuerySelectorComp::QuerySelectorComp()
    : fCombo(std::make_unique<juce::ComboBox>("Queries")), fRefresh(std::make_unique<RefreshButton>(juce::String()))
{
    fCombo->addListener(this);
    addAndMakeVisible(*fCombo);
    fRefresh->setButtonText("Refresh");
    fRefresh->addListener(this);
    fRefresh->setImages(true, true, true, ArdoGetIconRefresh(), 1.0f, {}, ArdoGetIconRefreshOver(), 1.0f, {},
                        ArdoGetIconRefreshDown(), 1.0f, {});
    fRefresh->setEnabled(true);
    addAndMakeVisible(*fRefresh);
}

QuerySelectorComp::~QuerySelectorComp()
{
    fRefresh.reset();
    fCombo.reset();
}

void QuerySelectorComp::AddListener(QuerySelectorCompListener* listener)
{
    if (listener != nullptr && std::find(fListeners.begin(), fListeners.end(), listener) == fListeners.end())
        fListeners.push_back(listener);
}

void QuerySelectorComp::SetSelectedQuery(int queryId)
{
    // The id is kept even if the combo box has no such item.
    fSelected = queryId;
    fCombo->setSelectedId(queryId, juce::dontSendNotification);
}

void QuerySelectorComp::comboBoxChanged(juce::ComboBox*)
{
    fSelected = fCombo->getSelectedId();
    // Id 0 means that nothing is selected; it is remembered but not reported.
    if (fSelected == 0)
        return;
    // The loop runs over a copy, so a listener added during the calls cannot invalidate the
    // iterators.
    const std::vector<QuerySelectorCompListener*> listeners = fListeners;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        (*it)->QueryChosen(fSelected);
}

void QuerySelectorComp::buttonClicked(juce::Button* button)
{
    if (button != fRefresh.get())
        return;
    const std::vector<QuerySelectorCompListener*> listeners = fListeners;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        (*it)->RefreshClicked(fRefresh->GetModifiers());
}

void QuerySelectorComp::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // At 200 x 24 the combo box is 176 wide and the button is 24 x 24.
    fCombo->setBounds(0, 0, std::max(0, w - h), h);
    fRefresh->setBounds(w - h, 0, h, h);
}

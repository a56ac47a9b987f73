#pragma once
// The choice of a stored query: a combo box of query names (item ids are
// query ids), filled by the panel that owns the selector, and a square
// refresh button at its right. Listeners are told when a query is chosen
// and when the refresh button is clicked, the last added first.
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class QuerySelectorCompListener {
public:
    virtual ~QuerySelectorCompListener() = default;
    virtual void QueryChosen(int queryId) = 0;
    virtual void RefreshClicked(juce::ModifierKeys modifiers) = 0;
};

class QuerySelectorComp : public juce::Component, public juce::ComboBox::Listener, public juce::Button::Listener {
public:
    // Keeps the modifier keys of its last click.
    class RefreshButton : public juce::ImageButton {
    public:
        using juce::ImageButton::ImageButton;
        void clicked(const juce::ModifierKeys& modifiers) override;
        juce::ModifierKeys GetModifiers() const { return fModifiers; }

    private:
        juce::ModifierKeys fModifiers;
    };

    QuerySelectorComp();
    ~QuerySelectorComp() override;

    juce::ComboBox& GetComboBox() { return *fCombo; }
    RefreshButton& GetRefreshButton() { return *fRefresh; }
    // Not owned; none or one already added is ignored.
    void AddListener(QuerySelectorCompListener* listener);
    int GetSelectedQuery() const { return fSelected; }
    // Selects the query without telling anyone.
    void SetSelectedQuery(int queryId);

    void comboBoxChanged(juce::ComboBox* box) override;
    void buttonClicked(juce::Button* button) override;
    void resized() override;

private:
    std::unique_ptr<juce::ComboBox> fCombo;
    std::vector<QuerySelectorCompListener*> fListeners;
    std::unique_ptr<RefreshButton> fRefresh;
    int fSelected = 0;
};

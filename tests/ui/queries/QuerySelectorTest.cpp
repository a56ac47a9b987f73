// The query selector: listeners told once per choice, last added first,
// never for a silent selection or a selection that falls to none; the
// refresh button's modifiers; its layout.

#include "QuerySelectorComp.h"
#include "QueryTestServer.h"

#include <gtest/gtest.h>

namespace {

struct Recorder : QuerySelectorCompListener {
    Recorder(std::vector<std::string>& log, std::string name) : fLog(log), fName(std::move(name)) {}
    void QueryChosen(int id) override { fLog.push_back(fName + " chose " + std::to_string(id)); }
    void RefreshClicked(juce::ModifierKeys modifiers) override
    {
        fLog.push_back(fName + " refresh" + (modifiers.isShiftDown() ? " shift" : ""));
    }
    std::vector<std::string>& fLog;
    std::string fName;
};

TEST(QuerySelector, ListenersAreToldOnceLastAddedFirst)
{
    QuerySelectorComp selector;
    std::vector<std::string> log;
    Recorder first(log, "first"), second(log, "second");
    selector.AddListener(&first);
    selector.AddListener(&second);
    selector.AddListener(&first);
    selector.AddListener(nullptr);
    juce::ComboBox& box = selector.GetComboBox();
    EXPECT_EQ(box.getName(), "Queries");
    box.addItem("Alpha", 2);
    box.addItem("beta", 1);

    box.setSelectedId(2, juce::sendNotificationSync);
    EXPECT_EQ(log, (std::vector<std::string>{"second chose 2", "first chose 2"}));
    EXPECT_EQ(selector.GetSelectedQuery(), 2);
    box.setSelectedId(1, juce::sendNotificationSync);
    box.setSelectedId(2, juce::sendNotificationSync);
    EXPECT_EQ(log.size(), 6u) << "chosen again, told again";

    log.clear();
    selector.SetSelectedQuery(1);
    EXPECT_EQ(selector.GetSelectedQuery(), 1);
    EXPECT_EQ(box.getSelectedId(), 1);
    box.setSelectedId(0, juce::sendNotificationSync);  // falls to none
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(selector.GetSelectedQuery(), 0);

    // A click with shift: the button keeps the keys, then the selector
    // hears of the click.
    selector.GetRefreshButton().clicked(juce::ModifierKeys(juce::ModifierKeys::shiftModifier));
    selector.buttonClicked(&selector.GetRefreshButton());
    EXPECT_EQ(log, (std::vector<std::string>{"second refresh shift", "first refresh shift"}));
}

TEST(QuerySelector, TheButtonIsASquareAtTheRightEnd)
{
    QuerySelectorComp selector;
    selector.setSize(200, 25);
    EXPECT_EQ(selector.GetComboBox().getBounds(), juce::Rectangle<int>(0, 0, 175, 25));
    EXPECT_EQ(selector.GetRefreshButton().getBounds(), juce::Rectangle<int>(175, 0, 25, 25));
    EXPECT_EQ(selector.GetRefreshButton().getButtonText(), "Refresh");
    EXPECT_TRUE(selector.GetRefreshButton().getNormalImage().isValid());
}

}  // namespace

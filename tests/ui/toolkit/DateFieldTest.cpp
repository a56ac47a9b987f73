// The date field and its calendar on the display: the field opens the
// calendar in a popup when clicked; years, months and days are chosen with
// clicks and typed years with key presses, delivered through the windows.

#include "JuceTestSupport.h"
#include "TwJuceDateComponent.h"

#include <memory>
#include <string>

namespace {

juce::Time Noon(int year, int month, int day) { return juce::Time(year, month, day, 12, 0, 0, 0, true); }

class DateFields : public uitest::JuceTest {
protected:
    void SetUp() override
    {
        JuceTest::SetUp();
        fField = std::make_unique<TwJuceDateComponent>();
        fField->AddListener(&fChanges);
        // The field in a window with the keyboard focus (on a neighbour): a
        // popup closes when the application has none.
        fWindow.addAndMakeVisible(*fField);
        fWindow.addAndMakeVisible(fElsewhere);
        fField->setBounds(10, 10, 120, 24);
        fElsewhere.setBounds(10, 50, 120, 24);
        fWindow.setBounds(100, 100, 200, 100);
    }
    void ShowWindow()
    {
        fWindow.addToDesktop(0);
        fWindow.setVisible(true);
        ASSERT_TRUE(uitest::RunLoopUntil([&] { return fField->isShowing(); }));
        fElsewhere.grabKeyboardFocus();
        ASSERT_TRUE(uitest::RunLoopUntil([&] { return fElsewhere.hasKeyboardFocus(false); }));
    }
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        uitest::RunLoopUntil([&] { return fField->GetCalendar().getParentComponent() == nullptr; }, 2000);
        fWindow.removeFromDesktop();
        fWindow.removeAllChildren();
        fField.reset();
        JuceTest::TearDown();
    }

    // Clicks the field and waits for the calendar.
    CalendarComponent& Open()
    {
        if (!fField->isShowing())
            ShowWindow();
        uitest::Click(*fField);
        CalendarComponent& calendar = fField->GetCalendar();
        EXPECT_TRUE(uitest::RunLoopUntil([&] { return calendar.isShowing(); }));
        return calendar;
    }
    // The popup is gone, with its window (whose closing told the listeners).
    bool Closed()
    {
        return uitest::RunLoopUntil([&] { return fField->GetCalendar().getParentComponent() == nullptr; }, 3000);
    }
    static std::string Year(CalendarComponent& calendar) { return calendar.GetYearLabel().GetText().toStdString(); }

    struct Changes : TwJuceDateComponent::Listener {
        int count = 0;
        void DateChanged(TwJuceDateComponent*) override { ++count; }
    } fChanges;
    juce::Component fWindow;
    juce::TextEditor fElsewhere;
    std::unique_ptr<TwJuceDateComponent> fField;
};

}  // namespace

TEST_F(DateFields, TheFieldShowsItsDateAsDayMonthYear)
{
    EXPECT_EQ(fField->getText(), juce::Time::getCurrentTime().formatted("%d/%m/%Y"));  // today
    fField->SetDate(Noon(2026, 4, 5));
    EXPECT_EQ(fField->getText(), "05/05/2026");
    fField->SetDate(juce::Time(0));
    EXPECT_EQ(fField->getText(), "");
    EXPECT_EQ(fField->GetDate().toMilliseconds(), 0);
    EXPECT_EQ(fChanges.count, 0);  // the program's own calls tell nobody
}

TEST_F(DateFields, YearsWrapBetween1600And3000ByClicksAndTyping)
{
    UITEST_REQUIRE_DISPLAY();
    fField->SetDate(Noon(1600, 0, 10));
    CalendarComponent& calendar = Open();
    EXPECT_EQ(Year(calendar), "1600");
    uitest::Click(calendar.GetPreviousYearButton());
    EXPECT_EQ(Year(calendar), "3000");
    uitest::Click(calendar.GetNextYearButton());
    EXPECT_EQ(Year(calendar), "1600");
    EXPECT_EQ(calendar.GetMonthLabel().GetText(), "January");
    uitest::Click(calendar.GetPreviousMonthButton());  // the year stays
    EXPECT_EQ(calendar.GetMonthLabel().GetText(), "December");
    EXPECT_EQ(Year(calendar), "1600");
    uitest::SaveArtefact(calendar.createComponentSnapshot(calendar.getLocalBounds()), "calendar.png");

    // A double-click on the year opens its editor; the typed year wraps.
    const auto typeYear = [&](const std::string& digits) {
        uitest::DoubleClick(calendar.GetYearLabel());
        juce::TextEditor& editor = calendar.GetYearEditor();
        EXPECT_TRUE(uitest::RunLoopUntil([&] { return editor.isVisible() && editor.hasKeyboardFocus(false); }));
        uitest::Press(editor, juce::KeyPress(juce::KeyPress::backspaceKey));  // the text is all selected
        for (char c : digits)
            uitest::Press(editor, juce::KeyPress(c, {}, static_cast<juce::juce_wchar>(c)));
        uitest::Press(editor, juce::KeyPress(juce::KeyPress::returnKey));  // told through a message
        EXPECT_TRUE(uitest::RunLoopUntil([&] { return !editor.isVisible(); }));
        return Year(calendar);
    };
    EXPECT_EQ(typeYear("1984"), "1984");
    EXPECT_EQ(typeYear("5000"), "1600");
    EXPECT_EQ(typeYear("12"), "3000");
    EXPECT_EQ(typeYear("2001"), "2001");
    EXPECT_EQ(typeYear(""), "3000");
    EXPECT_EQ(fChanges.count, 0);  // navigation alone chooses no date
}

TEST_F(DateFields, TheGridShowsSixWeeksAndAGreyDayChoosesItsMonth)
{
    UITEST_REQUIRE_DISPLAY();
    fField->SetDate(Noon(2026, 1, 10));  // February 2026 starts on a Sunday
    CalendarComponent& calendar = Open();
    int cells = 0;
    for (juce::Component* child : calendar.getChildren())
        cells += child->getName() == "DayOfMonth" ? 1 : 0;
    EXPECT_EQ(cells, 42);
    EXPECT_EQ(calendar.GetDayCell(0).GetText(), "1");
    EXPECT_EQ(calendar.GetDayCell(27).GetText(), "28");
    EXPECT_EQ(calendar.GetDayCell(28).GetText(), "1");  // March, greyed
    EXPECT_FLOAT_EQ(calendar.GetDayCell(28).GetTextColour().getFloatAlpha(), 0.2f);
    EXPECT_EQ(calendar.GetSelectedCell(), &calendar.GetDayCell(9));

    // The selected day again: nothing changes and the popup stays.
    uitest::Click(calendar.GetDayCell(9));
    uitest::Flush();
    EXPECT_TRUE(calendar.isShowing());
    EXPECT_EQ(fChanges.count, 0);

    // A greyed day of the next month: chosen, the popup closes, told once.
    uitest::Click(calendar.GetDayCell(30));
    ASSERT_TRUE(Closed());
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return fChanges.count == 1; }));
    EXPECT_EQ(fField->getText(), "03/03/2026");
    EXPECT_EQ(fField->GetDate(), Noon(2026, 2, 3));
}

TEST_F(DateFields, TodayClosesThePopupAndAClickElsewhereTellsNobody)
{
    UITEST_REQUIRE_DISPLAY();
    fField->SetDate(juce::Time(0));
    CalendarComponent& calendar = Open();
    EXPECT_EQ(Year(calendar), juce::String(juce::Time(0).getYear()).toStdString());  // no date: 1970
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE(Closed());
    EXPECT_EQ(fChanges.count, 0);

    Open();
    uitest::Click(calendar.GetTodayButton());
    ASSERT_TRUE(Closed());
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return fChanges.count == 1; }));
    const juce::Time now = juce::Time::getCurrentTime();
    EXPECT_EQ(fField->GetDate(), Noon(now.getYear(), now.getMonth(), now.getDayOfMonth()));
}

#pragma once

// The program's date field and its month calendar. The field is a label
// showing "%d/%m/%Y" that, when clicked, opens the calendar in a popup under
// itself; choosing a day puts it into the field, closes the popup and tells
// the field's listeners. The calendar is a self-contained month view: year
// and month with their previous/next buttons, the weekday names, 6 rows of
// 7 day cells and a button that goes to today. Years run from 1600 to 3000
// and wrap around. Dates are juce::Time values; the calendar works with the
// day at noon in local time. Message thread only.

#include "TwListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <set>

// The calendars' fixed settings: weeks start on Sunday (0 = Sunday).
struct CalendarSettings {
    int firstDayOfWeek;
    std::array<std::pair<juce::Colour, juce::Colour>, 7> dayColours;  // text, background
    std::array<const char*, 7> dayNames;
    std::array<const char*, 12> monthNames;
    const char* fallbackMonthName;

    static const CalendarSettings& Get();
};

class ColouredTextComponent;

class ColouredTextComponentListener {
public:
    virtual void TextMouseEnter(ColouredTextComponent*, const juce::MouseEvent&) {}
    virtual void TextMouseExit(ColouredTextComponent*, const juce::MouseEvent&) {}
    virtual void TextMouseDown(ColouredTextComponent*, const juce::MouseEvent&) {}
    virtual void TextMouseWheelMove(ColouredTextComponent*, const juce::MouseEvent&, const juce::MouseWheelDetails&) {}
    virtual void TextMouseDoubleClick(ColouredTextComponent*, const juce::MouseEvent&) {}

protected:
    ~ColouredTextComponentListener() = default;
};

// Text on a coloured background with an optional outline.
class ColouredTextComponent : public juce::Component {
public:
    explicit ColouredTextComponent(const juce::String& name) : juce::Component(name) {}

    void AddListener(ColouredTextComponentListener* listener);
    void SetText(const juce::String& text);
    const juce::String& GetText() const { return fText; }
    void SetColours(juce::Colour text, juce::Colour background);
    juce::Colour GetTextColour() const { return fTextColour; }
    juce::Colour GetBackgroundColour() const { return fBackgroundColour; }
    void SetShowOutline(bool show);
    bool GetShowOutline() const { return fShowOutline; }
    const juce::Font& GetFont() const { return fFont; }
    void SetDate(juce::Time date) { fDate = date; }
    juce::Time GetDate() const { return fDate; }

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;
    void resized() override { fFont.setHeight(0.7f * static_cast<float>(getHeight())); }

private:
    template <class Call>
    void Tell(Call call);

    juce::String fText;
    juce::Colour fTextColour{juce::Colours::black};
    juce::Colour fBackgroundColour{0x00FFFFFFu};
    juce::Colour fOutlineColour{juce::Colours::black.withAlpha(0.4f)};
    bool fShowOutline = false;
    juce::Font fFont{juce::Font().boldened()};
    juce::Time fDate{0};
    std::set<ColouredTextComponentListener*> fListeners;
};

// A thin line that fades out towards its ends.
class StaticGradientComponent : public juce::Component {
public:
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    juce::ColourGradient fGradient;
    juce::Colour fColour{juce::Colours::black};
};

class CalendarComponent;

class CalendarComponentListener {
public:
    virtual void DayMouseEnter(CalendarComponent*, ColouredTextComponent*, const juce::MouseEvent&) {}
    virtual void DayMouseExit(CalendarComponent*, ColouredTextComponent*, const juce::MouseEvent&) {}
    virtual void DayMouseDown(CalendarComponent*, ColouredTextComponent*, const juce::MouseEvent&) {}
    virtual void DateSelected(CalendarComponent*) {}
    // False vetoes the change; `month` is the first day at noon of the month
    // about to be shown.
    virtual bool MonthChanging(CalendarComponent*, juce::Time month) { (void)month; return true; }
    virtual void MonthChanged(CalendarComponent*) {}
    virtual bool YearChanging(CalendarComponent*, juce::Time month) { (void)month; return true; }
    virtual void YearChanged(CalendarComponent*) {}

protected:
    ~CalendarComponentListener() = default;
};

class CalendarComponent : public juce::PopupMenu::CustomComponent,
                          public juce::Button::Listener,
                          public ColouredTextComponentListener,
                          public juce::TextEditor::Listener {
public:
    static constexpr int kFirstYear = 1600;
    static constexpr int kLastYear = 3000;
    static constexpr int kDayCells = 42;

    explicit CalendarComponent(const CalendarSettings& settings);
    ~CalendarComponent() override;

    void AddListener(CalendarComponentListener* listener);
    void SetDate(juce::Time time, bool notify);
    void SetMonth(int month);
    void SetYear(int year);
    juce::Time GetSelectedDate() const { return fSelectedDate; }
    juce::Time GetShownMonth() const { return fShownMonth; }

    void SetShowHeader(bool show, juce::Colour colour);
    void SetBackgroundColour(juce::Colour colour);

    // The parts, for the date field and tests.
    ColouredTextComponent& GetYearLabel() { return fYearLabel; }
    ColouredTextComponent& GetMonthLabel() { return fMonthLabel; }
    ColouredTextComponent& GetDayCell(int index) { return *fDayCells[static_cast<size_t>(index)]; }
    ColouredTextComponent* GetSelectedCell() const { return fSelectedCell; }
    juce::TextEditor& GetYearEditor() { return fYearEditor; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void getIdealSize(int& idealWidth, int& idealHeight) override;
    void buttonClicked(juce::Button* button) override;

    void TextMouseEnter(ColouredTextComponent* cell, const juce::MouseEvent& event) override;
    void TextMouseExit(ColouredTextComponent* cell, const juce::MouseEvent& event) override;
    void TextMouseDown(ColouredTextComponent* cell, const juce::MouseEvent& event) override;
    void TextMouseWheelMove(ColouredTextComponent* cell, const juce::MouseEvent& event,
                            const juce::MouseWheelDetails& wheel) override;
    void TextMouseDoubleClick(ColouredTextComponent* cell, const juce::MouseEvent& event) override;

    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;

private:
    template <class Call>
    void Tell(Call call);
    template <class Ask>
    bool AskAll(Ask ask);
    void Refresh();
    void StepMonth(int delta);
    void StepYear(int delta) { SetYear(fShownMonth.getYear() + delta); }
    void ShowMonthMenu();
    bool IsDayCell(const ColouredTextComponent* cell) const;

    const CalendarSettings& fSettings;
    std::set<CalendarComponentListener*> fListeners;
    ColouredTextComponent fYearLabel{"Year"};
    ColouredTextComponent fMonthLabel{"Month"};
    std::array<std::unique_ptr<ColouredTextComponent>, 7> fDayNameCells;
    std::array<std::unique_ptr<ColouredTextComponent>, kDayCells> fDayCells;
    juce::TextEditor fYearEditor;
    std::array<StaticGradientComponent, 3> fLines;
    juce::DrawableButton fPreviousMonthButton{"tabs", juce::DrawableButton::ImageFitted};
    juce::DrawableButton fNextMonthButton{"tabs", juce::DrawableButton::ImageFitted};
    juce::DrawableButton fPreviousYearButton{"tabs", juce::DrawableButton::ImageFitted};
    juce::DrawableButton fNextYearButton{"tabs", juce::DrawableButton::ImageFitted};
    juce::DrawableButton fTodayButton{"tabs", juce::DrawableButton::ImageFitted};
    juce::Colour fBackgroundColour{juce::Colours::white};
    int fMarginY = 5;
    int fMarginX = 15;
    juce::Time fShownMonth;
    juce::Time fSelectedDate;
    ColouredTextComponent* fSelectedCell = nullptr;
    bool fShowHeader = false;
    juce::Colour fHeaderColour{0xFFD3D3D3u};
    bool fShowOutline = false;
    juce::Colour fOutlineColour{0xFFD3D3D3u};

public:
    // The buttons, for tests.
    juce::Button& GetPreviousYearButton() { return fPreviousYearButton; }
    juce::Button& GetNextYearButton() { return fNextYearButton; }
    juce::Button& GetPreviousMonthButton() { return fPreviousMonthButton; }
    juce::Button& GetNextMonthButton() { return fNextMonthButton; }
    juce::Button& GetTodayButton() { return fTodayButton; }
};

// The date field: a label that opens the calendar in a popup when clicked.
class TwJuceDateComponent : public juce::Label, public CalendarComponentListener {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void DateChanged(TwJuceDateComponent* field) = 0;
    };

    TwJuceDateComponent();
    ~TwJuceDateComponent() override;

    // 0 is no date: an empty field. Nobody is told.
    void SetDate(juce::Time time);
    juce::Time GetDate() const { return fDate; }
    void AddListener(Listener* listener) { fListeners.Add(listener); }
    CalendarComponent& GetCalendar() { return *fCalendar; }

    void mouseDown(const juce::MouseEvent& event) override;
    void DateSelected(CalendarComponent* calendar) override;

private:
    static juce::String Format(juce::Time time);
    void PopupClosed(int result);

    juce::ReferenceCountedObjectPtr<CalendarComponent> fCalendar;
    juce::Time fDate{0};
    TwListenerList<Listener> fListeners;
    juce::Time fDateBeforePopup{0};
    juce::PopupMenu fPopup;
};

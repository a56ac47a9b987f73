/*
 * Implements a date field that opens a month calendar in a popup menu. Text cells report their
 * mouse events to the calendar, which keeps two values, the month shown and the selected day, and
 * fills its grid from them in Refresh. Changes of month or year are first put to the calendar's
 * listeners, any of which can refuse. The field listens to the calendar, copies each selected
 * date, and tells its own listeners only after the menu has closed. The calendar keeps its dates
 * at noon local time, so comparing two of them compares days.
 */
#include "TwJuceDateComponent.h"

#include "TwModalDialog.h"

#include <ctime>

namespace {

// The day at noon in local time; days and months out of range roll over.
juce::Time NoonOf(int year, int month, int day)
{
    // Months count from 0, as in juce::Time, and mktime does the rolling over: year 2024, month 1,
    // day 30 becomes 1 March, and day 0 is the last day of the month before. An isdst of -1 lets
    // the library find out whether daylight saving applies. Noon keeps a clock change of an hour
    // from moving the result to a neighbouring day.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return juce::Time(static_cast<juce::int64>(std::mktime(&t)) * 1000);
}

// Brings a time to one fixed moment per month, so two results are equal exactly when year and
// month are.
juce::Time FirstOfMonth(juce::Time t) { return NoonOf(t.getYear(), t.getMonth(), 1); }
juce::Time DayAtNoon(juce::Time t) { return NoonOf(t.getYear(), t.getMonth(), t.getDayOfMonth()); }

// Compares the calendar fields, so the time of day plays no part.
bool SameDay(juce::Time a, juce::Time b)
{
    return a.getYear() == b.getYear() && a.getMonth() == b.getMonth() && a.getDayOfMonth() == b.getDayOfMonth();
}

// The buttons' pictures: a pale disc with a symbol cut out of a darker one.
std::unique_ptr<juce::Drawable> ButtonImage(const std::vector<juce::Rectangle<float>>& cuts, bool ring, float alpha)
{
    auto group = std::make_unique<juce::DrawableComposite>();
    auto disc = std::make_unique<juce::DrawablePath>();
    juce::Path discPath;
    discPath.addEllipse(-10, -10, 120, 120);
    disc->setPath(discPath);
    disc->setFill(juce::Colours::white.withAlpha(0.6f));
    // The composite deletes its children, hence the release.
    group->addAndMakeVisible(disc.release());
    auto symbol = std::make_unique<juce::DrawablePath>();
    juce::Path symbolPath;
    symbolPath.addEllipse(0, 0, 100, 100);
    if (ring)
        symbolPath.addEllipse(25, 25, 50, 50);
    for (const auto& cut : cuts)
        symbolPath.addRectangle(cut);
    // Even-odd filling makes an area covered twice a hole, which is how the cuts and the inner
    // ring show up in the disc. An area covered three times would be filled again, so the cuts
    // must not overlap each other.
    symbolPath.setUsingNonZeroWinding(false);
    symbol->setPath(symbolPath);
    symbol->setFill(juce::Colours::black.withAlpha(alpha));
    group->addAndMakeVisible(symbol.release());
    group->setBoundingBox(juce::Parallelogram<float>(juce::Rectangle<float>(-10, -10, 120, 120)));
    return group;
}

void SetButtonImages(juce::DrawableButton& button, const std::vector<juce::Rectangle<float>>& cuts, bool ring)
{
    // The button takes copies of both drawables, so these may go at the end of the function. The
    // symbol is darker under the mouse.
    const auto normal = ButtonImage(cuts, ring, 0.35f);
    const auto over = ButtonImage(cuts, ring, 0.8f);
    button.setImages(normal.get(), over.get());
}

}  // namespace

// ---- settings ----

const CalendarSettings& CalendarSettings::Get()
{
    // Built once, at the first call, and shared from then on.
    static const CalendarSettings settings = [] {
        CalendarSettings s{};
        s.firstDayOfWeek = 0;
        // Black text on a background with alpha 0, so the calendar's own background shows through
        // the cells.
        for (auto& colours : s.dayColours)
            colours = {juce::Colours::black, juce::Colour(0x00FFFFFFu)};
        // Indexed by juce::Time's day of the week, where 0 is Sunday; the order must stay the same
        // whatever the first day of the week is.
        s.dayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        s.monthNames = {"January", "February", "March",     "April",   "May",      "June",
                        "July",    "August",   "September", "October", "November", "December"};
        s.fallbackMonthName = "";
        return s;
    }();
    return settings;
}

// ---- coloured text ----

void ColouredTextComponent::AddListener(ColouredTextComponentListener* listener)
{
    if (listener != nullptr)
        fListeners.insert(listener);
}

void ColouredTextComponent::SetText(const juce::String& text)
{
    if (fText != text) {
        fText = text;
        repaint();
    }
}

void ColouredTextComponent::SetColours(juce::Colour text, juce::Colour background)
{
    fTextColour = text;
    fBackgroundColour = background;
    repaint();
}

void ColouredTextComponent::SetShowOutline(bool show)
{
    if (fShowOutline != show) {
        fShowOutline = show;
        repaint();
    }
}

template <class Call>
void ColouredTextComponent::Tell(Call call)
{
    // The loop runs over a copy, so a listener added during the call is first told at the next
    // event. The set is ordered by address, so the order of calls does not follow the order of
    // registration.
    const std::set<ColouredTextComponentListener*> listeners = fListeners;
    for (ColouredTextComponentListener* listener : listeners)
        call(*listener);
}

void ColouredTextComponent::mouseEnter(const juce::MouseEvent& e)
{
    Tell([&](ColouredTextComponentListener& l) { l.TextMouseEnter(this, e); });
}
void ColouredTextComponent::mouseExit(const juce::MouseEvent& e)
{
    Tell([&](ColouredTextComponentListener& l) { l.TextMouseExit(this, e); });
}
void ColouredTextComponent::mouseDown(const juce::MouseEvent& e)
{
    Tell([&](ColouredTextComponentListener& l) { l.TextMouseDown(this, e); });
}
void ColouredTextComponent::mouseDoubleClick(const juce::MouseEvent& e)
{
    Tell([&](ColouredTextComponentListener& l) { l.TextMouseDoubleClick(this, e); });
}
void ColouredTextComponent::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    Tell([&](ColouredTextComponentListener& l) { l.TextMouseWheelMove(this, e, wheel); });
}

void ColouredTextComponent::paint(juce::Graphics& g)
{
    g.fillAll(fBackgroundColour);
    g.setColour(fTextColour);
    g.setFont(fFont);
    // One line only: a text too wide for the cell is squeezed or shortened, not wrapped.
    g.drawFittedText(fText, getLocalBounds().reduced(3), juce::Justification::centred, 1, 0.0f);
    if (fShowOutline) {
        g.setColour(fOutlineColour);
        g.drawRect(getLocalBounds(), 1);
    }
}

// ---- lines ----

void StaticGradientComponent::resized()
{
    // A radial gradient from the middle out to the top left corner, ending fully transparent. On a
    // flat, wide strip this looks like a line fading toward both ends. It depends on the size and
    // is therefore rebuilt at each resize.
    fGradient = juce::ColourGradient(fColour, static_cast<float>(getWidth()) / 2, static_cast<float>(getHeight()) / 2,
                                     fColour.withAlpha(0.0f), 0, 0, true);
}

void StaticGradientComponent::paint(juce::Graphics& g)
{
    g.setGradientFill(fGradient);
    g.fillAll();
}

// ---- calendar ----

CalendarComponent::CalendarComponent(const CalendarSettings& settings)
    : juce::PopupMenu::CustomComponent(false), fSettings(settings)
{
    // The base class gets false, so a click inside the calendar does not close the menu by itself;
    // whoever handles the selection calls triggerMenuItem.
    const juce::Time now = juce::Time::getCurrentTime();
    fShownMonth = FirstOfMonth(now);
    fSelectedDate = DayAtNoon(now);

    const std::vector<juce::Rectangle<float>> minus{{22, 43, 56, 14}};
    // The plus is made of three pieces that only touch. Two crossing bars would overlap in the
    // middle, and the even-odd filling would close the hole there.
    const std::vector<juce::Rectangle<float>> plus{{22, 43, 56, 14}, {43, 22, 14, 21}, {43, 57, 14, 21}};
    SetButtonImages(fPreviousYearButton, minus, false);
    SetButtonImages(fNextYearButton, plus, false);
    SetButtonImages(fPreviousMonthButton, minus, false);
    SetButtonImages(fNextMonthButton, plus, false);
    SetButtonImages(fTodayButton, {}, true);
    for (juce::Button* button :
         {&fPreviousYearButton, &fNextYearButton, &fPreviousMonthButton, &fNextMonthButton, &fTodayButton})
        button->addListener(this);
    fYearLabel.AddListener(this);
    fMonthLabel.AddListener(this);

    addAndMakeVisible(fPreviousYearButton);
    addAndMakeVisible(fYearLabel);
    addAndMakeVisible(fNextYearButton);
    // Added hidden; it appears only on a double click on the year.
    addChildComponent(fYearEditor);
    addAndMakeVisible(fPreviousMonthButton);
    addAndMakeVisible(fMonthLabel);
    addAndMakeVisible(fNextMonthButton);
    addAndMakeVisible(fTodayButton);
    // The day names get no listener, since they do not react to the mouse.
    for (auto& cell : fDayNameCells) {
        cell = std::make_unique<ColouredTextComponent>("DayOfWeek");
        addAndMakeVisible(*cell);
    }
    for (auto& cell : fDayCells) {
        cell = std::make_unique<ColouredTextComponent>("DayOfMonth");
        cell->AddListener(this);
        addAndMakeVisible(*cell);
    }
    for (auto& line : fLines)
        addAndMakeVisible(line);

    // No limit on the length, but digits only.
    fYearEditor.setInputRestrictions(0, "0123456789");
    fYearEditor.addListener(this);
    fYearEditor.setSelectAllWhenFocused(true);
    // Return and escape are also passed on to the parent components after the editor has reported
    // them.
    fYearEditor.setEscapeAndReturnKeysConsumed(false);
    Refresh();
}

CalendarComponent::~CalendarComponent() = default;

void CalendarComponent::AddListener(CalendarComponentListener* listener)
{
    if (listener != nullptr)
        fListeners.insert(listener);
}

template <class Call>
void CalendarComponent::Tell(Call call)
{
    const std::set<CalendarComponentListener*> listeners = fListeners;
    for (CalendarComponentListener* listener : listeners)
        call(*listener);
}

template <class Ask>
bool CalendarComponent::AskAll(Ask ask)
{
    // Stops at the first refusal, so the remaining listeners are not asked. A listener that agrees
    // cannot take that as a promise that the change will happen. Without listeners everything is
    // allowed.
    const std::set<CalendarComponentListener*> listeners = fListeners;
    for (CalendarComponentListener* listener : listeners)
        if (!ask(*listener))
            return false;
    return true;
}

void CalendarComponent::SetShowHeader(bool show, juce::Colour colour)
{
    fShowHeader = show;
    fHeaderColour = colour;
    repaint();
}

void CalendarComponent::SetBackgroundColour(juce::Colour colour)
{
    fBackgroundColour = colour;
    repaint();
}

void CalendarComponent::SetDate(juce::Time t, bool notify)
{
    // With December 2024 shown, a date in January 2025 changes both parts, so listeners are asked
    // about the year and then about the month. Both questions come before any change: a refusal
    // leaves the month and the selection as they were and sends no DateSelected.
    const juce::Time month = FirstOfMonth(t);
    if (month != fShownMonth) {
        const bool yearDiffers = month.getYear() != fShownMonth.getYear();
        const bool monthDiffers = month.getMonth() != fShownMonth.getMonth();
        if (yearDiffers && !AskAll([&](CalendarComponentListener& l) { return l.YearChanging(this, month); }))
            return;
        if (monthDiffers && !AskAll([&](CalendarComponentListener& l) { return l.MonthChanging(this, month); }))
            return;
        // Stored before the listeners are told, so they can read the new month from the calendar.
        // The selection and the cells are still the old ones at that point.
        fShownMonth = month;
        if (yearDiffers)
            Tell([&](CalendarComponentListener& l) { l.YearChanged(this); });
        if (monthDiffers)
            Tell([&](CalendarComponentListener& l) { l.MonthChanged(this); });
    }
    // Set before the notification, because listeners read the date back from the calendar.
    fSelectedDate = DayAtNoon(t);
    if (notify)
        Tell([&](CalendarComponentListener& l) { l.DateSelected(this); });
    Refresh();
}

void CalendarComponent::SetMonth(int month)
{
    // Wraps within the year shown: stepping on from December 2024 gives January 2024, and -1
    // becomes December. The selected date is not touched.
    if (month >= 12)
        month = 0;
    else if (month < 0)
        month = 11;
    const juce::Time target = NoonOf(fShownMonth.getYear(), month, 1);
    // Listeners are asked even when the month turns out to be the one already shown.
    if (!AskAll([&](CalendarComponentListener& l) { return l.MonthChanging(this, target); }))
        return;
    if (month == fShownMonth.getMonth())
        return;
    fShownMonth = target;
    Tell([&](CalendarComponentListener& l) { l.MonthChanged(this); });
    Refresh();
}

void CalendarComponent::SetYear(int year)
{
    // A year beyond either end continues at the other end, for single steps as well as for typed
    // years.
    if (year > kLastYear)
        year = kFirstYear;
    if (year < kFirstYear)
        year = kLastYear;
    const juce::Time target = NoonOf(year, fShownMonth.getMonth(), 1);
    if (!AskAll([&](CalendarComponentListener& l) { return l.YearChanging(this, target); }))
        return;
    if (year == fShownMonth.getYear())
        return;
    fShownMonth = target;
    Tell([&](CalendarComponentListener& l) { l.YearChanged(this); });
    Refresh();
}

void CalendarComponent::Refresh()
{
    fYearLabel.SetText(juce::String(fShownMonth.getYear()));
    const int month = fShownMonth.getMonth();
    fMonthLabel.SetText(month >= 0 && month < 12 ? fSettings.monthNames[static_cast<size_t>(month)]
                                                 : fSettings.fallbackMonthName);
    for (int i = 0; i < 7; ++i) {
        // With a first day of 1, the columns run from Monday, and the last one is (1 + 6) % 7 = 0,
        // Sunday.
        const auto day = static_cast<size_t>((fSettings.firstDayOfWeek + i) % 7);
        fDayNameCells[static_cast<size_t>(i)]->SetText(fSettings.dayNames[day]);
        fDayNameCells[static_cast<size_t>(i)]->SetColours(fSettings.dayColours[day].first,
                                                          fSettings.dayColours[day].second);
    }
    // Counts the days of the previous month shown before the 1st; adding 7 keeps the result from
    // being negative. 1 May 2024 is a Wednesday (3), so with weeks starting on Sunday three days
    // come first, and cell 0 is day 1 - 3 = -2, which NoonOf turns into 28 April.
    const int back = (fShownMonth.getDayOfWeek() - fSettings.firstDayOfWeek + 7) % 7;
    // Stays null when the selected day is not in the grid, as after paging to a distant month.
    fSelectedCell = nullptr;
    for (int k = 0; k < kDayCells; ++k) {
        ColouredTextComponent& cell = *fDayCells[static_cast<size_t>(k)];
        const juce::Time day = NoonOf(fShownMonth.getYear(), month, 1 - back + k);
        cell.SetText(juce::String(day.getDayOfMonth()));
        cell.SetDate(day);
        const auto& colours = fSettings.dayColours[static_cast<size_t>(day.getDayOfWeek())];
        // Days of the neighbouring months are drawn faintly.
        const float alpha = day.getMonth() == month ? 1.0f : 0.2f;
        cell.SetColours(colours.first.withMultipliedAlpha(alpha), colours.second.withMultipliedAlpha(alpha));
        const bool selected = SameDay(day, fSelectedDate);
        // Set for every cell, which also removes an outline left by the mouse.
        cell.SetShowOutline(selected);
        if (selected && fSelectedCell == nullptr)
            fSelectedCell = &cell;
    }
}

void CalendarComponent::getIdealSize(int& idealWidth, int& idealHeight)
{
    idealWidth = 200;
    idealHeight = 150;
}

void CalendarComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    fMarginX = static_cast<int>(w * 0.067);
    fMarginY = static_cast<int>(h * 0.022);
    // Nine rows: the header, the day names, six weeks and the bottom row. At the ideal size of 200
    // by 150 the margins are 13 and 3, a row is 144 / 9 = 16 high and a column 174 / 7 = 24 wide.
    const int r = (h - 2 * fMarginY) / 9;
    const int cw = (w - 2 * fMarginX) / 7;
    const int mx = fMarginX, my = fMarginY;
    fPreviousYearButton.setBounds(mx, my, r, r);
    fYearLabel.setBounds(mx + r, my, 2 * r, r);
    // Spans the year label and both year buttons, so it covers them while it is visible.
    fYearEditor.setBounds(mx, my, 4 * r, r);
    fYearEditor.setFont(fYearLabel.GetFont());
    fNextYearButton.setBounds(mx + 3 * r, my, r, r);
    fPreviousMonthButton.setBounds(mx + 5 * r, my, r, r);
    fMonthLabel.setBounds(mx + 6 * r, my, w - 7 * r - 2 * mx, r);
    fNextMonthButton.setBounds(w - r - mx, my, r, r);
    fLines[0].setBounds(mx / 2, my + r, w - mx, 1);
    fLines[1].setBounds(mx / 2, my + 2 * r - 2, w - mx, 1);
    fLines[2].setBounds(mx / 2, my + 8 * r + 1, w - mx, 1);
    for (int i = 0; i < 7; ++i)
        fDayNameCells[static_cast<size_t>(i)]->setBounds(mx + i * cw, my + r, cw, r);
    // Six weeks are enough for any month: at most 6 leading days and 31 of its own make 37 of the
    // 42 cells.
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 7; ++i)
            fDayCells[static_cast<size_t>(j * 7 + i)]->setBounds(mx + i * cw, my + (2 + j) * r, cw, r);
    fTodayButton.setBounds(mx, my + 8 * r, r, r);
}

void CalendarComponent::paint(juce::Graphics& g)
{
    g.fillAll(fBackgroundColour);
    // The lozenge covers the top margin and the header row, so its height has to follow the row
    // height worked out in resized.
    if (fShowHeader)
        juce::LookAndFeel_V2::drawGlassLozenge(g, 0.0f, 0.0f, static_cast<float>(getWidth()),
                                               static_cast<float>(fMarginY + (getHeight() - 2 * fMarginY) / 9),
                                               fHeaderColour, 0.0f, 0.0f, true, true, true, true);
    if (fShowOutline) {
        g.setColour(fOutlineColour);
        g.drawRect(getLocalBounds(), 1);
    }
}

void CalendarComponent::StepMonth(int delta)
{
    // Only the sign of `delta` counts, and the wrap around stays within the year, as in SetMonth.
    const int month = fShownMonth.getMonth();
    SetMonth(delta < 0 ? (month == 0 ? 11 : month - 1) : (month == 11 ? 0 : month + 1));
}

void CalendarComponent::buttonClicked(juce::Button* button)
{
    // The four step buttons change only what is shown. The today button selects a date and
    // notifies, just as a click on a day does.
    if (button == &fPreviousYearButton)
        StepYear(-1);
    else if (button == &fNextYearButton)
        StepYear(1);
    else if (button == &fPreviousMonthButton)
        StepMonth(-1);
    else if (button == &fNextMonthButton)
        StepMonth(1);
    else if (button == &fTodayButton)
        SetDate(juce::Time::getCurrentTime(), true);
}

bool CalendarComponent::IsDayCell(const ColouredTextComponent* cell) const
{
    // The month and year labels report to the same listener as the days, so the handlers use this
    // to tell them apart.
    for (const auto& day : fDayCells)
        if (day.get() == cell)
            return true;
    return false;
}

void CalendarComponent::TextMouseEnter(ColouredTextComponent* cell, const juce::MouseEvent& event)
{
    if (!IsDayCell(cell))
        return;
    cell->SetShowOutline(true);
    Tell([&](CalendarComponentListener& l) { l.DayMouseEnter(this, cell, event); });
}

void CalendarComponent::TextMouseExit(ColouredTextComponent* cell, const juce::MouseEvent& event)
{
    if (!IsDayCell(cell))
        return;
    // The selected day keeps its outline when the mouse leaves it.
    if (cell != fSelectedCell)
        cell->SetShowOutline(false);
    Tell([&](CalendarComponentListener& l) { l.DayMouseExit(this, cell, event); });
}

void CalendarComponent::TextMouseDown(ColouredTextComponent* cell, const juce::MouseEvent& event)
{
    if (cell == &fMonthLabel) {
        ShowMonthMenu();
        return;
    }
    if (!IsDayCell(cell))
        return;
    // Read before SetDate, whose Refresh gives the cells new dates.
    const juce::Time date = cell->GetDate();
    // A faint day belongs to another month: clicking 28 April in the May grid goes through
    // SetDate, which shows April if no listener refuses.
    if (date.getMonth() != fShownMonth.getMonth() || date.getYear() != fShownMonth.getYear()) {
        SetDate(date, true);
    } else if (date != fSelectedDate) {
        // Within the month shown the grid stays the same, so moving the outline is enough and no
        // Refresh is needed.
        fSelectedDate = date;
        if (fSelectedCell != nullptr)
            fSelectedCell->SetShowOutline(false);
        fSelectedCell = cell;
        cell->SetShowOutline(true);
        Tell([&](CalendarComponentListener& l) { l.DateSelected(this); });
    }
    // Sent for a click on the already selected day too, unlike DateSelected.
    Tell([&](CalendarComponentListener& l) { l.DayMouseDown(this, cell, event); });
}

void CalendarComponent::ShowMonthMenu()
{
    juce::PopupMenu menu;
    // Item numbers start at 1, because a result of 0 means the menu was dismissed.
    for (int i = 0; i < 12; ++i)
        menu.addItem(i + 1, fSettings.monthNames[static_cast<size_t>(i)]);
    // Run as the program's other menus are, so the host goes on meanwhile.
    const int choice = TwRunPopupMenu(menu, &fMonthLabel);
    if (choice <= 0)
        return;
    const juce::Time target = NoonOf(fShownMonth.getYear(), choice - 1, 1);
    // SetMonth asks again, so a listener has to cope with two MonthChanging calls for one choice.
    if (!AskAll([&](CalendarComponentListener& l) { return l.MonthChanging(this, target); }))
        return;
    SetMonth(choice - 1);
}

void CalendarComponent::TextMouseWheelMove(ColouredTextComponent* cell, const juce::MouseEvent&,
                                           const juce::MouseWheelDetails& wheel)
{
    // Only the direction counts: one wheel event is one step, however large its movement.
    const int delta = wheel.deltaX > 0 || wheel.deltaY > 0 ? 1 : -1;
    if (cell == &fMonthLabel)
        StepMonth(delta);
    else if (cell == &fYearLabel)
        StepYear(delta);
}

void CalendarComponent::TextMouseDoubleClick(ColouredTextComponent* cell, const juce::MouseEvent&)
{
    if (cell != &fYearLabel)
        return;
    fYearEditor.setText(juce::String(fShownMonth.getYear()), false);
    // The editor must be visible before it can take the keyboard focus.
    fYearEditor.setVisible(true);
    fYearEditor.grabKeyboardFocus();
}

void CalendarComponent::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    // Hiding the editor does not clear its text, which is read afterwards. An empty text counts as
    // 0 and goes through SetYear's range check like any other number.
    editor.setVisible(false);
    SetYear(editor.getText().getIntValue());
}

void CalendarComponent::textEditorEscapeKeyPressed(juce::TextEditor& editor) { editor.setVisible(false); }

// Losing the focus discards the typed year, as escape does.
void CalendarComponent::textEditorFocusLost(juce::TextEditor& editor) { editor.setVisible(false); }

// ---- date field ----

TwJuceDateComponent::TwJuceDateComponent()
    : juce::Label({}, {}), fCalendar(new CalendarComponent(CalendarSettings::Get()))
{
    setColour(juce::Label::backgroundColourId, juce::Colours::white);
    setColour(juce::Label::outlineColourId, juce::Colours::black);
    fCalendar->AddListener(this);
    fCalendar->SetShowHeader(true, juce::Colour(0xFF9ACD32u));
    fCalendar->SetBackgroundColour(juce::Colour(0xFFFFFACDu));
    // The menu holds a reference of its own; the field's keeps the calendar
    // alive after the menu is gone.
    fPopup.addCustomItem(1, std::unique_ptr<juce::PopupMenu::CustomComponent>(fCalendar.get()), nullptr,
                         "Calendar");
    SetDate(juce::Time::getCurrentTime());
}

TwJuceDateComponent::~TwJuceDateComponent()
{
    // Makes the menu drop its reference to the calendar before the members are destroyed.
    fPopup.clear();
}

juce::String TwJuceDateComponent::Format(juce::Time time)
{
    // A time of 0 stands for no date and is shown as an empty field.
    return time.toMilliseconds() == 0 ? juce::String() : time.formatted("%d/%m/%Y");
}

void TwJuceDateComponent::SetDate(juce::Time time)
{
    // Keeps the time as given and tells no listeners; only a choice in the popup does.
    fDate = time;
    setText(Format(time), juce::dontSendNotification);
}

void TwJuceDateComponent::mouseDown(const juce::MouseEvent&)
{
    if (!isEnabled())
        return;
    // Kept for PopupClosed, which decides by it whether the date has changed.
    fDateBeforePopup = fDate;
    // Without notification: otherwise DateSelected would come straight back and trigger the menu
    // item before the menu is open.
    fCalendar->SetDate(fDate, false);
    // The menu runs asynchronously, so the field may be gone by the time it closes.
    juce::Component::SafePointer<TwJuceDateComponent> self(this);
    fPopup.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this), [self](int result) {
        if (self != nullptr)
            self->PopupClosed(result);
    });
}

void TwJuceDateComponent::DateSelected(CalendarComponent* calendar)
{
    fDate = calendar->GetSelectedDate();
    setText(Format(fDate), juce::dontSendNotification);
    // Closes the menu, after which PopupClosed runs.
    calendar->triggerMenuItem();
}

void TwJuceDateComponent::PopupClosed(int)
{
    // The menu's result is not needed: after a dismissal without a selection the two dates are
    // equal and nobody is told.
    if (fDate != fDateBeforePopup)
        fListeners.Call(this, [this](Listener& listener) { listener.DateChanged(this); });
}

/*
 * Builds the annotation panel and carries values both ways between its controls and the rest of
 * the program. SetSelection brings shapes in: it fills the controls without notification, picks a
 * mode and refreshes the info lines. User input goes out through the JUCE callbacks to Tell, which
 * informs the listeners, and also into TwAnnotDefaultValues while fDefaults is set. The panel only
 * reads the shapes. It holds shapes and listeners as raw pointers, so both must stay alive as long
 * as it may use them.
 */
#include "TwAnnotMainComp.h"
#include "TwJuceTranslate.h"

#include "TwAnnotDefaultValues.h"
#include "TwAnnotShape.h"
#include "TwAnnotTextShape.h"
#include "TwColourSelectorDialog.h"
#include "TwModalDialog.h"
#include "TwPostInitManager.h"
#include "TwTranslate.h"

#include <algorithm>
#include <ctime>

namespace {

juce::Colour JuceColourOf(const TwAnnotShape::Colour& colour)
{
    return juce::Colour(TwAnnotDefaultValues::Pack(TwAnnotDefaultValues::Colour{colour[0], colour[1], colour[2],
                                                                                 colour[3]}));
}

std::unique_ptr<juce::Label> MakeLabel(const char* name, const juce::String& text)
{
    return std::make_unique<juce::Label>(name, text);
}

std::unique_ptr<juce::Slider> MakeSlider(const char* name, double maximum)
{
    auto slider = std::make_unique<juce::Slider>(name);
    slider->setSliderStyle(juce::Slider::IncDecButtons);
    // Whole steps only: a line width of 2.4 shows as 2, and a value above the maximum shows as the
    // maximum. The shape's own number is not touched by this.
    slider->setRange(0, maximum, 1);
    return slider;
}

// Callers of ApplyColour pass these same numbers, so they cannot be changed here alone.
enum Which { kLine = 0, kBackground = 1, kText = 2 };

}  // namespace

juce::String TwAnnotTimeText(int64_t seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    // localtime_r fills this local struct, where localtime would use a static one shared by its
    // callers. In a UTC zone, 0 gives "01/01/1970 at 00:00".
    std::tm local{};
    localtime_r(&time, &local);
    char text[64] = {};
    std::strftime(text, sizeof text, "%d/%m/%Y at %H:%M", &local);
    return juce::String(text);
}

TwAnnotMainComp::TwAnnotMainComp()
{
    fAuthor = MakeLabel("CreatedBy", Translated(L"Created by"));
    fCreation = MakeLabel("CreatedOn", Translated(L"Creation"));
    fModification = MakeLabel("ModifiedOn", Translated(L"Modification"));
    fText = std::make_unique<juce::TextEditor>();
    fText->setMultiLine(true, true);
    fText->setReturnKeyStartsNewLine(true);
    fText->setReadOnly(true);
    fLineWidthLabel = MakeLabel("LineWidth", Translated(L"Line width"));
    fLineWidth = MakeSlider("width", 100);
    fLineColourLabel = MakeLabel("Colour", Translated(L"Line color"));
    fLineColourSwatch = MakeLabel("", "");
    fLineColourButton = std::make_unique<juce::TextButton>("...");
    fBackgroundLabel = MakeLabel("Background", Translated(L"Background color"));
    fBackgroundSwatch = MakeLabel("", "");
    fBackgroundButton = std::make_unique<juce::TextButton>("...");
    fTextColourLabel = MakeLabel("Foreground", Translated(L"Text color"));
    fTextColourSwatch = MakeLabel("", "");
    fTextColourButton = std::make_unique<juce::TextButton>("...");
    fTextSizeLabel = MakeLabel("Text size", Translated(L"Text size"));
    fTextSize = MakeSlider("text size", 1000);
    for (juce::Component* child : std::initializer_list<juce::Component*>{
             fAuthor.get(), fCreation.get(), fModification.get(), fText.get(), fLineWidthLabel.get(),
             fLineWidth.get(), fLineColourLabel.get(), fLineColourSwatch.get(), fLineColourButton.get(),
             fBackgroundLabel.get(), fBackgroundSwatch.get(), fBackgroundButton.get(), fTextColourLabel.get(),
             fTextColourSwatch.get(), fTextColourButton.get(), fTextSizeLabel.get(), fTextSize.get()})
        addAndMakeVisible(child);
    fText->addListener(this);
    fLineWidth->addListener(this);
    fTextSize->addListener(this);
    for (juce::Button* button : {static_cast<juce::Button*>(fLineColourButton.get()), 
                                 static_cast<juce::Button*>(fBackgroundButton.get()),
                                 static_cast<juce::Button*>(fTextColourButton.get())})
        button->addListener(this);
    // Needs the swatch labels made above. These starting colours show until PostInit replaces them
    // with the defaults.
    SetSwatch(kLine, fLineColour);
    SetSwatch(kBackground, fBackground);
    SetSwatch(kText, fTextColour);
    UpdateInfo();
    // A true result leaves the call of PostInit to the manager; otherwise it is made here, so that
    // the panel gets its defaults either way.
    if (!TwPostInitManager::GetInstance().Register(this))
        PostInit();
}

TwAnnotMainComp::~TwAnnotMainComp()
{
    // Comes first so that the manager keeps no pointer to a panel being destroyed. The controls
    // are members and still exist while this body runs.
    TwPostInitManager::GetInstance().Unregister(this);
    fText->removeListener(this);
    fLineWidth->removeListener(this);
    fTextSize->removeListener(this);
    fLineColourButton->removeListener(this);
    fBackgroundButton->removeListener(this);
    fTextColourButton->removeListener(this);
}

void TwAnnotMainComp::AddListener(TwAnnotMainCompListener* listener)
{
    if (listener != nullptr && std::find(fListeners.begin(), fListeners.end(), listener) == fListeners.end())
        fListeners.push_back(listener);
}

// The last added hears first.
template <class Call>
void TwAnnotMainComp::Tell(Call call)
{
    // A copy, so that a listener that adds another one during the call cannot invalidate the
    // iterators; the new one hears from the next change on.
    const std::vector<TwAnnotMainCompListener*> listeners = fListeners;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        call(**it);
}

// Sets the label and its field together, as the field is what the colour dialog starts from. Any
// number other than kLine and kBackground means the text colour, as in ApplyColour.
void TwAnnotMainComp::SetSwatch(int which, juce::Colour colour)
{
    juce::Label& swatch = which == kLine ? *fLineColourSwatch : which == kBackground ? *fBackgroundSwatch
                                                                                       : *fTextColourSwatch;
    (which == kLine ? fLineColour : which == kBackground ? fBackground : fTextColour) = colour;
    swatch.setColour(juce::Label::backgroundColourId, colour);
}

void TwAnnotMainComp::ShowDefaults()
{
    const TwAnnotDefaultValues& defaults = TwAnnotDefaultValues::GetInstance();
    SetSwatch(kLine, juce::Colour(defaults.GetPackedLineColour()));
    SetSwatch(kBackground, juce::Colour(defaults.GetPackedBackgroundColour()));
    SetSwatch(kText, juce::Colour(defaults.GetPackedTextColour()));
    // With a notification, merely showing a value would come back through sliderValueChanged and
    // reach the listeners as if the user had changed it.
    fLineWidth->setValue(defaults.GetLineWidth(), juce::dontSendNotification);
    fTextSize->setValue(defaults.GetFontSize(), juce::dontSendNotification);
}

void TwAnnotMainComp::PostInit() { ShowDefaults(); }

void TwAnnotMainComp::SetSelection(const std::vector<TwAnnotShape*>& shapes, bool focus)
{
    // The pointers are kept, and UpdateInfo reads through a single one again whenever it is
    // called, so a new selection must be set before that shape goes away.
    fShapes = shapes;
    if (shapes.empty()) {
        SetMode(0);
    } else if (shapes.size() == 1) {
        TwAnnotShape& shape = *shapes.front();
        SetSwatch(kLine, JuceColourOf(shape.GetColour()));
        fLineWidth->setValue(shape.GetLineWidth(), juce::dontSendNotification);
        if (shape.GetKind() == TwAnnotShape::kTextNote) {
            SetMode(1);
            const auto& note = static_cast<const TwAnnotTextShape&>(shape);
            // False keeps the editor from reporting this as typing, which would send the text back
            // to the listeners through textEditorTextChanged.
            fText->setText(juce::String(note.GetText().c_str()), false);
            fTextSize->setValue(note.GetFontSize(), juce::dontSendNotification);
            SetSwatch(kBackground, JuceColourOf(note.GetBackgroundColour()));
            SetSwatch(kText, JuceColourOf(note.GetTextColour()));
        } else {
            SetMode(2);
        }
        // Has to follow the SetMode(1) or SetMode(2) above: mode 4 leaves the defaults flag alone
        // and relies on them to have cleared it. Coming from mode 0, the flag turns false in the
        // first call and stays false in the second. Someone else's note keeps its text on show,
        // since mode 4 locks the editor without emptying it.
        if (!TwAnnotShape::CanEdit(shape))
            SetMode(4);
        else if (focus && fText->isShowing())
            fText->grabKeyboardFocus();
    } else {
        SetMode(3);
    }
    UpdateInfo();
}

void TwAnnotMainComp::SetMode(int mode)
{
    // Per mode: the text editable, the text's controls (size, background,
    // text colour), the line's controls (width, colour), the defaults flag
    // (-1 unchanged), the text emptied.
    static const struct {
        bool textEditable, textControls, lineControls;
        int defaults;
        bool emptied;
    } kModes[] = {
        {false, true, true, 1, true},     // nothing selected
        {true, true, true, 0, false},     // one note
        {false, false, true, 0, true},    // one stroke
        {false, false, false, -1, false}, // several shapes
        {false, false, false, -1, false}, // one shape of someone else
    };
    // Any other number leaves the panel as it was. The mode is the index into the table, so the
    // order of the rows is tied to the mode numbers.
    if (mode < 0 || mode >= static_cast<int>(std::size(kModes)))
        return;
    const auto& row = kModes[mode];
    fMode = mode;
    fText->setReadOnly(!row.textEditable);
    if (row.emptied)
        fText->setText("", false);
    fTextSize->setEnabled(row.textControls);
    fBackgroundButton->setEnabled(row.textControls);
    fTextColourButton->setEnabled(row.textControls);
    fLineColourButton->setEnabled(row.lineControls);
    fLineWidth->setEnabled(row.lineControls);
    if (row.defaults >= 0)
        fDefaults = row.defaults == 1;
    // The controls may still show the last shape's values, while in this mode they stand for the
    // defaults, so they are filled again.
    if (mode == 0)
        ShowDefaults();
}

void TwAnnotMainComp::UpdateInfo()
{
    // Several shapes count like none here, so the lines then show their words without values.
    const bool one = fShapes.size() == 1;
    const TwAnnotShape* shape = one ? fShapes.front() : nullptr;
    const auto line = [one](const wchar_t* word, const juce::String& value) {
        return one ? Translated(word) + ": " + value : Translated(word) + ":";
    };
    fAuthor->setText(line(L"Created by", shape ? juce::String(shape->GetAuthorName().c_str()) : ""),
                     juce::dontSendNotification);
    fCreation->setText(line(L"Creation", shape ? TwAnnotTimeText(shape->GetCreated()) : ""),
                       juce::dontSendNotification);
    fModification->setText(line(L"Modification", shape ? TwAnnotTimeText(shape->GetModified()) : ""),
                           juce::dontSendNotification);
}

void TwAnnotMainComp::ApplyColour(int which, juce::Colour colour)
{
    // The field changes before the listeners are told, so one that asks GetLineColour already gets
    // the new colour.
    SetSwatch(which, colour);
    TwAnnotDefaultValues& defaults = TwAnnotDefaultValues::GetInstance();
    const uint32_t argb = colour.getARGB();
    switch (which) {
    case kLine:
        Tell([colour](TwAnnotMainCompListener& l) { l.LineColourChanged(colour); });
        // The flag is off in modes 1 and 2, so recolouring a selected shape leaves the defaults
        // for new ones alone.
        if (fDefaults)
            defaults.SetLineColour(argb, true);
        break;
    case kBackground:
        Tell([colour](TwAnnotMainCompListener& l) { l.BackgroundColourChanged(colour); });
        if (fDefaults)
            defaults.SetBackgroundColour(argb, true);
        break;
    default:
        Tell([colour](TwAnnotMainCompListener& l) { l.TextColourChanged(colour); });
        if (fDefaults)
            defaults.SetTextColour(argb, true);
        break;
    }
}

void TwAnnotMainComp::buttonClicked(juce::Button* button)
{
    const int which = button == fLineColourButton.get() ? kLine : button == fBackgroundButton.get() ? kBackground
                                                                                                     : kText;
    // Opens with the colour now shown; any result but kOk leaves the colour, the listeners and the
    // defaults untouched.
    TwColourSelectorDialog dialog(which == kLine ? fLineColour : which == kBackground ? fBackground : fTextColour);
    if (TwRunModalDialog(&dialog, TwTranslate(L"Select color"), false) == TwColourSelectorDialog::kOk)
        ApplyColour(which, dialog.GetColour());
}

void TwAnnotMainComp::sliderValueChanged(juce::Slider* slider)
{
    const double value = slider->getValue();
    TwAnnotDefaultValues& defaults = TwAnnotDefaultValues::GetInstance();
    // One callback serves both sliders, told apart by address.
    if (slider == fLineWidth.get()) {
        Tell([value](TwAnnotMainCompListener& l) { l.LineWidthChanged(value); });
        if (fDefaults)
            defaults.SetLineWidth(value, true);
    } else if (slider == fTextSize.get()) {
        Tell([value](TwAnnotMainCompListener& l) { l.TextSizeChanged(value); });
        if (fDefaults)
            defaults.SetFontSize(value, true);
    }
}

void TwAnnotMainComp::textEditorTextChanged(juce::TextEditor& editor)
{
    const juce::String text = editor.getText();
    Tell([&text](TwAnnotMainCompListener& l) { l.TextChanged(text); });
}

void TwAnnotMainComp::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    fAuthor->setBounds(10, 10, w - 20, 15);
    fCreation->setBounds(10, 25, w - 20, 15);
    fModification->setBounds(10, 40, w - 20, 15);
    // A control group: its label over its control. A colour's control is its
    // swatch and its "..." button.
    const auto slider = [](juce::Label& label, juce::Slider& control, int x, int y) {
        label.setBounds(x, y, 120, 15);
        control.setBounds(x, y + 20, 100, 20);
        control.setTextBoxStyle(juce::Slider::TextBoxLeft, false, 50, 20);
    };
    const auto colour = [](juce::Label& label, juce::Label& swatch, juce::Button& button, int x, int y) {
        label.setBounds(x, y, 120, 15);
        swatch.setBounds(x, y + 20, 20, 20);
        button.setBounds(x + 25, y + 20, 50, 20);
    };
    // The limit of 390 is where the third column ends: it starts at 270 and its label is 120 wide.
    // At a height of 400 the text box covers 60 to 290 and the rows start at 300 and 350, the
    // lower one ending at 390.
    if (w >= kThreeColumnWidth) {
        // Two rows of three columns: line width, line colour and background
        // colour; text size and text colour.
        fText->setBounds(10, 60, w - 20, h - 170);
        slider(*fLineWidthLabel, *fLineWidth, 10, h - 100);
        colour(*fLineColourLabel, *fLineColourSwatch, *fLineColourButton, 140, h - 100);
        colour(*fBackgroundLabel, *fBackgroundSwatch, *fBackgroundButton, 270, h - 100);
        slider(*fTextSizeLabel, *fTextSize, 10, h - 50);
        colour(*fTextColourLabel, *fTextColourSwatch, *fTextColourButton, 140, h - 50);
        return;
    }
    // Narrower (a docked panel): three rows of two columns, the sliders at
    // the left, the three colours one below the other at the right.
    fText->setBounds(10, 60, w - 20, std::max(0, h - 205));
    // The text box ends at h - 145, 10 above this row. Rows start 45 apart and are 40 high (label
    // 15, gap 5, control 20), so at a height of 400 they begin at 265, 310 and 355 and the last
    // ends at 395. Below a height of 205 the text box shrinks to nothing instead of being given a
    // negative height.
    slider(*fLineWidthLabel, *fLineWidth, 10, h - 135);
    colour(*fLineColourLabel, *fLineColourSwatch, *fLineColourButton, 140, h - 135);
    slider(*fTextSizeLabel, *fTextSize, 10, h - 90);
    colour(*fBackgroundLabel, *fBackgroundSwatch, *fBackgroundButton, 140, h - 90);
    colour(*fTextColourLabel, *fTextColourSwatch, *fTextColourButton, 140, h - 45);
}

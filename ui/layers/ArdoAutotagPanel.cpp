/*
 * Connects the page item selection and the autotag layer's shape selection to one set of controls.
 * Page items feed the type combo, whose choice is written straight to the items. Shapes feed the
 * region controls: with none selected an edit goes to the saved defaults, otherwise it goes
 * through ChangeShapes, which first brings the shape pointers up to date, then changes and
 * redraws, after which the caller saves the layer. The layer's follow count, remembered with each
 * selection, shows when those pointers must be fetched again. Values shown by code are set without
 * notification, so that showing a selection never edits it.
 */
#include "ArdoAutotagPanel.h"
#include "TwJuceTranslate.h"

#include "ArdoAutotagDefaultValues.h"
#include "ArdoAutotagDoc.h"
#include "ArdoAutotagLayer.h"
#include "ArdoAutotagRegionShape.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "IArdoAutotagDoc.h"
#include "IClipboard.h"
#include "IDLItemSuite.h"
#include "IDataBase.h"
#include "IDocumentStructure.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "OxDocument.h"
#include "TwColourSelectorDialog.h"
#include "TwLayerIDs.h"
#include "TwLocalLoginUtils.h"
#include "TwModalDialog.h"
#include "TwPostInitManager.h"
#include "TwTranslate.h"

#include <algorithm>

namespace {

// Not an owner: the palette's constructor sets it and its destructor clears it, so null means that
// no panel is there to tell.
ArdoAutotagPalette* gPalette = nullptr;

// Combo item ids are the autotag id plus 1, because JUCE keeps item id 0 for "nothing selected".
// Autotag id 0 (none) is therefore item 1.
constexpr int kNoneId = 1;
constexpr int kRadioGroup = 1;
const juce::Colour kBoxWhite{0xFFFFFFFFu};
const juce::Colour kBoxText{0xFF000000u};
const juce::Colour kBoxGrey{0xFFD3D3D3u};
const juce::Colour kBoxGreyText{0xFF555555u};

bool LocalLoginMode() { return TwLocalLoginUtils::GetInstance().IsLocalLoginMode(); }

// A null layer empties the panel's shape list, which puts the region controls back to the
// defaults.
void SelectionCleared()
{
    if (gPalette != nullptr)
        gPalette->SetSelection(nullptr);
}

uint32_t Packed(const ArdoAutotagShape& shape)
{
    auto byte = [](double component) { return static_cast<uint32_t>(static_cast<uint8_t>(component * 255)); };
    return byte(shape.GetOpacity()) << 24 | byte(shape.GetRed()) << 16 | byte(shape.GetGreen()) << 8 |
           byte(shape.GetBlue());
}

// The kind check is what makes the downcast valid; null or another kind gives null.
const ArdoAutotagRegionShape* Region(const ArdoAutotagShape* shape)
{
    return shape != nullptr && shape->GetKind() == ArdoAutotagShape::kRegion
               ? static_cast<const ArdoAutotagRegionShape*>(shape)
               : nullptr;
}

std::unique_ptr<juce::Slider> IncDecSlider(const char* name, double from)
{
    auto slider = std::make_unique<juce::Slider>(name);
    slider->setSliderStyle(juce::Slider::IncDecButtons);
    slider->setRange(from, 100, 1);
    return slider;
}

}  // namespace

void ArdoAutotagApplyId(const DLPageItem& item, int32_t autotagId)
{
    if (item.IsGroup()) {
        InterfacePtr<IHierarchy> hierarchy(item.GetUIDRef(), IID_IHIERARCHY);
        // The loop condition also covers a group without a hierarchy, which then still gets its
        // own id below.
        for (int32_t i = 0; hierarchy && i < hierarchy->GetChildCount(); ++i)
            ArdoAutotagApplyId(DLPageItem(UIDRef(item.GetUIDRef().GetDataBase(), hierarchy->GetChildUID(i))),
                               autotagId);
    }
    DLPageItem(item.GetUIDRef()).SetAutotagId(autotagId);
}

ArdoAutotagMainComp::ArdoAutotagMainComp()
{
    fTypeLabel = std::make_unique<juce::Label>("tagtypelabel", Translated(L"Autotag:"));
    fTypeCombo = std::make_unique<juce::ComboBox>("tagtypecombo");
    fTypeCombo->setEnabled(false);
    fTypeCombo->addListener(this);
    fGroup = std::make_unique<juce::GroupComponent>("group", Translated(L"Region"));
    fRowsRadio = std::make_unique<juce::ToggleButton>(Translated(L"Horizontal"));
    fColumnsRadio = std::make_unique<juce::ToggleButton>(Translated(L"Vertical"));
    for (juce::ToggleButton* radio : {fRowsRadio.get(), fColumnsRadio.get()}) {
        radio->setRadioGroupId(kRadioGroup);
        radio->addListener(this);
    }
    fCountLabel = std::make_unique<juce::Label>("numcolumnslabel", Translated(L"Columns:"));
    // The range starts at 0 only so that ShowSelection can show 0 for regions with differing
    // counts; a 0 entered by the user is raised to 1 in sliderValueChanged.
    fCountSlider = IncDecSlider("numcolumns", 0);
    fCountSlider->addListener(this);
    fOrderLabel = std::make_unique<juce::Label>("orderlabel", Translated(L"Order:"));
    fOrderSlider = IncDecSlider("order", 1);
    fOrderSlider->addListener(this);
    fColourLabel = std::make_unique<juce::Label>("Colour", Translated(L"Colour:"));
    fSwatch = std::make_unique<juce::Label>();
    fColourButton = std::make_unique<juce::TextButton>(Translated(L"..."));
    fColourButton->addListener(this);
    for (juce::Component* child :
         std::initializer_list<juce::Component*>{fTypeLabel.get(), fTypeCombo.get(), fGroup.get(), fRowsRadio.get(),
                                                 fColumnsRadio.get(), fCountLabel.get(), fCountSlider.get(),
                                                 fOrderLabel.get(), fOrderSlider.get(), fColourLabel.get(),
                                                 fSwatch.get(), fColourButton.get()})
        addAndMakeVisible(child);
    ShowDefaults();
    // When Register returns true, filling the combo is left to PostInit. In local login mode
    // neither path asks the server for types.
    if (!TwPostInitManager::GetInstance().Register(this) && !LocalLoginMode())
        FillTypeCombo();
}

ArdoAutotagMainComp::~ArdoAutotagMainComp() { TwPostInitManager::GetInstance().Unregister(this); }

void ArdoAutotagMainComp::PostInit()
{
    if (!LocalLoginMode())
        FillTypeCombo();
}

void ArdoAutotagMainComp::FillTypeCombo()
{
    std::vector<std::pair<int32_t, std::wstring>> types;
    SCGetAutotagTypes command;
    ArdoServerCall call;
    // When the call fails the list stays empty, and the combo offers just "none".
    if (call.Execute(command, nullptr, true)) {
        for (int i = 0; i < command.GetAutotagTypeCount(); ++i) {
            SDAutotagType type;
            if (command.GetAutotagType(i, type))
                types.emplace_back(type.GetId(), type.GetName());
        }
    }
    FillTypeCombo(types);
}

void ArdoAutotagMainComp::FillTypeCombo(const std::vector<std::pair<int32_t, std::wstring>>& types)
{
    // Cleared silently, since a notification would reach comboBoxChanged and overwrite the autotag
    // ids of the selected items. Clearing also loses the shown choice, which UpdateTypeCombo
    // restores from the items at the end.
    fTypeCombo->clear(juce::dontSendNotification);
    fTypeCombo->addItem(Translated(L"none"), kNoneId);
    for (const auto& [id, name] : types)
        fTypeCombo->addItem(juce::String(name.c_str()), id + 1);
    UpdateTypeCombo();
}

void ArdoAutotagMainComp::SetSelectedItems(const std::vector<DLPageItem>& items)
{
    if (items != fItems)
        fItems = items;
    UpdateTypeCombo();
}

// Takes the follow count together with the shapes, so that a later difference means the pointers
// in fShapes may be stale. The defaults are shown first when nothing is selected; ShowSelection
// then finds no regions and just resets the count's colours.
void ArdoAutotagMainComp::SetShapeSelection(ArdoAutotagLayer* layer)
{
    fLayer = layer;
    fShapes.clear();
    fFollowSeen = layer != nullptr ? layer->GetFollowCount() : 0;
    if (layer != nullptr)
        layer->GetSelection(fShapes);
    fDefaultsMode = fShapes.empty();
    if (fDefaultsMode)
        ShowDefaults();
    ShowSelection();
}

void ArdoAutotagMainComp::FollowLayer(ArdoAutotagLayer* layer)
{
    // Runs on each draw of a layer, so it acts only for the layer shown and only when its follow
    // count has moved. SetShapeSelection notes the new count, which keeps the next draw from doing
    // the work again.
    if (layer != nullptr && layer == fLayer && layer->GetFollowCount() != fFollowSeen)
        SetShapeSelection(layer);
}

void ArdoAutotagMainComp::ResetCountColours()
{
    fCountSlider->setColour(juce::Slider::textBoxBackgroundColourId, kBoxWhite);
    fCountSlider->setColour(juce::Slider::textBoxTextColourId, kBoxText);
}

void ArdoAutotagMainComp::SetCountText(bool columns)
{
    fCountLabel->setText(Translated(columns ? L"Columns:" : L"Rows:"), juce::dontSendNotification);
}

void ArdoAutotagMainComp::ShowDefaults()
{
    const ArdoAutotagDefaultValues& defaults = ArdoAutotagDefaultValues::GetInstance();
    fColumnsRadio->setToggleState(defaults.GetColumns(), juce::dontSendNotification);
    fRowsRadio->setToggleState(!defaults.GetColumns(), juce::dontSendNotification);
    // The count's label names what the radios say (rows or columns).
    SetCountText(defaults.GetColumns());
    fCountSlider->setValue(defaults.GetCellCount(), juce::dontSendNotification);
    fOrderSlider->setValue(defaults.GetOrderNumber(), juce::dontSendNotification);
    fColour = defaults.GetColour();
    fSwatch->setColour(juce::Label::backgroundColourId, juce::Colour(fColour));
    ResetCountColours();
    // ShowSelection may have disabled the slider for regions with differing order numbers; the
    // defaults hold a single number, so it can be edited again.
    fOrderSlider->setEnabled(true);
}

void ArdoAutotagMainComp::ShowSelection()
{
    std::vector<const ArdoAutotagRegionShape*> regions;
    for (const ArdoAutotagShape* shape : fShapes)
        if (const ArdoAutotagRegionShape* region = Region(shape))
            regions.push_back(region);
    // The code below takes the first region as its reference, so an empty list must stop here.
    if (regions.empty()) {
        ResetCountColours();
        return;
    }
    const ArdoAutotagRegionShape& first = *regions.front();
    // Tells whether a property agrees across the selection by testing each region against the
    // first. Cell counts 3, 3 and 4 give false; a single region agrees with itself.
    auto all = [&](auto same) {
        return std::all_of(regions.begin(), regions.end(), [&](const ArdoAutotagRegionShape* r) { return same(*r); });
    };
    // With both directions in the selection neither radio is on, so a click on either one gives
    // all the regions that direction.
    if (!all([&](const auto& r) { return r.GetColumns() == first.GetColumns(); })) {
        fColumnsRadio->setToggleState(false, juce::dontSendNotification);
        fRowsRadio->setToggleState(false, juce::dontSendNotification);
    } else {
        fColumnsRadio->setToggleState(first.GetColumns(), juce::dontSendNotification);
        fRowsRadio->setToggleState(!first.GetColumns(), juce::dontSendNotification);
        SetCountText(first.GetColumns());
    }
    if (all([&](const auto& r) { return r.GetCellCount() == first.GetCellCount(); })) {
        fCountSlider->setValue(first.GetCellCount(), juce::dontSendNotification);
        ResetCountColours();
    } else {
        // A grey 0 stands for differing counts. It is set without notification, as it would
        // otherwise be raised to 1 and stored in every selected region.
        fCountSlider->setValue(0, juce::dontSendNotification);
        fCountSlider->setColour(juce::Slider::textBoxBackgroundColourId, kBoxGrey);
        fCountSlider->setColour(juce::Slider::textBoxTextColourId, kBoxGreyText);
    }
    if (all([&](const auto& r) {
            return r.GetRed() == first.GetRed() && r.GetGreen() == first.GetGreen() && r.GetBlue() == first.GetBlue() &&
                   r.GetOpacity() == first.GetOpacity();
        })) {
        fColour = Packed(first);
        fSwatch->setColour(juce::Label::backgroundColourId, juce::Colour(fColour));
    } else {
        // Differing colours show as a transparent swatch, while fColour keeps its earlier value,
        // from which the colour dialog then starts.
        fSwatch->setColour(juce::Label::backgroundColourId, juce::Colour(0x00000000u));
    }
    if (all([&](const auto& r) { return r.GetOrderNumber() == first.GetOrderNumber(); })) {
        fOrderSlider->setValue(first.GetOrderNumber(), juce::dontSendNotification);
        fOrderSlider->setEnabled(true);
    } else {
        fOrderSlider->setEnabled(false);
    }
}

void ArdoAutotagMainComp::UpdateTypeCombo()
{
    fTypeCombo->setEnabled(!fItems.empty());
    if (fItems.empty()) {
        fTypeCombo->setSelectedId(0, juce::dontSendNotification);
        return;
    }
    const int32_t first = fItems.front().GetAutotagId();
    const bool same = std::all_of(fItems.begin(), fItems.end(),
                                  [first](const DLPageItem& item) { return item.GetAutotagId() == first; });
    // Items that share an id show its entry: id 0 selects item 1 ("none"), id 7 selects item 8.
    // Differing ids show a text that is not an entry of the list.
    if (same)
        fTypeCombo->setSelectedId(first + 1, juce::dontSendNotification);
    else
        fTypeCombo->setText(Translated(L"(multiple)"), juce::dontSendNotification);
}

void ArdoAutotagMainComp::comboBoxChanged(juce::ComboBox* combo)
{
    if (combo != fTypeCombo.get())
        return;
    const int selected = fTypeCombo->getSelectedId();
    // Undoes the shift by one: item 8 gives autotag id 7 and item 1 gives 0. Item id 0, JUCE's "no
    // entry", also becomes 0 rather than -1.
    const int32_t id = selected != 0 ? selected - 1 : 0;
    for (const DLPageItem& item : fItems)
        ArdoAutotagApplyId(item, id);
}

// Must run before fShapes is used for an edit: the pointers belong to the layer, and following the
// stored regions can replace the shapes behind them.
void ArdoAutotagMainComp::DropGoneShapes()
{
    if (fLayer == nullptr)
        return;
    // The layer catches up first, so the count compared next already includes an undo or redo that
    // has not been drawn yet.
    fLayer->FollowStored();
    if (fLayer->GetFollowCount() != fFollowSeen) {
        // What the layer holds now, selected as it was.
        fShapes.clear();
        fLayer->GetSelection(fShapes);
        fFollowSeen = fLayer->GetFollowCount();
        return;
    }
    std::vector<ArdoAutotagShape*> held;
    fLayer->CollectShapes(held);
    // Compares addresses only, so a shape that no longer exists is dropped without being touched.
    std::erase_if(fShapes,
                  [&held](ArdoAutotagShape* shape) { return std::find(held.begin(), held.end(), shape) == held.end(); });
}

// Drops stale pointers before the first change and redraws after the last. It does not save;
// callers follow it with SaveLayer.
template <class Change>
void ArdoAutotagMainComp::ChangeShapes(Change change)
{
    DropGoneShapes();
    for (ArdoAutotagShape* shape : fShapes)
        change(*shape);
    RedrawShapes();
}

template <class Value>
void ArdoAutotagMainComp::ChangeRegions(void (ArdoAutotagRegionShape::*set)(Value), Value value)
{
    // Shapes of another kind are passed over, because the setter exists only on regions and the
    // cast would be wrong for them.
    ChangeShapes([set, value](ArdoAutotagShape& shape) {
        if (shape.GetKind() == ArdoAutotagShape::kRegion)
            (static_cast<ArdoAutotagRegionShape&>(shape).*set)(value);
    });
}

void ArdoAutotagMainComp::SaveLayer()
{
    if (fLayer != nullptr)
        fLayer->Save();
}

void ArdoAutotagMainComp::buttonClicked(juce::Button* button)
{
    ArdoAutotagDefaultValues& defaults = ArdoAutotagDefaultValues::GetInstance();
    if (button == fRowsRadio.get() || button == fColumnsRadio.get()) {
        // The button clicked decides the direction, not its toggle state.
        const bool columns = button == fColumnsRadio.get();
        SetCountText(columns);
        if (fDefaultsMode) {
            defaults.SetColumns(columns);
            defaults.Save();
        } else {
            ChangeRegions(&ArdoAutotagRegionShape::SetColumns, columns);
        }
        SaveLayer();
        return;
    }
    if (button != fColourButton.get())
        return;
    TwColourSelectorDialog dialog{juce::Colour(fColour)};
    if (TwRunModalDialog(&dialog, TwTranslate(L"Select color"), false) == TwColourSelectorDialog::kOk)
        ApplyColour(dialog.GetColour());
}

// The defaults take the colour as one packed ARGB number, the shapes as four components from 0 to
// 1. Unlike the region values, the colour goes to each selected shape whatever its kind.
void ArdoAutotagMainComp::ApplyColour(juce::Colour colour)
{
    fColour = colour.getARGB();
    fSwatch->setColour(juce::Label::backgroundColourId, colour);
    if (fDefaultsMode) {
        ArdoAutotagDefaultValues::GetInstance().SetColour(fColour);
        ArdoAutotagDefaultValues::GetInstance().Save();
        return;
    }
    ChangeShapes([colour](ArdoAutotagShape& shape) {
        shape.SetColour(colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), colour.getFloatAlpha());
    });
    SaveLayer();
}

void ArdoAutotagMainComp::sliderValueChanged(juce::Slider* slider)
{
    if (slider == fCountSlider.get()) {
        // Corrected silently, so the callback is not entered a second time; the raised value is
        // what gets stored below.
        if (fCountSlider->getValue() < 1)
            fCountSlider->setValue(1, juce::dontSendNotification);
        StoreNumber(static_cast<int32_t>(fCountSlider->getValue()), &ArdoAutotagDefaultValues::SetCellCount,
                    &ArdoAutotagRegionShape::SetCellCount);
        // The selected regions now share one count, so the grey for differing counts no longer
        // applies.
        ResetCountColours();
    } else if (slider == fOrderSlider.get()) {
        StoreNumber(static_cast<int32_t>(fOrderSlider->getValue()), &ArdoAutotagDefaultValues::SetOrderNumber,
                    &ArdoAutotagRegionShape::SetOrderNumber);
    }
}

// The two setters name the same value in the two places it can go. A count of 3 becomes the saved
// default when no shape is selected; otherwise it is set on the selected regions and the layer is
// saved.
void ArdoAutotagMainComp::StoreNumber(int32_t value, void (ArdoAutotagDefaultValues::*toDefaults)(int32_t),
                                      void (ArdoAutotagRegionShape::*toRegion)(int32_t))
{
    if (fDefaultsMode) {
        ArdoAutotagDefaultValues& defaults = ArdoAutotagDefaultValues::GetInstance();
        (defaults.*toDefaults)(value);
        defaults.Save();
        return;
    }
    ChangeRegions(toRegion, value);
    SaveLayer();
}

void ArdoAutotagMainComp::RedrawShapes()
{
    OxDocument front;
    if (!front.AttachToFrontDocument())
        return;
    InterfacePtr<IArdoAutotagDoc> autotag(front.GetUIDRef(), IID_IARDOAUTOTAGDOC);
    for (ArdoAutotagShape* shape : fShapes)
        if (autotag)
            autotag->InvalidateShape(shape);
    // The edits bypass the layout's own item changes, so the document is marked as modified here.
    if (IDataBase* db = front.GetUIDRef().GetDataBase())
        db->SetModified(true);
}

void ArdoAutotagMainComp::paint(juce::Graphics& g) { g.fillAll(juce::Colour(240, 240, 240)); }

void ArdoAutotagMainComp::resized()
{
    const int w = getWidth();
    fTypeLabel->setBounds(0, 0, 86, 20);
    fTypeCombo->setBounds(95, 1, w - 96, 20);
    fGroup->setBounds(10, 45, w - 20, 165);
    fRowsRadio->setBounds(30, 70, w - 60, 20);
    fColumnsRadio->setBounds(30, 95, w - 60, 20);
    fCountLabel->setBounds(20, 120, 75, 20);
    fCountSlider->setBounds(95, 120, w - 116, 20);
    // The text box takes what 80 pixels for the buttons leave over. At the least panel width of
    // 250 the slider is 134 wide and the box 54. The order slider below reuses this width, so the
    // count slider's bounds must be set before both.
    fCountSlider->setTextBoxStyle(juce::Slider::TextBoxLeft, false, fCountSlider->getWidth() - 80, 20);
    fOrderLabel->setBounds(20, 145, 75, 20);
    fOrderSlider->setBounds(95, 145, w - 116, 20);
    fOrderSlider->setTextBoxStyle(juce::Slider::TextBoxLeft, false, fCountSlider->getWidth() - 80, 20);
    fColourLabel->setBounds(20, 170, 75, 20);
    fSwatch->setBounds(95, 170, 20, 20);
    fColourButton->setBounds(120, 170, 50, 20);
}

ArdoAutotagPalette::ArdoAutotagPalette()
{
    setOpaque(true);
    // Stays disabled until initialisation is done, and throughout in local login mode.
    setEnabled(false);
    setName("AutotagPanel");
    fMain = std::make_unique<ArdoAutotagMainComp>();
    addAndMakeVisible(*fMain, -1);
    // Open (to the tools, the layers drawn and the document) once it has
    // its content: a page may be drawn while the content is made.
    gPalette = this;
    gArdoAutotagSelectionCleared = &SelectionCleared;
    if (!TwPostInitManager::GetInstance().Register(this) && !LocalLoginMode())
        setEnabled(true);
}

ArdoAutotagPalette::~ArdoAutotagPalette()
{
    TwPostInitManager::GetInstance().Unregister(this);
    // Both ways in from outside, the hook and gPalette, are closed before the content is
    // destroyed, so neither can lead to a missing fMain.
    gArdoAutotagSelectionCleared = nullptr;
    gPalette = nullptr;
    fMain.reset();
}

ArdoAutotagPalette* ArdoAutotagPalette::GetInstance() { return gPalette; }

void ArdoAutotagPalette::PostInit()
{
    if (!LocalLoginMode())
        setEnabled(true);
}

void ArdoAutotagPalette::UpdateFromSelection(ISelectionManager* selection)
{
    // Without a suite or a selection the list stays empty, which clears and disables the type
    // combo.
    std::vector<DLPageItem> items;
    InterfacePtr<IDLItemSuite> suite(selection, IID_IDLITEMSUITE);
    if (suite && !suite->IsSelectionEmpty()) {
        UIDList selected;
        suite->GetSelectedItems(selected);
        for (UID uid : selected)
            items.emplace_back(UIDRef(selected.GetDataBase(), uid));
    }
    fMain->SetSelectedItems(items);
}

void ArdoAutotagPalette::SetSelection(ArdoAutotagLayer* layer) { fMain->SetShapeSelection(layer); }

void ArdoAutotagShowSelection(ArdoAutotagLayer* layer)
{
    if (ArdoAutotagPalette* palette = ArdoAutotagPalette::GetInstance())
        palette->SetSelection(layer);
}

void ArdoAutotagLayerDrawn(ArdoAutotagLayer* layer)
{
    // JUCE components may be touched only on the message thread, and a layer can be drawn on
    // another. The test also fails when no message manager exists.
    if (!juce::MessageManager::existsAndIsCurrentThread())
        return;
    if (ArdoAutotagPalette* palette = ArdoAutotagPalette::GetInstance())
        palette->GetMainComponent().FollowLayer(layer);
}

std::pair<int32_t, int32_t> ArdoAutotagPalette::ConstrainSize(int32_t width, int32_t height)
{
    // Sets a least size and no greatest one: 200 by 224 becomes 250 by 225, while 300 by 400 stays
    // as it is.
    return {std::max(width, 250), height <= 224 ? 225 : height};
}

void ArdoAutotagPalette::paint(juce::Graphics& g) { g.fillAll(juce::Colour(240, 240, 240)); }

void ArdoAutotagPalette::resized() { fMain->setBounds(getLocalBounds()); }

CREATE_PERSIST_PMINTERFACE(TwAutotagView, kTwAutotagViewImpl.Get());

// The autotag panel's content on a document: the type combo over the
// selected items (ids = type + 1, "(multiple)", groups passing the id on),
// and the region controls over the selected regions (mixed counts shown as
// 0 on grey, orders and colours that differ) or, with none selected, over
// the defaults, which reach the session's preferences.

#include "ArdoAutotagDefaultValues.h"
#include "ArdoAutotagLayer.h"
#include "ArdoAutotagPanel.h"
#include "ArdoAutotagRegionShape.h"
#include "DLPageItem.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "ICommand.h"
#include "IDocument.h"
#include "IArdoSpreadAutotagData.h"
#include "ITwDLPreferences.h"
#include "InterfacePtr.h"
#include "OxTestDocument.h"
#include "TwOxHostUtils.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <memory>

namespace {

// Drives the panel's component directly, with no window and no display, against a test document.
// Boxes made on the spread's layer reach the type combo through SetSelectedItems; regions put in
// the spread's autotag layer reach the region controls through SetShapeSelection or FollowLayer.
// Each test hands the selection over itself, edits through the controls, then checks both what the
// panel shows and what the items, regions or preferences hold. The defaults live in one shared
// instance, so a value set there outlasts the test that set it.
class AutotagPanel : public testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before JUCE starts: on Linux JUCE opens the X display that DISPLAY names,
        // and a test machine may have none.
        unsetenv("DISPLAY");
        fJuce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        db = doc.document.GetDataBase();
        layer = HostLayout::GetSpreadLayer(db, doc.spread.GetUID(), UID(), false);
        main = std::make_unique<ArdoAutotagMainComp>();
        main->setSize(260, 230);
        // Type id 3 is left out so that an id taken from the list position would show: Picture is
        // the fourth entry, yet its combo id is 4 + 1 = 5.
        main->FillTypeCombo({{1, L"Title"}, {2, L"Text"}, {4, L"Picture"}});
    }
    void TearDown() override
    {
        // The component goes first, since JUCE components must be destroyed while the library is
        // still initialised.
        main.reset();
        fJuce.reset();
    }

    DLPageItem Box(int32_t autotagId)
    {
        const DLPageItem box(UIDRef(db, HostLayout::NewRectangle(db, layer, PMRect(0, 0, 10, 10))));
        // The id is set through a temporary copy because box is const. Both handles name the same
        // document item, so box reads the new id.
        DLPageItem(box).SetAutotagId(autotagId);
        return box;
    }
    ArdoAutotagLayer& Layer()
    {
        // The returned reference outlives this interface pointer and is good while the spread's
        // data keeps that layer, so callers ask again after an undo.
        InterfacePtr<IArdoSpreadAutotagData> data(doc.spread, IID_IARDOSPREADAUTOTAGDATA);
        return *data->GetLayer();
    }
    // Selects the new region without deselecting earlier ones, so two calls give a selection of
    // two. The rectangle is the same for each; cells, order and red are what a test can make
    // differ.
    ArdoAutotagRegionShape* AddRegion(int32_t cells, int32_t order, double red)
    {
        auto region = std::make_unique<ArdoAutotagRegionShape>(0, 0, 100, 100);
        region->SetCellCount(cells);
        region->SetOrderNumber(order);
        region->SetColour(red, 1, 0, 0.5);
        // Taken before the move empties region; valid for as long as the layer holds the shape.
        ArdoAutotagRegionShape* kept = region.get();
        Layer().AddShape(std::move(region));
        Layer().SelectShape(kept);
        return kept;
    }

    OxTestDocument doc;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> fJuce;
    IDataBase* db = nullptr;
    UID layer;
    std::unique_ptr<ArdoAutotagMainComp> main;
};

TEST_F(AutotagPanel, TheComboShowsTheItemsTypeAndGivesItToThemAndTheirGroups)
{
    juce::ComboBox& combo = main->GetTypeCombo();
    EXPECT_FALSE(combo.isEnabled()) << "nothing selected";
    EXPECT_EQ(combo.getNumItems(), 4);
    EXPECT_EQ(combo.getItemId(1), 2) << "type id + 1";
    EXPECT_EQ(combo.getItemText(3), "Picture");

    // Ids 3 and 5: "(multiple)", and nothing changes until a pick.
    DLPageItem a = Box(3);
    DLPageItem b = Box(5);
    main->SetSelectedItems({a, b});
    EXPECT_TRUE(combo.isEnabled());
    EXPECT_EQ(combo.getSelectedId(), 0);
    EXPECT_EQ(combo.getText(), "(multiple)");
    EXPECT_EQ(a.GetAutotagId(), 3);
    EXPECT_EQ(b.GetAutotagId(), 5);
    // "none" gives both 0; the same id shows as its item.
    combo.setSelectedId(1, juce::sendNotificationSync);
    // The synchronous notification ran the panel's handler before setSelectedId returned, so the
    // items can be checked at once.
    EXPECT_EQ(a.GetAutotagId(), 0);
    EXPECT_EQ(b.GetAutotagId(), 0);
    b.SetAutotagId(2);
    a.SetAutotagId(2);
    // The ids were set on the items and not through the combo, so the selection is handed over
    // again for the panel to read them. Type 2 then shows as id 3.
    main->SetSelectedItems({a, b});
    EXPECT_EQ(combo.getSelectedId(), 3);

    // A group of a box and a group: every item inside gets the type.
    const DLPageItem inner(UIDRef(db, HostLayout::NewGroup(db, {Box(0).GetUIDRef().GetUID(), Box(0).GetUIDRef().GetUID()})));
    const DLPageItem loose = Box(0);
    const DLPageItem outer(UIDRef(db, HostLayout::NewGroup(db, {inner.GetUIDRef().GetUID(), loose.GetUIDRef().GetUID()})));
    main->SetSelectedItems({outer});
    // Combo id 5 is type 4, while the boxes inside were made with 0, so a 4 found below must come
    // from this pick.
    combo.setSelectedId(5, juce::sendNotificationSync);
    EXPECT_EQ(outer.GetAutotagId(), 4);
    EXPECT_EQ(inner.GetAutotagId(), 4);
    EXPECT_EQ(loose.GetAutotagId(), 4);
    std::vector<OxPageItem> children;
    inner.CollectItems(children, true);
    // Without this check an empty list would let the loop below pass with nothing tested.
    ASSERT_FALSE(children.empty());
    for (const OxPageItem& child : children)
        EXPECT_EQ(DLPageItem(child.GetUIDRef()).GetAutotagId(), 4);

    main->SetSelectedItems({});
    EXPECT_FALSE(combo.isEnabled());
    EXPECT_EQ(combo.getSelectedId(), 0);
}

TEST_F(AutotagPanel, MixedRegionsShowGreyCountsAndTakeOneValue)
{
    ArdoAutotagRegionShape* two = AddRegion(2, 1, 1.0);
    ArdoAutotagRegionShape* three = AddRegion(3, 2, 0.0);
    main->SetShapeSelection(&Layer());
    EXPECT_FALSE(main->IsDefaultsMode());
    juce::Slider& count = main->GetCountSlider();
    EXPECT_EQ(count.getValue(), 0);
    EXPECT_EQ(count.findColour(juce::Slider::textBoxBackgroundColourId), juce::Colour(0xFFD3D3D3u));
    EXPECT_EQ(count.findColour(juce::Slider::textBoxTextColourId), juce::Colour(0xFF555555u));
    EXPECT_FALSE(main->GetOrderSlider().isEnabled()) << "orders differ";
    EXPECT_EQ(main->GetSwatch().findColour(juce::Label::backgroundColourId), juce::Colour(0x00000000u));
    // Both regions still have their initial division into rows, so this setting is not mixed and
    // shows normally.
    EXPECT_TRUE(main->GetRowsRadio().getToggleState());

    // A JUCE slider notifies when its value changes; going from the displayed 0 to 1 does, and
    // both regions take the 1 in place of their 2 and 3.
    count.setValue(1, juce::sendNotificationSync);
    EXPECT_EQ(two->GetCellCount(), 1);
    EXPECT_EQ(three->GetCellCount(), 1);
    EXPECT_EQ(count.findColour(juce::Slider::textBoxBackgroundColourId), juce::Colour(0xFFFFFFFFu));
    // Saved at once: the spread's stored layer has them.
    const ArdoAutotagLayer stored(doc.spread);
    std::vector<ArdoAutotagShape*> shapes;
    stored.CollectShapes(shapes);
    ASSERT_EQ(shapes.size(), 2u);
    // The cast holds because this test puts nothing but regions in the layer.
    EXPECT_EQ(static_cast<ArdoAutotagRegionShape*>(shapes[1])->GetCellCount(), 1);

    main->GetColumnsRadio().triggerClick();
    // triggerClick posts the click as a message, so the regions stay as they are until the message
    // loop has run for a moment.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_TRUE(two->GetColumns() && three->GetColumns());
    EXPECT_EQ(main->GetCountLabel().getText(), "Columns:");
}

// Each edit of a region is a step of the document's undo: after an undo the
// layer reads its regions again (the region edited stays selected) and the
// panel shows them as they were, the region undone away leaving the
// defaults.
TEST_F(AutotagPanel, AfterAnUndoThePanelShowsTheRegionAsItWas)
{
    // Everything done inside change falls into one command sequence, which a single Undo call
    // later takes back as a whole.
    const auto step = [](const auto& change) {
        ICommandSequence* sequence = CmdUtils::BeginCommandSequence();
        change();
        CmdUtils::EndCommandSequence(sequence);
    };
    step([&] {
        AddRegion(1, 1, 1.0)->SetShapeId(7);
        // Adding a shape directly bypasses the panel, which saves its own edits, so the layer is
        // saved here to make the new region part of this step.
        Layer().Save();
    });
    main->SetShapeSelection(&Layer());
    step([&] { main->GetCountSlider().setValue(2, juce::sendNotificationSync); });
    // Unlike triggerClick this takes effect before returning, so the edit lands inside the command
    // sequence and not after its end.
    step([&] { main->GetColumnsRadio().setToggleState(true, juce::sendNotificationSync); });
    ASSERT_EQ(main->GetCountLabel().getText(), "Columns:");
    ASSERT_EQ(main->GetCountSlider().getValue(), 2);

    struct Case {
        const char* undone;
        bool defaults;  // nothing selected: the panel shows the defaults
        bool columns;   // the region's division
        int cells;      // and its count
    };
    // Newest step first, as undo takes them back: 2 columns become 2 rows, then 1 row, then no
    // region. In the last row columns and cells are not used, since the defaults are compared
    // instead.
    const Case cases[] = {
        {"the columns", false, false, 2},
        {"the count", false, false, 1},
        {"the region", true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.undone);
        ASSERT_EQ(doc.Undo()->Undo(db), kSuccess);
        // Fetched anew in each round, as are the selected shapes, because pointers from before the
        // undo may no longer be valid.
        ArdoAutotagLayer& followed = Layer();
        std::vector<ArdoAutotagShape*> selected;
        followed.GetSelection(selected);
        ASSERT_EQ(selected.size(), c.defaults ? 0u : 1u);
        main->FollowLayer(&followed);
        EXPECT_EQ(main->IsDefaultsMode(), c.defaults);
        // Read from the shared instance and not written as constants, since other tests can have
        // changed the defaults.
        const ArdoAutotagDefaultValues& defaults = ArdoAutotagDefaultValues::GetInstance();
        const bool columns = c.defaults ? defaults.GetColumns() : c.columns;
        EXPECT_EQ(main->GetColumnsRadio().getToggleState(), columns);
        EXPECT_EQ(main->GetCountLabel().getText(), columns ? "Columns:" : "Rows:");
        EXPECT_EQ(main->GetCountSlider().getValue(), c.defaults ? defaults.GetCellCount() : c.cells);
        if (!c.defaults) {
            const auto& region = static_cast<const ArdoAutotagRegionShape&>(*selected.front());
            // The id given at the start identifies the region, as its address cannot be relied on
            // once the layer has been read again.
            EXPECT_EQ(region.GetShapeId(), 7);
            EXPECT_EQ(region.GetCellCount(), c.cells);
        }
    }
}

TEST_F(AutotagPanel, WithoutARegionTheDefaultsAreEditedAndSaved)
{
    main->SetShapeSelection(nullptr);
    ASSERT_TRUE(main->IsDefaultsMode());
    EXPECT_TRUE(main->GetRowsRadio().getToggleState());
    EXPECT_EQ(main->GetCountLabel().getText(), "Rows:") << "the label follows the radios";
    InterfacePtr<ITwDLPreferences> preferences(TwQuerySessionInterface<ITwDLPreferences>());
    ASSERT_TRUE(preferences);
    juce::Slider& count = main->GetCountSlider();
    // Setting 3 first makes the following 0 a real change from a valid count, so the 1 checked
    // below comes from the correction and not from a value that was there before.
    count.setValue(3, juce::sendNotificationSync);
    count.setValue(0, juce::sendNotificationSync);
    EXPECT_EQ(count.getValue(), 1) << "a count below 1 goes back to 1";
    EXPECT_EQ(ArdoAutotagDefaultValues::GetInstance().GetCellCount(), 1);
    EXPECT_EQ(preferences->GetAutotagNumber1(), 1);
    main->GetOrderSlider().setValue(4, juce::sendNotificationSync);
    EXPECT_EQ(ArdoAutotagDefaultValues::GetInstance().GetOrderNumber(), 4);
    EXPECT_EQ(preferences->GetAutotagNumber2(), 4);
    // JUCE reads the number as alpha, red, green, blue: 0x80 is about half opacity, with red 255,
    // green 64 and blue 0.
    main->ApplyColour(juce::Colour(0x80FF4000u));
    EXPECT_EQ(main->GetCurrentColour(), 0x80FF4000u);
    EXPECT_EQ(ArdoAutotagDefaultValues::GetInstance().GetColour(), 0x80FF4000u);
    // Puts the shared order number back from 4 to 1, so that later tests in the same process do
    // not start from 4.
    main->GetOrderSlider().setValue(1, juce::sendNotificationSync);
}

}  // namespace

// The property panel in a window of its own: the empty message, the stacked
// editors, the shared label width, the scroll bar, change notifications
// passed on, commits, and the editors greyed where several objects differ.

#include "ArdoPropertyEditors.h"
#include "ArdoPropertyPanel.h"
#include "PropertyWindowSupport.h"

#include <memory>
#include <vector>

using proptest::IntProperty;

namespace {

class PropertyPanelWindows : public proptest::PropertyWindows {
protected:
    // Done while the base fixture is still up: left to its own destructor, the panel would live on
    // past whatever the base class takes down here.
    void TearDown() override
    {
        fPanel.reset();
        PropertyWindows::TearDown();
    }

    // The panel is asked anew on each call, so a list taken before Clear or SetProperties must not
    // be used for the editors that follow.
    std::vector<ArdoPropertyComponent*> Editors() const
    {
        std::vector<ArdoPropertyComponent*> editors;
        fPanel->GetPropertyComponents(editors);
        return editors;
    }

    // Whether the top 30 rows of the panel hold anything but white.
    bool MessageShown()
    {
        // A snapshot paints child components as well, so editors in these rows would count too;
        // the tests ask this of an empty panel. Pixels outside the image read as transparent,
        // which is not white, so the panel has to be at least 30 rows high.
        const juce::Image image = fPanel->createComponentSnapshot(fPanel->getLocalBounds());
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y).getARGB() != 0xFFFFFFFFu)
                    return true;
        return false;
    }

    std::unique_ptr<ArdoPropertyPanel> fPanel = std::make_unique<ArdoPropertyPanel>();
};

// Stores the value text at the moment of the call, so a later change to the property does not
// alter what was seen. Listeners given the same order vector add their names to it in turn, which
// shows who was told first; with null, no name is noted.
struct PanelChanges : ArdoPropertyPanel::Listener {
    std::vector<std::wstring> seen;
    std::string name;
    std::vector<std::string>* order = nullptr;
    void PropertyChanged(const ArdoProperty& property) override
    {
        seen.push_back(property.GetValueText());
        if (order != nullptr)
            order->push_back(name);
    }
};

TEST_F(PropertyPanelWindows, AnEmptyPanelSaysSoUntilASectionArrives)
{
    UITEST_REQUIRE_DISPLAY();
    Show(*fPanel, 300, 200);
    EXPECT_EQ(fPanel->GetEmptyMessage(), L"(nothing selected)");
    EXPECT_TRUE(MessageShown());
    fPanel->Clear();  // nothing to clear
    EXPECT_TRUE(MessageShown());
    fPanel->SetProperties({IntProperty(L"Count", 3)});
    ASSERT_EQ(Editors().size(), 1u);
    // The editor covers the top rows now; clearing brings the message back.
    fPanel->Clear();
    EXPECT_TRUE(Editors().empty());
    EXPECT_EQ(fPanel->GetHolder().getHeight(), 0);
    EXPECT_TRUE(MessageShown());
}

TEST_F(PropertyPanelWindows, EditorsStackInRowsOfTheirPreferredHeight)
{
    UITEST_REQUIRE_DISPLAY();
    Show(*fPanel, 300, 200);
    fPanel->SetProperties({IntProperty(L"A", 1), ArdoProperty(0, L"No editor", "k", true, 1, true, false),
                           IntProperty(L"B", 2), IntProperty(L"C", 3)});
    const std::vector<ArdoPropertyComponent*> editors = Editors();
    ASSERT_EQ(editors.size(), 3u);  // the kind 0 property has no editor
    for (size_t i = 0; i < editors.size(); ++i) {
        // One pixel stays free on either side, so 298 of 300. The rows start at 0, 22 and 44,
        // which shows that the property without an editor leaves no gap between A and B.
        EXPECT_EQ(editors[i]->getBounds(), juce::Rectangle<int>(1, 22 * static_cast<int>(i), 298, 22));
        EXPECT_TRUE(editors[i]->isVisible());
    }
    EXPECT_EQ(fPanel->GetHolder().getHeight(), 66);
    // A second section follows the first.
    juce::OwnedArray<ArdoPropertyComponent> more;
    more.add(IntProperty(L"D", 4).CreateEditor(true));
    fPanel->AddProperties(more);
    // The parent is asked because an editor's own y counts from the top of its section. The new
    // section starts below three rows, at 3 * 22 = 66, and its one row brings the holder to 88.
    EXPECT_EQ(Editors().back()->getParentComponent()->getY(), 66);
    EXPECT_EQ(fPanel->GetHolder().getHeight(), 88);
}

TEST_F(PropertyPanelWindows, EditorsThatNoLongerFitAreLaidOutBesideTheScrollBar)
{
    UITEST_REQUIRE_DISPLAY();
    Show(*fPanel, 300, 100);
    fPanel->SetProperties({IntProperty(L"A", 1), IntProperty(L"B", 2)});
    EXPECT_EQ(fPanel->GetHolder().getWidth(), 300);
    // Ten rows need 10 * 22 = 220 pixels in a window 100 high; the two before took 44 and left the
    // full width.
    std::vector<ArdoProperty> many(10, IntProperty(L"A", 1));
    fPanel->SetProperties(many);
    const int narrower = 300 - fPanel->GetViewport().getScrollBarThickness();
    EXPECT_TRUE(fPanel->GetViewport().isVerticalScrollBarShown());
    EXPECT_EQ(fPanel->GetHolder().getWidth(), narrower);
    EXPECT_EQ(Editors()[0]->getWidth(), narrower - 2);
}

TEST_F(PropertyPanelWindows, OneLabelWidthForEveryEditor)
{
    UITEST_REQUIRE_DISPLAY();
    Show(*fPanel, 450, 200);
    fPanel->SetProperties({IntProperty(L"A", 1), IntProperty(L"B", 2)});
    // A third of the panel, 450 / 3 = 150. At 900 the third would be 300, and the limit of 200
    // takes over.
    EXPECT_EQ(fPanel->GetLabelWidth(), 150.0);
    for (ArdoPropertyComponent* editor : Editors()) {
        EXPECT_EQ(editor->GetLabelWidth(), 150);
        EXPECT_EQ(editor->GetWrapper()->getX(), 150);
    }
    fPanel->setSize(900, 200);
    EXPECT_EQ(fPanel->GetLabelWidth(), 200.0);
    fPanel->SetLabelWidth(120.0, true);
    for (ArdoPropertyComponent* editor : Editors()) {
        EXPECT_EQ(editor->GetWrapper()->getX(), 120);
        EXPECT_EQ(editor->GetLabelBar().getX(), 115);
    }
    // An editor outside a panel takes a third of its width, at most 200.
    std::unique_ptr<ArdoPropertyComponent> alone(IntProperty(L"A", 1).CreateEditor(false));
    alone->setSize(300, 22);
    EXPECT_EQ(alone->GetLabelWidth(), 100);
    alone->setSize(900, 22);
    EXPECT_EQ(alone->GetLabelWidth(), 200);
}

TEST_F(PropertyPanelWindows, DraggingALabelBarSetsTheWidthOfAll)
{
    UITEST_REQUIRE_DISPLAY();
    Show(*fPanel, 450, 200);
    fPanel->SetProperties({IntProperty(L"A", 1), IntProperty(L"B", 2)});
    ArdoPropertyComponent& first = *Editors()[0];
    ArdoPropertyComponent::ArdoStretchableLayoutResizerBarWrapper& bar = first.GetLabelBar();
    juce::ComponentPeer& peer = *fPanel->getPeer();
    // Worked out from where the bar lies at the moment of the call: once a drag has moved the bar,
    // the same dx gives another point of the window.
    auto at = [&](int dx) {
        return peer.getComponent().getLocalPoint(&bar, juce::Point<int>(4 + dx, 10)).toFloat();
    };
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    const float pressure = juce::MouseInputSource::defaultPressure;
    const float orientation = juce::MouseInputSource::defaultOrientation;
    auto now = juce::Time::currentTimeMillis();
    // A move without buttons comes first, to bring the pointer over the bar before the press; the
    // times rise from event to event, as a real mouse's would.
    peer.handleMouseEvent(mouse, at(0), {}, pressure, orientation, now);
    peer.handleMouseEvent(mouse, at(0), left, pressure, orientation, now + 1);
    peer.handleMouseEvent(mouse, at(-40), left, pressure, orientation, now + 200);
    peer.handleMouseEvent(mouse, at(-40), {}, pressure, orientation, now + 300);
    const double width = fPanel->GetLabelWidth();
    // The width starts at 450 / 3 = 150 and the pointer goes 40 to the left, so about 110 is
    // expected; the bounds do not ask for the exact pixel.
    EXPECT_LT(width, 140.0);
    EXPECT_GE(width, 20.0);
    for (ArdoPropertyComponent* editor : Editors())
        EXPECT_EQ(editor->GetWrapper()->getX(), static_cast<int>(width));
}

TEST_F(PropertyPanelWindows, EditsArePassedOnNewestListenerFirst)
{
    UITEST_REQUIRE_DISPLAY();
    Show(*fPanel, 300, 200);
    fPanel->SetProperties({IntProperty(L"A", 1), IntProperty(L"B", 2)});
    std::vector<std::string> order;
    PanelChanges older, newer;
    older.name = "older";
    newer.name = "newer";
    older.order = newer.order = &order;
    fPanel->AddListener(&older);
    fPanel->AddListener(&newer);
    // Neither the repeated listener nor the null one may leave a trace: the order below has newer
    // once, not twice.
    fPanel->AddListener(&newer);
    fPanel->AddListener(nullptr);
    auto* field = dynamic_cast<ArdoNumericPropertyComponent*>(Editors()[1]);
    ASSERT_NE(field, nullptr);
    uitest::Click(field->GetField());
    proptest::Type(field->GetField(), "5");
    uitest::Press(field->GetField(), juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return !order.empty(); }));  // Return is reported later
    EXPECT_EQ(order, (std::vector<std::string>{"newer", "older"}));
    // B held 2 and the 5 is typed behind it. The listener gets the finished value once, with no
    // call for the key typed.
    EXPECT_EQ(newer.seen, std::vector<std::wstring>{L"25"});
}

TEST_F(PropertyPanelWindows, CommitAllCommitsOnlyModifiedEditors)
{
    UITEST_REQUIRE_DISPLAY();
    Show(*fPanel, 300, 200);
    fPanel->SetProperties({IntProperty(L"A", 1), IntProperty(L"B", 2)});
    PanelChanges changes;
    fPanel->AddListener(&changes);
    auto* second = dynamic_cast<ArdoNumericPropertyComponent*>(Editors()[1]);
    second->GetField().setText("77", false);  // typed, not yet committed
    // No loop is run before the checks, so CommitAll has to report before it returns, unlike
    // Return in the test above. One text in the list means that A, never touched, sent nothing.
    fPanel->CommitAll();
    EXPECT_EQ(changes.seen, std::vector<std::wstring>{L"77"});
    EXPECT_EQ(second->GetProperty().GetIntValue(), 77);
}

TEST_F(PropertyPanelWindows, MergingGreysAndEmptiesTheEditorsThatDiffer)
{
    UITEST_REQUIRE_DISPLAY();
    Show(*fPanel, 300, 200);
    fPanel->SetProperties({IntProperty(L"Size", 10), IntProperty(L"Width", 4)});
    juce::OwnedArray<ArdoPropertyComponent> second;
    second.add(IntProperty(L"SIZE", 10).CreateEditor(false));
    second.add(IntProperty(L"Size", 10).CreateEditor(false));
    fPanel->AddProperties(second);
    // Indices 0 and 1 are Size and Width of the first section, 2 and 3 are SIZE and Size of the
    // second. The list is taken once, so the test counts on merging to change the editors in
    // place.
    const std::vector<ArdoPropertyComponent*> editors = Editors();
    const juce::Colour white(0xFFFFFFFFu), grey(0xFFD3D3D3u);
    auto background = [](ArdoPropertyComponent* e) { return e->findColour(ArdoPropertyComponent::kBackgroundColourId); };

    fPanel->MergeProperty(IntProperty(L"Width", 4));  // equal: nothing changes
    EXPECT_EQ(background(editors[1]), white);
    EXPECT_EQ(dynamic_cast<ArdoNumericPropertyComponent*>(editors[1])->GetField().getText(), "4");

    fPanel->MergeProperty(IntProperty(L"size", 11));
    EXPECT_EQ(background(editors[0]), grey);
    // Matched ignoring case, then compared exactly: the labels differ too.
    EXPECT_EQ(background(editors[2]), grey);
    EXPECT_EQ(background(editors[3]), white);  // only the first match of a section
    for (ArdoPropertyComponent* e : {editors[0], editors[2]}) {
        EXPECT_EQ(dynamic_cast<ArdoNumericPropertyComponent*>(e)->GetField().getText(), "");
        EXPECT_EQ(e->GetProperty().GetIntValue(), 0);
        // Emptying must not count as an edit, or a later CommitAll would commit the 0 as if the
        // user had typed it.
        EXPECT_FALSE(e->IsModified());
    }
    EXPECT_EQ(background(editors[1]), white);
}

}  // namespace

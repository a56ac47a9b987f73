// The two panels that follow the selection, in the stand-in host with
// ArdoModel's selection suites: the tool info panel's text for each kind of
// selection, and the template box panel's toggles, whose tick boxes show
// in red the flags the selected boxes do not agree on, in a real window, a
// click there setting the flag on every selected box; and what the math
// link tells the formula panel of the selection.

#include "ArdoMathManager.h"
#include "ArdoTemplateBoxPalette.h"
#include "ArdoToolInfoPalette.h"
#include "DLPageItem.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "HostUtils.h"
#include "IClipboard.h"
#include "IExtensionEvents.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "JuceTestSupport.h"
#include "OxTestDocument.h"
#include "TwOxItemData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kButtonColourId = 0x1000100;  // the tick box's colour in ArdoUI's look
const juce::Colour kMixed(0xFFFF0000);

class SelectionPanels : public uitest::JuceTest {
protected:
    void SetUp() override
    {
        JuceTest::SetUp();
        db = doc.document.GetDataBase();
        selection = Utils<ISelectionUtils>()->GetActiveSelection();
        ASSERT_NE(selection, nullptr);
        for (int i = 0; i < 3; ++i)
            boxes.push_back(doc.AddTextFrame(L"Box text\r", PMRect(0, 120.0 * i, 200, 120.0 * i + 100)));
        // The first box is tagged to node 7 "TITLE" of entity 601.
        TwOxItemData tagged(boxes[0]);
        tagged.SetTagObjectType(6);
        tagged.SetTagObjectId(601);
        tagged.SetTagIndex(7);
        tagged.SetTagName(L"TITLE");
    }
    void SelectText(const UIDRef& frame)
    {
        selection->SelectText(UIDRef(db, HostLayout::GetStoryOfFrame(db, frame.GetUID())), 0, 3);
    }
    static size_t Count(const std::string& text, const std::string& part)
    {
        size_t found = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++found;
        return found;
    }

    OxTestDocument doc;
    IDataBase* db = nullptr;
    ISelectionManager* selection = nullptr;
    std::vector<UIDRef> boxes;
};

TEST_F(SelectionPanels, ToolInfoShowsTheTagOfTextTheBoxesDataOrThePage)
{
    ArdoToolInfoPalette panel;
    ASSERT_EQ(ArdoToolInfoPalette::GetInstance(), &panel);
    enum Selection { kTextInTaggedBox, kThreeBoxes, kTaggedBox, kNothing };
    const struct Case {
        const char* name;
        Selection selected;
        size_t itemDumps;
        std::vector<std::string> shown;  // in order
        std::vector<std::string> absent;
    } cases[] = {
        {"text without a tag, in a tagged box", kTextInTaggedBox, 0, {"TagInfo\n", "Has Tag: 0\n", "Index: 0\n"},
         {"PageItem"}},
        {"three boxes: no tag of the selection", kThreeBoxes, 3, {"PageItem\n"}, {"TagInfo"}},
        {"one tagged box", kTaggedBox, 1, {"PageItem\n", "Tag Index: 7\n", "TagInfo\nName: TITLE\n", "Has Tag: 1\n",
                                           "Has Multipe Tag: 0\n", "Index: 7\n", "Object Type: 6\n", "Object ID: 601\n"},
         {}},
        {"nothing: the current page", kNothing, 0, {"Page\nNumber: 1\n"}, {"PageItem", "TagInfo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        switch (c.selected) {
        case kTextInTaggedBox:
            SelectText(boxes[0]);
            break;
        case kThreeBoxes:
            SelectItems(db, {boxes[0], boxes[1], boxes[2]});
            break;
        case kTaggedBox:
            SelectItems(db, {boxes[0]});
            break;
        case kNothing:
            SelectItems(db, {});
            break;
        }
        panel.OnSelectionChanged(doc.document, selection);
        const std::string text = panel.GetText().toStdString();
        EXPECT_EQ(Count(text, "PageItem\n"), c.itemDumps) << text;
        size_t at = 0;
        for (const std::string& part : c.shown) {
            at = text.find(part, at);
            EXPECT_NE(at, std::string::npos) << part << " in\n" << text;
        }
        for (const std::string& part : c.absent)
            EXPECT_EQ(text.find(part), std::string::npos) << part << " in\n" << text;
    }
    // No document: nothing; the selection observer's Clear empties it too.
    SelectItems(db, {boxes[1]});
    panel.OnSelectionChanged(doc.document, selection);
    ASSERT_FALSE(panel.GetText().isEmpty());
    ArdoToolInfoPalette::Clear();
    EXPECT_TRUE(panel.GetText().isEmpty());
    SelectItems(db, {});
    panel.OnSelectionChanged(UIDRef::gNull, selection);
    EXPECT_TRUE(panel.GetText().isEmpty());
}

TEST_F(SelectionPanels, TemplateBoxShowsMixedFlagsInRedAndAClickSetsBothBoxes)
{
    UITEST_REQUIRE_DISPLAY();
    DLPageItem(boxes[0]).SetTemplate(true);
    DLPageItem(boxes[1]).SetReplaceTags(true);
    DLPageItem(boxes[2]).SetTemplate(true);
    DLPageItem(boxes[2]).SetReplaceTags(true);
    ArdoTemplateBoxPalette panel;
    panel.PostInit();  // start-up complete, outside local mode
    panel.setSize(200, 60);
    panel.addToDesktop(0);
    panel.setVisible(true);
    juce::ToggleButton& templateBox = panel.GetTemplateToggle();
    juce::ToggleButton& replaceTags = panel.GetReplaceTagsToggle();
    const juce::Colour plain = panel.getLookAndFeel().findColour(kButtonColourId);
    ASSERT_NE(plain, kMixed);
    // The red of the tick boxes in the panel's picture.
    const auto reds = [&](juce::ToggleButton& toggle) {
        const juce::Image picture = panel.createComponentSnapshot(toggle.getBounds());
        int found = 0;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x) {
                const juce::Colour pixel = picture.getPixelAt(x, y);
                found += pixel.getRed() > 200 && pixel.getGreen() < 90 && pixel.getBlue() < 90 ? 1 : 0;
            }
        return found;
    };

    // Nothing selected: both off, plain and disabled.
    SelectItems(db, {});
    panel.OnSelectionChanged(selection);
    for (juce::ToggleButton* toggle : {&templateBox, &replaceTags}) {
        EXPECT_FALSE(toggle->getToggleState());
        EXPECT_FALSE(toggle->isEnabled());
        EXPECT_EQ(toggle->findColour(kButtonColourId), plain);
    }
    // One box: its own flags.
    SelectItems(db, {boxes[2]});
    panel.OnSelectionChanged(selection);
    EXPECT_TRUE(templateBox.getToggleState());
    EXPECT_TRUE(replaceTags.getToggleState());
    EXPECT_TRUE(templateBox.isEnabled());

    // Two boxes that differ on both flags: both off and red.
    SelectItems(db, {boxes[0], boxes[1]});
    panel.OnSelectionChanged(selection);
    for (juce::ToggleButton* toggle : {&templateBox, &replaceTags}) {
        EXPECT_FALSE(toggle->getToggleState());
        EXPECT_TRUE(toggle->isEnabled());
        EXPECT_EQ(toggle->findColour(kButtonColourId), kMixed);
        EXPECT_GT(reds(*toggle), 20) << "the tick box shows red";
    }
    // A click on "Template box": the flag on both boxes, its colour plain
    // again; the other toggle stays as it was.
    uitest::Click(templateBox);
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return DLPageItem(boxes[1]).IsTemplate(); }));
    EXPECT_TRUE(DLPageItem(boxes[0]).IsTemplate());
    EXPECT_TRUE(templateBox.getToggleState());
    EXPECT_EQ(templateBox.findColour(kButtonColourId), plain);
    EXPECT_EQ(reds(templateBox), 0);
    EXPECT_EQ(replaceTags.findColour(kButtonColourId), kMixed);
    EXPECT_FALSE(DLPageItem(boxes[0]).IsReplaceTags()) << "the other flag stays";
    EXPECT_TRUE(DLPageItem(boxes[1]).IsReplaceTags());

    // A text selection: both off, plain, disabled.
    SelectText(boxes[2]);
    panel.OnSelectionChanged(selection);
    for (juce::ToggleButton* toggle : {&templateBox, &replaceTags}) {
        EXPECT_FALSE(toggle->getToggleState());
        EXPECT_FALSE(toggle->isEnabled());
        EXPECT_EQ(toggle->findColour(kButtonColourId), plain);
    }
}


// What the math-formula panel hears of each selection: its event type says
// whether it may change the formula, its data is the selected formula
// frame's source.
std::vector<std::string> gHeard;
void Heard(const ExtensionEvent& event)
{
    gHeard.push_back(event.type + " " + std::to_string(event.scope) + " " + event.appId + " " + event.extensionId +
                     " [" + event.data + "]");
}

TEST_F(SelectionPanels, TheMathLinkTellsThePanelWhichFormulaIsSelected)
{
    const UID layer = HostLayout::GetSpreadLayer(db, doc.spread.GetUID(), kInvalidUID);
    const UIDRef plain(db, HostLayout::NewGraphicFrame(db, layer, PMRect(300, 0, 400, 100)));
    const UIDRef formula(db, HostLayout::NewGraphicFrame(db, layer, PMRect(300, 120, 400, 220)));
    const UIDRef locked(db, HostLayout::NewGraphicFrame(db, layer, PMRect(300, 240, 400, 340)));
    for (const UIDRef& frame : {formula, locked}) {
        DLPageItem item(frame);
        item.SetIsMath(true);
        item.SetMathEquation(frame == formula ? "x^2" : "\\sqrt{2}");
    }
    OxPageItem(locked).SetLockState(true);
    ASSERT_TRUE(OxPageItem(locked).GetLockState());
    InterfacePtr<IExtensionEvents> events(GetExecutionContextSession(), IID_IEXTENSIONEVENTS);
    ASSERT_TRUE(events);
    for (const char* type : {ArdoMathManager::kMathSelectedEvent, ArdoMathManager::kReadOnlyMathSelectedEvent})
        events->AddEventListener(type, &Heard);

    const std::string readOnly = "com.ardo.wiris.readonlymathselected 1 IDSN com.ardo.ardowiris.panel [";
    const std::string mayChange = "com.ardo.wiris.mathselected 1 IDSN com.ardo.ardowiris.panel [";
    const struct Case {
        const char* name;
        std::vector<UIDRef> selected;  // none: text of the first box
        std::string heard;
    } cases[] = {
        {"text", {}, readOnly + "]"},
        {"a text frame", {boxes[0]}, readOnly + "]"},
        {"a graphic frame without a formula", {plain}, readOnly + "]"},
        {"two formula frames", {formula, locked}, readOnly + "]"},
        {"a formula frame", {formula}, mayChange + "x^2]"},
        {"a locked formula frame", {locked}, readOnly + "\\sqrt{2}]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.selected.empty())
            SelectText(boxes[0]);
        else if (c.selected.size() == 1)
            SelectItems(db, {c.selected[0]});
        else
            SelectItems(db, {c.selected[0], c.selected[1]});
        gHeard.clear();
        ArdoMathManager::GetInstance().OnSelectionChanged(selection);
        EXPECT_EQ(gHeard, std::vector<std::string>{c.heard});
    }
    for (const char* type : {ArdoMathManager::kMathSelectedEvent, ArdoMathManager::kReadOnlyMathSelectedEvent})
        events->RemoveEventListener(type, &Heard);
    SelectItems(db, {});
    ArdoMathManager::GetInstance().OnSelectionChanged(selection);  // it keeps no frame of this document
}

}  // namespace

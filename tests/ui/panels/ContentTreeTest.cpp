// The content tree of a content object's XML, in the test program: which
// elements it shows and with what text, the allowed children and the
// properties of the selected element, a property edit written back,
// cut and paste in the DOM and the tree, the popup menu's enablement and
// the keys of the tree.

#include "ArdoItem.h"
#include "ArdoPropertyComponent.h"
#include "ContentView.h"
#include "DLXMLContent.h"
#include "ItemRecords.h"
#include "JuceTestSupport.h"
#include "TestSupport.h"
#include "TwUCSConv.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The path starts from the source directory, so a fixture is read from the source tree whatever
// folder the test program runs in.
std::string Fixture(const std::string& name)
{
    return ardotest::ReadFile(ardotest::SourceDir() + "/tests/ui/panels/fixtures/" + name);
}

// The content is given back through Release() instead of delete. A unique_ptr calls its deleter
// just for a non-null pointer, so no check is needed here.
struct ReleaseContent {
    void operator()(DLXMLContent* content) const { content->Release(); }
};
using ContentPtr = std::unique_ptr<DLXMLContent, ReleaseContent>;
using ItemPtr = std::unique_ptr<ArdoItem, itemstest::ReleaseItem>;

// The results of ParseContent and SetSchema are not looked at, so XML that is not well-formed
// still gives back an object, one without a usable document. The test for missing documents relies
// on that. The caller owns the content through the returned pointer.
ContentPtr MakeContent(const std::string& xml, const std::string& schema)
{
    ContentPtr content(new DLXMLContent(6, 640, 0));
    content->ParseContent(reinterpret_cast<const unsigned char*>(xml.data()), xml.size());
    content->SetSchema(reinterpret_cast<const unsigned char*>(schema.data()), schema.size());
    content->SetTitle(L"Tree schema");
    return content;
}

// An entity checked out by user 5 (field 12) and with its content checked
// out by user 5 (field 34) as asked.
ItemPtr MakeEntity(int id, bool checkedOut, bool contentCheckedOut)
{
    using itemstest::Int;
    // A 0 in either field means that nobody has it checked out. The two fields are set apart, so
    // an entity can have its content checked out without being checked out itself.
    itemstest::Record record(6, id, {{12, Int(checkedOut ? 5 : 0)}, {34, Int(contentCheckedOut ? 5 : 0)}});
    return ItemPtr(ArdoItem::FromServerItem(*record, false));
}

std::wstring Name(const ArdoXMLTreeViewItem* item) { return TwUCSConv::ToWString(item->GetNode()->getTagName()); }

// The tree as nested names: "DOC(TITLE P BOX BOX P P)".
std::wstring Shape(const ArdoXMLTreeViewItem* item)
{
    // This walks the tree's items and not the DOM, so elements that the tree hides are missing
    // from the text. Comparing it with DomShape() for the same document shows what is hidden. An
    // item without sub-items is its bare name, which ends the recursion.
    std::wstring text = Name(item);
    if (item->getNumSubItems() == 0)
        return text;
    text += L"(";
    for (int i = 0; i < item->getNumSubItems(); ++i)
        text += (i > 0 ? L" " : L"") + Shape(item->GetXMLSubItem(i));
    return text + L")";
}

// The element children of the DOM element as names.
std::wstring DomShape(const xercesc::DOMElement* element)
{
    std::wstring text = TwUCSConv::ToWString(element->getTagName());
    // The first child opens the parenthesis and sets the flag, later ones put a space before their
    // name, and the flag decides whether a closing parenthesis is due. A BOX with the children
    // GRAPHIC and math becomes "BOX(GRAPHIC math)", an empty one stays "BOX".
    bool any = false;
    for (const xercesc::DOMElement* child = element->getFirstElementChild(); child != nullptr;
         child = child->getNextElementSibling()) {
        text += (any ? L" " : L"(") + DomShape(child);
        any = true;
    }
    return any ? text + L")" : text;
}

// Each test gets a new view and a newly parsed content, so edits of the DOM do not carry over.
// Nothing is shown until the test calls Show(), and Node() and Attribute() need that call first
// because they start at the view's root item.
class ContentTree : public uitest::JuceTest {
protected:
    void SetUp() override
    {
        JuceTest::SetUp();
        // Xerces must be initialised before anything is parsed, so this comes before
        // MakeContent().
        xercesc::XMLPlatformUtils::Initialize();
        fView = std::make_unique<ContentView>();
        fView->setSize(500, 600);
        fContent = MakeContent(Fixture("tree.xml"), Fixture("tree.xsd"));
    }
    void TearDown() override
    {
        // The view goes first because it was given a plain pointer to the content. The content
        // must go before Terminate(), since its DOM belongs to Xerces. Left to the destructors,
        // both would outlive Terminate() and the content would go before the view.
        fView.reset();
        fContent.reset();
        xercesc::XMLPlatformUtils::Terminate();
        JuceTest::TearDown();
    }
    void Show(ArdoItem* item = nullptr) { fView->ShowContent(item, fContent.get()); }
    // Gives null for an id that no shown element has. Id 0 finds an element that carries no
    // "nodeid".
    ArdoXMLTreeViewItem* Node(int id) { return fView->GetRootItem()->FindByNodeId(id); }
    // The result points into the view's own list, so it must not be kept across a change of
    // selection. To edit a property, copy it first, as the edit test does. An unknown key gives
    // null, which the tests use to show that a property is left out.
    const ArdoProperty* Property(const char* key)
    {
        for (const ArdoProperty& property : fView->GetProperties())
            if (property.GetKey() == key)
                return &property;
        return nullptr;
    }
    // Reads the DOM element itself and not the property list, so it proves that a value was really
    // written back. An absent attribute reads as an empty string.
    std::wstring Attribute(int id, const wchar_t* name)
    {
        return TwUCSConv::ToWString(Node(id)->GetNode()->getAttribute(TwUCSConv(name).GetText()));
    }
    // The tree is passed as the component the key came from. The view looks at that: the same key
    // coming from the list is refused, as the last test shows.
    bool Key(const juce::KeyPress& key) { return fView->keyPressed(key, &fView->GetTree()); }

    std::unique_ptr<ContentView> fView;
    ContentPtr fContent;
};

const juce::KeyPress kCtrlX('x', juce::ModifierKeys::ctrlModifier, 0);
const juce::KeyPress kCtrlV('v', juce::ModifierKeys::ctrlModifier, 0);
// With shift the cut element goes before the selected one; without it, into the selected one as a
// child.
const juce::KeyPress kCtrlShiftV('v', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0);

TEST_F(ContentTree, ShowsTheElementsButGraphicsAndFormulasWithTheirPreviewText)
{
    Show();
    EXPECT_EQ(fView->GetSchemaLabel(), "Schema: Tree schema");
    ArdoXMLTreeViewItem* root = fView->GetRootItem();
    ASSERT_NE(root, nullptr);
    // In the DOM both BOX elements have children, GRAPHIC in each and also TABLEGRAPHIC and math
    // in the second. The tree leaves all three names out, so the boxes stand here without
    // parentheses.
    EXPECT_EQ(Shape(root), L"DOC(TITLE P(B) BOX BOX P P)");
    EXPECT_EQ(fView->GetSelectedItem(), root) << "the root is selected when shown";

    const struct {
        int id;
        juce::String text;
        bool openButton;
    } cases[] = {
        {2, "Twenty-five charact", false},  // 25 characters: the first 19
        {3, "Nineteen characters", true},   // exactly 19, the child's text left out
        {4, "[photo.jpg]", false},          // the file name of the first child GRAPHIC
        {5, "[]", false},                   // an empty "src"; only hidden children
        {6, "x", false},
    };
    for (const auto& c : cases) {
        ArdoXMLTreeViewItem* item = Node(c.id);
        ASSERT_NE(item, nullptr) << c.id;
        EXPECT_EQ(item->GetText(), c.text) << c.id;
        // Node 3 is the one case with a child that the tree shows, its B. The hidden children of
        // nodes 4 and 5 do not count, or these would offer a button that opens onto nothing.
        EXPECT_EQ(item->mightContainSubItems(), c.openButton) << c.id;
    }
    EXPECT_TRUE(root->HasText(false) == false && root->HasText(true));
    EXPECT_EQ(Name(Node(0)), L"P") << "an element without \"nodeid\" is node 0";
    EXPECT_EQ(Node(77), nullptr);
    // Node 9 is the B inside paragraph 3, so the search has to go below the root's direct
    // children. An unknown id is answered with false.
    EXPECT_TRUE(fView->SelectNode(9));
    EXPECT_EQ(Name(fView->GetSelectedItem()), L"B");
    EXPECT_FALSE(fView->SelectNode(77));
}

TEST_F(ContentTree, TheOwnersInsertionsAndTextChangesReachTheTree)
{
    Show();
    ArdoXMLTreeViewItem* root = fView->GetRootItem();
    // The owner puts a new paragraph before the first box, then tells the
    // view.
    xercesc::DOMElement* added = fContent->CreateNode(L"P");
    // A null here would crash the insertion into the DOM below, so the test stops at once.
    ASSERT_NE(added, nullptr);
    root->GetNode()->insertBefore(added, Node(4)->GetNode());
    // The view does not watch the DOM. The element must already be in its place there, and this
    // call then makes the matching tree item before node 4, which also becomes the selected one.
    fView->InsertNode(added, root, Node(4), true);
    EXPECT_EQ(Shape(root), L"DOC(TITLE P(B) P BOX BOX P P)");
    EXPECT_EQ(fView->GetSelectedItem()->GetNode(), added);
    EXPECT_EQ(fView->GetProperties().size(), 10u) << "the new node's properties are shown";

    // The item keeps the text it worked out earlier, so changing the DOM alone leaves the old
    // label standing. RefreshNode() finds the item by its id and has it read the element again.
    // "Short" is under 19 characters and is shown whole.
    Node(2)->GetNode()->setTextContent(TwUCSConv(L"Short").GetText());
    EXPECT_EQ(Node(2)->GetText(), "Twenty-five charact") << "not before it is asked";
    fView->RefreshNode(2);
    EXPECT_EQ(Node(2)->GetText(), "Short");
}

TEST_F(ContentTree, NothingShownWithoutContentOrDocument)
{
    // Showing no content is allowed and empties the view: no root, no rows and no properties, with
    // just the fixed part of the schema label left.
    fView->ShowContent(nullptr, nullptr);
    EXPECT_EQ(fView->GetSchemaLabel(), "Schema: ");
    EXPECT_EQ(fView->GetRootItem(), nullptr);
    EXPECT_TRUE(fView->GetRows().empty());
    EXPECT_TRUE(fView->GetProperties().empty());

    // The end tag does not match the open element, so parsing yields no document. The object
    // itself is not null, which makes this a different case from the one above.
    ContentPtr broken = MakeContent("<DOC><unclosed></DOC>", "not a schema <");
    fView->ShowContent(nullptr, broken.get());
    EXPECT_EQ(fView->GetRootItem(), nullptr);
    // Setting an item drops the content pointer too. This matters here because the local content
    // is released at the end of the test, while the view lives on until TearDown().
    fView->SetItem(nullptr);
    EXPECT_EQ(fView->GetContent(), nullptr);
}

TEST_F(ContentTree, TheSelectedElementShowsItsAllowedChildrenAndProperties)
{
    Show();
    // The root: the schema's children but GRAPHIC; "nodeType" read-only.
    EXPECT_EQ(fView->GetRows(), (std::vector<std::wstring>{L"TITLE", L"P", L"BOX"}));
    // "nodeType" is listed but cannot be edited, whereas "lastid" is kept out of the list
    // altogether.
    ASSERT_NE(Property("nodeType"), nullptr);
    EXPECT_FALSE(Property("nodeType")->IsEditable());
    EXPECT_EQ(Property("lastid"), nullptr);

    ASSERT_TRUE(fView->SelectNode(3));
    // Each key is marked "(ro)" if it cannot be edited, so one comparison checks the choice of
    // properties, their order and their editability together.
    std::vector<std::string> keys;
    for (const ArdoProperty& property : fView->GetProperties())
        keys.push_back(property.GetKey() + (property.IsEditable() ? "" : "(ro)"));
    EXPECT_EQ(keys, (std::vector<std::string>{"flag", "count", "ratio", "size", "when", "align", "style", "nodeid(ro)",
                                              "nodeType(ro)", "twwidget(ro)"}))
        << "declared attributes but the excluded names and those of other types, then the read-only ones";
    // The comparison with "true" minds case, so an attribute value of "TRUE" counts as false. Node
    // 6 further down shows the other result.
    EXPECT_FALSE(Property("flag")->GetBoolValue()) << "\"TRUE\" is not true";
    EXPECT_EQ(Property("count")->GetIntValue(), 7) << "a count that is no number keeps the schema default";
    EXPECT_EQ(Property("ratio")->GetDecimalValue(), 2.5);
    EXPECT_EQ(Property("size")->GetKind(), kArdoPropDecimal) << "a short is no int";
    EXPECT_EQ(Property("when")->GetDateValue(), "2026-12-14");
    EXPECT_EQ(Property("align")->GetChoiceText(), L"right");
    EXPECT_EQ(Property("style")->GetTextValue(), L"Body") << "absent: the schema default";
    EXPECT_EQ(Property("nodeid")->GetIntValue(), 3);
    EXPECT_EQ(Property("nodeType")->GetTextValue(), L"manual");
    EXPECT_EQ(Property("twwidget")->GetTextValue(), L"imagemap");
    EXPECT_EQ(fView->GetRows(), (std::vector<std::wstring>{L"B"}));

    ASSERT_TRUE(fView->SelectNode(6));
    EXPECT_TRUE(Property("flag")->GetBoolValue());
    EXPECT_EQ(Property("twwidget"), nullptr);
    ASSERT_TRUE(fView->SelectNode(4));
    EXPECT_EQ(Property("nodeType")->GetTextValue(), L"unknown");
    // The list of allowed children and the tree hide different names. TABLEGRAPHIC and math may be
    // added and so are listed, although the tree does not show such elements.
    EXPECT_EQ(fView->GetRows(), (std::vector<std::wstring>{L"TABLEGRAPHIC", L"math"}))
        << "the list leaves out only GRAPHIC";

    fView->ClearSelection();
    EXPECT_TRUE(fView->GetProperties().empty());
    EXPECT_TRUE(fView->GetRows().empty());
}

TEST_F(ContentTree, APropertyEditWritesTheAttributeInTheCLocaleOnly)
{
    Show();
    ASSERT_TRUE(fView->SelectNode(3));
    // The label comes from the element's text, so none of the attribute edits below may change it.
    const juce::String textBefore = Node(3)->GetText();
    const struct {
        // Each row sets a value through the setter of its own kind and names the exact attribute
        // text expected. 12345 is written without a grouping mark, and 1234.5 becomes
        // "1234.500000", with a point and six decimals, whatever the user's locale would show.
        const char* key;
        std::function<void(ArdoProperty&)> edit;
        const wchar_t* written;
    } cases[] = {
        {"flag", [](ArdoProperty& p) { p.SetBoolValue(true); }, L"true"},
        {"count", [](ArdoProperty& p) { p.SetIntValue(12345); }, L"12345"},
        {"ratio", [](ArdoProperty& p) { p.SetDecimalValue(1234.5); }, L"1234.500000"},
        {"align", [](ArdoProperty& p) { p.SelectChoiceByText(L"left"); }, L"left"},
        {"when", [](ArdoProperty& p) { p.SetDateValue("2027-01-02"); }, L"2027-01-02"},
    };
    for (const auto& c : cases) {
        // The edit is made on a copy, so the view's own list stays as it was and the attribute can
        // change just through PropertyChanged().
        ArdoProperty property = *Property(c.key);
        c.edit(property);
        fView->PropertyChanged(property);
        EXPECT_EQ(Attribute(3, TwUCSConv::ToWString(TwUCSConv(c.key).GetText()).c_str()), c.written) << c.key;
    }
    EXPECT_EQ(Node(3)->GetText(), textBefore);

    // Through the panel: a value typed in an editor reaches the element when
    // the selection changes.
    std::vector<ArdoPropertyComponent*> editors;
    fView->GetPropertyPanel().GetPropertyComponents(editors);
    // The panel has one editor for each property, which makes it certain that the search below
    // sees them all.
    ASSERT_EQ(editors.size(), fView->GetProperties().size());
    for (ArdoPropertyComponent* editor : editors)
        if (editor->GetProperty().GetKey() == "count")
            if (auto* field = uitest::Find<juce::TextEditor>(*editor))
                field->setText("42", false);
    // The pending values must be taken from the editors before these are removed. If the view
    // dropped them first, "42" would be lost.
    fView->ClearSelection();
    EXPECT_EQ(Attribute(3, L"count"), L"42");
    EXPECT_FALSE(fContent->IsModified()) << "the content is not flagged";
}

TEST_F(ContentTree, CutAndPasteMoveElementsInTheDomAndTheTree)
{
    Show();
    ArdoXMLTreeViewItem* root = fView->GetRootItem();
    const xercesc::DOMElement* document = fContent->GetDOMDocument()->getDocumentElement();

    // Cut the title, paste it into the last paragraph.
    ASSERT_TRUE(fView->SelectNode(2));
    EXPECT_TRUE(Key(kCtrlX));
    // Cutting just marks the item. It stays in the tree and the DOM, where Node(2) still finds it,
    // until a paste moves it.
    EXPECT_EQ(fView->GetCutItem(), Node(2));
    EXPECT_EQ(Node(2)->GetCutFlag(), 1);
    ASSERT_TRUE(fView->SelectNode(6));
    EXPECT_TRUE(Key(kCtrlV));
    EXPECT_EQ(fView->GetCutItem(), nullptr);
    EXPECT_EQ(Node(2)->GetCutFlag(), 0);
    // The title has left the front and is now a child of node 6. The DOM must show the same move,
    // and that is compared apart because the view changes the two structures separately.
    EXPECT_EQ(Shape(root), L"DOC(P(B) BOX BOX P(TITLE) P)");
    EXPECT_EQ(DomShape(document), L"DOC(P(B) BOX(GRAPHIC) BOX(GRAPHIC TABLEGRAPHIC math) P(TITLE) P)");

    // Cut the second box, paste it before the first paragraph.
    ASSERT_TRUE(fView->SelectNode(5));
    // The menu commands must lead to the same result as the keys used above.
    fView->RunMenuCommand(ContentView::kCut);
    ASSERT_TRUE(fView->SelectNode(3));
    fView->RunMenuCommand(ContentView::kPasteBefore);
    EXPECT_EQ(Shape(root), L"DOC(BOX P(B) BOX P(TITLE) P)");
    EXPECT_EQ(DomShape(document), L"DOC(BOX(GRAPHIC TABLEGRAPHIC math) P(B) BOX(GRAPHIC) P(TITLE) P)");

    // Paste before a later sibling: the index is taken after the removal.
    ASSERT_TRUE(fView->SelectNode(5));
    EXPECT_TRUE(Key(kCtrlX));
    ASSERT_TRUE(fView->SelectNode(6));
    // Before the paste the root's children are 5, 3, 4, 6, 0, so node 6 is at index 3. Once box 5
    // is taken out, node 6 is at 2, and inserting there gives 3, 4, 5, 6, 0. The old index 3 would
    // put the box behind node 6.
    EXPECT_TRUE(Key(kCtrlShiftV));
    EXPECT_EQ(Shape(root), L"DOC(P(B) BOX BOX P(TITLE) P)");
    EXPECT_EQ(DomShape(document), L"DOC(P(B) BOX(GRAPHIC) BOX(GRAPHIC TABLEGRAPHIC math) P(TITLE) P)");

    // Escape ends a cut; a removed cut item is never pasted.
    ASSERT_TRUE(fView->SelectNode(3));
    EXPECT_TRUE(Key(kCtrlX));
    EXPECT_TRUE(Key(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(fView->GetCutItem(), nullptr);
    EXPECT_TRUE(Key(kCtrlX));
    ArdoXMLTreeViewItem* removed = Node(3);
    xercesc::DOMElement* paragraph = removed->GetNode();
    // The order matters. The element is taken out of the DOM first, then the view drops the item
    // that points to it, and release() comes last. Xerces refuses to release a node that still has
    // a parent, and the item must not be left with a freed element.
    paragraph->getParentNode()->removeChild(paragraph);
    fView->RemoveItem(removed);
    paragraph->release();
    // The removed item was the cut one, so the view has to forget it. Otherwise a later paste
    // would use an item that is gone.
    EXPECT_EQ(fView->GetCutItem(), nullptr);
    EXPECT_EQ(fView->GetSelectedItem(), root) << "the parent is selected";
    EXPECT_FALSE(fView->IsMenuCommandEnabled(ContentView::kPaste));
    EXPECT_FALSE(fContent->IsModified());
}

TEST_F(ContentTree, TheMenuEnablesItsEntriesByTheTable)
{
    using C = ContentView;
    ItemPtr checkedOut = MakeEntity(640, true, true);
    // The content of this entity is checked out but the entity is not, which shows that Edit
    // depends on the entity's own state.
    ItemPtr notCheckedOut = MakeEntity(641, false, true);
    itemstest::Record functionObject(4, 300);
    ItemPtr other(ArdoItem::FromServerItem(*functionObject, false));
    // Edit needs a checked-out entity and a node of a fitting kind, while Cut is open to every
    // node but the root. Paste needs a cut item that is neither the selected node nor one of its
    // ancestors, as an element cannot be moved into itself. Paste before also needs a selected
    // node other than the root, which has no siblings.
    const struct {
        const char* name;
        ArdoItem* item;
        int selected;  // node id, 0 for none
        int cut;       // node id, 0 for none
        bool edit, cutEntry, paste, pasteBefore;
    } cases[] = {
        {"root, nothing cut", checkedOut.get(), 1, 0, false, false, false, false},
        {"root with a cut", checkedOut.get(), 1, 2, false, false, true, false},
        {"manual node of a checked-out entity", checkedOut.get(), 3, 0, true, true, false, false},
        {"external node", checkedOut.get(), 6, 0, true, true, false, false},
        {"text node", checkedOut.get(), 2, 0, false, true, false, false},
        {"entity not checked out", notCheckedOut.get(), 3, 0, false, true, false, false},
        {"not an entity", other.get(), 3, 0, false, true, false, false},
        {"the cut item itself", checkedOut.get(), 3, 3, true, true, false, false},
        {"a descendant of the cut item", checkedOut.get(), 9, 3, false, true, false, false},
        {"a sibling of the cut item", checkedOut.get(), 6, 3, true, true, true, true},
    };
    for (const auto& c : cases) {
        // Showing the content anew also ends the cut of the row before. The third row relies on
        // it: nothing is cut there and Paste must be off, although the second row cut node 2.
        Show(c.item);
        if (c.cut != 0) {
            // Cutting takes the item that is selected at that moment, so the node to cut is
            // selected first and the row's own selection follows.
            ASSERT_TRUE(fView->SelectNode(c.cut));
            fView->Cut(fView->GetSelectedItem());
        }
        if (c.selected != 0)
            ASSERT_TRUE(fView->SelectNode(c.selected));
        EXPECT_EQ(fView->IsMenuCommandEnabled(C::kEdit), c.edit) << c.name;
        EXPECT_EQ(fView->IsMenuCommandEnabled(C::kCut), c.cutEntry) << c.name;
        EXPECT_EQ(fView->IsMenuCommandEnabled(C::kPaste), c.paste) << c.name;
        EXPECT_EQ(fView->IsMenuCommandEnabled(C::kPasteBefore), c.pasteBefore) << c.name;
    }
    Show(other.get());
    EXPECT_TRUE(fView->IsEntityCheckedOut() == false && fView->IsContentCheckedOut() == false) << "not an entity";
    Show(notCheckedOut.get());
    EXPECT_TRUE(fView->IsContentCheckedOut());
    EXPECT_FALSE(fView->IsEntityCheckedOut());
}

TEST_F(ContentTree, KeysOfTheTreeAreAlwaysConsumed)
{
    // Collects the items it is asked to delete and removes nothing, so the tree stays whole and
    // both key presses find node 3 still selected.
    struct Listener : ContentView::ContentViewListener {
        void DeleteRequested(ArdoXMLTreeViewItem* selected, const juce::ModifierKeys&) override
        {
            deleted.push_back(selected);
        }
        std::vector<ArdoXMLTreeViewItem*> deleted;
    } listener;
    Show();
    fView->AddListener(&listener);
    // The second call is on purpose. Two key presses must give two entries; a listener kept twice
    // would give four.
    fView->AddListener(&listener);
    ASSERT_TRUE(fView->SelectNode(3));
    EXPECT_TRUE(Key(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_TRUE(Key(juce::KeyPress(juce::KeyPress::backspaceKey)));
    EXPECT_EQ(listener.deleted, (std::vector<ArdoXMLTreeViewItem*>{Node(3), Node(3)})) << "each listener once";

    const std::wstring before = DomShape(fContent->GetDOMDocument()->getDocumentElement());
    // These keys have nothing to do here: no item is shown, nothing is cut, and the others are no
    // commands. They must still be reported as handled, and the DOM must stay as it was.
    for (const juce::KeyPress& key : {juce::KeyPress('e', juce::ModifierKeys::ctrlModifier, 0), juce::KeyPress('a'),
                                      juce::KeyPress(juce::KeyPress::downKey), kCtrlV})
        EXPECT_TRUE(Key(key)) << key.getTextDescription();
    EXPECT_EQ(DomShape(fContent->GetDOMDocument()->getDocumentElement()), before);
    EXPECT_FALSE(fView->keyPressed(kCtrlX, &fView->GetList())) << "keys of other components are not handled";
    EXPECT_EQ(fView->GetCutItem(), nullptr);
    // The listener lives on the stack and the view goes later, in TearDown(), so it has to be
    // taken out before the test ends. One call is enough, since it was kept once.
    fView->RemoveListener(&listener);
}

}  // namespace

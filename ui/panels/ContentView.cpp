/*
 * Shows a content document as a tree, together with a schema label, a list of the child elements
 * the schema names for the selected node, and a property panel. ShowContent takes references on
 * item and content, loads the schema and rebuilds the tree; selecting a node then runs
 * ShowNodeProperties, which refills list and panel. Edits come back through PropertyChanged into
 * the element of fPropertyElement, so ShowNodeProperties commits pending ones before it moves that
 * pointer. Tree items hold plain pointers to DOM elements: a paste moves both, while InsertNode
 * and RemoveItem change the tree only.
 */
#include "ContentView.h"
#include "TwJuceTranslate.h"

#include "ArdoItemTypes.h"
#include "ArdoNodeContentDialog.h"
#include "ArdoObjectProperty.h"
#include "ArdoObjectPropertyMgr.h"
#include "DLXMLContent.h"
#include "IArdoContentManager.h"
#include "InterfacePtr.h"
#include "TwModalDialog.h"
#include "TwOxHostUtils.h"
#include "TwTranslate.h"
#include "TwUCSConv.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/dom/DOMText.hpp>

#include <cwchar>

using namespace xercesc;

namespace {

std::wstring NameOf(const DOMElement* element) { return TwUCSConv::ToWString(element->getTagName()); }

std::wstring AttributeOf(const DOMElement* element, const wchar_t* name)
{
    return TwUCSConv::ToWString(element->getAttribute(TwUCSConv(name).GetText()));
}

// The number its leading digits make (after an optional sign); 0 when it
// does not start with one.
int LeadingNumber(const std::wstring& text)
{
    // 12a gives 12, -7 gives -7 and x gives 0. Where long has 64 bits, a value such as 3000000000
    // lies outside the int range and also gives 0.
    const long value = std::wcstol(text.c_str(), nullptr, 10);
    return value > INT32_MAX || value < INT32_MIN ? 0 : static_cast<int>(value);
}

// The first child element that the tree shows; null when none.
bool HasShownChild(const DOMElement* element)
{
    for (DOMNode* child = element->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (child->getNodeType() == DOMNode::ELEMENT_NODE &&
            !ArdoXMLTreeViewItem::IsHiddenElement(static_cast<DOMElement*>(child)))
            return true;
    return false;
}

// Null for a null item and for one that is not an entity, which the check-out queries then report
// as not checked out.
const ArdoItemEi* AsEntity(const ArdoItem* item) { return dynamic_cast<const ArdoItemEi*>(item); }

// The user ids of an entity's record: who has it checked out (field 12)
// and who has its content checked out (field 34).
int CheckoutUserId(const ArdoItemEi& ei) { return ei.GetValues().intField12; }
int ContentCheckoutUserId(const ArdoItemEi& ei) { return ei.GetValues().intField34; }

const juce::Colour kTagColour(0, 0, 139);
const juce::Colour kCutColour(128, 128, 128);

void DrawText(juce::Graphics& g, const juce::String& text, int x, int width, int height)
{
    g.drawText(text, x, 0, width, height, juce::Justification::centredLeft, true);
}

}  // namespace

const juce::Colour ContentView::kSelected(173, 216, 230);

// ---- ArdoXMLTreeViewItem ----

ArdoXMLTreeViewItem::ArdoXMLTreeViewItem(DOMElement* element, ContentView& owner) : fElement(element), fOwner(owner) {}

bool ArdoXMLTreeViewItem::IsHiddenElement(const DOMElement* element)
{
    // A GRAPHIC as first child still shows, as the bracketed file name in its parent's text.
    // mightContainSubItems and itemOpennessChanged both rely on this test; if they differed, an
    // item could offer to open and show nothing.
    const std::wstring name = NameOf(element);
    return name == L"GRAPHIC" || name == L"TABLEGRAPHIC" || name == L"math";
}

ArdoXMLTreeViewItem* ArdoXMLTreeViewItem::AddChildItem(DOMElement* element, int index)
{
    // addSubItem hands the new item to its parent, which deletes it. An index of -1 appends. Only
    // the tree grows here; the element's place in the document is not touched.
    auto* child = new ArdoXMLTreeViewItem(element, fOwner);
    child->RefreshText();
    addSubItem(child, index);
    return child;
}

bool ArdoXMLTreeViewItem::Contains(const ArdoXMLTreeViewItem* item) const
{
    // An item contains itself. The argument is only compared, never followed, so a pointer to an
    // item that is gone can be asked about, and null gives false.
    if (item == this)
        return true;
    for (int i = 0; i < getNumSubItems(); ++i)
        if (GetXMLSubItem(i)->Contains(item))
            return true;
    return false;
}

ArdoXMLTreeViewItem* ArdoXMLTreeViewItem::FindByNodeId(int id)
{
    // Depth first, so the first match in tree order wins. An element without the attribute reads
    // as 0, so a search for 0 stops at the first such element.
    if (LeadingNumber(AttributeOf(fElement, L"nodeid")) == id)
        return this;
    for (int i = 0; i < getNumSubItems(); ++i)
        if (ArdoXMLTreeViewItem* found = GetXMLSubItem(i)->FindByNodeId(id))
            return found;
    return nullptr;
}

bool ArdoXMLTreeViewItem::HasText(bool deep) const
{
    // fText may also hold a graphic's bracketed name, which counts as text here. The deep search
    // covers the sub-items built so far.
    if (fText.isNotEmpty())
        return true;
    if (deep)
        for (int i = 0; i < getNumSubItems(); ++i)
            if (GetXMLSubItem(i)->HasText(true))
                return true;
    return false;
}

void ArdoXMLTreeViewItem::SetAttribute(const std::string& name, const std::wstring& value)
{
    fElement->setAttribute(TwUCSConv(name.c_str()).GetText(), TwUCSConv(value).GetText());
}

void ArdoXMLTreeViewItem::SetCutFlag(int flag)
{
    fCut = flag;
    repaintItem();
}

void ArdoXMLTreeViewItem::RefreshText()
{
    fText.clear();
    DOMNode* first = fElement->getFirstChild();
    // Only the very first child node counts: white space before the GRAPHIC leads to the text
    // branch. A src of img/a/photo.jpg shows as [photo.jpg]; a name without a slash is kept whole.
    if (first != nullptr && first->getNodeType() == DOMNode::ELEMENT_NODE &&
        NameOf(static_cast<DOMElement*>(first)) == L"GRAPHIC") {
        const juce::String source(AttributeOf(static_cast<DOMElement*>(first), L"src").c_str());
        fText = "[" + source.fromLastOccurrenceOf("/", false, false).fromLastOccurrenceOf("\\", false, false) + "]";
    } else {
        // Only direct text nodes are joined; text inside child elements is left out. The preview
        // stops at 19 characters: a text of 19 stays whole, one of 20 loses its last.
        for (DOMNode* child = first; child != nullptr; child = child->getNextSibling()) {
            if (child->getNodeType() != DOMNode::TEXT_NODE)
                continue;
            fText += juce::String(TwUCSConv::ToWString(child->getNodeValue()).c_str());
            if (fText.length() >= 20) {
                fText = fText.substring(0, 19);
                break;
            }
        }
    }
    repaintItem();
}

bool ArdoXMLTreeViewItem::mightContainSubItems() { return HasShownChild(fElement); }

void ArdoXMLTreeViewItem::itemOpennessChanged(bool isNowOpen)
{
    // Children are built once, at the first opening. Without the count test, closing and reopening
    // would add them again.
    if (!isNowOpen || getNumSubItems() > 0)
        return;
    for (DOMNode* child = fElement->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (child->getNodeType() == DOMNode::ELEMENT_NODE && !IsHiddenElement(static_cast<DOMElement*>(child)))
            AddChildItem(static_cast<DOMElement*>(child), -1);
}

void ArdoXMLTreeViewItem::itemSelectionChanged(bool isNowSelected)
{
    fOwner.ShowNodeProperties(isNowSelected ? this : nullptr);
}

void ArdoXMLTreeViewItem::paintItem(juce::Graphics& g, int width, int height)
{
    if (isSelected())
        g.fillAll(ContentView::kSelected);
    const juce::Font font(height * 0.7f);
    g.setFont(font);
    const juce::String tag = "<" + juce::String(NameOf(fElement).c_str()) + "> ";
    g.setColour(fCut != 0 ? kCutColour : kTagColour);
    DrawText(g, tag, 4, width - 4, height);
    const int tagWidth = font.getStringWidth(tag);
    if (tagWidth + 4 < width - 4) {
        g.setColour(juce::Colours::black);
        DrawText(g, fText, tagWidth + 4, width - tagWidth - 4, height);
    }
}

// ---- ArdoContentViewTopComponent ----

ArdoContentViewTopComponent::ArdoContentViewTopComponent(juce::ListBoxModel& model)
{
    fTree.setColour(juce::TreeView::backgroundColourId, juce::Colours::white);
    // Open by default, so children are built as soon as their parent joins the tree; FindByNodeId
    // and Contains see only built items.
    fTree.setDefaultOpenness(true);
    fTree.setRootItemVisible(true);
    fList.setModel(&model);
    fList.setOutlineThickness(1);
    fList.setColour(juce::ListBox::outlineColourId, juce::Colours::black.withAlpha(0.5f));
    // Negative sizes are shares of the whole and positive ones pixels: the tree prefers 70
    // percent, the list 30, both have a minimum of 20 pixels, and the bar stays at 8.
    fLayout.setItemLayout(0, 20, -1.0, -0.7);
    fLayout.setItemLayout(1, 8, 8, 8);
    fLayout.setItemLayout(2, 20, -1.0, -0.3);
    addAndMakeVisible(fTree);
    addAndMakeVisible(fBar);
    addAndMakeVisible(fList);
}

void ArdoContentViewTopComponent::resized()
{
    juce::Component* parts[] = {&fTree, &fBar, &fList};
    fLayout.layOutComponents(parts, 3, 0, 0, getWidth(), getHeight(), false, true);
}

void ArdoContentViewTopComponent::paintOverChildren(juce::Graphics& g)
{
    g.setColour(fList.findColour(juce::ListBox::outlineColourId));
    g.drawRect(fTree.getBounds(), 1);
}

// ---- ContentView ----

ContentView::ContentView()
{
    fSchemaLabel = std::make_unique<juce::Label>("SchemaLabel", Translated(L"Schema: "));
    fTop = std::make_unique<ArdoContentViewTopComponent>(*this);
    // The 1 is the bar's own index in fLayout; the false makes it a horizontal bar, dragged up and
    // down, to match the stacked layout in resized.
    fBar = std::make_unique<juce::StretchableLayoutResizerBar>(&fLayout, 1, false);
    fPropertyPanel = std::make_unique<ArdoPropertyPanel>();
    fLayout.setItemLayout(0, 20, -1.0, -0.8);
    fLayout.setItemLayout(1, 8, 8, 8);
    fLayout.setItemLayout(2, 20, -1.0, -0.2);
    addAndMakeVisible(*fSchemaLabel);
    addAndMakeVisible(*fTop);
    addAndMakeVisible(*fBar);
    addAndMakeVisible(*fPropertyPanel);
    GetTree().addKeyListener(this);
    // fTop holds the tree, so this follows its creation. The true also brings mouse events from
    // components inside the tree, where the rows are drawn.
    GetTree().addMouseListener(this, true);
    fPropertyPanel->AddListener(this);
}

ContentView::~ContentView()
{
    fPropertyPanel->RemoveListener(this);
    GetTree().removeMouseListener(this);
    GetTree().removeKeyListener(this);
    // The tree does not own its root item and must let go of it before fRoot deletes it.
    GetTree().setRootItem(nullptr);
    fRoot.reset();
    if (fContent != nullptr)
        fContent->Release();
    if (fItem != nullptr)
        fItem->Release();
}

bool ContentView::IsContentCheckedOut() const
{
    const ArdoItemEi* ei = AsEntity(fItem);
    return ei != nullptr && ContentCheckoutUserId(*ei) != 0;
}

bool ContentView::IsEntityCheckedOut() const
{
    const ArdoItemEi* ei = AsEntity(fItem);
    return ei != nullptr && CheckoutUserId(*ei) != 0;
}

void ContentView::SetItem(ArdoItem* item)
{
    DLXMLContent* content = nullptr;
    if (item != nullptr) {
        // Without the model plug-in there is no content to show.
        InterfacePtr<IArdoContentManager> contents(TwQuerySessionInterface<IArdoContentManager>());
        if (contents)
            content = contents->GetContent(item->GetType(), item->GetId(), true, false);
    }
    ShowContent(item, content);
    if (content != nullptr)
        content->Release();  // the view holds its own
}

void ContentView::ShowContent(ArdoItem* item, DLXMLContent* content)
{
    juce::String label = Translated(L"Schema: ");
    // Ends the cut while its item still exists, since RebuildTree deletes the old items.
    EndCut();
    // The view holds its own reference: the caller's may be the last.
    if (item != nullptr)
        item->Retain();
    if (fItem != nullptr)
        fItem->Release();
    fItem = item;
    if (content != nullptr)
        content->AddRef();  // before the old one goes: it may be the same
    if (fContent != nullptr) {
        // Pending edits go into the old content's elements, so they are committed while the view
        // still holds a reference to it.
        CommitShownProperties();
        fContent->Release();
    }
    fContent = content;
    if (fContent != nullptr) {
        try {
            fSchema.Load(fContent->GetSchemaBytes());
        } catch (...) {
            // A schema the parser refuses leaves the holder empty: the tree
            // shows, without allowed children or declared attributes.
            fSchema.Load(nullptr, 0);
        }
    } else {
        fSchema.Load(nullptr, 0);
    }
    // Follows the schema load because selecting the new root at once asks fSchema for child names
    // and attributes.
    RebuildTree();
    if (fContent != nullptr)
        label += juce::String(fContent->GetTitle().c_str());
    fSchemaLabel->setText(label, juce::dontSendNotification);
    // Comes last, so listeners find the new tree and label in place. They are also called for a
    // null item.
    fListeners.Call(this, [this](ContentViewListener& l) { l.ItemShown(fItem); });
}

void ContentView::RebuildTree()
{
    // The tree is detached before its items are deleted, and the pointers into it are cleared so
    // that nothing is committed to an old element.
    GetTree().setRootItem(nullptr);
    fPropertyElement = nullptr;
    fRoot.reset();
    fCutItem = nullptr;
    fRows.clear();
    fProperties.clear();
    GetList().updateContent();
    fPropertyPanel->SetProperties(fProperties);
    DOMDocument* document = fContent != nullptr ? fContent->GetDOMDocument() : nullptr;
    if (document == nullptr || document->getDocumentElement() == nullptr)
        return;
    fRoot = std::make_unique<ArdoXMLTreeViewItem>(document->getDocumentElement(), *this);
    fRoot->RefreshText();
    GetTree().setRootItem(fRoot.get());
    // Items open by default build their children as they are added.
    fRoot->setOpen(true);
    GetTree().scrollToKeepItemVisible(fRoot.get());
    fRoot->setSelected(true, true, juce::sendNotification);
}

ArdoXMLTreeViewItem* ContentView::GetSelectedItem() const
{
    return static_cast<ArdoXMLTreeViewItem*>(fTop->GetTree().getSelectedItem(0));
}

bool ContentView::IsShownInTree(const ArdoXMLTreeViewItem* item) const
{
    return item != nullptr && fRoot != nullptr && fRoot->Contains(item);
}

void ContentView::SelectAndShow(ArdoXMLTreeViewItem* item)
{
    item->setSelected(true, true, juce::sendNotification);
    GetTree().scrollToKeepItemVisible(item);
}

void ContentView::InsertNode(DOMElement* element, ArdoXMLTreeViewItem* parent, ArdoXMLTreeViewItem* before,
                             bool select)
{
    if (element == nullptr || parent == nullptr)
        return;
    // With before at index 2 the new item takes 2 and before moves to 3; without it the item goes
    // to the end.
    const int index = before != nullptr ? before->getIndexInParent() : -1;
    ArdoXMLTreeViewItem* added = parent->AddChildItem(element, index);
    if (select)
        SelectAndShow(added);
}

void ContentView::RemoveItem(ArdoXMLTreeViewItem* item)
{
    ArdoXMLTreeViewItem* parent = item != nullptr ? item->GetParentXMLItem() : nullptr;
    if (parent == nullptr)
        return;
    // A pending cut of the removed subtree ends with it.
    if (fCutItem != nullptr && item->Contains(fCutItem))
        fCutItem = nullptr;
    // Cleared before the deletion, so that selecting the parent below does not commit properties
    // for a deleted item.
    if (fPropertyElement != nullptr && item->Contains(fPropertyElement))
        fPropertyElement = nullptr;
    parent->removeSubItem(item->getIndexInParent(), true);
    parent->repaintItem();
    parent->setSelected(true, true, juce::sendNotification);
}

void ContentView::RefreshNode(int nodeId)
{
    if (fRoot == nullptr)
        return;
    if (ArdoXMLTreeViewItem* item = fRoot->FindByNodeId(nodeId))
        item->RefreshText();
}

bool ContentView::SelectNode(int nodeId)
{
    ArdoXMLTreeViewItem* item = fRoot != nullptr ? fRoot->FindByNodeId(nodeId) : nullptr;
    if (item == nullptr)
        return false;
    for (juce::TreeViewItem* parent = item->getParentItem(); parent != nullptr; parent = parent->getParentItem())
        if (!parent->isOpen())
            parent->setOpen(true);
    SelectAndShow(item);
    return true;
}

void ContentView::ClearSelection()
{
    CommitShownProperties();
    GetTree().clearSelectedItems();
}

void ContentView::CommitShownProperties()
{
    // Edits reported by CommitAll land in the element of fPropertyElement, so this has to run
    // before that pointer changes.
    if (IsShownInTree(fPropertyElement))
        fPropertyPanel->CommitAll();
}

void ContentView::ShowNodeProperties(ArdoXMLTreeViewItem* item)
{
    CommitShownProperties();
    fPropertyElement = item;
    fRows.clear();
    GetList().scrollToEnsureRowIsOnscreen(0);
    fProperties.clear();
    // A node gets its allowed children and attributes; with none selected the list is empty and
    // the panel shows the properties of fItem.
    if (item != nullptr) {
        fSchema.GetChildElementNames(NameOf(item->GetNode()), fRows);
        fProperties = ContentNodeBuildProperties(fSchema, item->GetNode());
    } else {
        BuildItemProperties();
    }
    GetList().updateContent();
    GetList().repaint();
    fPropertyPanel->SetProperties(fProperties);
}

void ContentView::BuildItemProperties()
{
    if (fItem == nullptr)
        return;
    if (ArdoObjectProperty* page = ArdoObjectPropertyMgr::GetInstance().GetPage(fItem->GetType()))
        page->BuildProperties(fProperties, fItem);
}

void ContentView::ShowItemProperties()
{
    CommitShownProperties();
    // With no property element, PropertyChanged ignores edits of the item's properties instead of
    // writing them to the selected node. The tree selection and the list stay as they are.
    fPropertyElement = nullptr;
    fProperties.clear();
    BuildItemProperties();
    fPropertyPanel->SetProperties(fProperties);
}

void ContentView::PropertyChanged(const ArdoProperty& property)
{
    if (!IsShownInTree(fPropertyElement))
        return;
    fPropertyElement->SetAttribute(property.GetKey(), ContentNodePropertyText(property));
}

bool ContentView::CanPasteOn(const ArdoXMLTreeViewItem* target) const
{
    // A node cannot go into its own subtree: in A over B over C with B cut, B and C are refused
    // and A is allowed.
    return target != nullptr && fCutItem != nullptr && !fCutItem->Contains(target);
}

bool ContentView::IsMenuCommandEnabled(MenuCommand command) const
{
    const ArdoXMLTreeViewItem* selected = GetSelectedItem();
    const bool hasParent = selected != nullptr && selected->getParentItem() != nullptr;
    switch (command) {
    case kEdit: {
        // Editing needs both a checked-out entity and a nodeType of manual or external; an element
        // without nodeType is refused.
        if (!IsEntityCheckedOut() || selected == nullptr)
            return false;
        const std::wstring type = AttributeOf(selected->GetNode(), L"nodeType");
        return type == L"manual" || type == L"external";
    }
    case kCut:
        return hasParent;
    case kPaste:
        return CanPasteOn(selected);
    case kPasteBefore:
        // Pasting before needs a parent to take the new sibling, which the root lacks.
        return hasParent && CanPasteOn(selected);
    }
    return false;
}

void ContentView::RunMenuCommand(MenuCommand command)
{
    ArdoXMLTreeViewItem* selected = GetSelectedItem();
    // Asked again because the menu runs asynchronously and the selection or the cut may have
    // changed since it was shown.
    if (!IsMenuCommandEnabled(command))
        return;
    switch (command) {
    case kEdit:
        EditNodeContent(selected);
        break;
    case kCut:
        Cut(selected);
        break;
    case kPaste:
        PasteInto(fCutItem, selected);
        break;
    case kPasteBefore:
        PasteBefore(fCutItem, selected);
        break;
    }
}

void ContentView::EndCut()
{
    if (fCutItem != nullptr)
        fCutItem->SetCutFlag(0);
    fCutItem = nullptr;
}

void ContentView::Cut(ArdoXMLTreeViewItem* item)
{
    EndCut();
    fCutItem = item;
    fCutItem->SetCutFlag(1);
}

void ContentView::PasteInto(ArdoXMLTreeViewItem* cut, ArdoXMLTreeViewItem* target)
{
    DOMElement* element = cut->GetNode();
    // The element moves in the document first, then its item in the tree. The false in
    // removeSubItem keeps the item alive for addSubItem. CanPasteOn must have allowed the move, or
    // the target could lie inside the cut node.
    element->getParentNode()->removeChild(element);
    target->GetNode()->appendChild(element);
    ArdoXMLTreeViewItem* parent = cut->GetParentXMLItem();
    parent->removeSubItem(cut->getIndexInParent(), false);
    target->addSubItem(cut, -1);
    EndCut();
}

void ContentView::PasteBefore(ArdoXMLTreeViewItem* cut, ArdoXMLTreeViewItem* target)
{
    DOMElement* element = cut->GetNode();
    element->getParentNode()->removeChild(element);
    target->GetNode()->getParentNode()->insertBefore(element, target->GetNode());
    cut->GetParentXMLItem()->removeSubItem(cut->getIndexInParent(), false);
    ArdoXMLTreeViewItem* parent = target->GetParentXMLItem();
    // The target's index is read after the removal. With siblings A, B, C and A cut before C, C
    // has moved from 2 to 1, so A lands at 1: B, A, C. The earlier index 2 would put it last.
    parent->addSubItem(cut, target->getIndexInParent());
    EndCut();
}

void ContentView::EditNodeContent(ArdoXMLTreeViewItem* item)
{
    if (item == nullptr)
        return;
    ArdoNodeContentDialog dialog(NameOf(item->GetNode()));
    dialog.SetText(TwUCSConv::ToWString(item->GetNode()->getTextContent()));
    // 1 is the dialog's OK; with another result the node keeps its text.
    if (TwRunModalDialog(&dialog, TwTranslate(L"Write node content"), false) != 1)
        return;
    item->GetNode()->setTextContent(TwUCSConv(dialog.GetText()).GetText());
    item->RefreshText();
}

void ContentView::resized()
{
    fSchemaLabel->setBounds(0, 0, getWidth(), 28);
    juce::Component* parts[] = {fTop.get(), fBar.get(), fPropertyPanel.get()};
    // The two true arguments stack the parts top to bottom and give each the full width; 28 pixels
    // above stay for the label.
    fLayout.layOutComponents(parts, 3, 0, 28, getWidth(), getHeight() - 28, true, true);
}

void ContentView::paint(juce::Graphics& g) { g.fillAll(juce::Colour(240, 240, 240)); }

void ContentView::mouseUp(const juce::MouseEvent& event)
{
    if (!GetTree().isParentOf(event.eventComponent) && event.eventComponent != &GetTree())
        return;
    fListeners.Call(this, [this](ContentViewListener& l) { l.ItemClicked(fItem); });
    const juce::MouseEvent inTree = event.getEventRelativeTo(&GetTree());
    ArdoXMLTreeViewItem* selected = GetSelectedItem();
    // Clicks off the selected row, such as in the empty area below the rows, end here; ItemClicked
    // was sent before.
    if (selected == nullptr || GetTree().getItemAt(inTree.y) != selected)
        return;
    if (event.mods.isRightButtonDown()) {
        struct Entry {
            MenuCommand command;
            const wchar_t* word;
            juce::KeyPress shortcut;
        };
        const Entry entries[] = {
            {kEdit, L"Edit", juce::KeyPress('e', juce::ModifierKeys::ctrlModifier, 0)},
            {kCut, L"Cut", juce::KeyPress('x', juce::ModifierKeys::ctrlModifier, 0)},
            {kPaste, L"Paste", juce::KeyPress('v', juce::ModifierKeys::ctrlModifier, 0)},
            {kPasteBefore, L"Paste before",
             juce::KeyPress('v', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0)},
        };
        juce::PopupMenu menu;
        // The shortcut is shown as text only; keyPressed acts on the keys.
        for (const Entry& entry : entries)
            menu.addItem(entry.command, Translated(entry.word) + " " + entry.shortcut.getTextDescription(),
                         IsMenuCommandEnabled(entry.command));
        juce::Component::SafePointer<ContentView> self(this);
        menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&GetTree()).withMousePosition(),
                           [self](int chosen) {
                               // The menu may close after the view is gone, which self then shows
                               // as null. A dismissed menu gives 0, and numbers outside the range
                               // of the commands are dropped.
                               if (self != nullptr && chosen >= kEdit && chosen <= kPasteBefore)
                                   self->RunMenuCommand(static_cast<MenuCommand>(chosen));
                           });
    } else if (event.mods.isLeftButtonDown()) {
        fListeners.Call(this, [selected, &event](ContentViewListener& l) { l.NodeClicked(selected, event.mods); });
    }
}

void ContentView::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (!GetTree().isParentOf(event.eventComponent) && event.eventComponent != &GetTree())
        return;
    if (!event.mods.isLeftButtonDown())
        return;
    ArdoXMLTreeViewItem* selected = GetSelectedItem();
    fListeners.Call(this, [selected, &event](ContentViewListener& l) { l.NodeDoubleClicked(selected, event.mods); });
}

void ContentView::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    // The list box may ask for rows past the last one to fill its height.
    if (row < 0 || row >= getNumRows())
        return;
    if (selected)
        g.fillAll(kSelected);
    g.setColour(juce::Colours::black);
    g.setFont(juce::Font(height * 0.7f));
    g.drawText(juce::String(fRows[row].c_str()), 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}

void ContentView::listBoxItemClicked(int row, const juce::MouseEvent&)
{
    if (row < 0 || row >= getNumRows())
        return;
    ArdoXMLTreeViewItem* selected = GetSelectedItem();
    // A copy, since a listener that selects another node causes fRows to be refilled.
    const std::wstring name = fRows[row];
    const juce::ModifierKeys modifiers = juce::ModifierKeys::getCurrentModifiers();
    fListeners.Call(this, [&](ContentViewListener& l) { l.ListRowClicked(selected, name, modifiers); });
}

bool ContentView::keyPressed(const juce::KeyPress& key, juce::Component* origin)
{
    if (origin != &GetTree())
        return false;
    ArdoXMLTreeViewItem* selected = GetSelectedItem();
    const bool hasParent = selected != nullptr && selected->getParentItem() != nullptr;
    const juce::KeyPress cut('x', juce::ModifierKeys::ctrlModifier, 0);
    const juce::KeyPress paste('v', juce::ModifierKeys::ctrlModifier, 0);
    const juce::KeyPress pasteBefore('v', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0);
    // The view deletes nothing itself: listeners get the request, with null when no node is
    // selected.
    if (key.isKeyCode(juce::KeyPress::deleteKey) || key.isKeyCode(juce::KeyPress::backspaceKey)) {
        const juce::ModifierKeys modifiers = key.getModifiers();
        fListeners.Call(this, [&](ContentViewListener& l) { l.DeleteRequested(selected, modifiers); });
    } else if (key.isKeyCode(juce::KeyPress::escapeKey) && fCutItem != nullptr) {
        EndCut();
    } else if (key == cut && hasParent) {
        // Key comparison includes the modifiers, so Ctrl+V and Ctrl+Shift+V stay apart. The
        // conditions match those of the menu commands, which call the same methods.
        Cut(selected);
    } else if (key == paste && CanPasteOn(selected)) {
        PasteInto(fCutItem, selected);
    } else if (key == pasteBefore && hasParent && CanPasteOn(selected)) {
        PasteBefore(fCutItem, selected);
    } else {
        getLookAndFeel().playAlertSound();
    }
    return true;
}

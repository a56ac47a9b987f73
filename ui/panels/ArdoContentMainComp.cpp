/*
 * Connects the query selector, the list of found items and the content tree of the palette, and
 * turns clicks in them into changes of the content and calls to the document interface. Choosing a
 * query fills the list, selecting an item shows its content in the tree, and gestures in the tree
 * or its element list add, tag or delete nodes. Shared state is the current query with its
 * parameters, which is saved as display state, the element name waiting for a node click, and two
 * flags for the box buttons. Work on the layout goes through fDocument, which may be null.
 */
#include "ArdoContentMainComp.h"

#include "ArdoContentDocumentImpl.h"
#include "ArdoIcons.h"
#include "ArdoItemTypes.h"
#include "ArdoLoginData.h"
#include "ArdoPrivileges.h"
#include "ArdoQueryData.h"
#include "ArdoQueryExecuter.h"
#include "DLActionHelpers.h"
#include "DLXMLContent.h"
#include "TwLocalLoginUtils.h"
#include "TwPostInitManager.h"
#include "TwTranslate.h"

#include <xercesc/dom/DOMNode.hpp>

namespace {

constexpr int kWarning = 2;
constexpr int kQuestion = 1;
constexpr int kEntityType = 6;
constexpr int kFunctionObjectType = 4;
constexpr int kPlacementMode = 10;
const std::wstring kArdo = L"Ardo";

void Warn(const wchar_t* text) { DLShowMessage(kWarning, kArdo, TwTranslate(text)); }
bool AskYes(const wchar_t* text) { return DLAskYesNo(kQuestion, kArdo, TwTranslate(text)) == 1; }

// Copies the text unit by unit up to the terminating zero; null gives an empty string.
std::wstring Wide(const XMLCh* text)
{
    std::wstring out;
    for (; text != nullptr && *text != 0; ++text)
        out.push_back(static_cast<wchar_t>(*text));
    return out;
}

std::unique_ptr<juce::ImageButton> MakeButton(const char* name, const juce::String& text, juce::Image normal,
                                              juce::Image over, juce::Image down)
{
    auto button = std::make_unique<juce::ImageButton>(name);
    button->setButtonText(text);
    const juce::Colour clear = juce::Colours::transparentBlack;
    // The final 0.0 is the alpha threshold of the hit test, which makes the transparent parts of
    // the picture clickable too.
    button->setImages(false, true, true, normal, 1.0f, clear, over, 1.0f, clear, down, 1.0f, clear, 0.0f);
    // The buttons start disabled and are turned on by the selection state or by the boxes and the
    // entity shown.
    button->setEnabled(false);
    button->setWantsKeyboardFocus(false);
    return button;
}

bool HasTrashPrivilege()
{
    return ArdoPrivileges::GetInstance().HasPrivilege(ArdoContentMainComp::kTrashPrivilege, 0, 0);
}

}  // namespace

ArdoContentMainComp::ArdoContentMainComp() : ArdoComponentStatus(static_cast<juce::Component&>(*this))
{
    setWantsKeyboardFocus(false);
    setName("IDContentComp");
    setComponentID("IDContentComp");
    fContentView = std::make_unique<ContentView>();
    addAndMakeVisible(*fContentView);
    fContentView->AddListener(this);
    fBar = std::make_unique<juce::StretchableLayoutResizerBar>(&fLayout, 2, false);
    addAndMakeVisible(*fBar);
    fSelector = std::make_unique<QuerySelectorComp>();
    fSelector->AddListener(this);
    addAndMakeVisible(*fSelector);
    fItems = std::make_unique<ArdoItemsView>();
    addAndMakeVisible(*fItems);
    fItems->AddListener(this);
    fTrash = MakeButton("trashButton", juce::String(TwTranslate(L"Unmark").c_str()), ArdoGetIconTrash(),
                        ArdoGetIconTrashOver(), ArdoGetIconTrashDown());
    fAdd = MakeButton("addButton", {}, ArdoGetIconNext(), ArdoGetIconNextOver(), ArdoGetIconNextDown());
    fRemove = MakeButton("removeButton", {}, ArdoGetIconPrevious(), ArdoGetIconPreviousOver(),
                         ArdoGetIconPreviousDown());
    for (juce::ImageButton* button : {fTrash.get(), fAdd.get(), fRemove.get()}) {
        button->addListener(this);
        addAndMakeVisible(*button);
    }
    UpdateBoxesButtons();
    // Negative values are shares of the total height: the tree and the item list are at least 100
    // high, may take everything and would like half. The bar stays at 8 and the selector at 22.
    fLayout.setItemLayout(0, 100, -1.0, -0.5);
    fLayout.setItemLayout(1, 8, 8, 8);
    fLayout.setItemLayout(2, 22, 22, 22);
    fLayout.setItemLayout(3, 100, -1.0, -0.5);
    // With start-up complete the deferred start waits only for the palette
    // that holds the component (its display state is kept under the
    // palette's name).
    fStartDue = !TwPostInitManager::GetInstance().Register(this);
}

void ArdoContentMainComp::parentHierarchyChanged()
{
    // The flag is cleared before the call, so neither a later change of parent nor one that
    // happens during PostInit starts it a second time.
    if (fStartDue && getParentComponent() != nullptr) {
        fStartDue = false;
        PostInit();
    }
}

ArdoContentMainComp::~ArdoContentMainComp()
{
    // Taken off the start-up list first, so that a late start cannot call into an object being
    // destroyed.
    TwPostInitManager::GetInstance().Unregister(this);
    // The list's state can be saved just as long as fItems exists, and there is something to save
    // once a query has been run.
    if (fItems->GetQueryId() != 0)
        fItems->SaveListsStatus();
    fItems->RemoveListener(this);
    fContentView->RemoveListener(this);
    // With the add and remove buttons gone, UpdateBoxesButtons returns at once if the tree still
    // reports something while it is torn down.
    fRemove.reset();
    fAdd.reset();
    fTrash.reset();
    fItems.reset();
    fSelector.reset();
    fBar.reset();
    fContentView.reset();
}

void ArdoContentMainComp::PostInit()
{
    // A local login skips all of this: the selector stays empty and no display state is restored.
    if (TwLocalLoginUtils::GetInstance().IsLocalLoginMode())
        return;
    ArdoQueryExecuter executer(ArdoLoginData::GetInstance().GetUserId());
    // Fills the selector before the state is loaded, because SetStatus selects the stored query in
    // that combo box.
    executer.FillQueryCombo(fSelector->GetComboBox(), {kEntityType, kFunctionObjectType});
    fItems->SetStatusEnabled(true);
    ArdoDisplayStatusManager::GetInstance().LoadStatus(this);
}

// ---- Display state ----

std::wstring ArdoContentMainComp::GetStatus() { return ArdoWriteQueryData(fQueryId, fParameterText); }

void ArdoContentMainComp::SetStatus(const std::wstring& status)
{
    int queryId = 0;
    std::wstring parameterText;
    // A status that cannot be read leaves query, list and tree as they are.
    if (!ArdoReadQueryData(status, queryId, parameterText))
        return;
    fQueryId = queryId;
    fSelector->SetSelectedQuery(fQueryId);
    // The listed items go with the run: the tree lets go of its item first.
    fContentView->SetItem(nullptr);
    // Keeps the parameter text the run gives back, not the one passed in, so that GetStatus writes
    // what was really used. The state is not saved here, since it has just been read.
    fParameterText = fItems->ExecuteQuery(fQueryId, parameterText, -1, false, nullptr, nullptr);
}

// ---- Query and items ----

void ArdoContentMainComp::QueryChosen(int queryId)
{
    fQueryId = queryId;
    // The listed items go with the run: the tree lets go of its item first.
    fContentView->SetItem(nullptr);
    // A chosen query starts with empty parameter text, unlike a restored one, which runs with the
    // stored text. What comes back is kept and saved with the query id.
    fParameterText = fItems->ExecuteQuery(queryId, std::wstring(), -1, false, nullptr, nullptr);
    ArdoDisplayStatusManager::GetInstance().SaveStatus(this);
}

// A refresh takes the same path as a new choice: it starts with empty parameter text, clears the
// tree and saves the state again.
void ArdoContentMainComp::RefreshClicked(juce::ModifierKeys) { QueryChosen(fSelector->GetSelectedQuery()); }

bool ArdoContentMainComp::IsOnQuery13() const { return fSelector->GetSelectedQuery() == kRefreshedQuery; }

void ArdoContentMainComp::RerunQuery() { QueryChosen(fSelector->GetSelectedQuery()); }

void ArdoContentMainComp::ReshowItem()
{
    if (ArdoItem* item = fContentView->GetItem())
        fContentView->SetItem(item);
}

void ArdoContentMainComp::EntityChanged(int eiId)
{
    // The type is compared as well as the id, because an item of another type may have the same
    // number.
    ArdoItem* item = fContentView->GetItem();
    if (item != nullptr && item->GetType() == kEntityType && item->GetId() == eiId)
        fContentView->SetItem(item);
}

void ArdoContentMainComp::ContentCopied(DLXMLContent* content)
{
    // Compares the object itself: another content object with the same id does not cause a
    // rebuild.
    if (content != nullptr && content == fContentView->GetContent())
        fContentView->RebuildTree();
}

void ArdoContentMainComp::NodeTextChanged(int objectType, int objectId, int nodeId)
{
    const DLXMLContent* shown = fContentView->GetContent();
    // Compares type and id, not the object, so a change made through another content object for
    // the same item refreshes the node here too.
    if (shown != nullptr && shown->GetType() == objectType && shown->GetId() == objectId)
        fContentView->RefreshNode(nodeId);
}

void ArdoContentMainComp::ItemSelected(ArdoItem* item)
{
    // An emptied selection leaves the tree as it is; the methods that run a query clear it
    // themselves. An item already shown is not set again, which ReshowItem does on purpose.
    if (item != nullptr && item != fContentView->GetItem())
        fContentView->SetItem(item);
}

void ArdoContentMainComp::ItemActivated(ArdoItem* item)
{
    const auto* ei = dynamic_cast<const ArdoItemEi*>(item);
    if (ei == nullptr || fDocument == nullptr)
        return;
    // The value 10 is passed on as the mode and everything else becomes 0, so a field of 3 places
    // with mode 0.
    const int mode = ei->GetValues().intField32 == kPlacementMode ? kPlacementMode : 0;
    fDocument->PlaceEntityInSelection(ei->GetId(), mode);
}

void ArdoContentMainComp::ItemClicked(ArdoItem* item)
{
    if (item != nullptr && item != fItems->GetSelectedItem())
        fItems->SelectItem(item->GetType(), 0, item->GetCEId(), item->GetId(), false);
}

// ---- Selection state and buttons ----

void ArdoContentMainComp::SetSelectionState(bool tagged, int objectType, int objectId, int nodeId, bool multipleTags,
                                            bool entityCheckedOut)
{
    // The old selection in the tree goes first, so a layout selection that belongs to another
    // object leaves no node marked.
    fContentView->ClearSelection();
    // The trash button needs all three: a tag in the selection, its entity checked out and the
    // user's privilege.
    fTrash->setEnabled(tagged && entityCheckedOut && HasTrashPrivilege());
    const DLXMLContent* shown = fContentView->GetContent();
    // A node is selected just for a single tag that belongs to the content shown; with several
    // tags there is no one node to show.
    if (shown != nullptr && tagged && !multipleTags && shown->GetType() == objectType && shown->GetId() == objectId)
        (void)fContentView->SelectNode(nodeId);
}

// The boxes' buttons follow both the page's selection and the entity shown:
// boxes selected first and the entity picked in the list afterwards enable
// them as well.
void ArdoContentMainComp::UpdateBoxesButtons()
{
    // The constructor listens to the tree before it creates the buttons, and the destructor
    // removes them before the tree, so a call may come without them.
    if (fAdd == nullptr || fRemove == nullptr)
        return;
    // Both the content and its entity must be checked out. The two flags keep what the page's
    // selection allows, so showing another entity can be judged again without a new selection.
    const bool checkedOut = fContentView->IsContentCheckedOut() && fContentView->IsEntityCheckedOut();
    fAdd->setEnabled(fBoxesToAdd && checkedOut);
    fRemove->setEnabled(fBoxesToRemove && checkedOut);
}

void ArdoContentMainComp::SetAddBoxesEnabled(bool enabled)
{
    fBoxesToAdd = enabled;
    UpdateBoxesButtons();
}

void ArdoContentMainComp::SetRemoveBoxesEnabled(bool enabled)
{
    fBoxesToRemove = enabled;
    UpdateBoxesButtons();
}

void ArdoContentMainComp::ItemShown(ArdoItem*) { UpdateBoxesButtons(); }

// Turns the button on and not off; the next SetSelectionState decides anew.
void ArdoContentMainComp::EnableTrashWhenAllowed()
{
    if (HasTrashPrivilege())
        fTrash->setEnabled(true);
}

void ArdoContentMainComp::buttonClicked(juce::Button* button)
{
    if (fDocument == nullptr)
        return;
    if (button == fTrash.get())
        fDocument->UnmarkSelection();
    else if (button == fAdd.get())
        fDocument->AddSelectedBoxes();
    else if (button == fRemove.get())
        fDocument->RemoveSelectedBoxes();
}

// ---- The content tree's gestures ----

void ArdoContentMainComp::ClearPending()
{
    fPendingItem = nullptr;
    fPendingName.clear();
}

void ArdoContentMainComp::ListRowClicked(ArdoXMLTreeViewItem* selected, const std::wstring& elementName,
                                         const juce::ModifierKeys& modifiers)
{
    if (!fContentView->IsContentCheckedOut())
        return;
    // A click in the element list replaces a name still waiting from an earlier Ctrl click.
    ClearPending();
    // Ctrl keeps the name and the selected node until a node is clicked, which then fixes the
    // position. A plain click appends the new node to the selected one at once and tags the
    // selection; with Alt the node is added without tagging.
    if (modifiers.isCtrlDown()) {
        fPendingItem = selected;
        fPendingName = elementName;
    } else if (selected != nullptr) {
        AddNode(selected, elementName, nullptr, !modifiers.isAltDown());
    }
}

void ArdoContentMainComp::NodeClicked(ArdoXMLTreeViewItem* selected, const juce::ModifierKeys& modifiers)
{
    if (!fContentView->IsContentCheckedOut())
        return;
    // Ctrl on a node tags the selection with that existing node and comes before a waiting name;
    // without Ctrl a waiting name becomes a new node in front of the clicked one.
    if (selected == nullptr)
        Warn(L"Please click in a node.");
    else if (modifiers.isCtrlDown())
        TagNodeWithSelection(selected);
    else if (!fPendingName.empty())
        AddNode(fPendingItem, fPendingName, selected, true);
    // The waiting name is dropped whatever the outcome, so one Ctrl click in the list serves one
    // node click.
    ClearPending();
}

void ArdoContentMainComp::NodeDoubleClicked(ArdoXMLTreeViewItem* selected, const juce::ModifierKeys&)
{
    DLXMLContent* content = fContentView->GetContent();
    // No check-out is needed here, unlike for the gestures that change nodes: the node's content
    // goes into the layout.
    if (content != nullptr && selected != nullptr && selected->GetNode() != nullptr && fDocument != nullptr)
        fDocument->PlaceNodeContent(selected->GetNode(), content);
}

void ArdoContentMainComp::TagNodeWithSelection(ArdoXMLTreeViewItem* item)
{
    DLXMLContent* content = fContentView->GetContent();
    // Tagging writes the selection into the node, so a node that already has text is refused
    // before the document is asked.
    if (content != nullptr && fDocument != nullptr && !item->HasText(false) && item->GetNode() != nullptr &&
        fDocument->TagSelectionWithNode(item->GetNode(), Wide(item->GetNode()->getTagName()), content)) {
        // The node has just received the text of the selection, which the tree does not show until
        // it is refreshed.
        item->RefreshText();
        EnableTrashWhenAllowed();
        return;
    }
    Warn(L"Cannot apply any tag to the current selection.");
}

void ArdoContentMainComp::AddNode(ArdoXMLTreeViewItem* item, const std::wstring& name, ArdoXMLTreeViewItem* before,
                                  bool tag)
{
    xercesc::DOMElement* receiver = nullptr;
    ArdoXMLTreeViewItem* parent = item;
    if (before != nullptr) {
        parent = before->GetParentXMLItem();
        // The clicked node must be a direct child of the node that was selected when the name was
        // picked. If A was selected, a click on its child B puts the new node in front of B, while
        // a click on A itself or on a child of B is refused.
        if (parent == nullptr || parent != item) {
            Warn(L"You can't add a node at this position.");
            return;
        }
    }
    receiver = parent != nullptr ? parent->GetNode() : nullptr;
    DLXMLContent* content = fContentView->GetContent();
    xercesc::DOMElement* element = nullptr;
    if (fDocument != nullptr && !name.empty() && content != nullptr) {
        element = content->CreateNode(name);
        // The element is tagged while it is still outside the tree, so a refused selection leaves
        // no node behind. Until it is inserted it belongs to this method, which has to release it
        // on failure.
        if (element != nullptr && tag && !fDocument->TagSelectionWithNode(element, name, content)) {
            element->release();
            element = nullptr;
        }
    }
    if (element == nullptr || receiver == nullptr) {
        if (element != nullptr)
            element->release();
        Warn(L"Cannot apply any tag to the current selection.");
        return;
    }
    if (before != nullptr)
        receiver->insertBefore(element, before->GetNode());
    else
        receiver->appendChild(element);
    fDocument->AttachContentToDocument(content);
    fContentView->InsertNode(element, parent, before, before == nullptr && !tag);
    EnableTrashWhenAllowed();
}

void ArdoContentMainComp::DeleteRequested(ArdoXMLTreeViewItem* selected, const juce::ModifierKeys& modifiers)
{
    DLXMLContent* content = fContentView->GetContent();
    if (!fContentView->IsContentCheckedOut() || selected == nullptr || selected->GetNode() == nullptr)
        return;
    xercesc::DOMElement* element = selected->GetNode();
    // The CONTENT element holds the rest of the tree and must stay, whatever keys are pressed.
    if (Wide(element->getTagName()) == L"CONTENT") {
        Warn(L"This node can not be deleted.");
        return;
    }
    // Text in the node or below it needs Alt and a first confirmation; the question after it is
    // asked in both cases. An empty node therefore takes one answer, a filled one two.
    if (selected->HasText(true)) {
        if (!modifiers.isAltDown()) {
            Warn(L"Cannot delete a node or subnode containing content.");
            return;
        }
        if (!AskYes(L"This node is not empty.\nDo you want to continue?"))
            return;
    }
    if (!AskYes(L"Do you want to remove the node and its child nodes?"))
        return;
    if (fDocument != nullptr)
        fDocument->AttachContentToDocument(content);
    // Xerces releases just nodes that have no parent, so the element is taken out of its parent
    // first.
    if (xercesc::DOMNode* parent = element->getParentNode())
        parent->removeChild(element);
    // The tree item goes while its element still exists; releasing the element earlier would leave
    // the item with a dead pointer.
    fContentView->RemoveItem(selected);
    element->release();
}

void ArdoContentMainComp::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    juce::Component* parts[] = {fContentView.get(), fBar.get(), fSelector.get(), fItems.get()};
    // The bottom 15 pixels are kept free for the buttons, which are 13 high: at a height of 400
    // the parts end at 385 and the buttons run from 387 to 400.
    fLayout.layOutComponents(parts, 4, 0, 0, w, h - 15, true, true);
    fTrash->setBounds(w - 50, h - 13, 30, 13);
    fAdd->setBounds(2, h - 13, 13, 13);
    fRemove->setBounds(15, h - 13, 13, 13);
}

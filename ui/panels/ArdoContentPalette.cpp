/*
 * Runs the content palette around its main component: it follows the layout selection, ties text
 * and boxes to the nodes of an information entity, and places, previews and verifies entity
 * content. A selection change arrives in OnSelectionChanged, which selects the common entity in
 * the list; ItemSelected then keeps it in fItem for the preview and for adding boxes. Tagging runs
 * from TagSelectionWithNode into its text or box variant, and both pass CanTagBox before content
 * or tags are written. The text focus in fTextStory and fCaret feeds the insertion point label,
 * whereas stepping between points reads the selection afresh. The live palette is reached through
 * a global pointer that the constructor sets and the destructor clears.
 */
#include "ArdoContentPalette.h"

#include "ArdoAutotagEngine.h"
#include "ArdoContentMainComp.h"
#include "ArdoContentManagerUtil.h"
#include "ArdoInsPointIterator.h"
#include "ArdoItemTypes.h"
#include "ArdoOpenURL.h"
#include "ArdoPrivileges.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "ContentView.h"
#include "DLActionHelpers.h"
#include "DLContentUpdater.h"
#include "DLDocument.h"
#include "DLItemHelpers.h"
#include "DLODepositarPagina.h"
#include "DLPageItem.h"
#include "DLTagCajaInfo.h"
#include "DLTagVerifier.h"
#include "DLXMLContent.h"
#include "IArdoEIContentManager.h"
#include "IArdoInsPointDataAttr.h"
#include "IArdoModelUtils.h"
#include "IClipboard.h"
#include "ICommand.h"
#include "IDFile.h"
#include "IDLItemSuite.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "ITextModel.h"
#include "ITwDLDataTagTextAttr.h"
#include "ITwDLTextSuite.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "OxDocument.h"
#include "OxPageItem.h"
#include "TwLocalLoginUtils.h"
#include "TwOxHostUtils.h"
#include "TwPanelIDs.h"
#include "TwPostInitManager.h"
#include "TwTranslate.h"
#include "TwUTF8Conv.h"

#include <xercesc/dom/DOMNode.hpp>

#include <algorithm>
#include <cwchar>

namespace {

// Not an owner. It is null before the palette is built and after it is destroyed, so users of
// GetInstance must test it.
ArdoContentPalette* gContentPalette = nullptr;
// Kept apart from the palette, so a collector set before the palette exists still counts. While it
// is empty, AddSelectedBoxes finds no boxes and does nothing.
ArdoContentPalette::SelectionCollector gCollector;

constexpr int kQuestion = 1;
constexpr int kWarning = 2;
constexpr int kInformation = 3;
constexpr int kEntityType = 6;
constexpr int kPageEiType = 1;
constexpr int kTextNode = 2;
constexpr int kImageNode = 3;
constexpr int kGeometryNode = 8;
const std::wstring kArdo = L"Ardo";

void Warn(const wchar_t* text) { DLShowMessage(kWarning, kArdo, TwTranslate(text)); }
void Inform(const wchar_t* text) { DLShowMessage(kInformation, kArdo, TwTranslate(text)); }
void CannotPlace() { DLShowMessage(kWarning, TwTranslate(L"ArdoD"), TwTranslate(L"Content can not be placed.")); }

// Copies one UTF-16 unit to one wchar_t without joining surrogate pairs. Null text gives an empty
// string.
std::wstring Wide(const XMLCh* text)
{
    std::wstring out;
    for (; text != nullptr && *text != 0; ++text)
        out.push_back(static_cast<wchar_t>(*text));
    return out;
}

// A missing attribute and an empty one both come back as an empty string, as does a null element;
// use HasAttribute where the difference matters.
std::wstring Attribute(const xercesc::DOMElement* element, const wchar_t* name)
{
    std::u16string key(name, name + std::wcslen(name));
    return element != nullptr ? Wide(element->getAttribute(key.c_str())) : std::wstring();
}

bool HasAttribute(const xercesc::DOMElement* element, const wchar_t* name)
{
    std::u16string key(name, name + std::wcslen(name));
    return element != nullptr && element->hasAttribute(key.c_str());
}

// The node id of a content element, read in the C locale (0 without one).
int NodeId(const xercesc::DOMElement* element)
{
    // Parsing stops at the first character that is not a digit, so "42" gives 42 and an empty
    // attribute gives 0.
    const std::wstring text = Attribute(element, L"nodeid");
    return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
}

// The tag's object id: an entity's id mapped as the open documents know it.
int TagObjectId(const DLXMLContent& content)
{
    // Only entity ids go through the mapping; the ids of other object types are used as they are.
    // Tags on text and on boxes both take their object id from here, so that they agree.
    return content.GetType() == kEntityType ? DLDocument::MapEiId(content.GetId(), 1) : content.GetId();
}

ISelectionManager* ActiveSelection()
{
    IActiveContext* context = GetActiveContext();
    return context != nullptr ? context->GetContextSelection() : nullptr;
}

UIDRef ActiveDocument()
{
    IActiveContext* context = GetActiveContext();
    IPMUnknown* document = context != nullptr ? context->GetContextDocument() : nullptr;
    return document != nullptr ? ::GetUIDRef(document) : UIDRef::gNull;
}

// The frame (not its column) that holds the selected text; the null
// reference when none.
UIDRef TextSelectionFrame(ITwDLTextSuite& text)
{
    UIDRef column;
    if (text.GetSelectionFrame(column) != kSuccess || column == UIDRef::gNull)
        return UIDRef::gNull;
    return TwGetEnclosingFrame(column);
}

// The selected page items, or the frame of the selected text.
UIDList SelectedPageItems()
{
    UIDList items;
    ArdoGetSelectedPageItems(items);
    return items;
}

// Keeps the order of first insertion and drops null references. CanTagBox reaches the same box by
// several routes, and this keeps it from being handled twice.
void AddOnce(std::vector<UIDRef>& items, const UIDRef& item)
{
    if (item != UIDRef::gNull && std::find(items.begin(), items.end(), item) == items.end())
        items.push_back(item);
}

}  // namespace

// Searches for the next point from a place in one story and goes on through the others, wrapping
// round at the end of the list. The result pairs a story index with a position. With 3 stories, a
// start in story 1 at 10 and forward set, the calls are find(1, 10), find(2, 0), find(0, 0) and
// find(1, 0). The start story comes up a second time so that points on the far side of the
// starting position are found too.
std::optional<std::pair<int, int>> ArdoWalkInsertionPoints(int storyCount, int startStory, int from, bool forward,
                                                           const std::function<int(int story, int from)>& find,
                                                           const std::function<int(int story)>& length)
{
    // The end test compares against startStory, so an index outside the list is refused before the
    // loop begins.
    if (storyCount <= 0 || startStory < 0 || startStory >= storyCount)
        return std::nullopt;
    int story = startStory;
    bool wrapped = false;
    for (;;) {
        const int found = find(story, from);
        if (found >= 0)
            return std::make_pair(story, found);
        // Ends the walk once the start story has been searched again after the wrap. The
        // comparison needs the wrapped flag, since without it the first pass over the start story
        // would already match. A single story is therefore searched twice at most.
        if (wrapped && (forward ? story >= startStory : story <= startStory))
            return std::nullopt;
        if (forward) {
            // The comma expression records the wrap and yields story 0 as the next index.
            story = story + 1 < storyCount ? story + 1 : (wrapped = true, 0);
            from = 0;
        } else {
            story = story > 0 ? story - 1 : (wrapped = true, storyCount - 1);
            // An empty story gives -1 here, so find has to cope with a negative start; the one in
            // GoToInsertionPoint returns early for such a story.
            from = length(story) - 1;
        }
    }
}

ArdoContentPalette::ArdoContentPalette()
{
    fBody = std::make_unique<juce::Component>("ContentBody");
    fScroller = std::make_unique<juce::Viewport>("ContentScroller");
    // False leaves ownership of the body with fBody; the viewport would otherwise delete it as
    // well.
    fScroller->setViewedComponent(fBody.get(), false);
    fScroller->setScrollBarsShown(true, false);
    addAndMakeVisible(*fScroller);
    fInsertionPoints = std::make_unique<ArdoInsertionPointsMainComp>();
    fCopy = std::make_unique<juce::TextButton>("copyeiButton");
    fPaste = std::make_unique<juce::TextButton>("pasteeiButton");
    fPreview = std::make_unique<juce::TextButton>("previeweiButton");
    fMainComp = std::make_unique<ArdoContentMainComp>();
    setName("ContentPalette");
    setComponentID("ContentPalette");
    setOpaque(true);
    // The palette starts disabled and stays so until EnableWhenAllowed finds the privilege.
    setEnabled(false);
    gContentPalette = this;
    // The autotag engine hands the palette what it tagged.
    gArdoAutotagContentTagged = [](DLXMLContent* content) {
        // The callback captures nothing and goes through the global pointer, so a call made when
        // no palette exists is ignored.
        if (gContentPalette != nullptr)
            gContentPalette->ContentReplaced(content);
    };
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    const std::pair<juce::TextButton*, const char*> buttons[] = {
        {fCopy.get(), "Copy EI"}, {fPaste.get(), "Paste EI"}, {fPreview.get(), "Preview EI"}};
    for (const auto& [button, text] : buttons) {
        button->setButtonText(text);
        button->setWantsKeyboardFocus(false);
        button->addListener(this);
        // Adds the buttons hidden. Copy and paste are shown right after the loop, while the
        // preview button waits for ItemSelected to find an entity that can be previewed.
        fBody->addChildComponent(*button);
    }
    fCopy->setVisible(true);
    fPaste->setVisible(true);
    fMainComp->SetContentDocument(this);
    fBody->addAndMakeVisible(*fMainComp);
    // Borrowed from fMainComp, which owns the view; it must not be used once fMainComp has been
    // reset.
    fItemsView = &fMainComp->GetItemsView();
    fItemsView->AddListener(this);
    fBody->addAndMakeVisible(*fInsertionPoints);
    fInsertionPoints->setWantsKeyboardFocus(false);
    fInsertionPoints->AddListener(this);
    fInsertionPoints->SetLabel({});
    if (InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>()); tags)
        tags->AddListener(this);
    if (InterfacePtr<IArdoContentManager> contents(TwQuerySessionInterface<IArdoContentManager>()); contents)
        contents->AddListener(this);
    // When the manager does not take the registration, the privilege check is made here at once,
    // since otherwise the palette would stay disabled.
    if (!TwPostInitManager::GetInstance().Register(this))
        EnableWhenAllowed();
}

ArdoContentPalette::~ArdoContentPalette()
{
    // Listeners are taken off while the components they hang on still exist; the items view goes
    // away with fMainComp further down.
    if (fItemsView != nullptr)
        fItemsView->RemoveListener(this);
    fInsertionPoints->RemoveListener(this);
    if (InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>()); tags)
        tags->RemoveListener(this);
    if (InterfacePtr<IArdoContentManager> contents(TwQuerySessionInterface<IArdoContentManager>()); contents)
        contents->RemoveListener(this);
    gContentPalette = nullptr;
    // Cleared together with the global pointer, so the autotag engine is left without a hook into
    // a destroyed palette.
    gArdoAutotagContentTagged = nullptr;
    TwPostInitManager::GetInstance().Unregister(this);
    fMainComp.reset();
    fPreview.reset();
    fPaste.reset();
    fCopy.reset();
    fInsertionPoints.reset();
}

ArdoContentPalette* ArdoContentPalette::GetInstance() { return gContentPalette; }

void ArdoContentPalette::SetSelectionCollector(SelectionCollector collector) { gCollector = std::move(collector); }

// Only ever switches the palette on. In local login mode, or without the privilege, the present
// state is left as it is.
void ArdoContentPalette::EnableWhenAllowed()
{
    if (!TwLocalLoginUtils::GetInstance().IsLocalLoginMode() &&
        ArdoPrivileges::GetInstance().HasPrivilege(kPalettePrivilege, 0, 0))
        setEnabled(true);
}

// ---- Entry points ----

void ArdoContentPalette::RefreshItemsView()
{
    // The list is rerun only while that one query is chosen; the results of any other query stay
    // as they are.
    if (fMainComp->IsOnQuery13())
        fMainComp->RerunQuery();
}

void ArdoContentPalette::RefreshContentTree() { fMainComp->ReshowItem(); }

void ArdoContentPalette::RefreshItemsViewAndSelect(int entityId)
{
    if (!fMainComp->IsOnQuery13())
        return;
    // The rerun comes first, because the selection has to be made in the new list and not in the
    // one it replaces.
    RefreshItemsView();
    SelectEntityInItemsView(entityId);
}

void ArdoContentPalette::UpdateSelectionState(bool tagged, int objectType, int objectId, int nodeId,
                                              bool multipleTags, bool entityCheckedOut)
{
    fMainComp->SetSelectionState(tagged, objectType, objectId, nodeId, multipleTags, entityCheckedOut);
}

void ArdoContentPalette::SelectEntityInItemsView(int eiId)
{
    // The cache hands out a reference that this method must give back, which the Release at the
    // end does on the paths where an item was found.
    ArdoItem* cached = ArdoCacheItems::GetInstance().Find(eiId, kEntityType);
    // Compares item pointers, so an entity that is already selected is not shown again. An id that
    // is not cached gives null, and any selected item is then deselected.
    if (fItemsView->GetSelectedItem() != cached) {
        fItemsView->DeselectAll();
        if (cached != nullptr) {
            fItemsView->SelectItem(kEntityType, 0, cached->GetCEId(), eiId, false);
            // Passes on what the list really selected, not the cached item, so that fItem and the
            // preview button match the list.
            ItemSelected(fItemsView->GetSelectedItem());
        }
    }
    if (cached != nullptr)
        cached->Release();
}

void ArdoContentPalette::OnSelectionChanged(ISelectionManager* selection)
{
    const UIDList items = SelectedPageItems();
    int32_t type = 0;
    // The entity id shared by the selected items drives the list, so a click in the layout brings
    // up its entity in the palette.
    SelectEntityInItemsView(DLGetCommonEiId(items, type));
    fMainComp->SetRemoveBoxesEnabled(!items.IsEmpty());
    fMainComp->SetAddBoxesEnabled(!items.IsEmpty());
    fInsertionPoints->SetNextEnabled(false);
    fInsertionPoints->SetPreviousEnabled(false);
    const UIDRef document = ActiveDocument();
    if (document != fDocument) {
        // The text focus held is in the document left, which may be closed
        // by now: its story is gone with it.
        fTextStory = UIDRef::gNull;
        fCaret = -1;
        // Another document came to the front, so the list is rerun before fDocument takes the new
        // reference; later selection changes in the same document skip this branch.
        RefreshItemsView();
        fDocument = document;
        UpdateInsertionPointLabel();
    }
    // Cleared on each selection change, so that a box selection does not keep the story and caret
    // of an earlier text selection.
    fTextStory = UIDRef::gNull;
    fCaret = -1;
    if (InterfacePtr<ITextTarget> target(selection, IID_ITEXTTARGET); target && target->GetTextModel() != UIDRef::gNull) {
        fTextStory = target->GetTextModel();
        fCaret = target->GetStart();
    }
    UpdateInsertionPointLabel();
    const bool text = fTextStory != UIDRef::gNull;
    // Stepping needs a story to start from, so both buttons work only while text has the focus.
    fInsertionPoints->SetNextEnabled(text);
    fInsertionPoints->SetPreviousEnabled(text);
}

void ArdoContentPalette::UpdateInsertionPointLabel()
{
    std::wstring label;
    InterfacePtr<ITextModel> text(fTextStory, IID_ITEXTMODEL);
    InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
    // The character before the caret is examined: a caret at 5 looks at position 4. This fits
    // GoToInsertionPoint, which puts the caret just behind the point it found. At caret 0 there is
    // no such character and the label becomes empty.
    if (text && tags && fCaret > 0) {
        InterfacePtr<IArdoInsPointDataAttr> point(tags->FindInsPoint(text.get(), fCaret - 1));
        if (point)
            if (ArdoItem* item = ArdoCacheItems::GetInstance().Find(point->GetId(), kEntityType)) {
                // Entity 12 gives "EI 12 " followed by the item's name where the text is not
                // translated; a translation must keep the %d for the id.
                label = juce::String::formatted(TwTranslate(L"EI %d ").c_str(), point->GetId()).toWideCharPointer() +
                        item->GetName();
                item->Release();
            }
    }
    fInsertionPoints->SetLabel(juce::String(label.c_str()));
}

void ArdoContentPalette::GoToInsertionPoint(bool forward)
{
    ISelectionManager* selection = ActiveSelection();
    InterfacePtr<ITextTarget> target(selection, IID_ITEXTTARGET);
    if (!target || target->GetTextModel() == UIDRef::gNull)
        return;
    const UIDRef story = target->GetTextModel();
    const int32_t caret = target->GetStart();
    InterfacePtr<IStoryList> list(ActiveDocument(), IID_ISTORYLIST);
    const int start = list ? list->IndexOf(story.GetUID()) : -1;
    // Without a story list, or with a story that is not in it, there is no index to walk from.
    if (start < 0)
        return;
    IDataBase* db = story.GetDataBase();
    const auto storyRef = [&](int index) { return UIDRef(db, list->GetNth(index)); };
    const auto length = [&](int index) {
        InterfacePtr<ITextModel> text(storyRef(index), IID_ITEXTMODEL);
        return text ? text->TotalLength() : 0;
    };
    const auto find = [&](int index, int from) {
        // Last valid position of the story, not its length; an empty story gives -1 and is
        // reported as having no point.
        const int end = length(index) - 1;
        if (end < 0)
            return -1;
        ArdoInsPointIterator points(storyRef(index), 0, end);
        points.SetPosition(from);
        return (forward ? points.Next() : points.Previous()) ? points.GetCurrentPosition() : -1;
    };
    // A point found at 7 leaves the caret at 8. Going forward the next search starts at 8, going
    // back it starts at 7, on the point itself; the max keeps a caret at 0 from turning into -1.
    const auto found = ArdoWalkInsertionPoints(list->Count(), start, forward ? caret : std::max(0, caret - 1),
                                               forward, find, length);
    if (!found)
        return;
    selection->DeselectAll();
    // A selection of length 0 is a bare caret. It is set one past the point, which is where
    // UpdateInsertionPointLabel expects it.
    selection->SelectText(storyRef(found->first), found->second + 1, 0);
}

// ---- Listeners ----

void ArdoContentPalette::ItemSelected(ArdoItem* item)
{
    // Held as a plain pointer without taking a reference here; PreviewEntity and AddSelectedBoxes
    // read it later.
    fItem = item;
    fMainComp->ItemSelected(item);
    const auto* ei = dynamic_cast<const ArdoItemEi*>(item);
    // Tests the same value that PreviewEntity uses as the export group, so the button is hidden
    // where the preview would return at once. The cast gives null for an item that is not an
    // entity.
    fPreview->setVisible(ei != nullptr && ei->GetValues().intField29 != 0);
}

void ArdoContentPalette::ContentChanged(int32_t objectType, int32_t objectId, int32_t nodeId)
{
    fMainComp->NodeTextChanged(objectType, objectId, nodeId);
}

void ArdoContentPalette::ContentReplaced(DLXMLContent* content) { fMainComp->ContentCopied(content); }

void ArdoContentPalette::EntityChanged(int objectId) { fMainComp->EntityChanged(objectId); }

void ArdoContentPalette::buttonClicked(juce::Button* button)
{
    // Handled before the model utilities are asked for, because the preview does not need them.
    if (button == fPreview.get()) {
        PreviewEntity();
        return;
    }
    InterfacePtr<IArdoModelUtils> utils(TwQuerySessionInterface<IArdoModelUtils>());
    if (!utils)
        return;
    if (button == fCopy.get()) {
        utils->CopyEI();
    } else if (button == fPaste.get()) {
        utils->PasteEI();
        // Pasting can change what the query returns, so the list is brought up to date; copying
        // leaves it alone.
        RefreshItemsView();
    }
}

// ---- Preview ----

void ArdoContentPalette::PreviewEntity()
{
    const auto* ei = dynamic_cast<const ArdoItemEi*>(fItem);
    const int group = ei != nullptr ? ei->GetValues().intField29 : 0;
    if (group == 0)
        return;
    DLDocument document;
    // With a document in front, its previews are marked as changed and its tags committed before
    // the order is built, so that the order does not work from uncommitted tags.
    if (document.AttachToFrontDocument()) {
        document.MarkPreviewsChanged();
        (void)DLTagVerifier(document.GetUIDRef()).CommitTags();
    }
    DLODepositarPagina order(false, true, true, true);
    // Both flag queries fill the same set, so an entity that carries both flags is added to the
    // order once.
    std::set<int32_t> ids;
    document.GetEiIdsWithFlagEditable(ids);
    document.GetEiIdsWithFlagEditable2(ids);
    for (int32_t id : ids)
        order.AddEi(id);
    order.Run();
    // When the order leaves a result, that is shown instead and no export is requested.
    if (order.HasResult()) {
        DLShowOrderResult(order);
        return;
    }
    SCExportGroup command;
    command.SetExportGroupId(group);
    command.SetObjectType(kEntityType);
    command.SetObjectId(ei->GetId());
    ArdoServerCall call;
    if (!call.Execute(command, nullptr, true))
        return;
    SDExportParam url;
    // The server answers with export parameters; without a URL among them, or with an empty one,
    // nothing is opened.
    if (!command.FindExportParam(L"URL", url) || url.GetValue().empty())
        return;
    ArdoOpenWebURL(url.GetValue(), DLUrlOpener());
}

// ---- Tag verification ----

bool ArdoContentPalette::VerifyPlacedNodes(DLTagVerifier& verifier)
{
    InterfacePtr<IArdoContentManager> contents(TwQuerySessionInterface<IArdoContentManager>());
    if (!contents)
        return false;
    // Walks the entities now in the list. The return value means "stop": true once the user
    // declines to go on, false when the walk ends normally or there is no content manager.
    for (ArdoItem* item : fItemsView->GetItemsOfType(kEntityType, 0)) {
        const int eiId = item->GetId();
        DLXMLContent* content = contents->GetContent(kEntityType, eiId, true, false);
        if (content == nullptr)
            continue;
        xercesc::DOMDocument* xml = content->GetDOMDocument();
        const bool stop = xml != nullptr && VerifyNodeTree(verifier, eiId, xml->getDocumentElement());
        // Released before the stop test, so the reference is given back on the early return as
        // well.
        content->Release();
        if (stop)
            return true;
    }
    return false;
}

// Checks a node before its children, depth first. True means the user wants to stop, and it is
// handed up through the recursion so that no further question is asked.
bool ArdoContentPalette::VerifyNodeTree(DLTagVerifier& verifier, int eiId, xercesc::DOMElement* element)
{
    if (element == nullptr)
        return false;
    const int type = ArdoContentManagerUtil::NodeTypeFromName(Attribute(element, L"nodeType").c_str());
    const int nodeId = NodeId(element);
    // Only text and image nodes need a box or text of their own; nodes of other types are passed
    // over, but their children are still checked.
    if ((type == kTextNode || type == kImageNode) && !verifier.HasTag(eiId, nodeId)) {
        // Brings the entity and the node into view before the question, so the user can see which
        // node is meant.
        SelectEntityInItemsView(eiId);
        fMainComp->SetSelectionState(true, kEntityType, eiId, nodeId, false, false);
        // Answer 1 goes on with the children of this node; any other answer ends the whole check.
        if (DLAskYesNo(kWarning, kArdo, TwTranslate(L"This node has no box or text.\nDo you want to continue?")) != 1)
            return true;
    }
    for (xercesc::DOMNode* child = element->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (child->getNodeType() == xercesc::DOMNode::ELEMENT_NODE &&
            VerifyNodeTree(verifier, eiId, static_cast<xercesc::DOMElement*>(child)))
            return true;
    return false;
}

// ---- The content document operations ----

void ArdoContentPalette::UnmarkSelection()
{
    ArdoRemoveSelectionTags();
}

void ArdoContentPalette::AttachContentToDocument(DLXMLContent* content)
{
    const UIDRef front = ActiveDocument();
    if (content == nullptr || front == UIDRef::gNull)
        return;
    // The content is linked to the front document by that document's id and marked as modified.
    content->AddDocument(DLDocument(front).GetDocumentId());
    content->SetModified(true);
}

bool ArdoContentPalette::TagSelectionWithNode(xercesc::DOMElement* element, const std::wstring& tagName,
                                              DLXMLContent* content)
{
    if (ActiveDocument() == UIDRef::gNull || element == nullptr || content == nullptr)
        return false;
    // Without the attribute there is no type to match against the selection, so the schema problem
    // is reported on its own and not as a wrong kind of node.
    if (!HasAttribute(element, L"nodeType")) {
        Warn(L"Unable to determine nodeType. Check the schema definition.");
        return false;
    }
    const int type = ArdoContentManagerUtil::NodeTypeFromName(Attribute(element, L"nodeType").c_str());
    ISelectionManager* selection = ActiveSelection();
    // Text is tried first: a selection with a text target never reaches the box branch, even when
    // the node is an image.
    if (InterfacePtr<ITwDLTextSuite> text(selection, IID_ITWDLTEXTSUITE); text && text->HasTextTarget()) {
        if (type == kTextNode)
            return TagTextSelection(selection, element, tagName, content);
        Warn(L"This node is not of type text");
        return false;
    }
    if (InterfacePtr<IDLItemSuite> boxes(selection, IID_IDLITEMSUITE); boxes) {
        // Both kinds of node tag the box, but the last argument is true only for an image node,
        // whose graphic is also written into the content.
        if (type == kImageNode || type == kGeometryNode)
            return TagBoxSelection(selection, element, tagName, content, type == kImageNode);
        Warn(L"This node is not of type image or geometry");
        return false;
    }
    return false;
}

bool ArdoContentPalette::TagTextSelection(ISelectionManager* selection, xercesc::DOMElement* element,
                                          const std::wstring& tagName, DLXMLContent* content)
{
    InterfacePtr<ITwDLTextSuite> text(selection, IID_ITWDLTEXTSUITE);
    InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
    // Text that already carries a tag is refused without a message, as is an empty selection.
    if (!text || !tags || text->IsSelectionEmpty() || text->IsSelectionTagged())
        return false;
    // Not a mere test: on success the frame and its related boxes already belong to the entity.
    // The order matters, as a refusal here leaves both the content and the tags untouched.
    if (!CanTagBox(TextSelectionFrame(*text), content, false))
        return false;
    // The text goes into the content element first; if that fails, no tag is applied that would
    // point to a node without its text.
    if (text->WriteSelectionXml(content->GetDOMDocument(), element, *content) != kSuccess)
        return false;
    InterfacePtr<ITwDLDataTagTextAttr> tag(
        tags->CreateTag(PMString(tagName, PMString::kDontTranslateDuringCall), NodeId(element), content->GetType(),
                        TagObjectId(*content)));
    return tag && text->ApplyTag(tag.get()) == kSuccess;
}

bool ArdoContentPalette::TagBoxSelection(ISelectionManager* selection, xercesc::DOMElement* element,
                                         const std::wstring& tagName, DLXMLContent* content, bool graphic)
{
    InterfacePtr<IDLItemSuite> boxes(selection, IID_IDLITEMSUITE);
    // Nothing selected, or a box the entity refused (already told): nothing
    // was tagged, which the caller hears.
    if (!boxes || boxes->IsSelectionEmpty() || !boxes->CanTagItem())
        return false;
    UIDList items;
    boxes->GetSelectedItems(items);
    // A node is tied to a single box, so a selection of two or more is turned down.
    if (items.Length() != 1)
        return false;
    const UIDRef box = items.GetRef(0);
    // Whether the box sits inside a frame decides which ownership rule CanTagBox applies.
    if (!CanTagBox(box, content, OxPageItem(box).IsInFrame()))
        return false;
    // A geometry node skips the writing through the short circuit and only gets its tag.
    if (graphic && boxes->WriteItemGraphic(content->GetDOMDocument(), element,
                                           DLDocument(ActiveDocument()).GetDocumentId(), *content) != kSuccess)
        return false;
    DLTagCajaInfo info;
    info.SetObjectType(content->GetType());
    info.SetObjectId(TagObjectId(*content));
    info.SetNodeId(NodeId(element));
    info.SetName(tagName);
    return boxes->TagItem(info) == kSuccess;
}

// Decides whether the entity may take the box and, if so, assigns it. It gathers the boxes that
// belong together, checks them in one pass and writes in a second, so a refusal changes none of
// them. An anchored box asks whether the present owners are editable; any other box asks whether
// it is free or already belongs to this entity.
bool ArdoContentPalette::CanTagBox(const UIDRef& box, DLXMLContent* content, bool anchored)
{
    if (content == nullptr || content->GetType() != kEntityType || box == UIDRef::gNull)
        return false;
    const int32_t entity = DLDocument::MapEiId(content->GetId(), 1);
    // The document comes from the box itself, not from the active context, so the entity type and
    // the flags are looked up where the box lives.
    const DLDocument document(DLDocument::DocumentOfObject(box));
    const int32_t entityType = document.GetEiType(content->GetId());

    const OxPageItem item(box);
    std::vector<UIDRef> collected;
    // A group brings in its members; a box inside a group brings in the enclosing group instead.
    // The box itself is added further down in both cases.
    if (item.IsGroup()) {
        std::vector<OxPageItem> members;
        item.CollectItems(members, true);
        for (const OxPageItem& member : members)
            AddOnce(collected, member.GetUIDRef());
    } else if (OxPageItem group; item.FindAncestorGroup(&group, true)) {
        AddOnce(collected, group.GetUIDRef());
    }
    UIDList linked(box.GetDataBase());
    item.GetLinkedItems(linked);
    for (int32_t i = 0; i < linked.Length(); ++i)
        AddOnce(collected, linked.GetRef(i));
    AddOnce(collected, box);
    const DLPageItem boxData(box);
    // A box counts as free with no entity id, or when its owner is of the page type. The checking
    // and the writing loops below apply the same rule.
    const bool free = boxData.GetEiIdRaw() == 0 || boxData.GetEiType() == kPageEiType;
    // Story neighbours are gathered only for a free or anchored text frame; a frame that already
    // has another kind of owner is judged without them.
    if ((free || anchored) && item.IsTextFrame()) {
        // The items anchored in the story, with the frames threaded with it.
        std::vector<DLPageItem> related;
        DLCollectRelatedPageItems({DLPageItem(box)}, related, true);
        for (const DLPageItem& page : related)
            AddOnce(collected, page.GetUIDRef());
    }

    for (const UIDRef& ref : collected) {
        const DLPageItem member(ref);
        const int32_t ei = member.GetEiIdRaw();
        if (ei == 0 || member.GetEiType() == kPageEiType)
            continue;
        bool editable = false;
        // Here the owner may be another entity, provided the document marks it as editable; a
        // missing flag counts as not editable.
        if (anchored && document.GetUIDRef() != UIDRef::gNull &&
            !(document.GetEiFlagEditable2(member.GetEiId(), editable) && editable)) {
            Inform(L"The box contains information entity not checkout.");
            return false;
        }
        // An owner is accepted when either its mapped or its raw id equals the entity. With entity
        // 50, a box whose two ids are 50 and 7 passes, while one with 8 and 7 is refused.
        if (!anchored && member.GetEiId() != entity && ei != entity) {
            Inform(L"The box belongs to another information entity.");
            return false;
        }
    }
    for (const UIDRef& ref : collected) {
        DLPageItem member(ref);
        // An anchored box takes its whole collection over to the entity. Otherwise only free boxes
        // are written, since the first loop has established that the others already belong to it.
        if (anchored || member.GetEiIdRaw() == 0 || member.GetEiType() == kPageEiType) {
            member.SetEiId(entity);
            member.SetEiType(entityType);
        }
    }
    return true;
}

void ArdoContentPalette::PlaceNodeContent(xercesc::DOMElement* element, DLXMLContent* content)
{
    for (xercesc::DOMNode* child = element != nullptr ? element->getFirstChild() : nullptr; child != nullptr;
         child = child->getNextSibling())
        if (child->getNodeType() == xercesc::DOMNode::ELEMENT_NODE && Wide(child->getNodeName()) == L"GRAPHIC") {
            // The first GRAPHIC child settles the matter: its preview is placed, or the failure is
            // told, and the text path below is not tried.
            if (!PlaceGraphicPreview(Attribute(static_cast<xercesc::DOMElement*>(child), L"preview")))
                CannotPlace();
            return;
        }
    ISelectionManager* selection = ActiveSelection();
    InterfacePtr<ITextTarget> target(selection, IID_ITEXTTARGET);
    InterfacePtr<ITextModel> text(target ? target->GetTextModel() : UIDRef::gNull, IID_ITEXTMODEL);
    InterfacePtr<IDocument> document(ActiveDocument(), IID_IDOCUMENT);
    if (!target || !text || !document || content == nullptr) {
        CannotPlace();
        return;
    }
    // The sequence groups the deletion and the import, so that they can be undone as one step.
    ICommandSequence* sequence = CmdUtils::BeginCommandSequence();
    if (sequence != nullptr)
        sequence->SetName(PMString(L"0xc1a00kPlaceContentStringKey"));
    bool placed = true;
    // Selected text is removed first, so the node's text replaces it; with a bare caret the text
    // is simply inserted there.
    if (target->GetLength() > 0) {
        InterfacePtr<ITextModelCmds> commands(target->GetTextModel(), IID_ITEXTMODELCMDS);
        InterfacePtr<ICommand> remove(commands ? commands->DeleteCmd(target->GetStart(), target->GetLength())
                                               : nullptr);
        placed = remove && CmdUtils::ProcessCommand(remove.get()) == kSuccess;
    }
    if (placed) {
        DLContentUpdater updater(document.get());
        placed = updater.UpdateStoryText(element, text.get(), target->GetStart()) == DLContentUpdater::kImported;
    }
    if (sequence != nullptr)
        (void)CmdUtils::EndCommandSequence(sequence);
    // The content is marked as modified only when the text was really imported.
    if (placed)
        content->SetModified(true);
    else
        CannotPlace();
}

bool ArdoContentPalette::PlaceGraphicPreview(const std::wstring& previewName)
{
    InterfacePtr<IDLItemSuite> boxes(ActiveSelection(), IID_IDLITEMSUITE);
    UIDList selected;
    if (boxes)
        boxes->GetSelectedItems(selected);
    InterfacePtr<IDocument> document(ActiveDocument(), IID_IDOCUMENT);
    // The preview needs exactly one box to go into. The method itself shows no message here;
    // PlaceNodeContent reports the failure.
    if (previewName.empty() || selected.Length() != 1 || !document)
        return false;
    // The server sends the preview into the user's temporary folder (the
    // call shows its error).
    const std::wstring path = DLContentUpdater(document.get()).FetchPreview(previewName);
    // An empty path means that no file was fetched, and the short circuit then leaves the box as
    // it is.
    return !path.empty() &&
           OxDocument::PlaceFileInItem(selected.GetDataBase(), IDFile(path), selected[0], kInvalidUID, {}) != kInvalidUID;
}

void ArdoContentPalette::PlaceEntityInSelection(int entityId, int placementMode)
{
    ICommandSequence* sequence = CmdUtils::BeginCommandSequence();
    int32_t type = 0;
    const int32_t common = DLGetCommonEiId(SelectedPageItems(), type);
    bool placed = false;
    // The selection must share one entity, and a different one from that being placed. Boxes of
    // entity 12 can take entity 15, but placing 12 on them again ends in the message that it can
    // not be placed.
    if (common > 0 && common != entityId) {
        InterfacePtr<IArdoEIContentManager> eis(TwQuerySessionInterface<IArdoEIContentManager>());
        try {
            // An exception is turned into a plain failure, so that the command sequence opened
            // above is still closed and the user is told.
            placed = eis && eis->UpdateEiFromServer(DLDocument(ActiveDocument()).GetDocumentId(), entityId,
                                                    placementMode, common);
        } catch (const std::exception&) {
            placed = false;
        }
    }
    if (sequence != nullptr)
        (void)CmdUtils::EndCommandSequence(sequence);
    if (!placed)
        CannotPlace();
}

void ArdoContentPalette::AddSelectedBoxes()
{
    const auto* ei = dynamic_cast<const ArdoItemEi*>(fItem);
    if (ei == nullptr || ActiveDocument() == UIDRef::gNull) {
        Warn(L"Please, select an information entity first.");
        return;
    }
    // The collector takes the selection of the list's document.
    UIDList items(ActiveDocument().GetDataBase());
    // The list was created on the active document's database, which the collected ids must refer
    // to.
    if (gCollector)
        gCollector(items);
    if (items.IsEmpty())
        return;
    // The id written to the boxes comes from this field of the entity's values, not from GetId.
    const int32_t boxesId = ei->GetValues().intField33;
    for (int32_t i = 0; i < items.Length(); ++i) {
        DLPageItem item(items.GetRef(i));
        item.SetEiId(boxesId);
        item.SetEiType(ei->GetValues().eiTypeId);
    }
    Inform(L"The selected boxs have been correctly inserted in the information entity.");
}

void ArdoContentPalette::RemoveSelectedBoxes()
{
    const UIDRef front = ActiveDocument();
    if (front == UIDRef::gNull)
        return;
    std::vector<DLPageItem> selected;
    DLDocument(front).GetSelectedPageItems(selected, true, false);
    bool detached = false;
    for (const DLPageItem& item : selected) {
        const int32_t ei = item.GetEiIdRaw();
        if (ei == 0)
            continue;
        std::vector<DLPageItem> related;
        DLCollectRelatedPageItems({item}, related, true);
        // Related boxes are detached only when they carry the same entity id as the selected one;
        // neighbours that belong to another entity keep it.
        for (DLPageItem& member : related)
            if (member.GetEiIdRaw() == ei) {
                // Id, type and tag registration are cleared together, so that no trace of the
                // entity stays on the box.
                member.SetEiId(0);
                member.SetEiType(0);
                member.SetTagRegistration(std::wstring());
                detached = true;
            }
    }
    // Stays silent when none of the selected boxes belonged to an entity.
    if (detached)
        Inform(L"The selected boxes have been correctly removed from the information entity.");
}

// ---- Layout ----

std::pair<int32_t, int32_t> ArdoContentPalette::ConstrainSize(int32_t width, int32_t height)
{
    // Raises each dimension to its minimum on its own: 100 by 400 becomes 165 by 400.
    return {std::max(width, 165), std::max(height, 325)};
}

// The constructor declares the component opaque, so its whole area has to be filled here; JUCE
// does not paint what lies behind it.
void ArdoContentPalette::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

void ArdoContentPalette::resized()
{
    fScroller->setBounds(getLocalBounds());
    // Below the least height the body keeps that height and scrolls. Its width then gives up the
    // room of the scroll bar, which would otherwise cover the right edge, as horizontal scrolling
    // is switched off.
    const bool scrolls = getHeight() < kLeastHeight;
    fBody->setSize(getWidth() - (scrolls ? fScroller->getScrollBarThickness() : 0), std::max(getHeight(), kLeastHeight));
    const int w = fBody->getWidth();
    const int h = fBody->getHeight();
    fCopy->setBounds(0, 2, 100, 20);
    fPaste->setBounds(105, 2, 100, 20);
    fPreview->setBounds(w - 105, 2, 100, 20);
    // The 64 is the 24 above plus the 40 of the strip below. With a body height of 600 the main
    // component covers 24 to 560 and the insertion point strip 560 to 600; change these numbers
    // together.
    fMainComp->setBounds(0, 24, w, h - 64);
    fInsertionPoints->setBounds(0, h - 40, w, 40);
}

// Binds the class to its implementation id for the host's object model, in the form meant for
// interfaces whose data is stored with the database.
CREATE_PERSIST_PMINTERFACE(TwContentView, kTwContentViewImpl.Get());

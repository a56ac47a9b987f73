#pragma once

// The content palette: the stored query's information entities, the
// content tree of the chosen one and the insertion-points strip, with the
// "Copy EI", "Paste EI" and "Preview EI" buttons. It acts on the InDesign
// document for its main component (the content document operations) and is
// reached by the orders, the selection observer and tag verification
// through GetInstance while it is open.

#include "ArdoContentDocumentImpl.h"
#include "ArdoItemsView.h"
#include "ArdoInsertionPointsMainComp.h"
#include "IArdoContentManager.h"
#include "IArdoTagUtils.h"
#include "JuceView.h"
#include "TwPostInit.h"
#include "UIDRef.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class ArdoContentMainComp;
class ArdoItem;
class DLTagVerifier;
class ISelectionManager;

// The walk over the insertion points of a document's stories, from the
// start story: the start story from `from`, then story by story onwards
// (forward: from index 0; backward: from the story's last index), wrapping
// round, until the start story has been searched once more from its other
// end. `find` (story, from) answers the marker's index, or -1.
std::optional<std::pair<int, int>> ArdoWalkInsertionPoints(int storyCount, int startStory, int from, bool forward,
                                                           const std::function<int(int story, int from)>& find,
                                                           const std::function<int(int story)>& length);

class ArdoContentPalette : public JuceIDPanel,
                           public ArdoContentDocumentImpl,
                           public ArdoItemsView::ArdoItemsViewListener,
                           public ArdoInsertionPointsMainComp::ArdoInsertionPointsMainCompListener,
                           public IArdoTagUtils::Listener,
                           public IArdoContentManager::Listener,
                           public juce::Button::Listener,
                           public TwPostInit {
public:
    static constexpr int kPalettePrivilege = 1084;

    ArdoContentPalette();
    ~ArdoContentPalette() override;

    // The open palette, null while it is closed.
    static ArdoContentPalette* GetInstance();

    // Entry points of the orders, the selection observer and the menus.
    void RefreshItemsView();
    void RefreshContentTree();
    void RefreshItemsViewAndSelect(int entityId);
    bool VerifyPlacedNodes(DLTagVerifier& verifier);
    void UpdateSelectionState(bool tagged, int objectType, int objectId, int nodeId, bool multipleTags,
                              bool entityCheckedOut);
    void OnSelectionChanged(ISelectionManager* selection);
    void SelectEntityInItemsView(int eiId);
    void PreviewEntity();
    void GoToInsertionPoint(bool forward);

    ArdoContentMainComp& GetMainComp() { return *fMainComp; }
    ArdoInsertionPointsMainComp& GetInsertionPoints() { return *fInsertionPoints; }
    juce::Button& GetCopyButton() { return *fCopy; }
    juce::Button& GetPasteButton() { return *fPaste; }
    juce::Button& GetPreviewButton() { return *fPreview; }

    // The content document operations.
    void UnmarkSelection() override;
    void AttachContentToDocument(DLXMLContent* content) override;
    bool TagSelectionWithNode(xercesc::DOMElement* element, const std::wstring& tagName,
                              DLXMLContent* content) override;
    void PlaceNodeContent(xercesc::DOMElement* element, DLXMLContent* content) override;
    void PlaceEntityInSelection(int entityId, int placementMode) override;
    void AddSelectedBoxes() override;
    void RemoveSelectedBoxes() override;
    // Whether the box may join the content's entity; when it may, the box
    // and the items that belong with it join it.
    bool CanTagBox(const UIDRef& box, DLXMLContent* content, bool anchored);
    // The server's preview of that name placed into the one selected box;
    // false when no single box is selected or the download or the placing
    // failed.
    bool PlaceGraphicPreview(const std::wstring& previewName);

    // The selection collector of a new entity's boxes (ArdoUI's tag task
    // manager, installed at start-up): the collected boxes of the document
    // whose database the list is of (it is given a list of the front
    // document's), empty when the user refused.
    using SelectionCollector = std::function<void(UIDList& items)>;
    static void SetSelectionCollector(SelectionCollector collector);

    // Listeners.
    void ItemSelected(ArdoItem* item);
    void SelectionChanged(ArdoItem* item) override { ItemSelected(item); }
    void NextClicked() override { GoToInsertionPoint(true); }
    void PreviousClicked() override { GoToInsertionPoint(false); }
    void ContentChanged(int32_t objectType, int32_t objectId, int32_t nodeId) override;
    void ContentReplaced(DLXMLContent* content) override;
    void ContentsChanged() override { RefreshItemsView(); }
    void EntityChanged(int objectId) override;
    void buttonClicked(juce::Button* button) override;

    std::pair<int32_t, int32_t> ConstrainSize(int32_t width, int32_t height) override;
    // Start-up complete (and the panel's activation): enabled outside local
    // mode for users with the palette's privilege.
    void PostInit() override { EnableWhenAllowed(); }
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void EnableWhenAllowed();
    bool TagTextSelection(ISelectionManager* selection, xercesc::DOMElement* element, const std::wstring& tagName,
                          DLXMLContent* content);
    bool TagBoxSelection(ISelectionManager* selection, xercesc::DOMElement* element, const std::wstring& tagName,
                         DLXMLContent* content, bool graphic);
    bool VerifyNodeTree(DLTagVerifier& verifier, int eiId, xercesc::DOMElement* element);
    void UpdateInsertionPointLabel();

    // The parts lie on a body as high as they need at least; a palette
    // lower than that (docked in a full column) scrolls it.
    static constexpr int kLeastHeight = 325;
    std::unique_ptr<juce::Component> fBody;
    std::unique_ptr<juce::Viewport> fScroller;
    std::unique_ptr<ArdoInsertionPointsMainComp> fInsertionPoints;
    std::unique_ptr<juce::TextButton> fCopy;
    std::unique_ptr<juce::TextButton> fPaste;
    std::unique_ptr<juce::TextButton> fPreview;
    std::unique_ptr<ArdoContentMainComp> fMainComp;
    ArdoItem* fItem = nullptr;
    UIDRef fDocument;
    // The story and caret of the current text selection (none when the
    // selection is not text).
    UIDRef fTextStory;
    int32_t fCaret = -1;
    ArdoItemsView* fItemsView = nullptr;
};

class TwContentView : public JuceView {
public:
    explicit TwContentView(IPMUnknown* boss) : JuceView(boss) {}
    JuceIDPanel* CreateComponent() override { return new ArdoContentPalette; }
};

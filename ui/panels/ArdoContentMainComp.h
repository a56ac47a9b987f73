#pragma once

// The working area of the content palette: from top to bottom the content
// tree of one information entity, a resizer bar, the stored-query selector
// and the list of what the chosen query returns; along the bottom edge the
// buttons that add the selected boxes to the entity, remove them from it and
// unmark the selection. It turns the gestures in the tree into content
// changes and tagging requests, and keeps the chosen query and its
// parameters as its display state ("QUERYDATA") on the server. Everything
// that touches the layout goes through the content document the palette
// hands over.

#include "ArdoDisplayStatusManager.h"
#include "ArdoItemsView.h"
#include "ContentView.h"
#include "QuerySelectorComp.h"
#include "TwPostInit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

class ArdoContentDocumentImpl;

class ArdoContentMainComp : public juce::Component,
                            public QuerySelectorCompListener,
                            public ArdoItemsView::ArdoItemsViewListener,
                            public ContentView::ContentViewListener,
                            public juce::Button::Listener,
                            public ArdoComponentStatus,
                            public TwPostInit {
public:
    static constexpr int kTrashPrivilege = 1085;
    static constexpr int kRefreshedQuery = 13;

    ArdoContentMainComp();
    ~ArdoContentMainComp() override;

    void SetContentDocument(ArdoContentDocumentImpl* document) { fDocument = document; }
    ArdoItemsView& GetItemsView() { return *fItems; }
    ContentView& GetContentView() { return *fContentView; }
    QuerySelectorComp& GetQuerySelector() { return *fSelector; }
    juce::Button& GetTrashButton() { return *fTrash; }
    juce::Button& GetAddButton() { return *fAdd; }
    juce::Button& GetRemoveButton() { return *fRemove; }

    void SetSelectionState(bool tagged, int objectType, int objectId, int nodeId, bool multipleTags,
                           bool entityCheckedOut);
    // Whether page items are selected to add to the shown entity and to
    // remove from theirs: the buttons are enabled for them while the shown
    // entity and its content are checked out.
    void SetAddBoxesEnabled(bool enabled);
    void SetRemoveBoxesEnabled(bool enabled);
    bool IsOnQuery13() const;
    void RerunQuery();
    void ReshowItem();
    void EntityChanged(int eiId);
    void ContentCopied(DLXMLContent* content);
    void NodeTextChanged(int objectType, int objectId, int nodeId);
    // The pending two-step insertion (the element name of a Ctrl click on
    // the list), empty when none.
    const std::wstring& GetPendingName() const { return fPendingName; }

    // The query selector.
    void QueryChosen(int queryId) override;
    void RefreshClicked(juce::ModifierKeys modifiers) override;
    // The items view: a selected item shows its content, a double-clicked
    // entity is placed.
    void ItemSelected(ArdoItem* item);
    void ItemActivated(ArdoItem* item);
    void SelectionChanged(ArdoItem* item) override { ItemSelected(item); }
    void ItemDoubleClicked(ArdoItem* item) override { ItemActivated(item); }
    // The content tree.
    void ListRowClicked(ArdoXMLTreeViewItem* selected, const std::wstring& elementName,
                        const juce::ModifierKeys& modifiers) override;
    void DeleteRequested(ArdoXMLTreeViewItem* selected, const juce::ModifierKeys& modifiers) override;
    void NodeClicked(ArdoXMLTreeViewItem* selected, const juce::ModifierKeys& modifiers) override;
    void NodeDoubleClicked(ArdoXMLTreeViewItem* selected, const juce::ModifierKeys& modifiers) override;
    void ItemClicked(ArdoItem* item) override;
    void ItemShown(ArdoItem* item) override;

    void buttonClicked(juce::Button* button) override;
    std::wstring GetStatus() override;
    void SetStatus(const std::wstring& status) override;
    void PostInit() override;
    void resized() override;
    void parentHierarchyChanged() override;

private:
    void TagNodeWithSelection(ArdoXMLTreeViewItem* item);
    // Before `before` (a pending insertion) or at the end of `item`'s
    // children.
    void AddNode(ArdoXMLTreeViewItem* item, const std::wstring& name, ArdoXMLTreeViewItem* before, bool tag);
    void ClearPending();
    void EnableTrashWhenAllowed();
    void UpdateBoxesButtons();

    juce::StretchableLayoutManager fLayout;
    std::unique_ptr<ContentView> fContentView;
    std::unique_ptr<juce::StretchableLayoutResizerBar> fBar;
    std::unique_ptr<QuerySelectorComp> fSelector;
    std::unique_ptr<ArdoItemsView> fItems;
    std::unique_ptr<juce::ImageButton> fTrash;
    std::unique_ptr<juce::ImageButton> fAdd;
    std::unique_ptr<juce::ImageButton> fRemove;
    ArdoXMLTreeViewItem* fPendingItem = nullptr;
    std::wstring fPendingName;
    ArdoContentDocumentImpl* fDocument = nullptr;
    std::wstring fParameterText;
    int fQueryId = 0;
    bool fStartDue = false;
    bool fBoxesToAdd = false;
    bool fBoxesToRemove = false;
};

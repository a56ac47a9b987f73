#pragma once

// The content tree of one content object's XML (as a rule an information
// entity's): a tree of its elements beside the list of the child elements
// its schema allows under the selected one, with the selected element's
// attributes as properties below. Elements move by cut and paste; the text
// of "manual" and "external" nodes is written in the node content dialog.
// Edits change the content's DOM in place and nothing else: no modified
// flag, no upload. Its owner inserts and deletes elements itself and tells
// the view; the view tells its listeners of clicks, double clicks, list
// clicks and delete requests.

#include "ArdoPropertyPanel.h"
#include "ContentNodeProperties.h"
#include "DLContentSchema.h"
#include "TwListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <xercesc/dom/DOMElement.hpp>

#include <memory>
#include <string>
#include <vector>

class ArdoItem;
class ContentView;
class DLXMLContent;

// One shown element.
class ArdoXMLTreeViewItem : public juce::TreeViewItem {
public:
    ArdoXMLTreeViewItem(xercesc::DOMElement* element, ContentView& owner);

    xercesc::DOMElement* GetNode() const { return fElement; }
    // A new child item of the element, its text computed, at the index (-1
    // appends).
    ArdoXMLTreeViewItem* AddChildItem(xercesc::DOMElement* element, int index);
    // This item or one of its descendants.
    bool Contains(const ArdoXMLTreeViewItem* item) const;
    // Depth first, this item first; null when none has that "nodeid" (read
    // by its leading digits, 0 when absent).
    ArdoXMLTreeViewItem* FindByNodeId(int id);
    bool HasText(bool deep) const;
    void SetAttribute(const std::string& name, const std::wstring& value);
    void SetCutFlag(int flag);
    int GetCutFlag() const { return fCut; }
    void RefreshText();
    const juce::String& GetText() const { return fText; }
    ArdoXMLTreeViewItem* GetParentXMLItem() const { return static_cast<ArdoXMLTreeViewItem*>(getParentItem()); }
    ArdoXMLTreeViewItem* GetXMLSubItem(int index) const
    {
        return static_cast<ArdoXMLTreeViewItem*>(getSubItem(index));
    }

    bool mightContainSubItems() override;
    void itemOpennessChanged(bool isNowOpen) override;
    void itemSelectionChanged(bool isNowSelected) override;
    void paintItem(juce::Graphics& g, int width, int height) override;
    int getItemHeight() const override { return 20; }

    // Element names never shown as tree items.
    static bool IsHiddenElement(const xercesc::DOMElement* element);

private:
    xercesc::DOMElement* fElement;
    ContentView& fOwner;
    juce::String fText;
    int fCut = 0;
};

// The tree and, to its right, the list of allowed child elements.
class ArdoContentViewTopComponent : public juce::Component {
public:
    explicit ArdoContentViewTopComponent(juce::ListBoxModel& model);
    juce::TreeView& GetTree() { return fTree; }
    juce::ListBox& GetList() { return fList; }
    void resized() override;
    void paintOverChildren(juce::Graphics& g) override;

private:
    juce::TreeView fTree;
    juce::StretchableLayoutManager fLayout;
    juce::StretchableLayoutResizerBar fBar{&fLayout, 1, true};
    juce::ListBox fList;
};

class ContentView : public juce::Component,
                    public juce::ListBoxModel,
                    public juce::KeyListener,
                    public ArdoPropertyPanel::Listener {
public:
    class ContentViewListener {
    public:
        virtual ~ContentViewListener() = default;
        virtual void ListRowClicked(ArdoXMLTreeViewItem* selected, const std::wstring& elementName,
                                    const juce::ModifierKeys& modifiers)
        {
            (void)selected, (void)elementName, (void)modifiers;
        }
        virtual void DeleteRequested(ArdoXMLTreeViewItem* selected, const juce::ModifierKeys& modifiers)
        {
            (void)selected, (void)modifiers;
        }
        virtual void NodeClicked(ArdoXMLTreeViewItem* selected, const juce::ModifierKeys& modifiers)
        {
            (void)selected, (void)modifiers;
        }
        virtual void NodeDoubleClicked(ArdoXMLTreeViewItem* selected, const juce::ModifierKeys& modifiers)
        {
            (void)selected, (void)modifiers;
        }
        virtual void ItemClicked(ArdoItem* item) { (void)item; }
        // The view shows another item's content (null: none).
        virtual void ItemShown(ArdoItem* item) { (void)item; }
    };

    // The entries of the tree's popup menu.
    enum MenuCommand { kEdit = 1, kCut = 2, kPaste = 3, kPasteBefore = 4 };

    ContentView();
    ~ContentView() override;

    // Shows the content of the item (fetched through the model plug-in's
    // content manager); null shows nothing.
    void SetItem(ArdoItem* item);
    // Shows the content as the item's (the view takes one reference of its
    // own on each).
    void ShowContent(ArdoItem* item, DLXMLContent* content);
    ArdoItem* GetItem() const { return fItem; }
    DLXMLContent* GetContent() const { return fContent; }
    bool IsContentCheckedOut() const;
    bool IsEntityCheckedOut() const;

    void RebuildTree();
    void InsertNode(xercesc::DOMElement* element, ArdoXMLTreeViewItem* parent, ArdoXMLTreeViewItem* before,
                    bool select);
    void RemoveItem(ArdoXMLTreeViewItem* item);
    void RefreshNode(int nodeId);
    bool SelectNode(int nodeId);
    void ClearSelection();
    void AddListener(ContentViewListener* listener) { fListeners.Add(listener); }
    void RemoveListener(ContentViewListener* listener) { fListeners.Remove(listener); }

    // The selected element's properties and the edit of one of them; with
    // no element, the properties of the shown item that its type's property
    // page builds.
    void ShowNodeProperties(ArdoXMLTreeViewItem* item);
    // Shows the item's properties (the tree's selection and the allowed
    // children stay; a click on another element shows that element's).
    void ShowItemProperties();
    const std::vector<ArdoProperty>& GetProperties() const { return fProperties; }
    ArdoPropertyPanel& GetPropertyPanel() { return *fPropertyPanel; }
    void PropertyChanged(const ArdoProperty& property) override;
    const std::vector<std::wstring>& GetRows() const { return fRows; }

    // The popup menu's entries: whether each is enabled now, and running one.
    bool IsMenuCommandEnabled(MenuCommand command) const;
    void RunMenuCommand(MenuCommand command);
    void Cut(ArdoXMLTreeViewItem* item);
    void PasteInto(ArdoXMLTreeViewItem* cut, ArdoXMLTreeViewItem* target);
    void PasteBefore(ArdoXMLTreeViewItem* cut, ArdoXMLTreeViewItem* target);
    void EditNodeContent(ArdoXMLTreeViewItem* item);
    ArdoXMLTreeViewItem* GetCutItem() const { return fCutItem; }
    ArdoXMLTreeViewItem* GetRootItem() const { return fRoot.get(); }
    ArdoXMLTreeViewItem* GetSelectedItem() const;
    juce::TreeView& GetTree() { return fTop->GetTree(); }
    juce::ListBox& GetList() { return fTop->GetList(); }
    juce::String GetSchemaLabel() const { return fSchemaLabel->getText(); }

    void resized() override;
    void paint(juce::Graphics& g) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;

    int getNumRows() override { return static_cast<int>(fRows.size()); }
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent& event) override;

    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;

    static const juce::Colour kSelected;

private:
    void CommitShownProperties();
    // Appends the properties of the shown item that its type's page builds.
    void BuildItemProperties();
    void EndCut();
    bool CanPasteOn(const ArdoXMLTreeViewItem* target) const;
    bool IsShownInTree(const ArdoXMLTreeViewItem* item) const;
    void SelectAndShow(ArdoXMLTreeViewItem* item);

    std::unique_ptr<juce::Label> fSchemaLabel;
    std::unique_ptr<ArdoContentViewTopComponent> fTop;
    juce::StretchableLayoutManager fLayout;
    std::unique_ptr<juce::StretchableLayoutResizerBar> fBar;
    std::unique_ptr<ArdoPropertyPanel> fPropertyPanel;
    DLXMLContent* fContent = nullptr;
    DLContentSchema fSchema;
    std::unique_ptr<ArdoXMLTreeViewItem> fRoot;
    ArdoItem* fItem = nullptr;
    std::vector<std::wstring> fRows;
    std::vector<ArdoProperty> fProperties;
    ArdoXMLTreeViewItem* fPropertyElement = nullptr;
    ArdoXMLTreeViewItem* fCutItem = nullptr;
    TwListenerList<ContentViewListener> fListeners;
};

#pragma once

// The content palette as far as it is built: the content tree of an
// information entity above the insertion-points strip. Until the palette's
// query selector and items view exist, the tree follows the selection: it
// shows the content of the entity the selected text or box is tagged with
// and selects the tagged node.

#include "JuceView.h"
#include "QuerySelectorComp.h"
#include "TwPostInit.h"
#include "UIDRef.h"

#include <memory>

class ArdoInsertionPointsMainComp;
class ArdoItemsView;
class ContentView;
class ISelectionManager;

class ArdoContentPalette : public JuceIDPanel, public TwPostInit, public QuerySelectorCompListener {
public:
    ArdoContentPalette();
    ~ArdoContentPalette() override;

    // The open palette, null while it is closed.
    static ArdoContentPalette* GetInstance();

    void OnSelectionChanged(ISelectionManager* selection);
    // Shows the content of that object (the cached item when there is one)
    // and selects the node; false when the content cannot be had.
    bool ShowNode(int objectType, int objectId, int nodeId);

    ContentView& GetContentView() { return *fContentView; }
    ArdoInsertionPointsMainComp& GetInsertionPoints() { return *fInsertionPoints; }
    ArdoItemsView& GetItemsView() { return *fItemsView; }

    // The chosen stored query runs into the items view.
    void QueryChosen(int queryId) override;
    void RefreshClicked(juce::ModifierKeys modifiers) override;

    std::pair<int32_t, int32_t> ConstrainSize(int32_t width, int32_t height) override;
    void PostInit() override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    std::unique_ptr<ContentView> fContentView;
    std::unique_ptr<ArdoInsertionPointsMainComp> fInsertionPoints;
    std::unique_ptr<QuerySelectorComp> fSelector;
    std::unique_ptr<ArdoItemsView> fItemsView;
};

class TwContentView : public JuceView {
public:
    explicit TwContentView(IPMUnknown* boss) : JuceView(boss) {}
    JuceIDPanel* CreateComponent() override { return new ArdoContentPalette; }
};

#pragma once

// The thumbnail grid of an item list: one fixed-size cell per item (its
// thumbnail over its name) in a vertically scrolling viewport, with its own
// selection of cells under the usual control, shift and right-button rules.
// Message thread only.

#include "TwListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class ArdoItem;

class ArdoThumbnailViewComp : public juce::Component {
public:
    class ArdoThumbnailViewCompListener {
    public:
        virtual ~ArdoThumbnailViewCompListener() = default;
        virtual void ThumbnailClicked(ArdoThumbnailViewComp* cell, const juce::MouseEvent& event)
        {
            (void)cell, (void)event;
        }
        virtual void ThumbnailMouseEnter(const juce::MouseEvent& event) { (void)event; }
        virtual void ThumbnailMouseExit(const juce::MouseEvent& event, ArdoThumbnailViewComp* cell)
        {
            (void)event, (void)cell;
        }
    };

    static constexpr int kImageInset = 7;
    static constexpr int kFrameInset = 3;
    static constexpr int kCaptionHeight = 20;

    // Holds one reference to the item while it lives.
    explicit ArdoThumbnailViewComp(ArdoItem* item);
    ~ArdoThumbnailViewComp() override;

    ArdoItem* GetItem() const { return fItem; }
    bool IsSelected() const { return fSelected; }
    void SetSelected(bool selected);
    bool HasPendingClick() const { return fPendingClick; }
    void AddListener(ArdoThumbnailViewCompListener* listener);
    void NotifyClicked(const juce::MouseEvent& event);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;

private:
    juce::Image fImage;
    juce::String fCaption;
    bool fSelected = false;
    TwListenerList<ArdoThumbnailViewCompListener> fListeners;
    ArdoItem* fItem;
    bool fPendingClick = false;
};

// The viewport keeps JUCE's own listening to its content and scroll bars.
class ArdoThumbnailsViewport : public juce::Viewport {
public:
    ArdoThumbnailsViewport();
    void paint(juce::Graphics& g) override;

private:
    juce::Component fContent;
};

class ArdoThumbnailsPanel : public juce::Component, public ArdoThumbnailViewComp::ArdoThumbnailViewCompListener {
public:
    class ArdoThumbnailsPanelListener {
    public:
        virtual ~ArdoThumbnailsPanelListener() = default;
        virtual void SelectionChanged() {}
        virtual void ThumbnailClicked(ArdoThumbnailViewComp* cell, const juce::MouseEvent& event)
        {
            (void)cell, (void)event;
        }
    };

    static constexpr int kCellWidth = 136;
    static constexpr int kCellHeight = 102;

    ArdoThumbnailsPanel();
    ~ArdoThumbnailsPanel() override;

    void AddItem(ArdoItem* item);
    // Removes and deletes the item's cell; false when it has none.
    bool RemoveItem(ArdoItem* item);
    void DeselectAll();
    void Clear();
    // The item of the last clicked cell, selected or not.
    ArdoItem* GetSelectedItem() const;
    void GetSelectedCells(std::vector<ArdoThumbnailViewComp*>& cells) const;
    void GetSelectedItems(std::vector<ArdoItem*>& items) const;
    void SelectIndex(int index);
    void AddListener(ArdoThumbnailsPanelListener* listener);
    int GetCellCount() const { return static_cast<int>(fCells.size()); }
    ArdoThumbnailViewComp* GetCell(int index) const { return fCells.at(static_cast<size_t>(index)).get(); }
    juce::Viewport& GetViewport() const { return *fViewport; }

    void resized() override;
    void paintOverChildren(juce::Graphics& g) override;
    void ThumbnailClicked(ArdoThumbnailViewComp* cell, const juce::MouseEvent& event) override;

private:
    std::vector<std::unique_ptr<ArdoThumbnailViewComp>> fCells;
    int fCellWidth = kCellWidth;
    int fCellHeight = kCellHeight;
    ArdoThumbnailViewComp* fLastClicked = nullptr;
    TwListenerList<ArdoThumbnailsPanelListener> fListeners;
    std::unique_ptr<ArdoThumbnailsViewport> fViewport;
};

#pragma once

// Box layouts of dialog contents. An ArdoBoxLayoutManager places its items in
// a row (left to right) or a column (top to bottom); an item is a component
// (not owned) or a nested layout (owned). Fixed items (weight 0) keep their
// preferred size along the box; weighted items share what is left in
// proportion to their weights. A dialog builds the tree once and gives the
// root its bounds whenever it is resized (SetBoundsAndLayout).
//
//     ArdoBoxLayoutManager root(ArdoBoxLayoutManager::kColumn);
//     root.AddComponent(&title, 0, ArdoLayoutManager::kAllBorders | ArdoLayoutManager::kFill, 5);
//     root.AddLayout(new ArdoBoxLayoutManager(ArdoBoxLayoutManager::kRow), 1, ArdoLayoutManager::kFill, 0)
//         ->AddComponent(&list, 1, ArdoLayoutManager::kFill, 5);

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ArdoLayoutManager {
public:
    // Item flags.
    static constexpr int kCentre = 0x0001;  // centred across the box
    static constexpr int kBorderLeft = 0x0010;
    static constexpr int kBorderRight = 0x0020;
    static constexpr int kBorderTop = 0x0040;
    static constexpr int kBorderBottom = 0x0080;
    static constexpr int kAllBorders = 0x00F0;
    static constexpr int kCentreHorizontally = 0x0100;  // in a column, and for kept aspects
    static constexpr int kAlignRight = 0x0200;          // in a column, and for kept aspects
    static constexpr int kAlignBottom = 0x0400;         // in a row, and for kept aspects
    static constexpr int kCentreVertically = 0x0800;    // in a row, and for kept aspects
    static constexpr int kFill = 0x2000;                // the whole size across the box
    static constexpr int kKeepAspect = 0x4000;          // across the box first, then the aspect kept
    static constexpr int kStoreSize = 0x8000;           // the size after adding is kept as the item's size

    struct Size {
        int width = 0;
        int height = 0;
        bool operator==(const Size&) const = default;
    };

    // A component item's component and the size it asks for (0 in a
    // dimension: the component's own).
    class ComponentLayout {
    public:
        explicit ComponentLayout(juce::Component* component) : fComponent(component) {}
        virtual ~ComponentLayout() = default;

        juce::Component* GetComponent() const { return fComponent; }
        void SetStoredSize(Size size) { fStored = size; }
        // The stored size, its zero dimensions taken from the component (from
        // its natural size while it has none).
        Size GetSize() const;
        // What a component of its type needs to show its content.
        static Size GetNaturalSize(juce::Component& component);

    private:
        juce::Component* fComponent;
        Size fStored;
    };

    class ItemLayout {
    public:
        enum Kind { kComponentItem = 1, kLayoutItem = 2 };

        ItemLayout(int weight, int flags, int border) : fFlags(flags), fWeight(weight), fBorder(border) {}
        virtual ~ItemLayout() = default;

        // Makes this a component item: the component gets its natural size
        // when it has none yet.
        void SetComponent(juce::Component* component);
        // Makes this a nested-layout item, which owns the layout.
        void SetLayout(ArdoLayoutManager* layout);

        // Caches the preferred size (without borders); answers it with them.
        virtual Size GetPreferredSize();
        // Places the component or nested layout in the given cell: the aspect
        // kept, then the borders taken off.
        virtual void SetBounds(int x, int y, int width, int height);
        virtual Size GetCurrentSize() const;

        // The cached preferred size with the borders.
        Size CachedWithBorders() const;
        // The component is visible, or the nested layout shows anything.
        bool IsVisible() const;
        void SetVisible(bool visible);

        Kind GetKind() const { return fKind; }
        int GetFlags() const { return fFlags; }
        int GetWeight() const { return fWeight; }
        int GetBorder() const { return fBorder; }
        float GetAspect() const { return fAspect; }
        ArdoLayoutManager* GetLayout() const { return fLayout.get(); }
        juce::Component* GetComponent() const { return fComponentLayout ? fComponentLayout->GetComponent() : nullptr; }
        juce::Rectangle<int> GetBounds() const { return fBounds; }

    private:
        Kind fKind = kComponentItem;
        std::unique_ptr<ComponentLayout> fComponentLayout;
        std::unique_ptr<ArdoLayoutManager> fLayout;
        int fFlags;
        int fWeight;
        int fBorder;
        float fAspect = 0.0f;
        Size fPreferred;
        juce::Rectangle<int> fBounds;
    };

    ArdoLayoutManager() = default;
    virtual ~ArdoLayoutManager();
    ArdoLayoutManager(const ArdoLayoutManager&) = delete;
    ArdoLayoutManager& operator=(const ArdoLayoutManager&) = delete;

    virtual void Layout() = 0;
    virtual Size GetPreferredSize() = 0;
    // Inserts the item (taking it) at `index`, or appends it when `index` is
    // not below the count; answers the item's nested layout for a layout
    // item, else this manager.
    virtual ArdoLayoutManager* InsertItem(int index, ItemLayout* item);
    virtual void SetVisible(bool visible);
    virtual bool AnyVisible() const;

    void SetBoundsAndLayout(int x, int y, int width, int height);

    int GetItemCount() const { return fItems.size(); }
    ItemLayout* GetItem(int index) const { return fItems[index]; }
    int GetX() const { return fX; }
    int GetY() const { return fY; }
    int GetWidth() const { return fWidth; }
    int GetHeight() const { return fHeight; }
    Size GetMinimumSize() const { return {fMinWidth, fMinHeight}; }

protected:
    juce::OwnedArray<ItemLayout> fItems;  // deleted last first
    int fWidth = 0;
    int fHeight = 0;
    int fMinWidth = 0;
    int fMinHeight = 0;
    int fX = 0;
    int fY = 0;
};

class ArdoBoxLayoutManager : public ArdoLayoutManager {
public:
    static constexpr int kRow = 4;
    static constexpr int kColumn = 8;

    explicit ArdoBoxLayoutManager(int orientation) : fOrientation(orientation) {}

    // Appends a component item; answers this manager, for chained calls.
    ArdoBoxLayoutManager* AddComponent(juce::Component* component, int weight, int flags, int border);
    // Appends a nested layout (which the item takes); answers the nested
    // layout, for filling it next.
    template <class Nested>
    Nested* AddLayout(Nested* layout, int weight, int flags, int border)
    {
        AddLayoutItem(layout, weight, flags, border);
        return layout;
    }

    void Layout() override;
    Size GetPreferredSize() override;

    int GetTotalWeight() const { return fTotalWeight; }

private:
    void AddLayoutItem(ArdoLayoutManager* layout, int weight, int flags, int border);
    bool IsRow() const { return fOrientation == kRow; }

    int fOrientation;
    int fTotalWeight = 0;
    int fPreferredWidth = 0;
    int fPreferredHeight = 0;
    int fFixedWidth = 0;
    int fFixedHeight = 0;
};

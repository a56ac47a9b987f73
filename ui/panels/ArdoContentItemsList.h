#pragma once

// The list of what the content palette's chosen stored query returns: one
// row per item found (its name), single selection. Listeners hear a changed
// selection and a double-clicked row, the last added first. It holds one
// reference of every listed item.

#include "ArdoQueryExecuter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

class ArdoItem;

class ArdoContentItemsList : public juce::Component, public juce::ListBoxModel, private ArdoQueryExecuterListener {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void ItemSelected(ArdoItem* item) { (void)item; }
        virtual void ItemActivated(ArdoItem* item) { (void)item; }
    };

    ArdoContentItemsList();
    ~ArdoContentItemsList() override;

    // Runs the stored query with the parameter text (empty: the parameters
    // are asked when the query has any) and lists what it finds; the
    // parameter text the run used.
    std::wstring ExecuteQuery(int queryId, const std::wstring& parameterText);
    ArdoItem* GetSelectedItem() const;
    void DeselectAll();
    // Selects the listed item of that type and id; false when not listed.
    bool SelectItem(int type, int id);
    std::vector<ArdoItem*> GetItemsOfType(int type) const;
    const std::vector<ArdoItem*>& GetItems() const { return fItems; }
    juce::ListBox& GetList() { return fList; }
    // None or one already added is ignored.
    void AddListener(Listener* listener);
    void RemoveListener(Listener* listener);

    int getNumRows() override { return static_cast<int>(fItems.size()); }
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent& event) override;
    // A right click opens the context menu of the row's item type.
    void listBoxItemClicked(int row, const juce::MouseEvent& event) override;
    void resized() override;

private:
    void ItemFound(ArdoItem* item) override;
    void Clear();
    template <typename Call>
    void Tell(Call call);

    juce::ListBox fList;
    std::vector<ArdoItem*> fItems;
    std::vector<Listener*> fListeners;
};

#pragma once
// The query panel: the stored queries for information entities and
// function objects in a query selector, and the items the chosen query
// found. Choosing a query (or refreshing it) runs it, asking its parameter
// values in the parameters dialog.
#include "ArdoQueryExecuter.h"
#include "JuceView.h"
#include "QuerySelectorComp.h"
#include "TwPostInit.h"

#include <memory>
#include <vector>

class ArdoQueryPalette : public JuceIDPanel,
                         public TwPostInit,
                         public QuerySelectorCompListener,
                         public ArdoQueryExecuterListener,
                         public juce::ListBoxModel {
public:
    ArdoQueryPalette();
    ~ArdoQueryPalette() override;

    // Lists the stored queries (when a user is logged in).
    void FillQueries();
    // Runs the query into the list.
    void RunQuery(int queryId);

    void QueryChosen(int queryId) override { RunQuery(queryId); }
    void RefreshClicked(juce::ModifierKeys) override { RunQuery(fSelector->GetSelectedQuery()); }
    void ItemFound(ArdoItem* item) override;
    void QueryDone() override;

    int getNumRows() override { return static_cast<int>(fItems.size()); }
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;

    std::pair<int32_t, int32_t> ConstrainSize(int32_t width, int32_t height) override;
    void PostInit() override { FillQueries(); }
    void resized() override;
    void paint(juce::Graphics& g) override;

    QuerySelectorComp& GetSelector() { return *fSelector; }
    const std::vector<ArdoItem*>& GetItems() const { return fItems; }

private:
    void ReleaseItems();

    std::unique_ptr<QuerySelectorComp> fSelector;
    std::unique_ptr<juce::ListBox> fList;
    std::unique_ptr<juce::Label> fStatus;
    std::vector<ArdoItem*> fItems;  // each retained
    int fPages = 0;
};

class ArdoQueryView : public JuceView {
public:
    explicit ArdoQueryView(IPMUnknown* boss) : JuceView(boss) {}
    JuceIDPanel* CreateComponent() override { return new ArdoQueryPalette; }
};

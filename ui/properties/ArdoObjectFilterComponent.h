#pragma once

// The filter bar of the object property palette: one filter field (an
// editor with its operator chooser) per filter property of the chosen
// object type's page, and under them "Apply Filter", a combo box of the
// user's saved filters and buttons to save and remove one. Applying runs
// the page's search with one condition per used field into the item list.
// Saved filters (named sets of key, operator and values) live on the
// server, per user and object type; the bar remembers which one was current
// and, when none was, keeps the fields as the user left them in a hidden
// filter. Message thread only; server calls block it.

#include "ArdoDisplayStatusManager.h"
#include "ArdoObjectProperty.h"
#include "ArdoPropertyPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class SDFilter;
class TwItemsList;

// The item list as the target of a page's search (its display state kept
// across the search when it remembers one). The list takes the objects of
// its own type only.
class ArdoItemsListResults : public ArdoSearchResults {
public:
    explicit ArdoItemsListResults(TwItemsList& list) : fList(list) {}
    void Clear() override;
    void AddItem(ArdoItem* item) override;
    int GetRowCount() const override;
    ArdoComponentStatus* GetKeptStatus() override;

private:
    TwItemsList& fList;
};

class ArdoObjectFilterComponent : public juce::Component,
                                  public juce::Button::Listener,
                                  public juce::ComboBox::Listener,
                                  public ArdoComponentStatus {
public:
    static constexpr int kUnused = 19;
    // The narrowest the saved filters' combo box is beside the buttons;
    // narrower, it goes on a row of its own.
    static constexpr int kComboMinWidth = 120;

    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void FilterApplied(ArdoObjectProperty* page) = 0;
    };

    class FilterManager {
    public:
        class FilterData {
        public:
            class DefFilterData {
            public:
                virtual ~DefFilterData() = default;
                int serverField = 0;
                std::string key;
                std::wstring value;
                std::wstring secondValue;
                int filterOperator = 0;
            };
            virtual ~FilterData() = default;
            std::vector<DefFilterData> lines;
            bool isDefault = false;
            bool hidden = false;
            int id = 0;
            std::wstring name;
        };

        explicit FilterManager(ArdoObjectFilterComponent& bar) : fBar(bar) {}
        virtual ~FilterManager() = default;

        void LoadFilters();
        void FillCombo();
        void StoreFilter(const SDFilter& record);
        void SelectFilter(int id);
        // The id of the stored filter, 0 when the save failed.
        int SaveFilter(bool hidden, const std::wstring& name, int userId, int objectType,
                       const std::vector<ArdoPropertyComponent*>& editors);
        void DeleteFilter();

        const std::map<int, FilterData>& GetFilters() const { return fFilters; }
        int GetFallbackId() const { return fFallbackId; }

    private:
        ArdoObjectFilterComponent& fBar;
        std::map<int, FilterData> fFilters;
        int fFallbackId = 0;
    };

    explicit ArdoObjectFilterComponent(TwItemsList& list);
    ~ArdoObjectFilterComponent() override;

    void SetPage(ArdoObjectProperty* page);
    ArdoObjectProperty* GetPage() const { return fPage; }
    void ApplyFilter();
    void SaveCurrentFilter(bool hidden);
    void SetStatusEnabled(bool on);
    void SetStatusParent(juce::Component* parent) { fStatusParent = parent; }
    void AddListener(Listener* listener);
    void RemoveListener(Listener* listener);
    bool HasSearched() const { return fSearched; }
    int GetCurrentFilterId() const { return fCurrentFilter; }
    ArdoPropertyPanel& GetFieldPanel() { return fPanel; }
    FilterManager& GetFilterManager() { return *fManager; }
    juce::ComboBox& GetCombo() { return fCombo; }
    const std::vector<ArdoPropertyComponent*>& GetFilterEditors() const { return fEditors; }

    std::wstring GetStatusKey() const override;
    std::wstring GetStatus() override;
    void SetStatus(const std::wstring& status) override;

    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void resized() override;

private:
    void BuildFilterFields();
    void UpdateName();

    std::vector<Listener*> fListeners;
    ArdoObjectProperty* fPage = nullptr;
    TwItemsList& fList;
    std::vector<ArdoPropertyComponent*> fEditors;  // the panel's
    std::unique_ptr<FilterManager> fManager;
    bool fSearched = false;
    ArdoPropertyPanel fPanel;
    juce::TextButton fApply;
    juce::TextButton fSave;
    juce::TextButton fRemove;
    juce::ComboBox fCombo{"filterscombo"};
    bool fStatusEnabled = false;
    int fCurrentFilter = 0;
    juce::Component* fStatusParent = nullptr;
};

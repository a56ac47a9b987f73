#pragma once

// The object property palette's content: an object-type chooser ("Object:"),
// tabs with the filter bar, the property panel of the selected objects and
// their preview, and below a divider the list of found objects. Choosing a
// type switches the list, the filter bar and the listeners to that type's
// page; selecting objects shows their properties (edited and saved there)
// and their preview. The chosen type and the layout are remembered as a
// display state. Message thread only.

#include "ArdoDisplayStatusManager.h"
#include "ArdoObjectFilterComponent.h"
#include "ArdoPropertyItemPanel.h"
#include "TwItemsList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class ArdoImagePreviewComponent;
class ArdoItem;
class ArdoItemsView;
class ArdoObjectProperty;

class ArdoTabbedComponent : public juce::TabbedComponent {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void TabChanged(int index) = 0;
    };

    ArdoTabbedComponent() : juce::TabbedComponent(juce::TabbedButtonBar::TabsAtTop) {}
    void AddListener(Listener* listener);
    void RemoveListener(Listener* listener);
    void currentTabChanged(int index, const juce::String& name) override;

private:
    std::vector<Listener*> fListeners;
};

class ArdoObjectPropertyComponent : public juce::Component,
                                    public juce::ComboBox::Listener,
                                    public TwItemsList::TwItemsListListener,
                                    public ArdoObjectFilterComponent::Listener,
                                    public ArdoPropertyItemPanel::Listener,
                                    public ArdoTabbedComponent::Listener,
                                    public ArdoComponentStatus {
public:
    static constexpr int kFilterTab = 0;
    static constexpr int kPropertiesTab = 1;
    static constexpr int kPreviewTab = 2;

    class ObjectPropertyListener {
    public:
        virtual ~ObjectPropertyListener() = default;
        virtual void ObjectTypeChanged(ArdoObjectProperty* page) = 0;
    };

    explicit ArdoObjectPropertyComponent(ArdoItemsView* ownerView = nullptr);
    ~ArdoObjectPropertyComponent() override;

    void AddObjectPropertyListener(ObjectPropertyListener* listener);
    void RemoveObjectPropertyListener(ObjectPropertyListener* listener);
    void SetStatusEnabled(bool on);
    void SetItemType(int type);

    juce::ComboBox& GetTypeCombo() { return fCombo; }
    ArdoTabbedComponent& GetTabs() { return fTabs; }
    ArdoObjectFilterComponent& GetFilterBar() { return *fFilter; }
    ArdoPropertyItemPanel& GetPropertyPanel() { return fProperties; }
    TwItemsList& GetItemsList() { return *fList; }
    ArdoImagePreviewComponent& GetPreview() { return *fPreview; }
    ArdoItem* GetPendingPreview() const { return fPendingPreview; }

    std::wstring GetStatus() override;
    void SetStatus(const std::wstring& status) override;

    void comboBoxChanged(juce::ComboBox* box) override;
    void SelectionChanged(ArdoItem* item) override;
    void FilterApplied(ArdoObjectProperty* page) override;
    void ItemsEdited() override;
    void TabChanged(int index) override;
    void resized() override;
    void paint(juce::Graphics& g) override;

private:
    void ChooseType(int type);
    void SetPendingPreview(ArdoItem* item);
    void LayOut();

    juce::StretchableLayoutManager fLayout;
    std::unique_ptr<juce::StretchableLayoutResizerBar> fBar;
    juce::Label fLabel;
    juce::ComboBox fCombo;
    ArdoTabbedComponent fTabs;
    ArdoPropertyItemPanel fProperties;
    std::unique_ptr<ArdoImagePreviewComponent> fPreview;
    std::unique_ptr<TwItemsList> fList;
    std::unique_ptr<ArdoObjectFilterComponent> fFilter;
    std::vector<ObjectPropertyListener*> fListeners;
    ArdoObjectProperty* fPage = nullptr;
    ArdoItem* fPendingPreview = nullptr;  // retained
    bool fStatusEnabled = false;
    bool fRerun = false;
    int fRestoredDivider = 0;  // the divider's place from the state, until dragged
};

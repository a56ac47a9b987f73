#pragma once

// The scrolling list of property editors: editors stacked in sections of
// their preferred heights, one label width shared by all, a message while
// it is empty, the editors' change notifications passed on to its own
// listeners, and the editors whose values differ between several shown
// objects greyed. Message thread only.

#include "ArdoPropertyComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

class ArdoPropertyPanel : public juce::Component, public ArdoPropertyComponent::ArdoPropListener {
public:
    class Listener {
    public:
        // Given the changed editor's property copy.
        virtual void PropertyChanged(const ArdoProperty& property) = 0;

    protected:
        ~Listener() = default;
    };

    // A plain vertical stack of editors, all its children.
    class SectionComponent : public juce::Component {
    public:
        explicit SectionComponent(juce::OwnedArray<ArdoPropertyComponent>& editors);
        int GetPreferredHeight() const;
        const juce::OwnedArray<ArdoPropertyComponent>& GetEditors() const { return fEditors; }
        void resized() override;

    private:
        juce::OwnedArray<ArdoPropertyComponent> fEditors;
    };

    class PropertyHolderComponent : public juce::Component {
    public:
        void LayOut(int width);
        juce::OwnedArray<SectionComponent> fSections;
    };

    ArdoPropertyPanel();
    ~ArdoPropertyPanel() override;

    // Clears the panel, then shows one editor per property (kinds without an
    // editor are left out).
    void SetProperties(const std::vector<ArdoProperty>& properties);
    // Adds the editors (taking them) as one new section at the end.
    void AddProperties(juce::OwnedArray<ArdoPropertyComponent>& editors);
    void Clear();
    void GetPropertyComponents(std::vector<ArdoPropertyComponent*>& editors) const;
    void SetLabelWidth(double width, bool relayout);
    // The stored width, else a third of the panel's width, at most 200.
    double GetLabelWidth() const;
    void CommitAll();
    // Empties and greys every editor (one per section, matched by label
    // ignoring case) whose property differs from `property`.
    void MergeProperty(const ArdoProperty& property);
    void AddListener(Listener* listener);
    void RemoveListener(Listener* listener);

    const std::wstring& GetEmptyMessage() const { return fEmptyMessage; }
    juce::Viewport& GetViewport() { return fViewport; }
    PropertyHolderComponent& GetHolder() { return *fHolder; }

    void PropertyChanged(ArdoPropertyComponent* editor) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void UpdateLayout();

    juce::Viewport fViewport;
    PropertyHolderComponent* fHolder;  // the viewport's
    std::wstring fEmptyMessage;
    double fLabelWidth = 0.0;
    std::vector<Listener*> fListeners;
};

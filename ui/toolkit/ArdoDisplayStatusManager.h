#pragma once

// Display-state memory: panels keep how the user left them (bar layouts,
// chosen tabs, filters, columns) from one run to the next as a text per
// component, stored on the editorial server as a user preference of type 39
// under a key made of the component IDs of the component and its ancestors.
//
// A component takes part through ArdoComponentStatus: it registers and loads
// when it is built or remembering is switched on, saves when its state
// changes or it closes, and unregisters when it goes. Main thread only; each
// load and save is one synchronous server call, whose failure is reported
// through the error manager and changes nothing.

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>
#include <string>

class ArdoComponentStatus {
public:
    explicit ArdoComponentStatus(juce::Component& component) : fComponent(component) {}
    virtual ~ArdoComponentStatus() = default;

    // The component's ID, preceded by the non-empty IDs of its ancestors, the
    // top-level one first, joined with '/' ("Panel/ImagePreview").
    virtual std::wstring GetStatusKey() const;
    // The component's state as XML text.
    virtual std::wstring GetStatus() = 0;
    // Restores the state from such a text; an empty text must be accepted.
    virtual void SetStatus(const std::wstring& status) = 0;

    juce::Component& GetComponent() const { return fComponent; }

private:
    juce::Component& fComponent;
};

// The key of a component whose state belongs under another component: its
// ID preceded by the non-empty IDs of `parent` (its real parent when null)
// and of all its ancestors.
std::wstring ArdoStatusKeyUnder(const juce::Component& component, const juce::Component* parent);

class ArdoDisplayStatusManager {
public:
    static constexpr int kPreferenceType = 39;

    static ArdoDisplayStatusManager& GetInstance();

    ArdoDisplayStatusManager(const ArdoDisplayStatusManager&) = delete;
    ArdoDisplayStatusManager& operator=(const ArdoDisplayStatusManager&) = delete;
    virtual ~ArdoDisplayStatusManager();

    // Not owned; registering twice keeps one entry.
    void AddComponent(ArdoComponentStatus* status);
    void RemoveComponent(ArdoComponentStatus* status);
    bool HasComponent(ArdoComponentStatus* status) const { return fComponents.count(status) != 0; }

    // Reads the component's text from the server and hands it to SetStatus
    // (an empty text when the server has none); nothing while disabled.
    void LoadStatus(ArdoComponentStatus* status);
    // Stores the component's text on the server; nothing while disabled or
    // while saving is held.
    void SaveStatus(ArdoComponentStatus* status);
    // Held while the host takes its pictures: the panels it shows and hides
    // for them change nothing the user keeps.
    void SetSavingHeld(bool held) { fSavingHeld = held; }

    // Switched off in local mode and once the server has disconnected the
    // user; nothing switches it back on.
    void SetDisabled(bool disabled) { fDisabled = disabled ? 1 : 0; }
    bool IsDisabled() const { return fDisabled != 0; }

private:
    ArdoDisplayStatusManager() = default;

    std::set<ArdoComponentStatus*> fComponents;
    int32_t fDisabled = 0;
    bool fSavingHeld = false;
};

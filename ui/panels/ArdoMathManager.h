#pragma once

// ArdoUI's side of the link with the math-formula panel, an extension panel
// of the host that edits formulas: the two talk through the host's
// extension events. At start-up the manager listens for the panel's OK click
// and tells the panel where the formula editor is; at each selection change
// it tells the panel which formula the selected frame holds and whether it
// may be changed; when the user confirms a formula in the panel, the frame
// keeps the formula's source and shows its EPS picture, downloaded from the
// formula image service.

#include "DLPageItem.h"
#include "IExtensionEvents.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

class ISelectionManager;

class ArdoMathManager : public juce::URL::DownloadTask::Listener {
public:
    // The identifiers shared with the panel: its extension id (every event,
    // both ways) and the event types.
    static constexpr const char* kExtensionId = "com.ardo.ardowiris.panel";
    static constexpr const char* kInitEvent = "com.ardo.wiris.init";
    static constexpr const char* kMathSelectedEvent = "com.ardo.wiris.mathselected";
    static constexpr const char* kReadOnlyMathSelectedEvent = "com.ardo.wiris.readonlymathselected";
    static constexpr const char* kOkClickedEvent = "com.ardo.wiris.okclicked";
    static constexpr const char* kApplicationId = "IDSN";

    // The one manager, made at its first use.
    static ArdoMathManager& GetInstance();

    ArdoMathManager(const ArdoMathManager&) = delete;
    ArdoMathManager& operator=(const ArdoMathManager&) = delete;
    ~ArdoMathManager() override;

    // Listens for the panel's OK click and sends the panel the init event
    // with the formula editor's address.
    void Start();
    // Drops a download and stops listening.
    void Stop();
    // The selection changed: the panel hears which formula frame is current.
    void OnSelectionChanged(ISelectionManager* selection);
    // The host's extension events call it with every OK click.
    static void OnOkClicked(const ExtensionEvent& event);
    // The formula confirmed in the panel goes into the current frame.
    void PlaceFormula(const std::string& formula);

    // The download task's callbacks (on its own thread).
    void finished(juce::URL::DownloadTask* task, bool success) override;
    void progress(juce::URL::DownloadTask* task, juce::int64 downloaded, juce::int64 total) override;

    // How long placing a formula waits for its picture without a byte of it
    // coming (the download's start, at most half a minute, comes on top): a
    // picture that keeps coming is waited for. Meanwhile the host's windows
    // are drawn, and the wait ends when the application quits.
    void SetDownloadLimit(std::chrono::milliseconds limit) { fDownloadLimit = limit; }

    // Downloads the formula image service's answer at `address` into the
    // file; false, with the reason logged, when no picture could be
    // downloaded to it.
    bool Download(const std::string& address, const juce::File& file);

private:
    ArdoMathManager();
    void Send(const std::string& type, const std::string& data) const;

    std::string fOkEventType = kOkClickedEvent;
    DLPageItem fMathFrame;
    std::unique_ptr<juce::URL::DownloadTask> fDownloadTask;
    juce::WaitableEvent fDownloadEnded;
    std::atomic<juce::int64> fDownloaded{0};
    std::chrono::milliseconds fDownloadLimit;
};

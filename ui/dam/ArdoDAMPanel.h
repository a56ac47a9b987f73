#pragma once

// The DAM panel: its host view, its top component around the DAM content,
// and the drag of one binary from it onto an empty graphic frame of a
// layout, which downloads the binary next to the document, places it into
// the frame and records the binary's id on the frame.

#include "IClipboard.h"
#include "IDragDrop.h"
#include "JuceView.h"
#include "TwDAMIDs.h"
#include "TwPostInit.h"

#include <memory>

class TwDAMMainComp;

// The binary carried by a drag.
class ITwDAMScrapData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITWDAMSCRAPDATA;
    virtual void SetBinaryId(int32_t id) = 0;
    virtual int32_t GetBinaryId() const = 0;
};

class ArdoDAMPanel : public JuceIDPanel, public TwPostInit {
public:
    ArdoDAMPanel();
    ~ArdoDAMPanel() override;

    // The enabling rule, at activation and once the plug-in has started.
    void OnActivate();
    void PostInit() override;

    bool WillDrag(IEvent* event) override;
    bool AddDragContent(IDragDropController* controller) override;
    bool MakeDragOutline(void*& region) override;
    // Opaque: it fills its whole area, so that nothing of what lay there
    // before shows through.
    void paint(juce::Graphics& g) override;
    void resized() override;
    // The palette shown: the host activated it.
    void visibilityChanged() override;

    TwDAMMainComp* GetMainComp() const { return fMain.get(); }
    // The open panel, null while it is closed.
    static ArdoDAMPanel* GetInstance();

private:
    std::unique_ptr<TwDAMMainComp> fMain;
};

class ArdoDAMView : public JuceView {
public:
    explicit ArdoDAMView(IPMUnknown* boss) : JuceView(boss) {}
    JuceIDPanel* CreateComponent() override { return new ArdoDAMPanel; }
};

// The drop of a dragged binary onto a target frame of the front document:
// kSuccess when placed (the frame then carries the binary id), kFailure
// with the frame unchanged otherwise.
ErrorCode TwDAMDropBinary(IPMUnknown* target, int32_t binaryId);
// Whether the target takes a dragged binary: an empty graphic frame.
bool TwDAMAcceptsDrop(IPMUnknown* target);

#pragma once

// The items selected last, process-wide: the current selection and the one
// before it, each holding one reference on its items. Main thread only.

#include "ArdoItem.h"

#include <vector>

// Told of selection changes.
class ArdoSelectionListener {
public:
    virtual ~ArdoSelectionListener() = default;
    // The selection changed from `previous` to `current`.
    virtual void SelectionChanged(const std::vector<ArdoItem*>& previous, const std::vector<ArdoItem*>& current) = 0;
    // What ArdoCurrentSelection::NotifySelectionListeners forwards.
    virtual void SelectionNotified(int what, void* data) = 0;
};

class ArdoSelectionInterface {
public:
    virtual void SetSelection(const std::vector<ArdoItem*>& items) = 0;
    virtual void NotifySelectionListeners(int what, void* data) = 0;
    virtual const std::vector<ArdoItem*>& GetSelection() const = 0;
    virtual ~ArdoSelectionInterface() = default;
};

class ArdoCurrentSelection : public ArdoSelectionInterface {
public:
    static ArdoCurrentSelection& GetInstance();
    ~ArdoCurrentSelection() override;
    ArdoCurrentSelection(const ArdoCurrentSelection&) = delete;
    ArdoCurrentSelection& operator=(const ArdoCurrentSelection&) = delete;

    // Ignored while frozen and when the items are the current ones in the
    // same order; otherwise the current selection becomes the previous one
    // (the one before is released), the items are retained as the current
    // one and the listeners are told.
    void SetSelection(const std::vector<ArdoItem*>& items) override;
    void NotifySelectionListeners(int what, void* data) override;
    // The current items (no new references).
    const std::vector<ArdoItem*>& GetSelection() const override { return fCurrent; }
    const std::vector<ArdoItem*>& GetPreviousSelection() const { return fPrevious; }

    // Forgets the listeners and releases both selections.
    void Clear();

    // A listener is held once (not owned).
    void AddListener(ArdoSelectionListener* listener);
    void RemoveListener(ArdoSelectionListener* listener);
    void SetFrozen(bool frozen) { fFrozen = frozen; }

private:
    ArdoCurrentSelection() = default;

    std::vector<ArdoItem*> fCurrent;
    std::vector<ArdoItem*> fPrevious;
    std::vector<ArdoSelectionListener*> fListeners;
    bool fFrozen = false;
};

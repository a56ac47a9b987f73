#pragma once

// The context-menu actions of one item type: what a right click on a list's
// selection offers, and running the chosen entry. An item display makes a
// new action for each menu and for each command and destroys it after use.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class ArdoItem;

class ArdoMenuAction {
public:
    virtual ~ArdoMenuAction() = default;

    // Adds the entries for the selected items to the popup.
    virtual void FillMenu(juce::PopupMenu& menu, const std::vector<ArdoItem*>& items) = 0;
    // Runs the entry with that menu id on the items.
    virtual void Execute(int menuId, const std::vector<ArdoItem*>& items) = 0;

    // The modifier keys held when the entry was chosen.
    void SetShiftDown(bool down) { fShiftDown = down; }
    void SetAltDown(bool down) { fAltDown = down; }
    void SetCtrlDown(bool down) { fCtrlDown = down; }
    bool IsShiftDown() const { return fShiftDown; }
    bool IsAltDown() const { return fAltDown; }
    bool IsCtrlDown() const { return fCtrlDown; }

    // Makes the action of an item type; null for a type without a menu.
    using Maker = std::unique_ptr<ArdoMenuAction> (*)(int typeCode);
    // The maker the item displays ask (ArdoUI installs its actions at
    // start-up); null takes it away, and then no type has a menu.
    static void SetMaker(Maker maker);
    static std::unique_ptr<ArdoMenuAction> Make(int typeCode);

private:
    bool fShiftDown = false;
    bool fAltDown = false;
    bool fCtrlDown = false;
};

#pragma once

// What an item list asks about the items of one type: its columns with
// their headers, widths, cells and orders, the row icon, the images of the
// thumbnail view and of the preview call-out, drags, and the context menu.
// A display keeps no state between calls, so the one object per class
// serves every list of its type; lists look it up by type code each time.
//
// Column indexes are 0-based here (a list's column id is one more).

#include "ArdoMenuAction.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ArdoItem;
class TwItemsList;

class ArdoItemDisplay {
public:
    // Shows a popup menu at the mouse and answers the chosen id (0 when
    // dismissed).
    using MenuRunner = std::function<int(const juce::PopupMenu&)>;

    ArdoItemDisplay() = default;
    ArdoItemDisplay(const ArdoItemDisplay&) = delete;
    ArdoItemDisplay& operator=(const ArdoItemDisplay&) = delete;
    virtual ~ArdoItemDisplay() = default;

    virtual int GetColumnCount(int ceId) const;
    virtual juce::Font GetCellFont(ArdoItem* item, int column) const;
    // The background of an unselected cell.
    virtual juce::Colour GetCellColour(ArdoItem* item, int column) const;
    virtual juce::Colour GetTextColour(ArdoItem* item, int column) const;
    virtual std::wstring GetCellText(ArdoItem* item, int column) const;
    virtual juce::Image GetTypeIcon(ArdoItem* item) const;
    virtual std::wstring GetColumnHeader(int column, int ceId) const;
    // Negative when `a` goes before `b` ascending, 0 when the column does
    // not tell them apart, positive otherwise.
    virtual int Compare(ArdoItem* a, ArdoItem* b, int column) const;
    // 0: the list keeps its default width.
    virtual int GetColumnWidth(int column, int ceId) const;
    virtual juce::Image GetThumbnail(ArdoItem* item) const;
    virtual juce::Image GetPreviewImage(ArdoItem* item) const;
    // Empty when the list's selection cannot be dragged.
    virtual std::wstring GetDragDescription(TwItemsList* list) const;
    virtual bool IsInterestedInDrag(const juce::DragAndDropTarget::SourceDetails& details, TwItemsList* list) const;
    virtual void ItemsDropped(TwItemsList* list, const juce::DragAndDropTarget::SourceDetails& details,
                              const std::vector<ArdoItem*>& dragged, ArdoItem* before, ArdoItem* after) const;
    virtual void ShowContextMenu(const std::vector<ArdoItem*>& selected) const;
    virtual bool CanReorder(int sortColumn, const std::vector<ArdoItem*>& selected) const;
    // Runs a menu command with the modifier word (shift 1, control or
    // command 2, alt 4).
    virtual void RunMenuCommand(int menuId, const std::vector<ArdoItem*>& items, int modifiers) const;

    // Runs the chosen command with the modifier keys held now; id 0 (a
    // dismissed menu) runs nothing.
    void HandleMenuChoice(int menuId, const std::vector<ArdoItem*>& items) const;

    // The display of an item type, null for a type without one.
    static ArdoItemDisplay* GetDisplay(int typeCode);

    // Context menus are shown modally through the runner; the default shows
    // the popup at the mouse position.
    static void SetMenuRunner(MenuRunner runner);
    static int RunMenu(const juce::PopupMenu& menu);
    // The modifier word of a set of modifier keys.
    static int ModifierWord(const juce::ModifierKeys& keys);

    // Stage cells are painted in the stage's colour (0xRRGGBB), with black
    // text on light colours and white text on dark ones.
    static juce::Colour StageCellColour(int rgb);
    static juce::Colour StageTextColour(int rgb);

    static juce::Font DefaultFont();
    static juce::Image DefaultIcon();

protected:
    // The type's menu action, null for a type without a menu.
    virtual std::unique_ptr<ArdoMenuAction> MakeMenuAction() const { return nullptr; }
};

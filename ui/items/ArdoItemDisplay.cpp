/*
 * Finds the shared display object for an item type and supplies the neutral answers that the
 * display classes override. Drag questions go from the display back to its type code and on to
 * that type's drag rule. A context menu passes through ShowContextMenu, RunMenu, HandleMenuChoice
 * and RunMenuCommand, with 0 meaning no choice at every stage. The stage colours and the cell
 * comparison at the end are helpers without state.
 */
#include "ArdoItemDisplay.h"
#include "ArdoItemDisplayColumns.h"
#include "TwModalDialog.h"

#include "ArdoIcons.h"
#include "ArdoItem.h"
#include "ArdoItemDrags.h"
#include "ArdoItemDisplayAd.h"
#include "ArdoItemDisplayBinaries.h"
#include "ArdoItemDisplayDocument.h"
#include "ArdoItemDisplayEI.h"
#include "ArdoItemDisplayInstGroup.h"
#include "ArdoItemDisplayInstPub.h"
#include "ArdoItemDisplayLibrary.h"
#include "ArdoItemDisplayObjFunc.h"
#include "ArdoItemDisplayPage.h"
#include "ArdoItemDisplayPublication.h"
#include "ArdoItemDisplayTask.h"
#include "ArdoItemDisplayUser.h"

#include <map>

namespace {

// The one object of each display class and the registry by type code, made
// on first use and kept until the plug-in unloads.
struct Displays {
    // Serves codes 0, 10, 11, 14 and 15, so its address does not identify one type.
    ArdoItemDisplay base;
    ArdoItemDisplayPublication publication;
    ArdoItemDisplayInstGroup instGroup;
    ArdoItemDisplayInstPub instPub;
    ArdoItemDisplayObjFunc objFunc;
    ArdoItemDisplayPage page;
    ArdoItemDisplayEI ei;
    ArdoItemDisplayDocument document;
    ArdoItemDisplayLibrary library;
    ArdoItemDisplayAd ad;
    ArdoItemDisplayTask task;
    ArdoItemDisplayUser user;
    ArdoItemDisplayBinaries binaries;

    // A new display class needs a member above and an entry here; a code above 16 also needs the
    // loop bound in DragRuleOf raised.
    const std::map<int, ArdoItemDisplay*> registry{
        {0, &base},
        {1, &publication},
        {2, &instGroup},
        {3, &instPub},
        {4, &objFunc},
        {5, &page},
        {6, &ei},
        {7, &document},
        {8, &library},
        {9, &ad},
        {10, &base},  // folder
        {11, &base},
        {12, &task},
        {13, &user},
        {14, &base},  // department
        {15, &base},
        {16, &binaries},
    };
};

// Empty until SetMenuRunner is called, and an empty std::function tests false, which sends RunMenu
// to the real popup.
ArdoItemDisplay::MenuRunner& Runner()
{
    static ArdoItemDisplay::MenuRunner runner;
    return runner;
}

// Entries of a popup, separators not counted, disabled entries counted.
int CountEntries(const juce::PopupMenu& menu)
{
    int count = 0;
    // The iterator does not descend into submenus, so a submenu counts as one entry whatever it
    // holds.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (!it.getItem().isSeparator)
            ++count;
    return count;
}

}  // namespace

ArdoItemDisplay* ArdoItemDisplay::GetDisplay(int typeCode)
{
    // All displays are built together on the first call and then shared, so callers must not
    // delete the pointer they get.
    static Displays displays;
    const auto found = displays.registry.find(typeCode);
    return found != displays.registry.end() ? found->second : nullptr;
}

// From here on come the answers of a type without columns of its own: no columns, empty texts,
// black on white, the icon of code 0, and a comparison that finds all items equal.
int ArdoItemDisplay::GetColumnCount(int) const { return 0; }

juce::Font ArdoItemDisplay::GetCellFont(ArdoItem*, int) const { return DefaultFont(); }

juce::Colour ArdoItemDisplay::GetCellColour(ArdoItem*, int) const { return juce::Colour(0xFFFFFFFFu); }

juce::Colour ArdoItemDisplay::GetTextColour(ArdoItem*, int) const { return juce::Colour(0xFF000000u); }

std::wstring ArdoItemDisplay::GetCellText(ArdoItem*, int) const { return std::wstring(); }

juce::Image ArdoItemDisplay::GetTypeIcon(ArdoItem*) const { return DefaultIcon(); }

std::wstring ArdoItemDisplay::GetColumnHeader(int, int) const { return std::wstring(); }

int ArdoItemDisplay::Compare(ArdoItem*, ArdoItem*, int) const { return 0; }

int ArdoItemDisplay::GetColumnWidth(int, int) const { return 0; }

juce::Image ArdoItemDisplay::GetThumbnail(ArdoItem*) const { return DefaultIcon(); }

juce::Image ArdoItemDisplay::GetPreviewImage(ArdoItem*) const { return DefaultIcon(); }

// The drag rule of the type this display serves; the displays shared by
// several types (the base display) have none.
static const ArdoDragRule* DragRuleOf(const ArdoItemDisplay* display)
{
    // A display does not know its type code, so the codes are searched for the ones it is
    // registered under. The first of these with a rule decides; when none has one the answer is
    // null, and the drag methods below then refuse or do nothing.
    for (int code = 0; code <= 16; ++code)
        if (ArdoItemDisplay::GetDisplay(code) == display)
            if (const ArdoDragRule* rule = ArdoFindDragRule(code))
                return rule;
    return nullptr;
}

std::wstring ArdoItemDisplay::GetDragDescription(TwItemsList* list) const
{
    const ArdoDragRule* rule = DragRuleOf(this);
    return rule != nullptr && list != nullptr ? ArdoDragDescription(*rule, list) : std::wstring();
}

bool ArdoItemDisplay::IsInterestedInDrag(const juce::DragAndDropTarget::SourceDetails& details, TwItemsList* list) const
{
    const ArdoDragRule* rule = DragRuleOf(this);
    return rule != nullptr && list != nullptr && ArdoIsInterestedInDrag(*rule, details, list);
}

void ArdoItemDisplay::ItemsDropped(TwItemsList* list, const juce::DragAndDropTarget::SourceDetails& details,
                                   const std::vector<ArdoItem*>& dragged, ArdoItem* before, ArdoItem* after) const
{
    if (const ArdoDragRule* rule = DragRuleOf(this); rule != nullptr && list != nullptr)
        ArdoItemsDropped(*rule, list, details, dragged, before, after);
}

bool ArdoItemDisplay::CanReorder(int sortColumn, const std::vector<ArdoItem*>& selected) const
{
    const ArdoDragRule* rule = DragRuleOf(this);
    return rule != nullptr && ArdoCanReorder(*rule, sortColumn, selected);
}

void ArdoItemDisplay::ShowContextMenu(const std::vector<ArdoItem*>& selected) const
{
    // This action only fills the menu. RunMenuCommand makes another one to execute the choice, so
    // anything FillMenu stores in the action is gone by then.
    std::unique_ptr<ArdoMenuAction> action = MakeMenuAction();
    if (action == nullptr)
        return;
    juce::PopupMenu menu;
    action->FillMenu(menu, selected);
    // A menu without entries is not shown and counts as dismissed. Disabled entries do count, so a
    // menu with nothing but disabled ones still appears.
    const int choice = CountEntries(menu) > 0 ? RunMenu(menu) : 0;
    HandleMenuChoice(choice, selected);
}

void ArdoItemDisplay::RunMenuCommand(int menuId, const std::vector<ArdoItem*>& items, int modifiers) const
{
    std::unique_ptr<ArdoMenuAction> action = MakeMenuAction();
    if (action == nullptr)
        return;
    // The bits must match ModifierWord: a word of 5 is 1 + 4, shift and alt without control.
    action->SetShiftDown((modifiers & 1) != 0);
    action->SetAltDown((modifiers & 4) != 0);
    action->SetCtrlDown((modifiers & 2) != 0);
    action->Execute(menuId, items);
}

void ArdoItemDisplay::HandleMenuChoice(int menuId, const std::vector<ArdoItem*>& items) const
{
    if (menuId == 0)
        return;
    // The keys are read after the menu has closed, so what counts is what the user holds at the
    // moment of choosing.
    RunMenuCommand(menuId, items, ModifierWord(juce::ModifierKeys::getCurrentModifiers()));
}

void ArdoItemDisplay::SetMenuRunner(MenuRunner runner) { Runner() = std::move(runner); }

int ArdoItemDisplay::RunMenu(const juce::PopupMenu& menu)
{
    if (Runner())
        return Runner()(menu);
    return TwRunPopupMenu(menu);
}

int ArdoItemDisplay::ModifierWord(const juce::ModifierKeys& keys)
{
    // Control and command share bit 2; shift with either gives 3, and holding both still adds 2
    // once.
    return (keys.isShiftDown() ? 1 : 0) | (keys.isCtrlDown() || keys.isCommandDown() ? 2 : 0)
           | (keys.isAltDown() ? 4 : 0);
}

juce::Colour ArdoItemDisplay::StageCellColour(int rgb)
{
    // Bits above the low 24 are dropped and the alpha byte is set, so the cell is opaque:
    // 0x00FF8000 becomes 0xFFFF8000.
    return juce::Colour(0xFF000000u | (static_cast<uint32_t>(rgb) & 0xFFFFFFu));
}

juce::Colour ArdoItemDisplay::StageTextColour(int rgb)
{
    const double red = (rgb >> 16) & 0xFF;
    const double green = (rgb >> 8) & 0xFF;
    const double blue = rgb & 0xFF;
    // The value runs from 0 for white to 1 for black, with green weighing most. Yellow 0xFFFF00
    // gives 1 - 0.886 = 0.114 and gets black text; blue 0x0000FF gives 1 - 0.114 = 0.886 and gets
    // white.
    const double lightness = 1.0 - (0.299 * red + 0.587 * green + 0.114 * blue) / 255.0;
    return juce::Colour(lightness < 0.5 ? 0xFF000000u : 0xFFFFFFFFu);
}

juce::Font ArdoItemDisplay::DefaultFont() { return juce::Font(14.0f, juce::Font::plain); }

juce::Image ArdoItemDisplay::DefaultIcon() { return ArdoGetItemTypeIcon(0); }

// Integer, flag and date columns compare the cells' keys and ignore their texts; text columns do
// the reverse. An order missing from the switch would be compared as text.
int ArdoCompareCells(ArdoColumnOrder order, const ArdoDisplayCell& a, const ArdoDisplayCell& b)
{
    switch (order) {
    case ArdoColumnOrder::Integer:
    case ArdoColumnOrder::Flag:
    case ArdoColumnOrder::Date:
        // By sign: a difference of 32-bit values would wrap at the ends of
        // their range and make the order a cycle.
        return a.key < b.key ? -1 : (a.key > b.key ? 1 : 0);
    case ArdoColumnOrder::Text:
        break;
    }
    // Runs of digits compare as numbers and case is ignored, so "Page 2" goes before "page 10".
    return juce::String(a.text.c_str()).compareNatural(juce::String(b.text.c_str()), false);
}

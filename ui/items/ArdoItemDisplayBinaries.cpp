/*
 * Shows binaries in a list, offers their context menu and loads their thumbnails. For the menu,
 * GatherFacts reduces the selection, the check-outs and the user's privileges to a few flags,
 * BuildMenu enables the entries by them, and RunEntry hands the choice to the operations object
 * set through SetOperations. For the images, BinaryImage finds the folder and LoadThumbnail reads
 * the file under the binary's busy flag. The table kMenu ties the menu half together: ids, texts,
 * conditions and actions all come from it.
 */
#include "ArdoItemDisplayBinaries.h"

#include "ArdoGlobalData.h"
#include "ArdoIcons.h"
#include "ArdoLoginData.h"
#include "ArdoPrivileges.h"
#include "DLRepositorioLocal.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"

#include <boost/filesystem.hpp>

#include <fstream>
#include <iterator>

namespace {

using BinariesItem = ArdoItemBinary;
using Order = ArdoColumnOrder;
using Cell = ArdoDisplayCell;

// Width 0 leaves these columns at the list's default width.
const ArdoDisplayColumn<BinariesItem> kBinariesColumns[] = {
    {L"Name", 0, Order::Text, &ArdoNameCell<BinariesItem>},
    {L"ID", 0, Order::Integer, &ArdoIdCell<BinariesItem>},
    {L"Checked out by", 0, Order::Text, [](const BinariesItem& item) { return Cell::Text(item.GetValues().checkedOutBy); }},
    {L"File name", 0, Order::Text, [](const BinariesItem& item) { return Cell::Text(item.GetValues().fileName); }},
    {L"File type", 0, Order::Text, [](const BinariesItem& item) { return Cell::Text(item.GetValues().fileTypeName); }},
    {L"Stage", 0, Order::Text,
     [](const BinariesItem& item) {
         // The stage name is looked up by file type and stage id together; the id alone is not
         // enough.
         return Cell::Text(
             ArdoGlobalData::GetInstance().GetBinaryStageName(item.GetFileTypeId(), item.GetValues().stageId, nullptr));
     }},
};

using Facts = ArdoItemDisplayBinaries::MenuFacts;
using Selection = std::vector<ArdoItem*>;
using Operations = ArdoItemDisplayBinaries::Operations;

// The asset module's operations, which ArdoUI gives at start-up.
Operations* gOperations = nullptr;

// static_cast does no check at run time, so the type code is compared first. Null and items of
// other types give null.
BinariesItem* AsBinary(ArdoItem* item)
{
    return item != nullptr && item->GetType() == BinariesItem::kTypeCode ? static_cast<BinariesItem*>(item) : nullptr;
}

// The one selected binary, null unless exactly one binary is selected.
BinariesItem* OneBinary(const Selection& selected) { return selected.size() == 1 ? AsBinary(selected.front()) : nullptr; }

// Each selected binary in selection order through the editor, stopping at
// the first that cannot be opened.
void EditEach(Operations& operations, const Selection& selected, bool choose, std::wstring* application)
{
    // Items that are not binaries are passed over and do not end the run.
    for (ArdoItem* item : selected) {
        BinariesItem* binary = AsBinary(item);
        if (binary != nullptr && !operations.EditBinary(*binary, choose, application))
            return;
    }
}

// The menu: per entry its id, text, separator after it, when it is enabled
// and what it runs.
struct MenuEntry {
    // Must equal the entry's position in kMenu plus one, because EnabledEntries and RunEntry both
    // index with id - 1.
    int id;
    const wchar_t* text;
    bool separatorAfter;
    bool (*enabled)(const Facts& facts);
    void (*run)(Operations& operations, const Selection& selected);
};

// The conditions look at the facts alone and the actions at the selection alone. RunEntry does not
// ask the conditions again, so the actions for a single binary check through OneBinary that
// exactly one is selected.
const MenuEntry kMenu[] = {
    {ArdoItemDisplayBinaries::kEdit, L"Check out and edit", false,
     [](const Facts& f) { return f.allHaveFile && (!f.allCheckedOut || f.allMine); },
     [](Operations& operations, const Selection& selected) {
         // One string serves the whole run, so every EditBinary call of this choice is given the
         // same one.
         std::wstring application;
         EditEach(operations, selected, false, &application);
     }},
    {ArdoItemDisplayBinaries::kEditWith, L"Check out and edit with...", true,
     [](const Facts& f) { return f.allHaveFile && (!f.allCheckedOut || f.allMine); },
     [](Operations& operations, const Selection& selected) { EditEach(operations, selected, true, nullptr); }},
    {ArdoItemDisplayBinaries::kCheckIn, L"Check in", false,
     [](const Facts& f) { return f.allMine && f.mayCheckIn && f.count == 1; },
     [](Operations& operations, const Selection& selected) {
         if (BinariesItem* one = OneBinary(selected))
             operations.CheckInBinary(*one);
     }},
    {ArdoItemDisplayBinaries::kUndoCheckOut, L"Undo check out", false,
     [](const Facts& f) { return (f.allMine || f.mayUndoOthers) && f.count == 1; },
     [](Operations& operations, const Selection& selected) {
         if (BinariesItem* one = OneBinary(selected))
             operations.UndoCheckOut(*one);
     }},
    {ArdoItemDisplayBinaries::kAssignEditFile, L"Assign editable file", true,
     // With one binary selected the flags are that binary's.
     [](const Facts& f) { return f.count == 1 && !f.allCheckedOut && !f.allHaveFile; },
     [](Operations& operations, const Selection& selected) {
         if (BinariesItem* one = OneBinary(selected))
             operations.AssignEditFile(*one);
     }},
    {ArdoItemDisplayBinaries::kDelete, L"Delete", false, [](const Facts& f) { return !f.allCheckedOut && f.mayDelete; },
     [](Operations& operations, const Selection& selected) { operations.DeleteBinaries(selected); }},
};

}  // namespace

ArdoItemDisplayBinaries::ArdoItemDisplayBinaries() : ArdoItemDisplayColumns(kBinariesColumns) {}

// The pointer is kept without ownership, so the object must outlive its use here. While it is
// null, RunEntry does nothing and GatherFacts sees no binary as checked out.
void ArdoItemDisplayBinaries::SetOperations(Operations* operations) { gOperations = operations; }

std::array<bool, 6> ArdoItemDisplayBinaries::EnabledEntries(const MenuFacts& facts)
{
    // Uses the same conditions as BuildMenu, so the answer agrees with what a menu built from
    // these facts would show.
    std::array<bool, 6> enabled{};
    for (const MenuEntry& entry : kMenu)
        enabled[entry.id - 1] = entry.enabled(facts);
    return enabled;
}

ArdoItemDisplayBinaries::MenuFacts ArdoItemDisplayBinaries::GatherFacts(const std::vector<ArdoItem*>& selected,
                                                                        int currentUserId)
{
    MenuFacts facts;
    facts.count = static_cast<int>(selected.size());
    // The three flags start true and are narrowed by each item. An empty selection must start them
    // false, or "all" would hold for no items.
    facts.allCheckedOut = facts.allHaveFile = facts.allMine = !selected.empty();
    for (ArdoItem* item : selected) {
        BinariesItem* binary = AsBinary(item);
        if (binary == nullptr) {
            // One item that is not a binary clears the three flags for good, since later items can
            // only narrow them. It still counts in facts.count.
            facts.allCheckedOut = facts.allHaveFile = facts.allMine = false;
            continue;
        }
        // Without the asset module's operations nobody has it.
        const int user = gOperations != nullptr ? gOperations->GetCheckedOutBy(*binary) : 0;
        // A user id of 1 or more means checked out. For two binaries held by users 7 and 0, with 7
        // as the current user, the first keeps both allCheckedOut and allMine true and the second
        // makes both false.
        facts.allCheckedOut = facts.allCheckedOut && user >= 1;
        facts.allHaveFile = facts.allHaveFile && !binary->GetValues().fileName.empty();
        facts.allMine = facts.allMine && user == currentUserId;
    }
    ArdoPrivileges& privileges = ArdoPrivileges::GetInstance();
    // The privileges do not depend on the selection and are asked anew for each menu.
    facts.mayCheckIn = privileges.HasPrivilege(1051, 0, 0);
    facts.mayDelete = privileges.HasPrivilege(1052, 0, 0);
    facts.mayUndoOthers = privileges.HasPrivilege(1055, 0, 0);
    return facts;
}

juce::PopupMenu ArdoItemDisplayBinaries::BuildMenu(const MenuFacts& facts)
{
    juce::PopupMenu menu;
    for (const MenuEntry& entry : kMenu) {
        // Entries that are not enabled are added as well, so the menu keeps its shape and order
        // whatever is selected.
        menu.addItem(entry.id, juce::String(TwTranslate(entry.text).c_str()), entry.enabled(facts));
        if (entry.separatorAfter)
            menu.addSeparator();
    }
    return menu;
}

void ArdoItemDisplayBinaries::RunEntry(int entry, const std::vector<ArdoItem*>& selected)
{
    // A dismissed menu gives 0, which falls below the range. The check also keeps the index inside
    // kMenu.
    if (entry >= kEdit && entry <= kDelete && gOperations != nullptr)
        kMenu[entry - 1].run(*gOperations, selected);
}

void ArdoItemDisplayBinaries::ShowContextMenu(const std::vector<ArdoItem*>& selected) const
{
    // Replaces the base class's way through MakeMenuAction entirely; modifier keys play no part
    // here.
    const MenuFacts facts = GatherFacts(selected, ArdoLoginData::GetInstance().GetUserId());
    int choice = 0;
    {
        // The lock covers building and showing the menu and ends with this block, so the chosen
        // operation runs after it has been released.
        const juce::MessageManagerLock lock;
        choice = RunMenu(BuildMenu(facts));
    }
    RunEntry(choice, selected);
}

std::wstring ArdoItemDisplayBinaries::ThumbnailsFolder()
{
    return DLRepositorioLocal(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName())).GetBinariesPath(true);
}

namespace {

// The image of one of the binary's thumbnail files; without a usable local
// repository (no valid login name) the placeholder.
juce::Image BinaryImage(ArdoItem* item, std::wstring ArdoItemBinary::Values::*file)
{
    // An item that is not a binary gets the default icon; a binary whose image cannot be had gets
    // the placeholder.
    BinariesItem* binary = AsBinary(item);
    if (binary == nullptr)
        return ArdoItemDisplay::DefaultIcon();
    std::wstring folder;
    // ThumbnailsFolder may throw, and an exception must not escape into the drawing of a list, so
    // the failure becomes an image.
    try {
        folder = ArdoItemDisplayBinaries::ThumbnailsFolder();
    } catch (const std::exception&) {
        return ArdoGetPlaceholderImage();
    }
    return ArdoItemDisplayBinaries::LoadThumbnail(*binary, folder, binary->GetValues().*file);
}

}  // namespace

// The thumbnail view and the preview differ only in which of the two file names is used.
juce::Image ArdoItemDisplayBinaries::GetThumbnail(ArdoItem* item) const { return BinaryImage(item, &BinariesItem::Values::thumbnail1); }

juce::Image ArdoItemDisplayBinaries::GetPreviewImage(ArdoItem* item) const
{
    return BinaryImage(item, &BinariesItem::Values::thumbnail2);
}

// The file is read only while the binary is held busy, so a file that the
// thumbnail downloader is writing is never read half-written. Only the
// plain file name of the server's text counts: the file stays inside the
// thumbnails folder.
juce::Image ArdoItemDisplayBinaries::LoadThumbnail(ArdoItemBinary& binary, const std::wstring& folder,
                                                   const std::wstring& fileName)
{
    // Does not wait for the flag: while someone else holds it, the caller gets the placeholder at
    // once.
    if (!binary.TrySetBusy())
        return ArdoGetPlaceholderImage();
    juce::Image image;
    // An empty result skips the reading, because the path would otherwise name the folder itself.
    const std::wstring plain = TwPlainFileName(fileName);
    if (!plain.empty()) {
        const boost::filesystem::path path = TwWidePath(folder) / TwWidePath(plain);
        boost::system::error_code error;
        // The overload with an error code answers false for a missing file or folder instead of
        // throwing.
        if (boost::filesystem::is_regular_file(path, error)) {
            std::ifstream in(path.string(), std::ios::binary);
            // The whole file is read in binary mode and decoded from memory, so the image does not
            // depend on the file afterwards. The extra parentheses keep the line from being parsed
            // as a function declaration.
            const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            image = juce::ImageFileFormat::loadFrom(data.data(), data.size());
        }
    }
    // Must be reached on every way out after TrySetBusy. A return added above would leave the
    // binary busy, and later loads would get nothing but the placeholder.
    binary.ClearBusy();
    // A missing, empty or undecodable file leaves the image invalid, so all of them end in the
    // placeholder.
    return image.isValid() ? image : ArdoGetPlaceholderImage();
}

#pragma once

// The display of binaries (the assets): their columns, the images of the
// thumbnail view and of the preview call-out read from the local thumbnail
// files, and the context menu of asset operations.

#include "ArdoItemDisplayColumns.h"
#include "ArdoItemTypes.h"

#include <array>

class ArdoItemDisplayBinaries : public ArdoItemDisplayColumns<ArdoItemBinary> {
public:
    // The asset operations the context menu asks and runs: those the
    // binary-asset module sets (ArdoUI's start-up); without any, nobody
    // has a binary checked out and the entries do nothing.
    class Operations {
    public:
        virtual ~Operations() = default;
        // The user who has the binary checked out, 0 for nobody, -1 when
        // the question fails.
        virtual int GetCheckedOutBy(ArdoItemBinary& binary) = 0;
        // Checks the binary out when needed and opens it; `application`
        // (null for none) serves binaries whose extension has no configured
        // application and keeps the one chosen. False when it could not.
        virtual bool EditBinary(ArdoItemBinary& binary, bool chooseApplication, std::wstring* application) = 0;
        virtual bool CheckInBinary(ArdoItemBinary& binary) = 0;
        virtual void UndoCheckOut(ArdoItemBinary& binary) = 0;
        virtual bool AssignEditFile(ArdoItemBinary& binary) = 0;
        virtual void DeleteBinaries(const std::vector<ArdoItem*>& selected) = 0;
    };

    // The menu's entries (ids 1 to 6).
    enum Entry { kEdit = 1, kEditWith, kCheckIn, kUndoCheckOut, kAssignEditFile, kDelete };

    // What the menu's rules look at: the selection's count and three flags
    // over it, and the user's privileges.
    struct MenuFacts {
        int count = 0;
        bool allCheckedOut = false;
        bool allHaveFile = false;
        bool allMine = false;
        bool mayCheckIn = false;        // privilege 1051
        bool mayDelete = false;         // privilege 1052
        bool mayUndoOthers = false;     // privilege 1055
    };

    ArdoItemDisplayBinaries();
    juce::Image GetThumbnail(ArdoItem* item) const override;
    juce::Image GetPreviewImage(ArdoItem* item) const override;
    void ShowContextMenu(const std::vector<ArdoItem*>& selected) const override;

    // Null takes the operations away.
    static void SetOperations(Operations* operations);

    // Whether each entry (index = id - 1) is enabled.
    static std::array<bool, 6> EnabledEntries(const MenuFacts& facts);
    // The facts of a selection for the user of that id, asking who has each
    // binary checked out.
    static MenuFacts GatherFacts(const std::vector<ArdoItem*>& selected, int currentUserId);
    // The popup of a selection.
    static juce::PopupMenu BuildMenu(const MenuFacts& facts);
    // Runs a chosen entry on the selection (0 runs nothing).
    static void RunEntry(int entry, const std::vector<ArdoItem*>& selected);

    // The logged-in user's thumbnails folder ("Binaries/Thumbnails" of the
    // local repository).
    static std::wstring ThumbnailsFolder();
    // The image of a thumbnail file of the binary in that folder: the
    // placeholder while the binary is busy or when the file is missing or
    // unreadable.
    static juce::Image LoadThumbnail(ArdoItemBinary& binary, const std::wstring& folder, const std::wstring& fileName);
};

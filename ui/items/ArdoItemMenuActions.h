#pragma once

// The context-menu actions of the item types: information entities (remove
// from the front document, rename on the server), template documents
// (check out their pages) and libraries (check out, undo, check in, delete).
// The other types offer no entries. Each action's entries are one table:
// id, text, when the entry is enabled and what it runs.

#include "ArdoMenuAction.h"

#include <span>
#include <vector>

class ArdoItem;
class ArdoItemLibrary;

// One entry of an action's menu; id 0 is a separator.
struct ArdoMenuEntry {
    int id;
    const wchar_t* text;
    bool (*enabled)(const std::vector<ArdoItem*>& items);
    void (*run)(const std::vector<ArdoItem*>& items);
};

// An action whose menu is a table of entries.
class ArdoMenuActionTable : public ArdoMenuAction {
public:
    explicit ArdoMenuActionTable(std::span<const ArdoMenuEntry> entries) : fEntries(entries) {}
    void FillMenu(juce::PopupMenu& menu, const std::vector<ArdoItem*>& items) override;
    void Execute(int menuId, const std::vector<ArdoItem*>& items) override;

private:
    std::span<const ArdoMenuEntry> fEntries;
};

// The types without entries.
class ArdoMenuActionEmpty : public ArdoMenuActionTable {
public:
    ArdoMenuActionEmpty() : ArdoMenuActionTable({}) {}
};
class ArdoMenuActionPublications : public ArdoMenuActionEmpty {};
class ArdoMenuActionGroupInst : public ArdoMenuActionEmpty {};
class ArdoMenuActionInstPub : public ArdoMenuActionEmpty {};
class ArdoMenuActionObjFunc : public ArdoMenuActionEmpty {};
class ArdoMenuActionPage : public ArdoMenuActionEmpty {};
class ArdoMenuActionPublicity : public ArdoMenuActionEmpty {};
class ArdoMenuActionTask : public ArdoMenuActionEmpty {};

class ArdoMenuActionEI : public ArdoMenuActionTable {
public:
    enum Entry { kRemove = 1053, kRename = 1054 };
    ArdoMenuActionEI();

    // There is a front document and every selected item (at least one) is
    // an entity that the document holds with both editing flags set.
    static bool AreEisEditable(const std::vector<ArdoItem*>& items);
    // After a confirmation, marks the entities removed in the front
    // document and unlinks their page items (nothing goes to the server).
    static void RemoveEis(const std::vector<ArdoItem*>& items);
    // Asks for a new name of the first selected entity and sets it on the
    // server.
    static void RenameEi(const std::vector<ArdoItem*>& items);
};

class ArdoMenuActionDocument : public ArdoMenuActionTable {
public:
    enum Entry { kCheckOut = 1050, kCheckOutReadOnly = 1051 };
    ArdoMenuActionDocument();

    // Checks out the pages of the selected template documents, in the
    // order the server lists them, through the check-out order.
    static void CheckOutDocuments(const std::vector<ArdoItem*>& items, bool readOnly);
};

class ArdoMenuActionLibrary : public ArdoMenuActionTable {
public:
    enum Entry {
        kCheckOut = 1044,
        kCheckOutReadOnly = 1045,
        kCheckIn = 1046,
        kCheckInVersion = 1047,
        kUndoCheckOut = 1048,
        kDelete = 1049,
    };
    ArdoMenuActionLibrary();

    // A selected library is open in the host (checked out for editing).
    static bool IsAnyOpen(const std::vector<ArdoItem*>& items);
    static void CheckOutLibraries(const std::vector<ArdoItem*>& items, bool readOnly);
    // Closes the open library, keeps a copy in the repository's copies,
    // uploads it and then reopens it (new version) or deletes its file.
    static void CheckinLibrary(ArdoItemLibrary& library, bool newVersion);
    static void UndoCheckOut(const std::vector<ArdoItem*>& items);
    // After one confirmation, one delete command per library.
    static void DeleteLibraries(const std::vector<ArdoItem*>& items);
};

// The action of an item type (the maker ArdoUI installs); null for a type
// without an action class.
std::unique_ptr<ArdoMenuAction> ArdoMakeItemMenuAction(int typeCode);

// ArdoUI's start-up and shutdown.
void ArdoInstallItemMenuActions();
void ArdoRemoveItemMenuActions();

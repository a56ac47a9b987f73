#pragma once

// The command that creates or links the information entity of a page item
// come from a library. Its data stays in the document's command data store;
// the notification carries the data's number (ArdoIDCommandDataLazy) so
// that undo and redo find the data again.

#include "IArdoIDCommandsDataManager.h"
#include "ICommand.h"
#include "ISubject.h"
#include "UIDRef.h"

#include <set>
#include <string>

class DLXMLContent;

class NewEiFromLibraryCmdData : public ArdoIDCommandData {
public:
    // The EI id (resolved through the document's EI table) and type of the
    // item; the document the command ran on.
    NewEiFromLibraryCmdData(const UIDRef& document, const UIDRef& item);

    int32_t GetEiId() const { return fEiId; }
    int32_t GetEiType() const { return fEiType; }
    // The EI the items became (created for them or the target they joined).
    int32_t GetThirdValue() const { return fThirdValue; }
    void SetThirdValue(int32_t value) { fThirdValue = value; }
    const UIDList& GetItems() const { return fItems; }
    void SetItems(const UIDList& items) { fItems = items; }
    const std::set<int32_t>& GetIds() const { return fIds; }
    void SetIds(const std::set<int32_t>& ids) { fIds = ids; }
    bool GetFlag() const { return fFlag; }
    void SetFlag(bool flag) { fFlag = flag; }
    const UIDRef& GetDocument() const { return fDocument; }

    // Keeps the content's XML as UTF-8 text (what was kept before goes);
    // false when the content has no XML.
    bool SaveContent(const DLXMLContent& content);
    // Replaces the content's document by the kept XML, when there is some.
    DLXMLContent& RestoreContent(DLXMLContent& content) const;
    bool HasContent() const { return !fContent.empty(); }

private:
    int32_t fEiId = 0;
    int32_t fEiType = 0;
    int32_t fThirdValue = 0;
    UIDList fItems;
    std::set<int32_t> fIds;
    std::string fContent;
    UIDRef fDocument;
    bool fFlag = false;
};

// The number of a command's data in a document's store.
class ArdoIDCommandDataLazy : public LazyNotificationData {
public:
    ArdoIDCommandDataLazy(int32_t number, const UIDRef& document) : fNumber(number), fDocument(document) {}

    int32_t GetNumber() const { return fNumber; }
    const UIDRef& GetDocument() const { return fDocument; }
    // The stored data of the number (null when gone).
    ArdoIDCommandData* FindData() const;

    LazyNotificationData* Clone() const override { return new ArdoIDCommandDataLazy(*this); }
    // Each broadcast moves the data's state on: 1 the first time, then 2
    // on undo and 3 on redo. None without the document's store.
    LazyNotificationData* CloneFor(UndoRedo undoRedo) const override;
    void Merge(const LazyNotificationData&) override {}

private:
    int32_t fNumber;
    UIDRef fDocument;
};

class NewEiFromLibraryCmd : public Command {
public:
    explicit NewEiFromLibraryCmd(IPMUnknown* boss);
    // Tells the tag utilities' listeners that library items came.
    void Do() override;
    // Keeps the data of the first item and broadcasts its number.
    void DoNotify() override;
};

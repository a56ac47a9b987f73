/*
 * Puts the data of a library item's entity into the document's command store and tells the
 * document's observers of it by number. DoNotify builds the data from the first item, adds it to
 * the store and broadcasts an ArdoIDCommandDataLazy that holds just the number and the document.
 * FindData and CloneFor go back to the store with that number, so they depend on the document
 * still having one.
 */
#include "NewEiFromLibraryCmd.h"

#include "DLPageItem.h"
#include "DLXMLContent.h"
#include "IArdoTagUtils.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwOxHostUtils.h"

NewEiFromLibraryCmdData::NewEiFromLibraryCmdData(const UIDRef& document, const UIDRef& item) : fDocument(document)
{
    const DLPageItem pageItem(item);
    fEiId = pageItem.GetEiId();
    fEiType = pageItem.GetEiType();
}

bool NewEiFromLibraryCmdData::SaveContent(const DLXMLContent& content)
{
    fContent.clear();
    fContent = content.GetXmlBytes();
    return !fContent.empty();
}

DLXMLContent& NewEiFromLibraryCmdData::RestoreContent(DLXMLContent& content) const
{
    // With nothing kept the content passes through as it came, so a caller can use the result
    // without asking HasContent first.
    if (!fContent.empty())
        content.ParseContent(reinterpret_cast<const unsigned char*>(fContent.data()), fContent.size());
    return content;
}

ArdoIDCommandData* ArdoIDCommandDataLazy::FindData() const
{
    InterfacePtr<IArdoIDCommandsDataManager> store(fDocument, IID_IARDOIDCOMMANDSDATAMANAGER);
    return store ? store->GetCommandData(fNumber) : nullptr;
}

LazyNotificationData* ArdoIDCommandDataLazy::CloneFor(UndoRedo undoRedo) const
{
    InterfacePtr<IArdoIDCommandsDataManager> store(fDocument, IID_IARDOIDCOMMANDSDATAMANAGER);
    if (!store)
        return nullptr;
    // Data still at state 0 becomes 1 even when undoRedo is kUndo. A number without data changes
    // no state, but the clone is still made.
    if (ArdoIDCommandData* data = store->GetCommandData(fNumber))
        data->SetState(data->GetState() == 0 ? 1 : undoRedo == kUndo ? 2 : 3);
    return LazyNotificationData::CloneFor(undoRedo);
}

NewEiFromLibraryCmd::NewEiFromLibraryCmd(IPMUnknown* boss) : Command(boss)
{
    SetName(PMString("0xc1a00kNewEiFromLibraryCmdStringKey"));
}

void NewEiFromLibraryCmd::Do()
{
    InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
    if (tags)
        tags->NotifyLibraryItemsAdded();
}

void NewEiFromLibraryCmd::DoNotify()
{
    const UIDList& items = GetItemList();
    IDataBase* db = items.GetDataBase();
    // The list must have an entry because items[0] is read below, and the database must exist
    // before its root UID is asked for.
    if (items.IsEmpty() || db == nullptr)
        return;
    const UIDRef document(db, db->GetRootUID());
    InterfacePtr<ISubject> subject(document, IID_ISUBJECT);
    InterfacePtr<IArdoIDCommandsDataManager> store(document, IID_IARDOIDCOMMANDSDATAMANAGER);
    if (!subject || !store)
        return;
    // The data has to be in the store before the broadcast, since an observer receives the number
    // alone and looks the data up with it.
    const int32_t number = store->AddCommandData(new NewEiFromLibraryCmdData(document, UIDRef(db, items[0])));
    const ArdoIDCommandDataLazy lazy(number, document);
    subject->ModelChange(kNewEiFromLibraryCmdBoss, IID_ARDOIDCOMMANDPROTOCOL, this, &lazy);
}

CREATE_PMINTERFACE(NewEiFromLibraryCmd, kNewEiFromLibraryCmdImpl.Get());

#include "TwOxUndo.h"

#include "IDocument.h"
#include "ISession.h"
#include "InterfacePtr.h"

IUndoFacility* TwQueryUndoFacility()
{
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IApplication> app(session != nullptr ? session->QueryApplication() : nullptr);
    return app ? static_cast<IUndoFacility*>(app->QueryInterface(IID_IUNDOFACILITY)) : nullptr;
}

int32_t TwGetUndoLevel(const UIDRef& document)
{
    InterfacePtr<IUndoFacility> undo(TwQueryUndoFacility());
    return undo ? undo->GetUndoLevel(document.GetDataBase()) : 0;
}

void TwUndoToLevel(const UIDRef& document, int32_t level)
{
    InterfacePtr<IUndoFacility> undo(TwQueryUndoFacility());
    IDataBase* db = document.GetDataBase();
    if (!undo || db == nullptr || !undo->CanUndo(db))
        return;
    // Only the steps taken since the level was recorded: a level at or above
    // the current one leaves every step in place.
    const int32_t steps = undo->GetUndoLevel(db) - level;
    if (steps >= 1)
        undo->UndoSteps(db, steps);
}

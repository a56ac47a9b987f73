#pragma once

// Documents: the document object, the file handler that makes, opens, saves
// and closes them, and the undo facility of the application.

#include "HostClassIDs.h"
#include "IDataBase.h"
#include "IPMUnknown.h"
#include "PMString.h"
#include "UIDRef.h"

#include <string>

class IDataBase;

// The root object of a document's database (interface 0xE02).
class IDocument : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IDOCUMENT;

    virtual PMString GetName() const = 0;
    virtual void SetName(const PMString& name) = 0;
    // An untitled copy opened from a file: saving needs a path.
    virtual bool IsReadOnlyCopy() const = 0;

    // The document's workspace: the object that holds its style tables,
    // swatches and font families (the document object itself here).
    UIDRef GetDocWorkSpace() const { return ::GetUIDRef(this); }
};

// On the application (interface 0x15F). Failures answer kFailure (or the
// null reference) and set the global error code with a message
// (ErrorUtils::PMGetGlobalErrorString).
class IDocFileHandler : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IDOCFILEHANDLER;

    enum OpenMode { kOpenOriginal, kOpenCopy };

    // A new document with one spread holding one page.
    virtual UIDRef NewDocument(const PMString& name) = 0;
    // The document in the file; a file already open gives that document.
    virtual UIDRef Open(const std::string& path, OpenMode mode = kOpenOriginal) = 0;
    // Saves to the document's own file (fails when it has none).
    virtual ErrorCode Save(const UIDRef& document) = 0;
    // Saves to the file, which becomes the document's own.
    virtual ErrorCode SaveAs(const UIDRef& document, const std::string& path) = 0;
    // Writes the document to the file and changes nothing else.
    virtual ErrorCode SaveACopy(const UIDRef& document, const std::string& path) = 0;
    // Closes without saving.
    virtual ErrorCode Close(const UIDRef& document) = 0;
    // The document's state read again: its spreads laid out anew from their
    // stories and frames, its views redrawn. Nothing is saved or dropped.
    virtual ErrorCode Refresh(const UIDRef& document) = 0;
};

// Undo and redo of documents (interface 0x101A, on the application). An undo
// step is everything one outermost command, command sequence or transaction
// changed in the document.
class IUndoFacility : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IUNDOFACILITY;

    virtual bool CanUndo(IDataBase* document) const = 0;
    virtual bool CanRedo(IDataBase* document) const = 0;
    // The number of steps that can be undone / redone.
    virtual int32_t GetUndoLevel(IDataBase* document) const = 0;
    virtual int32_t GetRedoLevel(IDataBase* document) const = 0;
    virtual PMString GetUndoName(IDataBase* document) const = 0;
    virtual PMString GetRedoName(IDataBase* document) const = 0;
    // Undoes or redoes up to `steps` steps; kFailure when there is none.
    virtual ErrorCode UndoSteps(IDataBase* document, int32_t steps) = 0;
    virtual ErrorCode RedoSteps(IDataBase* document, int32_t steps) = 0;
    ErrorCode Undo(IDataBase* document) { return UndoSteps(document, 1); }
    ErrorCode Redo(IDataBase* document) { return RedoSteps(document, 1); }
};

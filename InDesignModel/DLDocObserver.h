#pragma once

// ArdoModel's observer of a document (interface 0xC1A2E): follows the
// commands run on the document and its hierarchy so that the editorial
// data of page items stay right when frames are copied, pasted, threaded,
// re-placed or deleted, keeps the autotag regions with their pages, and
// suspends the observers for the length of the outermost delete command.

#include "ArdoAutotagCopyMaster.h"
#include "ArdoAutotagMovePage.h"
#include "ISubject.h"
#include "UIDRef.h"

#include <string>

class ICommand;
class NewEiFromLibraryCmdData;

// What the creation of an EI from a library item comes to.
struct DLNewEiDecision {
    enum Kind { kCreate, kAttach, kRefuse };
    Kind kind = kRefuse;
    std::wstring refusal;  // the English text of a refusal
};

class DLDocObserver final : public CObserver {
public:
    explicit DLDocObserver(IPMUnknown* boss);
    ~DLDocObserver() override = default;

    void Update(ClassID theChange, ISubject* subject, PMIID protocol, void* changedBy) override;
    void AutoAttach() override;
    void AutoDetach() override;
    void LazyUpdate(ISubject* subject, PMIID protocol, const LazyNotificationData* data) override;

    // The decision of an EI creation from a library item: by the entity
    // type's kind (0 unknown or neither, 1 main type, 2 additional type),
    // whether the user may create entities, the EI of the selected boxes
    // (0 none, -1 boxes of more than one) and, for an additional type,
    // whether the server gives the new and the target EI the same type.
    static DLNewEiDecision DecideNewContentElement(int32_t typeKind, bool mayCreate, int32_t selectedTarget,
                                                   bool sameServerType);
    // The refusal as the host's global error (translated text, code 1).
    static void Refuse(const std::wstring& englishText);

    bool IsBatch() const { return fBatch; }
    int32_t GetNesting() const { return fNesting; }
    const UIDList& GetPendingItems() const { return fPending; }

private:
    void OnCommand(ClassID commandClass, ICommand* command);
    void OnItemsAdded(ICommand* command);
    void ProcessPendingItems(const UIDRef& document);
    void PropagateThreadEi(ICommand* command);
    void ClearParentBinaryIds(const UIDList& items);
    // Tells the tag utilities about the items going; with `byUser`, also
    // about those the user may not delete.
    void ReleaseItemTags(const UIDList& items, bool byUser);
    void ApplyAnchorTag(const UIDRef& frame);
    void CreateEisForCopiedItems(ICommand* command);
    // An EI from a library item: created or attached to the selected EI
    // (or refused), taken back on undo, made again on redo.
    void CheckNewContentElement(NewEiFromLibraryCmdData& data);
    void UndoNewContentElement(NewEiFromLibraryCmdData& data);
    void RedoNewContentElement(NewEiFromLibraryCmdData& data);
    UIDRef Document() const;
    int32_t ServerDocumentId() const;

    ArdoAutotagMovePage fPageMover;
    ArdoAutotagCopyMaster fMasterCopier;
    bool fBatch = false;
    UIDList fPending;
    int32_t fNesting = 0;
    bool fSavedSuspension = false;
    bool fInDeleteCommand = false;
};

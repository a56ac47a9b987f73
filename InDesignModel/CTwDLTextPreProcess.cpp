/*
 * Checks text edits before the host carries them out. Insert, replace and delete each turn the
 * story into a UIDRef and ask the static queries about it, which look up document, updating flag
 * and privilege afresh. A refused edit is not cancelled but emptied: the insert gets no text, the
 * replace its own old text, the delete a length of 0. What a permitted replace or delete does to
 * tagged runs is handed to the TwDLTextUpdateManager singleton first, unless the host wants
 * plug-ins to stand aside.
 */
#include "CTwDLTextPreProcess.h"

#include "ArdoModelUtilsAccess.h"
#include "CTwDLTagIterator.h"
#include "DLItemHelpers.h"
#include "DLPageItem.h"
#include "IArdoModelUtils.h"
#include "IArdoPrivileges.h"
#include "IArdoTagUtils.h"
#include "IDataBase.h"
#include "IDocumentStructure.h"
#include "HostUtils.h"
#include "ITextModel.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "OxPageItem.h"
#include "TwDLTextUpdateManager.h"
#include "TwOxHostUtils.h"

namespace {

// Holding it forbids editing element text in stories of documents that
// are not linked to the server.
constexpr int32_t kNoElementTextEditPrivilege = 1121;

UIDRef PreProcessStoryRef(ITextModel* story) { return story != nullptr ? ::GetUIDRef(story) : UIDRef::gNull; }

bool HasRoot(const UIDRef& story)
{
    IDataBase* db = story.GetDataBase();
    return db != nullptr && db->GetRootUID() != kInvalidUID;
}

bool HoldsEditRefusingPrivilege(const DLDocument& document)
{
    InterfacePtr<IArdoPrivileges> privileges(TwQuerySessionInterface<IArdoPrivileges>());
    return privileges
           && privileges->HasPrivilege(kNoElementTextEditPrivilege, document.GetCeId(), document.GetGroupId());
}

// The first item anchored in the range that may not go with its text.
UIDRef FirstUndeletableItem(const UIDRef& story, int32_t position, int32_t length)
{
    UIDList items(story.GetDataBase());
    TwCollectStoryRangeItems(story, position, position + length, items, true, true, true, false);
    for (int32_t i = 0; i < items.Length(); ++i) {
        if (!DLIsItemEditableDeep(items.GetRef(i), false))
            return items.GetRef(i);
    }
    return UIDRef::gNull;
}

}  // namespace

int32_t CTwDLTextPreProcess::GetStoryEiId(const UIDRef& story)
{
    InterfacePtr<IFrameList> frames(story, IID_IFRAMELIST);
    if (!frames || frames->GetFrameCount() == 0)
        return 0;
    // The frame list holds columns, so the entry is mapped to the frame around it, which carries
    // the EI data. Callers read 0 as no EI.
    const UIDRef frame = TwColumnToFrameRef(
        InterfacePtr<IPMUnknown>(story.GetDataBase(), frames->GetNthFrameUID(0), IID_IHIERARCHY), true);
    return frame != UIDRef::gNull ? DLPageItem(frame).GetEiIdRaw() : 0;
}

DLDocument CTwDLTextPreProcess::GetStoryDocument(const UIDRef& story)
{
    return HasRoot(story) ? DLDocument(UIDRef(story.GetDataBase(), story.GetDataBase()->GetRootUID())) : DLDocument();
}

bool CTwDLTextPreProcess::IsActive(const UIDRef& story)
{
    // While the system updates a document the story counts as inactive, so the deletes and
    // replaces of the update leave no runs recorded here.
    InterfacePtr<IArdoModelUtils> utils(ArdoQueryModelUtils());
    if (utils && utils->GetUpdatingDocument())
        return false;
    InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    return tags && tags->IsServerDocument(text);
}

bool CTwDLTextPreProcess::IsStandingAside(const UIDRef& story)
{
    Utils<ITextHookStandAside> standAside;
    return standAside && standAside->IsStandingAside(story.GetDataBase());
}

bool CTwDLTextPreProcess::IsEditRefused(const UIDRef& story)
{
    // The system's own rewrite of element text (a content update) is no
    // edit of the user's: refusing it would lose the text it puts back.
    InterfacePtr<IArdoModelUtils> utils(ArdoQueryModelUtils());
    if (utils && utils->GetUpdatingDocument())
        return false;
    const DLDocument document = GetStoryDocument(story);
    // An unbound document fails the first test, which is how a null story ends up as not refused.
    // The privilege is asked for last, once the document and the story qualify.
    return document.GetUIDRef() != UIDRef::gNull && !document.IsReadOnly() && document.GetDocumentId() != 0
           && GetStoryEiId(story) != 0 && HoldsEditRefusingPrivilege(document);
}

std::optional<std::wstring> CTwDLTextPreProcess::InsertPreProcess(ITextModel* story, int32_t position,
                                                                  const std::wstring& text)
{
    const UIDRef ref = PreProcessStoryRef(story);
    if (HasRoot(ref) && IsEditRefused(ref))
        return std::wstring();
    return CTextCommandPreProcess::InsertPreProcess(story, position, text);
}

std::optional<std::wstring> CTwDLTextPreProcess::ReplacePreProcess(ITextModel* story, int32_t& position,
                                                                   int32_t& length, const std::wstring& text)
{
    const UIDRef ref = PreProcessStoryRef(story);
    // A refused replace puts back the text it would replace, so that
    // nothing is lost (an empty text would delete the range).
    if (IsEditRefused(ref))
        return story->CopyRange(position, length);
    // Saved before the command runs, because the old runs are gone once the text has been
    // replaced.
    if (IsActive(ref) && !IsStandingAside(ref))
        TwDLTextUpdateManager::GetInstance().SaveReplacedRuns(ref, position, length);
    return CTextCommandPreProcess::ReplacePreProcess(story, position, length, text);
}

bool CTwDLTextPreProcess::DeletePreProcess(ITextModel* story, int32_t& position, int32_t& length)
{
    TwDLTextUpdateManager& manager = TwDLTextUpdateManager::GetInstance();
    // Called before the first return, so inactive and refused deletes go through it as well; the
    // depth tested below relies on it.
    manager.BeginDelete();
    const UIDRef ref = PreProcessStoryRef(story);
    if (!IsActive(ref))
        return false;
    const DLDocument document = GetStoryDocument(ref);
    if (!document.IsReadOnly()) {
        // This is the rule of IsEditRefused without its updating test, which IsActive has already
        // made.
        if (document.GetDocumentId() != 0 && GetStoryEiId(ref) != 0 && HoldsEditRefusingPrivilege(document)) {
            length = 0;
            return true;
        }
        // An anchored item goes with its anchor character, so one item that may not be edited
        // blocks the whole delete. The listeners are told which item it was.
        const UIDRef item = FirstUndeletableItem(ref, position, length);
        if (item != UIDRef::gNull) {
            length = 0;
            InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
            if (tags)
                tags->NotifyAnchoredTextDeleted(&item);
            return true;
        }
    }
    if (!IsStandingAside(ref)) {
        const int32_t start = position;
        const int32_t end = position + length;
        CTwDLTagIterator runs(ref, start, end);
        // A delete running inside another must not overwrite the ranges noted for the outer one,
        // so from depth 2 on each run is reported as changed instead.
        if (manager.GetDeleteDepth() < 2) {
            manager.SetHeadRange(TwRangeData{});
            manager.SetTailRange(TwRangeData{});
            for (bool first = true; runs.Next(); first = false) {
                const TwRangeData run = runs.GetRunRange();
                // With start 10 and a first run at 12 there is no tag at the caret to go on with.
                // A first run that begins at or before 10 leaves its tag for text typed
                // afterwards.
                if (first && start < run.start)
                    manager.ClearContinueTag();
                else if (first)
                    manager.SetContinueTag(runs.GetTagData(), ref, position);
                // A run wholly inside the range vanishes, and its tags are queued while XML
                // updates are on; a cut run leaves a rest. Deleting 10 to 15 from a run 5 to 12
                // leaves the head 5 to 10. From a run 12 to 20 it leaves the tail 10 to 15, since
                // the characters from 15 on move back by 5.
                if (run.start >= start && run.end <= end) {
                    if (TwDLTextUpdateManager::IsXmlUpdateOn())
                        manager.QueueTagsOfRange(ref, run.start, run.end - run.start);
                } else if (run.start < start)
                    manager.SetHeadRange(TwRangeData{run.start, start, 0});
                else if (run.end > end)
                    manager.SetTailRange(TwRangeData{start, run.end - length, 0});
            }
        } else {
            InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
            while (tags && runs.Next())
                tags->ReportContentChange(runs.GetObjectType(), runs.GetObjectId(), runs.GetTagIndex());
        }
    }
    return CTextCommandPreProcess::DeletePreProcess(story, position, length);
}

CREATE_PMINTERFACE(CTwDLTextPreProcess, kCTwDLTextPreProcessImpl.Get());

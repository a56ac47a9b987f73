/*
 * Runs the plug-in's menu actions from one table, kActions, which binds an action number to its
 * menu text, state rule and run function. For the menu states, UpdateActionStates collects the
 * situation once in a DLActionInputs, and DLActionState turns each entry's rule into a state from
 * it. For a chosen action, DoAction finds the same entry and calls its run function with a
 * DLActionContext. One host action also passes through: DoAction first copies autotag shapes from
 * the masters to the selected pages, then hands the action to the host's own component.
 */
#include "DLActionComponent.h"

#include "ArdoAutotagEngine.h"
#include "ArdoAutotagLayer.h"
#include "ArdoDAMImageUpdater.h"
#include "ArdoAutotagPage.h"
#include "ArdoAutotagShape.h"
#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "ArdoMergeDoc.h"
#include "ArdoPrivileges.h"
#include "CAlert.h"
#include "DLActionHelpers.h"
#include "DLSelectionActions.h"
#include "DLDocument.h"
#include "DLItemHelpers.h"
#include "DLTagVerifier.h"
#include "HostUtils.h"
#include "IArdoKillUserMessage.h"
#include "IArdoPageAutotagData.h"
#include "IArdoSpreadAutotagData.h"
#include "IClipboard.h"
#include "ICommand.h"
#include "IDataBase.h"
#include "IDocument.h"
#include "ISession.h"
#include "ILayout.h"
#include "ILayoutUtils.h"
#include "ITool.h"
#include "ITwDLPreferences.h"
#include "ITwTransDocData.h"
#include "ImplementationRegistry.h"
#include "OxDocument.h"
#include "InterfacePtr.h"
#include "TwDAMImageProcess.h"
#include "TwLocalLoginUtils.h"
#include "TwModalDialog.h"
#include "TwPresetsDialog.h"
#include "TwModelIDs.h"
#include "TwOxHostUtils.h"
#include "TwTranslate.h"
#include "TwUTF8Conv.h"
#include "TwUIIDs.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <vector>

// Built by DoAction for a single run. The entry points into the static table, so it stays valid,
// and handlers shared by several actions read their action number from it.
struct DLActionContext {
    ActionID action;
    const DLActionEntry* entry;
    UIDRef document;         // the context document, null without one
    int32_t documentId = 0;  // its server id
};

namespace {

using R = DLActionRule;

constexpr int16_t kOff = kDisabled_Unselected;
constexpr int16_t kOn = kEnabledAction;
// The check mark is a bit added to the enabled state, so an action whose preference is on can
// still be chosen to turn it off.
constexpr int16_t kChecked = kEnabledAction | kSelectedAction;
constexpr int32_t kPageDocument = 1;
constexpr int32_t kStylesDocument = 9;
constexpr int32_t kDamDocument = 3;

const char* const kAboutKey = "0x186200kTwDL4IDCSAboutBoxStringKey";
const char* const kDisableTagMarksKey = "0x186200kTwDL4IDCSDisableTagMarksMenuItemKey";
const char* const kEnableTagMarksKey = "0x186200kTwDL4IDCSEnableTagMarksMenuItemKey";

// The texts of the plug-in's string keys (translated as texts).
const std::map<std::string, const wchar_t*>& StringKeys()
{
    // Built on the first call. The keys are std::string, so a lookup with a plain character
    // pointer compares the text and not the address.
    static const std::map<std::string, const wchar_t*> keys{
        {kAboutKey, L"Ardo editorial client"},
        {kDisableTagMarksKey, L"Hide Tag Marks"},
        {kEnableTagMarksKey, L"Show Tag Marks"},
        {"0x186200kCommitCompletedStringKey", L"The tags were committed."},
        {"0x186200kCommitFailErrorCodeStringKey", L"The tags could not be committed."},
    };
    return keys;
}

// ---- Toggles ----

// The display preferences the toggle actions flip, each by a command of
// its own class whose data carries the new value.
struct Toggle {
    // The number the action has in kActions; RunToggle and PreferenceOn find the toggle by it.
    uint32_t n;
    // The getter is called on the session's preferences, the setter on the command's data, which
    // offers the same interface.
    bool (ITwDLPreferences::*get)() const;
    void (ITwDLPreferences::*set)(bool);
    ClassID command;
};

// Each row needs an entry in kActions with the same number that runs RunToggle. A toggle action
// missing here would show as enabled without a check mark and do nothing when chosen.
const Toggle kToggles[] = {
    {0x15, &ITwDLPreferences::GetTagHilited, &ITwDLPreferences::SetTagHilited, kTwDLSetTagHilitedCmdBoss},
    {0x22, &ITwDLPreferences::GetContinueTag, &ITwDLPreferences::SetContinueTag, kTwDLSetContinueTagCmdBoss},
    {0x23, &ITwDLPreferences::GetShowUntaggedText, &ITwDLPreferences::SetShowUntaggedText,
     kTwDLSetShowUntaggedTextCmdBoss},
    {0x3A, &ITwDLPreferences::GetShowRedPage, &ITwDLPreferences::SetShowRedPage, kTwDLSetShowRedPageCmdBoss},
    {0x3F, &ITwDLPreferences::GetShowAnnotLayer, &ITwDLPreferences::SetShowAnnotLayer,
     kTwDLSetShowAnnotLayerCmdBoss},
    {0x5D, &ITwDLPreferences::GetShowInsertionPoints, &ITwDLPreferences::SetShowInsertionPoints,
     kTwDLSetShowInsertionPointsCmdBoss},
    {0x63, &ITwDLPreferences::GetShowAutotagLayer, &ITwDLPreferences::SetShowAutotagLayer,
     kTwDLSetShowAutotagLayerCmdBoss},
};

const Toggle* FindToggle(uint32_t n)
{
    for (const Toggle& toggle : kToggles)
        if (toggle.n == n)
            return &toggle;
    return nullptr;
}

// False stands for three cases: the preference is off, the number is no toggle, or the session has
// no preferences.
bool PreferenceOn(uint32_t n)
{
    const Toggle* toggle = FindToggle(n);
    InterfacePtr<ITwDLPreferences> preferences(TwQuerySessionInterface<ITwDLPreferences>());
    return toggle != nullptr && preferences && (preferences.get()->*toggle->get)();
}

void RunToggle(const DLActionContext& context)
{
    const Toggle* toggle = FindToggle(context.entry->n);
    if (toggle == nullptr)
        return;
    // The current value comes from the session, and its opposite goes into the command's data. The
    // data has to be set before the command is processed, since that is where the command finds
    // the new value.
    const bool on = PreferenceOn(toggle->n);
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(toggle->command));
    InterfacePtr<ITwDLPreferences> data(command, IID_ITWDLPREFERENCES);
    if (!command || !data) {
        ARDO_LOG(warning) << L"The display preference of action " << context.entry->n << L" cannot be changed";
        return;
    }
    (data.get()->*toggle->set)(!on);
    CmdUtils::ProcessCommand(command);
}

// ---- Handlers ----

void RunNothing(const DLActionContext&) {}

void RunAbout(const DLActionContext&)
{
    CAlert::ModalAlert(DLStringKeyText(kAboutKey), PMString("OK"), PMString(), PMString(), 1, 1);
}

// The flags are template arguments so that each combination becomes a plain function the table can
// point to: RunCheckIn<true, true, false> is the revision of the layout alone. The context is
// ignored, because the check-in works on the front document.
template <bool Revision, bool Layout, bool Content>
void RunCheckIn(const DLActionContext&)
{
    DLCheckInFrontDocument(Revision, Layout, Content);
}

void RunUndoCheckOut(const DLActionContext&) { DLUndoCheckOutFrontDocument(); }

// The local login of the annotation layer, and its logout, after which the
// host's pointer tool takes over from an annotation tool.
void RunLocalLogin(const DLActionContext&) { TwLocalLoginUtils::GetInstance().ShowLoginDialog(); }

void RunLocalLogout(const DLActionContext&)
{
    TwLocalLoginUtils::GetInstance().Logout();
    TwLocalLoginUtils::ActivatePointerTool();
}

void RunMerge(const DLActionContext& context)
{
    if (context.document == UIDRef::gNull)
        return;
    // The merge takes the server id that DoAction read from the context document, not the document
    // reference. A false result is reported to the user here.
    if (!ArdoMergeDoc().MergeIntoDocument(context.documentId))
        DLShowMessage(2, L"Ardo", TwTranslate(L"The server's version could not be merged."));
}

void RunCheckDeletedEis(const DLActionContext& context)
{
    if (context.document == UIDRef::gNull)
        return;
    DLDocument document(context.document);
    DLCheckDeletedEis(document);
}

void RunVerifyTags(const DLActionContext& context)
{
    if (context.document != UIDRef::gNull)
        DLTagVerifier(context.document).VerifyTags();
}

template <bool Layout, bool Content>
void RunCheckOutSelection(const DLActionContext& context)
{
    DLCheckOutSelection(context.document, Layout, Content);
}

// Fits a function that takes a document reference to the table's run signature. Without a context
// document the reference is UIDRef::gNull and is passed on as it is, so Action has to cope with
// it.
template <void (*Action)(const UIDRef&)>
void OnDocument(const DLActionContext& context)
{
    Action(context.document);
}

template <bool WithAnchored>
void RunRemoveFromEntity(const DLActionContext& context)
{
    DLRemoveSelectionFromEntity(context.document, WithAnchored);
}

// The inline previews of the front document are made again at its next
// check-in.
void RunMarkPreviewsChanged(const DLActionContext&)
{
    DLDocument document;
    if (document.AttachToFrontDocument())
        document.MarkPreviewsChanged();
}

// The host reads the context document's state again. Meanwhile the
// document's bypass flag is set: a copy of it saved on the way would lose
// only its server data, not its items' (see DocWchResponder).
void RunRefreshDocument(const DLActionContext& context)
{
    // A missing document gives no transient data, so this test also covers a run without a context
    // document.
    InterfacePtr<ITwTransDocData> transient(context.document, IID_ITWTRANSDOCDATA);
    if (!transient)
        return;
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IApplication> app(session != nullptr ? session->QueryApplication() : nullptr);
    InterfacePtr<IDocFileHandler> files(app, IID_IDOCFILEHANDLER);
    if (!files)
        return;
    // There is no return between setting the flag and clearing it below. An early exit added in
    // between would leave the document marked after the refresh.
    transient->SetActionFlag(true);
    if (files->Refresh(context.document) != kSuccess) {
        ARDO_LOG(warning) << L"The document could not be refreshed";
        // The failure ends with the log entry. A global error code left set would carry over into
        // the host commands that follow.
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    }
    transient->SetActionFlag(false);
}

void RunImportDocumentStyles(const DLActionContext& context) { DLImportDocumentStyles(context.document); }

void RunRemoveTags(const DLActionContext&) { ArdoRemoveSelectionTags(); }

void RunCheckInAll(const DLActionContext&) { DLCheckInAllDocuments(); }

// The images of the asset store: the document's own images uploaded, the
// placed ones updated from their binaries.
void RunImportAssetImages(const DLActionContext&) { TwDAMImportFrontDocumentImages(); }
void RunUpdateAssetImages(const DLActionContext& context)
{
    // The rule of this action, kUnlessLocalOrKilled, does not look at the document, so the run
    // function tests for one itself.
    if (context.document != UIDRef::gNull)
        ArdoDAMImageUpdater(OxDocument(context.document)).Run();
}

// The autotag engine over the front document.
void RunAutotag(const DLActionContext&)
{
    DLDocument document;
    if (document.AttachToFrontDocument())
        ArdoAutotagEngine(document.GetUIDRef()).Run();
}
void RunUndoAllCheckOuts(const DLActionContext&) { DLUndoAllCheckOuts(); }

// The server's and the host's PDF presets; changes reach the server while
// the dialog is open.
void RunPresets(const DLActionContext&)
{
    TwPresetsDialog dialog;
    dialog.setBounds(0, 0, 415, 300);
    TwRunModalDialog(&dialog, L"Ardo Presets", false);
}

// A colon separates the levels of a menu path, so the three paths below are submenus of this one.
constexpr const char* kMenu = "Main:&Ardo";
constexpr const char* kCheckIn = "Main:&Ardo:Check In";
constexpr const char* kView = "Main:&Ardo:View";
constexpr const char* kEntities = "Main:&Ardo:Entities";
// Actions on the context document whose rules enable them without one.
constexpr uint32_t kNeedsDocument = kCustomEnabling | kDisableIfNoFrontDocument;

// Every action of the plug-in: its menu entry, its state rule and its run.
const DLActionEntry kActions[] = {
    {0x00, "About Ardo", kMenu, R::kUnchanged, &RunAbout, kEnabledByDefault},
    {0x02, "About Ardo Client", kMenu, R::kUnchanged, &RunAbout, kEnabledByDefault},
    {0x0C, "Layout", kCheckIn, R::kCheckInLayout, &RunCheckIn<false, true, false>},
    {0x0D, "Content", kCheckIn, R::kCheckInContent, &RunCheckIn<false, false, true>},
    {0x0E, "Layout and Content", kCheckIn, R::kCheckInBoth, &RunCheckIn<false, true, true>},
    {0x0F, "Layout Revision", kCheckIn, R::kCheckInLayout, &RunCheckIn<true, true, false>},
    {0x10, "Content Revision", kCheckIn, R::kCheckInContent, &RunCheckIn<true, false, true>},
    {0x11, "Layout and Content Revision", kCheckIn, R::kCheckInBoth, &RunCheckIn<true, true, true>},
    {0x13, "Undo Check-Out", kMenu, R::kUndoCheckOut, &RunUndoCheckOut},
    {0x15, "Show Tag Marks", kView, R::kTagMarks, &RunToggle},
    {0x19, "Commit Tags", kMenu, R::kPageDocument, &OnDocument<&DLCommitDocumentTags>},
    {0x1B, "Mark Previews as Changed", kMenu, R::kPageDocumentOrKeep, &RunMarkPreviewsChanged},
    {0x22, "Continue Tag", kView, R::kToggle, &RunToggle},
    {0x23, "Show Untagged Text", kView, R::kToggle, &RunToggle},
    {0x31, "Import Asset Images", kMenu, R::kDamImport, &RunImportAssetImages},
    {0x39, "Update Images from Assets", kMenu, R::kUnlessLocalOrKilled, &RunUpdateAssetImages, kNeedsDocument},
    {0x3A, "Show Red Page", kView, R::kToggle, &RunToggle},
    {0x3F, "Show Annotation Layer", kView, R::kToggleAlways, &RunToggle},
    {0x40, "Merge Latest Version", kMenu, R::kUndoCheckOut, &RunMerge},
    {0x46, "PDF Presets...", kMenu, R::kPresets, &RunPresets},
    {0x47, "Local Login...", kMenu, R::kLocalLogin, &RunLocalLogin},
    {0x48, "Local Logout", kMenu, R::kLocalLogout, &RunLocalLogout},
    {0x49, "Create Entity from Selection", kEntities, R::kCreateEntity, &OnDocument<&DLCreateEntityFromSelection>},
    {0x4A, "Refresh Document", kMenu, R::kPageDocument, &RunRefreshDocument},
    {0x5D, "Show Insertion Points", kView, R::kToggle, &RunToggle},
    {0x5E, "Check Out Layout and Content", kEntities, R::kPageDocument, &RunCheckOutSelection<true, true>},
    {0x5F, "Check Out Layout", kEntities, R::kPageDocument, &RunCheckOutSelection<true, false>},
    {0x60, "Check Out Content", kEntities, R::kPageDocument, &RunCheckOutSelection<false, true>},
    {0x61, "Detach Master Entities", kEntities, R::kPageDocument, &OnDocument<&DLDetachMasterEntities>},
    {0x63, "Show Autotag Layer", kView, R::kToggleAlways, &RunToggle},
    {0x66, "Autotag Document", kMenu, R::kAutotag, &RunAutotag},
    {0x67, "Update Document Styles", kMenu, R::kPageDocument, &OnDocument<&DLUpdateDocumentStyles>},
    {0x68, "Check Deleted Entities", kMenu, R::kPageDocumentOrKeep, &RunCheckDeletedEis},
    // Does nothing: no menu entry.
    {0x6C, "Ardo Help", nullptr, R::kAlways, &RunNothing},
    {0x6D, "Import Document Styles", kMenu, R::kImportStyles, &RunImportDocumentStyles, kNeedsDocument},
    {0x6E, "Revision and Open Export", kCheckIn, R::kRevisionUrl, &OnDocument<&DLCheckInRevisionAndOpenExport>},
    {0x6F, "Make Current Entity", kEntities, R::kUnlessLocalOrKilled, &OnDocument<&DLChooseCurrentEntity>,
     kNeedsDocument},
    {0x70, "Create Insertion Point", kEntities, R::kInsertionPoint, &OnDocument<&DLCreateInsertionPoint>},
    {0x71, "Remove from Entity", kEntities, R::kRemoveFromEntity, &RunRemoveFromEntity<false>},
    {0x72, "Remove from Entity Keeping Content", kEntities, R::kRemoveFromEntity, &RunRemoveFromEntity<true>},
    {0x73, "Remove Tags", kEntities, R::kRemoveFromEntity, &RunRemoveTags},
    {0x74, "All Documents", kCheckIn, R::kAllDocuments, &RunCheckInAll},
    {0x75, "Undo All Check-Outs", kMenu, R::kAllDocuments, &RunUndoAllCheckOuts},
    {0x78, "Verify Tags", kMenu, R::kPageDocumentOrKeep, &RunVerifyTags},
    {0x79, "Remove Orphan Insertion Points", kMenu, R::kPageDocumentOrKeep, &OnDocument<&DLRemoveOrphanInsertionPoints>},
};

// A page document holding entities checked out for layout (or content).
constexpr int32_t kCreateEntityPrivilege = 52;

// Chooses between the two editable sets of the document: the first for layout, the second for
// content. A document of another type than a page document counts as holding nothing, whatever its
// sets contain.
bool HoldsCheckedOut(const DLDocument& document, bool layout)
{
    if (document.GetDocumentType() != kPageDocument)
        return false;
    std::set<int32_t> ids;
    if (layout)
        document.GetEiIdsWithFlagEditable(ids);
    else
        document.GetEiIdsWithFlagEditable2(ids);
    return !ids.empty();
}

// Gives UIDRef::gNull both for a missing context and for a context without a document, so callers
// need a single test.
UIDRef ContextDocument(IActiveContext* context)
{
    IPMUnknown* document = context != nullptr ? context->GetContextDocument() : nullptr;
    return document != nullptr ? ::GetUIDRef(document) : UIDRef::gNull;
}

// False as well when the session has no toolbox or no tool is active.
bool PointerToolActive()
{
    InterfacePtr<IToolBoxUtils> tools(GetExecutionContextSession(), IID_ITOOLBOXUTILS);
    InterfacePtr<ITool> active(tools ? tools->QueryActiveTool() : nullptr);
    return active && active->GetToolType() == 1;
}

// Three scopes meet here and may name different documents: the context document gives the type,
// the current entity and the right to create one; the front document gives layoutFront,
// contentFront and frontVersionedAndLinked; the open documents together give layoutAny and
// contentAny. A rule that mixes scopes, such as the check-in rules, tests the type of one and the
// check-outs of the other.
DLActionInputs GatherInputs(IActiveContext* context)
{
    DLActionInputs in;
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    InterfacePtr<IArdoKillUserMessage> kills(TwQuerySessionInterface<IArdoKillUserMessage>());
    // Without the session's kill message interface the client counts as not killed.
    in.killed = kills && kills->IsKilled();
    in.localLogin = login.GetServerPref22();
    in.localUserLoggedIn = TwLocalLoginUtils::GetInstance().IsLocalUserLoggedIn();
    in.autotagOff = login.GetServerPref50();
    const UIDRef contextRef = ContextDocument(context);
    if (contextRef != UIDRef::gNull) {
        const DLDocument document(contextRef);
        in.contextType = document.GetDocumentType();
        // The map is keyed by the document's server id. Only the presence of an entry counts, not
        // the entity id stored in it.
        in.hasCurrentEntity = DLCurrentEntities().count(document.GetDocumentId()) != 0;
        // A new entity of the selected boxes: a page document with entities
        // checked out, and the creation privilege in its contexts.
        in.entityCreationAllowed = (HoldsCheckedOut(document, true) || HoldsCheckedOut(document, false)) &&
                                   ArdoPrivileges::GetInstance().HasPrivilege(kCreateEntityPrivilege,
                                                                              document.GetCeId(),
                                                                              document.GetGroupId());
    }
    // Attached separately, since the front document need not be the context document. Without one
    // the three front inputs keep their initial values.
    DLDocument front;
    if (front.AttachToFrontDocument()) {
        in.layoutFront = HoldsCheckedOut(front, true);
        in.contentFront = HoldsCheckedOut(front, false);
        // Both parts must hold: a front document at version 0 and a read-only one each make this
        // false. The rule shared by undoing a check-out and merging reads it.
        in.frontVersionedAndLinked = front.GetVersion() != 0 && !front.IsReadOnly();
    }
    std::vector<OxDocument> open;
    OxDocument::GetOpenDocuments(open);
    for (const OxDocument& each : open) {
        const DLDocument document(each);
        // Once one open document has made the flag true, the remaining ones are not asked for
        // their sets again.
        in.layoutAny = in.layoutAny || HoldsCheckedOut(document, true);
        in.contentAny = in.contentAny || HoldsCheckedOut(document, false);
    }
    in.pointerToolActive = PointerToolActive();
    // Passed as functions, so a privilege or preference is looked up only when a rule asks for it.
    // Both context ids are 0 here, unlike the entity creation check above, which names the
    // document's CE and group.
    in.hasPrivilege = [](int32_t privilege) { return ArdoPrivileges::GetInstance().HasPrivilege(privilege, 0, 0); };
    in.preferenceOn = &PreferenceOn;
    return in;
}

// The host's own component, which the host's action 6164 goes on to.
InterfacePtr<IActionComponent> HostComponent()
{
    return InterfacePtr<IActionComponent>(CreateObject2<IActionComponent>(kHostActionComponentBoss));
}

// The rectangle of a page or page item on the pasteboard.
PMRect PasteboardBounds(IDataBase* db, UID object)
{
    InterfacePtr<IGeometry> geometry(db, object, IID_IGEOMETRY);
    return geometry ? geometry->GetStrokeBoundingBox(InnerToPasteboardMatrix(geometry.get())) : PMRect();
}

// Before the host applies masters: each selected page gets copies of the
// autotag shapes that lie mostly (more than half of their area) on its
// master page, moved by the offset between the two pages. A shape copied
// once onto a page is not copied again: the page's record keeps its id.
void CopyMasterAutotagShapes(const UIDRef& document)
{
    IDataBase* db = document.GetDataBase();
    Utils<IPageUtils> pageUtils;
    if (db == nullptr || !pageUtils)
        return;
    // With false there is no fallback to the current page: when no page is selected, nothing is
    // copied.
    for (UID page : DLSelectedPages(document, false)) {
        InterfacePtr<IMasterPage> master(db, page, IID_IMASTERPAGE);
        // A page without a master yields an invalid UID here. The null pointers that follow from
        // it are caught by the common test below, which skips the page.
        InterfacePtr<ISpread> masterSpread(db, master ? master->GetMasterSpreadUID() : kInvalidUID, IID_ISPREAD);
        InterfacePtr<IArdoSpreadAutotagData> masterShapes(masterSpread, IID_IARDOSPREADAUTOTAGDATA);
        const UID spread = pageUtils->GetSpreadUID(UIDRef(db, page));
        InterfacePtr<IArdoSpreadAutotagData> shapes(db, spread, IID_IARDOSPREADAUTOTAGDATA);
        InterfacePtr<IArdoPageAutotagData> copied(db, page, IID_IARDOPAGEAUTOTAGDATA);
        if (!masterShapes || !shapes || !copied)
            continue;
        // A master spread can have several pages; the master index picks the one this page is
        // based on. Its rectangle selects the shapes and is the origin for the offset.
        const PMRect masterBounds = PasteboardBounds(db, masterSpread->GetNthPageUID(master->GetMasterIndex()));
        std::vector<ArdoAutotagShape*> covered;
        masterShapes->GetLayer()->CollectShapesInRect(masterBounds.Left(), masterBounds.Top(),
                                                      masterBounds.Width(), masterBounds.Height(), covered);
        const PMRect pageBounds = PasteboardBounds(db, page);
        // With the master page at left 0, top 0 and the page at left 612, top 800, the offset is
        // 612 and 800, so a shape at 50, 60 on the master lands at 662, 860.
        const double dx = pageBounds.Left() - masterBounds.Left();
        const double dy = pageBounds.Top() - masterBounds.Top();
        ArdoAutotagPage* record = copied->GetPage();
        for (const ArdoAutotagShape* shape : covered) {
            // The test uses the id of the master's shape, not that of the copy. Applying the
            // master a second time therefore adds only shapes that were not copied before.
            if (record->IsOverridden(shape->GetShapeId()))
                continue;
            // The page's record goes into the call along with the shape, because the check above
            // relies on it at the next run. The copy is added to the layer of the spread that
            // holds the page.
            shapes->GetLayer()->AddShape(ArdoAutotagLayer::OverrideMasterShape(
                *record, *shape, dx, dy, static_cast<int32_t>(spread.Get())));
        }
        // Saved once for each page, after its shapes have been added, and also when there was
        // nothing new to add. The database is then marked as changed so that the document counts
        // as unsaved.
        shapes->GetLayer()->Save();
        db->SetModified(true);
    }
}

}  // namespace

// Together with DLActionsEnd this gives the table as a half-open range. The table is static, so
// the pointers stay valid.
const DLActionEntry* DLActionsBegin() { return std::begin(kActions); }
const DLActionEntry* DLActionsEnd() { return std::end(kActions); }

// The table holds short numbers, and TwAction makes the host's action id from each. The first
// match wins, so a number must not appear twice. Null tells the callers that the action is not one
// of the table's.
const DLActionEntry* DLFindAction(ActionID action)
{
    for (const DLActionEntry& entry : kActions)
        if (TwAction(entry.n) == action)
            return &entry;
    return nullptr;
}

// Decides from its arguments alone, apart from the two functions inside the inputs. The host's
// state comes back where a rule leaves the decision to the host, for instance for document types
// it does not cover.
int16_t DLActionState(const DLActionEntry& entry, const DLActionInputs& in, int16_t hostState)
{
    // Turns off most actions. The rules kUnchanged, kToggleAlways and kAlways ignore it, while the
    // local login, local logout and revision export rules test the parts they need themselves.
    const bool blocked = in.localLogin || in.killed;
    const int32_t t = in.contextType;
    auto onOff = [](bool on) { return on ? kOn : kOff; };
    // An action number without a preference function, or with its preference off, is enabled
    // without a check mark; neither case disables it.
    auto checked = [&in, &entry] { return in.preferenceOn && in.preferenceOn(entry.n) ? kChecked : kOn; };
    // Without a privilege function each privilege counts as missing.
    auto privilege = [&in](int32_t p) { return in.hasPrivilege && in.hasPrivilege(p); };
    switch (entry.rule) {
    case R::kUnchanged:
        return hostState;
    case R::kCheckInLayout:
        // The order of the tests matters: blocked comes first, then the type. A page document with
        // no layout checked out in front gives off, while a document of type 9 keeps the host's
        // state.
        return blocked ? kOff : t != kPageDocument ? hostState : onOff(in.layoutFront);
    case R::kCheckInContent:
        return blocked ? kOff : t != kPageDocument ? hostState : onOff(in.contentFront);
    case R::kCheckInBoth:
        // A page document needs both kinds of check-out, so layout alone leaves the action off. A
        // styles document has it on without any check-out.
        return blocked                 ? kOff
               : t == kPageDocument    ? onOff(in.layoutFront && in.contentFront)
               : t == kStylesDocument  ? kOn
                                       : hostState;
    case R::kUndoCheckOut:
        // For a page document, content checked out at version 3 and not read-only gives on; the
        // same at version 0 gives off. One kind of check-out is enough here.
        return blocked                ? kOff
               : t == kStylesDocument ? kOn
               : t == kPageDocument   ? onOff((in.layoutFront || in.contentFront) && in.frontVersionedAndLinked)
                                      : hostState;
    case R::kTagMarks:
    case R::kUnlessLocalOrKilled:
        return onOff(!blocked);
    case R::kPageDocument:
        return onOff(!blocked && t == kPageDocument);
    case R::kPageDocumentOrKeep:
        // Differs from kPageDocument above for other document types: they keep the host's state
        // instead of being turned off.
        return blocked ? kOff : t != kPageDocument ? hostState : kOn;
    case R::kToggle:
        return blocked ? kOff : checked();
    case R::kToggleAlways:
        return checked();
    case R::kDamImport:
        return blocked               ? kOff
               : t == kDamDocument   ? kOn
               : t == kPageDocument  ? onOff(in.contentFront)
                                     : hostState;
    case R::kPresets:
        // The privilege is asked for last, so it is not looked up while the action is blocked.
        return onOff(!blocked && privilege(620));
    case R::kLocalLogin:
        // These two rules need local login to be on, which is just what makes the shared blocked
        // value true, so they test its parts. They differ in whether a local user is logged in and
        // are thus never enabled together.
        return onOff(in.localLogin && !in.localUserLoggedIn && !in.killed);
    case R::kLocalLogout:
        return onOff(in.localLogin && in.localUserLoggedIn && !in.killed);
    case R::kCreateEntity:
        return onOff(!blocked && t == kPageDocument && in.entityCreationAllowed);
    case R::kAutotag:
        return onOff(!blocked && !in.autotagOff && t == kPageDocument);
    case R::kAlways:
        return kOn;
    case R::kImportStyles:
        // The type must be 0, so a page document, type 1, turns the action off even for a user
        // with the privilege.
        return onOff(!blocked && t == 0 && privilege(1083));
    case R::kRevisionUrl:
        // Local login does not turn this one off; only a killed client or another document type
        // does.
        return onOff(t == kPageDocument && !in.killed);
    case R::kInsertionPoint:
        return onOff(!blocked && t == kPageDocument && in.pointerToolActive && in.hasCurrentEntity);
    case R::kRemoveFromEntity:
        return onOff(!blocked && privilege(1133) && t == kPageDocument);
    case R::kAllDocuments:
        // Looks at the open documents together, so the action can be on while the context document
        // itself has nothing checked out.
        return onOff(!blocked && (in.layoutAny || in.contentAny));
    }
    // Reached only by a rule value without a case of its own, since each case above returns.
    return hostState;
}

// The name tells what choosing the action will do, not the present state: with the marks on it
// offers to hide them.
const char* DLTagMarksItemKey(bool tagMarksOn) { return tagMarksOn ? kDisableTagMarksKey : kEnableTagMarksKey; }

PMString DLStringKeyText(const char* key)
{
    const auto found = StringKeys().find(key);
    // A key that is not in the map is shown as its own text, so a missing entry is visible on
    // screen instead of leaving an empty label.
    const std::wstring text = found != StringKeys().end() ? TwTranslate(found->second) : TwUTF8Conv::Wide(key);
    // The text is already translated. The flag keeps the host from treating it as a string key and
    // looking it up again.
    return PMString(text, PMString::kDontTranslateDuringCall);
}

// The result is empty when there is no document database or no layout utility, so callers can loop
// over it without a test.
std::vector<UID> DLSelectedPages(const UIDRef& document, bool currentPageWhenNone)
{
    Utils<ILayoutUIUtils> layout;
    UIDList pages(document.GetDataBase());
    if (layout && document.GetDataBase() != nullptr)
        layout->GetSelectedPages(pages, currentPageWhenNone);
    return std::vector<UID>(pages.begin(), pages.end());
}

// One map for the whole run of the plug-in, created on the first call. Callers get a reference and
// work on the shared map itself.
std::map<int32_t, int32_t>& DLCurrentEntities()
{
    static std::map<int32_t, int32_t> entities;
    return entities;
}

DLActionComponent::DLActionComponent(IPMUnknown* boss) : CActionComponent(boss) {}

void DLActionComponent::UpdateActionStates(IActiveContext* context, IActionStateList* list, GSysPoint mousePoint,
                                           IPMUnknown* widget)
{
    if (list == nullptr)
        return;
    // Taken once before the loop, so the states set in one pass come from the same situation and
    // the open documents are not scanned again for each action.
    const DLActionInputs inputs = GatherInputs(context);
    bool forward = false;
    for (int32_t i = 0; i < list->Length(); ++i) {
        const ActionID action = list->GetNthAction(i);
        // Noted before the lookup, because an action that is not in the table skips the rest of
        // the loop body.
        forward = forward || action == kHostMasterPagesAction;
        const DLActionEntry* entry = DLFindAction(action);
        if (entry == nullptr)
            continue;
        // The state already in the list goes in as the host's state, so a rule that leaves the
        // decision to the host writes back what it found.
        list->SetNthActionState(i, DLActionState(*entry, inputs, list->GetNthActionState(i)));
        // The tag marks entry is renamed only while it is enabled; when blocked it keeps the name
        // it had.
        if (entry->rule == R::kTagMarks && !inputs.localLogin && !inputs.killed)
            list->SetNthActionName(i, DLStringKeyText(DLTagMarksItemKey(inputs.preferenceOn(entry->n))));
    }
    if (!forward)
        return;
    InterfacePtr<IActionComponent> host(HostComponent());
    // The host's component receives the whole list with the states set above already in it, not
    // just its own action. This is why the call comes after the loop.
    if (host)
        host->UpdateActionStates(context, list, mousePoint, widget);
}

void DLActionComponent::DoAction(IActiveContext* context, ActionID action, GSysPoint mousePoint, IPMUnknown* widget)
{
    const UIDRef document = ContextDocument(context);
    if (action == kHostMasterPagesAction) {
        CopyMasterAutotagShapes(document);
        InterfacePtr<IActionComponent> host(HostComponent());
        if (host)
            host->DoAction(context, action, mousePoint, widget);
        // This action ends here and is not looked up in the table.
        return;
    }
    const DLActionEntry* entry = DLFindAction(action);
    // An action that neither the host branch nor the table knows is ignored.
    if (entry == nullptr)
        return;
    DLActionContext run{action, entry, document};
    // Without a document the server id stays 0, as the context initialised it.
    if (document != UIDRef::gNull)
        run.documentId = DLDocument(document).GetDocumentId();
    // Called without a null test, so each entry needs a run function. The entry that does nothing
    // has RunNothing for this reason.
    entry->run(run);
}

CREATE_PMINTERFACE(DLActionComponent, kDLActionComponentImpl.Get());

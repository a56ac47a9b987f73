/*
 * Implements the preference commands as one template driven by a table. The template index picks
 * the row, which supplies the command's name key, its class for the notification and the function
 * that copies its values. Do copies from the preferences interface on the command's own boss to
 * the one on the session's workspace. DoNotify then tells the workspace of the front document
 * which command ran. A caller must therefore fill the command's own preferences before processing
 * it.
 */
#include "TwDLPreferenceCommands.h"

#include "IDocument.h"
#include "ISession.h"
#include "ISubject.h"
#include "ITwDLPreferences.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwModelIDs.h"

namespace {

using P = ITwDLPreferences;

// Unlike the other rows, this one moves a group of values together: line width, font size and
// three colours, so a caller has to fill all of them or the unfilled ones overwrite the session's.
void CopyAnnotDefaults(const P& d, P& p)
{
    p.SetAnnotLineWidth(d.GetAnnotLineWidth());
    p.SetAnnotFontSize(d.GetAnnotFontSize());
    // One set of variables serves all three colours; each getter must be followed by its setter
    // before the next getter overwrites them.
    double r = 0, g = 0, b = 0, a = 0;
    d.GetAnnotColour1(r, g, b, a);
    p.SetAnnotColour1(r, g, b, a);
    d.GetAnnotColour2(r, g, b, a);
    p.SetAnnotColour2(r, g, b, a);
    d.GetAnnotColour3(r, g, b, a);
    p.SetAnnotColour3(r, g, b, a);
}

// The host's protocol of model changes.
constexpr PMIID kModelChangeProtocol{0x244};

// The position of a row is the Index of its alias in the header: TwDLSetShowRedPageCmd is index 3
// and so the fourth row. Inserting or moving a row without renumbering the aliases would make
// commands copy the wrong preference.
const TwDLPreferenceCommandInfo kCommands[] = {
    {"TwDLSetTagHilitedCmd", kTwDLSetTagHilitedCmdBoss, kTwDLSetTagHilitedCmdImpl,
     "0xc1a00kTwDLSetTagHilitedSequenceStringKey",
     [](const P& d, P& p) { p.SetTagHilited(d.GetTagHilited()); }},
    {"TwDLSetContinueTagCmd", kTwDLSetContinueTagCmdBoss, kTwDLSetContinueTagCmdImpl,
     "0xc1a00kTwDLContinueTagSequenceStringKey", [](const P& d, P& p) { p.SetContinueTag(d.GetContinueTag()); }},
    {"TwDLSetShowUntaggedTextCmd", kTwDLSetShowUntaggedTextCmdBoss, kTwDLSetShowUntaggedTextCmdImpl,
     "0xc1a00kTwDLShowUntaggedTextSequenceStringKey",
     [](const P& d, P& p) { p.SetShowUntaggedText(d.GetShowUntaggedText()); }},
    {"TwDLSetShowRedPageCmd", kTwDLSetShowRedPageCmdBoss, kTwDLSetShowRedPageCmdImpl,
     "0x186200kTwDLShowRedPageSequenceStringKey", [](const P& d, P& p) { p.SetShowRedPage(d.GetShowRedPage()); }},
    {"TwDLSetShowAnnotLayerCmd", kTwDLSetShowAnnotLayerCmdBoss, kTwDLSetShowAnnotLayerCmdImpl,
     "0x186200kTwDLShowAnnotLayerKey", [](const P& d, P& p) { p.SetShowAnnotLayer(d.GetShowAnnotLayer()); }},
    {"TwDLSetAnnotDefaultValuesCmd", kTwDLSetAnnotDefaultValuesCmdBoss, kTwDLSetAnnotDefaultValuesCmdImpl,
     "0x186200kTwDLAnnotDefaultValuesKey", &CopyAnnotDefaults},
    {"TwDLSetShowInsertionPointsCmd", kTwDLSetShowInsertionPointsCmdBoss, kTwDLSetShowInsertionPointsCmdImpl,
     "0x186200kTwDLShowInsertionPointsSequenceStringKey",
     [](const P& d, P& p) { p.SetShowInsertionPoints(d.GetShowInsertionPoints()); }},
    {"TwDLSetShowAutotagLayerCmd", kTwDLSetShowAutotagLayerCmdBoss, kTwDLSetShowAutotagLayerCmdImpl,
     "0x186200kTwDLShowAutotagLayerKey", [](const P& d, P& p) { p.SetShowAutotagLayer(d.GetShowAutotagLayer()); }},
};

}  // namespace

const TwDLPreferenceCommandInfo* TwDLPreferenceCommandsBegin() { return kCommands; }
// Points one past the last row, for a loop that stops on reaching it; it must not be read.
const TwDLPreferenceCommandInfo* TwDLPreferenceCommandsEnd() { return kCommands + std::size(kCommands); }

template <int Index>
TwDLSetPreferenceCmd<Index>::TwDLSetPreferenceCmd(IPMUnknown* boss) : Command(boss)
{
    SetUndoability(kAutoUndo);
    SetName(PMString(kCommands[Index].nameKey));
}

template <int Index>
void TwDLSetPreferenceCmd<Index>::Do()
{
    // The source is this command's boss and the target the session's workspace. Both carry the
    // same interface, so swapping the two would overwrite the request with the current values.
    InterfacePtr<ITwDLPreferences> data(this, IID_ITWDLPREFERENCES);
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IPMUnknown> workspace(session != nullptr ? session->QueryWorkspace() : nullptr);
    InterfacePtr<ITwDLPreferences> preferences(workspace, IID_ITWDLPREFERENCES);
    // When either side is missing nothing is copied, and no error is raised.
    if (data && preferences)
        kCommands[Index].copy(*data, *preferences);
}

template <int Index>
void TwDLSetPreferenceCmd<Index>::DoNotify()
{
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IApplication> app(session != nullptr ? session->QueryApplication() : nullptr);
    InterfacePtr<IDocumentList> documents(app ? app->QueryDocumentList() : nullptr);
    IDocument* active = documents ? documents->GetFrontDocument() : nullptr;
    // Without a front document there is nobody to tell; the session's preferences have been
    // changed by Do all the same.
    if (active == nullptr)
        return;
    // The subject is that of the document's workspace, not of the document itself, so an observer
    // has to be attached there to hear the change.
    InterfacePtr<ISubject> subject(active->GetDocWorkSpace(), IID_ISUBJECT);
    // The command class lets one observer tell the commands apart, as they share a single
    // protocol.
    if (subject)
        subject->ModelChange(kCommands[Index].commandClass, kModelChangeProtocol, this);
}

// Each registration uses an alias from the header. A new command needs an alias, a row in the
// table at the matching index and a registration here.
CREATE_PMINTERFACE(TwDLSetTagHilitedCmd, kTwDLSetTagHilitedCmdImpl.Get());
CREATE_PMINTERFACE(TwDLSetContinueTagCmd, kTwDLSetContinueTagCmdImpl.Get());
CREATE_PMINTERFACE(TwDLSetShowUntaggedTextCmd, kTwDLSetShowUntaggedTextCmdImpl.Get());
CREATE_PMINTERFACE(TwDLSetShowRedPageCmd, kTwDLSetShowRedPageCmdImpl.Get());
CREATE_PMINTERFACE(TwDLSetShowAnnotLayerCmd, kTwDLSetShowAnnotLayerCmdImpl.Get());
CREATE_PMINTERFACE(TwDLSetAnnotDefaultValuesCmd, kTwDLSetAnnotDefaultValuesCmdImpl.Get());
CREATE_PMINTERFACE(TwDLSetShowInsertionPointsCmd, kTwDLSetShowInsertionPointsCmdImpl.Get());
CREATE_PMINTERFACE(TwDLSetShowAutotagLayerCmd, kTwDLSetShowAutotagLayerCmdImpl.Get());

#pragma once

// Free operations that ArdoUI's actions, its start-up and some orders share:
// showing an order's result, reporting an error code, naming a temporary
// page file and checking a page document in with its options.
//
// The questions and messages these operations and the orders show go
// through DLUIPrompts, so that a caller without a user in front of it (a
// test) can answer them; by default they are the program's message boxes.

#include "DLOrderHooks.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class DLDocument;
class DLOrden;
class UIDRef;

struct DLUIPrompts {
    // Icon (1 question, 2 warning, 3 information), title, text. Answers 1
    // for "Yes", anything else otherwise.
    std::function<int(int, const std::wstring&, const std::wstring&)> askYesNo;
    std::function<void(int, const std::wstring&, const std::wstring&)> showMessage;
    // Icon, title, text and a block of details.
    std::function<void(int, const std::wstring&, const std::wstring&, const std::wstring&)> showDetails;
    // Icon, title, text and the field's text, which the answer may change.
    // Answers 1 for "Ok", anything else otherwise.
    std::function<int(int, const std::wstring&, const std::wstring&, std::wstring&)> askText;
};

// The prompts in use; SetDLUIPrompts replaces them (an empty member goes
// back to the message box). Main thread only.
const DLUIPrompts& GetDLUIPrompts();
void SetDLUIPrompts(const DLUIPrompts& prompts);
int DLAskYesNo(int icon, const std::wstring& title, const std::wstring& text);
void DLShowMessage(int icon, const std::wstring& title, const std::wstring& text);
int DLAskText(int icon, const std::wstring& title, const std::wstring& text, std::wstring& value);
// The same with a block of details; a caller's prompts get the text and
// the details joined.
int DLAskYesNoWithDetails(int icon, const std::wstring& title, const std::wstring& text, const std::wstring& details);
void DLShowMessageWithDetails(int icon, const std::wstring& title, const std::wstring& text,
                              const std::wstring& details);

// With a result: a warning titled "Ardo" with the error table's text for
// the code followed by the order's message. Without one nothing is shown.
void DLShowOrderResult(const DLOrden& order);

// The program that opens the links the server hands over (the client
// configuration's, else xdg-open).
std::string DLUrlOpener();

// Reports the error through the error manager, without details.
void ArdoReportErrorCode(int code, const std::wstring& text);

// "p<id>(00000).<extension>" in the logged-in user's "Temp" folder (made
// when missing). Throws the file-system error when the user's repository
// cannot be named or made.
std::wstring DLGetLocalPageFilePath(int id, const std::wstring& extension);

// Installs into the orders (DLOrderUISteps) the questions and messages
// above, DLGetLocalPageFilePath and DLCheckInWithOptions; with false takes
// them out again. ArdoUI's start-up and shutdown call it. Main thread only.
void DLInstallOrderUISteps(bool installed);

// Checks a page document in: the autotag pass when asked for, then the
// check-in of the EIs checked out for layout or content and of their pages,
// with the stages the change-stage dialog gives (not for a revision).
// Nothing is checked in when the document holds no such EI. How the
// check-in itself runs is DLCheckInRunner's (see below).
DLCheckInOutcome DLCheckInWithOptions(DLDocument& document, bool revision, bool layout, bool content);

// The front document checked in: a page document with its options, a
// styles document kept checked out when `revision`. Nothing without a
// front document or for other documents.
void DLCheckInFrontDocument(bool revision, bool layout, bool content);
// The front document's check-out undone: a page document's EIs checked out
// for layout or content (nothing when there are none), its result shown;
// or a styles document's.
void DLUndoCheckOutFrontDocument();
// Asks the server which of the document's EIs are gone (errors shown) and
// re-attaches their page items to the EI of the page they lie on.
void DLCheckDeletedEis(DLDocument& document);
// The server's styles imported into the document (a plain document, which
// becomes the styles document); the order's result shown. Nothing without
// a document.
void DLImportDocumentStyles(const UIDRef& document);

// What a check-in is handed: the options, the EI ids (ascending) and the
// server ids of their pages (in page order).
struct DLCheckInRequest {
    bool revision = false;
    bool layout = false;
    bool content = false;
    std::vector<int> eiIds;
    std::vector<int> pageIds;
    // The stages the user chose in the change-stage dialog.
    std::map<int32_t, int32_t> pageStages;
    std::map<int32_t, int32_t> eiStages;
};
// Fills the request's EI and page ids from the page document (its editable
// EIs) and names the objects whose stage the check-in may change: the pages
// of those EIs and the EIs of a type other than 1. False without editable
// EIs.
bool DLGetCheckInObjects(DLDocument& document, DLCheckInRequest& request, std::set<int32_t>& stagePages,
                         std::set<int32_t>& stageEis);
// The check-in's run. The default runs the check-in order at once (an
// exception of the run becomes its result) and shows its result. Main
// thread only.
using DLCheckInRunner = std::function<DLCheckInOutcome(DLDocument& document, const DLCheckInRequest& request)>;
void SetDLCheckInRunner(DLCheckInRunner runner);

// ---- Editorial libraries ----
// A library open in the host keeps its server id in the property "ID" when
// checked out for editing, in "ReadOnly" when checked out read-only (0
// otherwise).

// Adds the ids of the user's autoload libraries the server names (errors
// shown); the set stays as it was when the call fails.
void ArdoGetAutoloadLibraries(std::set<int>& ids);
// Adds the "ReadOnly" id of every open library that has one.
void ArdoGetOpenReadOnlyLibraries(std::set<int>& ids);
// Checks the libraries out (an empty set still asks the server) and opens
// each from its folder in the user's repository ("Libraries/<id>"). A
// library already open stays as it is, unless `replaceOpen`: then it is
// closed, its file deleted and the server's copy opened in its place. Stops
// at the first record that cannot be read (error 36) or library that cannot
// be opened (error 34), reported when `showErrors`.
void ArdoCheckOutLibraries(const std::set<int>& ids, bool readOnly, bool replaceOpen, bool showErrors);

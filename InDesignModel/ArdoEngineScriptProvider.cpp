/*
 * Offers document transfer as script properties and turns each request into a call on
 * ArdoDocFromServer or DLPage. AccessProperty reads and checks the value first, then hands the
 * transfer to Run, which maps a TwException to an error code and text on the request. Putting a
 * document and making its preview are handled apart; the other properties go through
 * ArdoAccessProperty with one shared getter and one setter.
 */
#include "ArdoEngineScriptProvider.h"

#include "ArdoDocFromServer.h"
#include "ArdoLog.h"
#include "ArdoScriptAccess.h"
#include "DLDocument.h"
#include "DLPage.h"
#include "ImplementationRegistry.h"
#include "TwException.h"
#include "TwModelIDs.h"
#include "TwUTF8Conv.h"

#include <functional>
#include <sstream>

namespace {

const ScriptID kRegister = MakeScriptID("Twri");
const ScriptID kUndoFetch = MakeScriptID("Twru");
const ScriptID kImportFiles = MakeScriptID("Twrf");
const ScriptID kPutDocument = MakeScriptID("Tweb");
const ScriptID kDocumentPreview = MakeScriptID("Twev");

// "A,B" or A alone; false for anything else.
bool ParseRegistration(const ScriptData& value, int32_t& a, int32_t& b)
{
    // Set first, so a plain integer value leaves B at 0.
    b = 0;
    if (value.GetInt32(a))
        return true;
    PMString text;
    if (!value.GetText(text))
        return false;
    std::wistringstream in(text.GetWideString());
    wchar_t comma = 0;
    // The text "12,7" gives A 12 and B 7. Reading on to the end of the text refuses "12,7x" but
    // lets trailing blanks pass. A may already be overwritten when this returns false, so callers
    // must not use it then.
    return (in >> a >> comma >> b) && comma == L',' && (in >> std::ws).eof();
}

// Runs the transfer; a failure becomes the request's error.
ErrorCode Run(ScriptRequest& request, const std::function<void()>& transfer)
{
    // Only TwException is handled here; any other exception passes through to the caller.
    try {
        transfer();
        return kSuccess;
    } catch (const TwException& error) {
        const std::wstring text = L"Error " + std::to_wstring(TwExceptionCode(error)) + L": " +
                                  (TwExceptionMessage(error) != nullptr
                                       ? TwUTF8Conv::Wide(*TwExceptionMessage(error))
                                       : std::wstring(L"the files could not be placed"));
        ARDO_LOG(warning) << L"Script request refused: " << text;
        request.SetErrorString(PMString(text, PMString::kDontTranslateDuringCall));
        return kArdoScriptTargetRefuses;
    }
}

}  // namespace

void ArdoEngineScriptProvider::GetScriptElements(std::vector<ScriptElement>& elements) const
{
    elements.push_back({ScriptObjectKind::kDocument, kRegister});
    elements.push_back({ScriptObjectKind::kDocument, kUndoFetch});
    elements.push_back({ScriptObjectKind::kPage, kImportFiles});
    elements.push_back({ScriptObjectKind::kDocument, kPutDocument});
    elements.push_back({ScriptObjectKind::kDocument, kDocumentPreview});
}

namespace {

// The document's preview: a get answers its file name (made for no user in
// particular), a set to a user id makes it for that user.
ErrorCode Preview(ScriptRequest& request, DLDocument& document)
{
    int32_t userId = 0;
    // A set without an integer value is refused before any preview is made; a get goes on with
    // user id 0.
    if (request.IsSet() && !request.GetValue().GetInt32(userId))
        return ArdoScriptParameterError(request, false);
    if (!request.IsSet() && !request.IsGet())
        return kArdoScriptNotGetOrSet;
    std::wstring name;
    const ErrorCode result =
        Run(request, [&] { name = ArdoDocFromServer().MakeDocumentPreviewToUser(document.GetDocumentId(), userId); });
    // The name is returned only for a get that succeeded; a set reports its result code alone.
    if (result == kSuccess && request.IsGet())
        request.SetReturnData(ScriptData::Text(PMString(name, PMString::kDontTranslateDuringCall)));
    return result;
}

}  // namespace

ErrorCode ArdoEngineScriptProvider::AccessProperty(ScriptRequest& request)
{
    const UIDRef target = request.GetTarget().object;
    const ScriptID property = request.GetProperty();
    // Taken before ArdoAccessProperty because the getter passed to it answers a document id, which
    // is wrong for a preview and not offered for a put.
    if (property == kPutDocument || property == kDocumentPreview) {
        DLDocument document(target);
        if (!document.IsValid())
            return kArdoScriptNoTarget;
        if (property == kDocumentPreview)
            return Preview(request, document);
        bool keepOpen = false;
        if (!request.IsSet())
            return kArdoScriptNotGetOrSet;
        if (!request.GetValue().GetBoolean(keepOpen))
            return ArdoScriptParameterError(request, false);
        return Run(request, [&] { ArdoDocFromServer().PutDocument(document, keepOpen, true); });
    }
    return ArdoAccessProperty(
        request,
        [&target] { return ScriptData::Int32(DLDocument(DLDocument::DocumentOfObject(target)).GetDocumentId()); },
        [&](const ScriptData& value) {
            // Must come before the target is opened as a DLDocument below, since this property is
            // declared on pages.
            if (property == kImportFiles) {
                bool skip = false;
                if (!value.GetBoolean(skip))
                    return ArdoScriptParameterError(request, false);
                return Run(request, [&] { DLPage(target).ImportFiles(skip, skip); });
            }
            DLDocument document(target);
            if (!document.IsValid())
                return kArdoScriptNoTarget;
            if (property == kUndoFetch) {
                bool undo = false;
                // False is a parameter error, not a request to do nothing.
                if (!value.GetBoolean(undo) || !undo)
                    return ArdoScriptParameterError(request, false);
                return Run(request, [&] { ArdoDocFromServer().UndoGetDocument(document); });
            }
            // Registration is the property left over here, so a property newly added to
            // GetScriptElements needs its own branch above or its value is read as a registration.
            int32_t a = 0;
            int32_t b = 0;
            if (!ParseRegistration(value, a, b))
                return ArdoScriptParameterError(request, false);
            return Run(request, [&] { ArdoDocFromServer().ImportDocument(document, a, b); });
        });
}

CREATE_PMINTERFACE(ArdoEngineScriptProvider, kArdoEngineScriptProviderImpl.Get());

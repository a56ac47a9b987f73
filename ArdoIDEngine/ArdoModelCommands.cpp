/*
 * Ties the named accessors of the command classes to numbered request slots and reply positions.
 * Small file-local helpers do the work, and they treat absence in two ways: readers answer false,
 * 0, an empty string or null, while the writers of reply items throw. The constructors create the
 * parameter slots first, so that the setters have something to fill. The slot numbers are an
 * agreement with the server, so a number changed here must change there too.
 */
#include "ArdoModelCommands.h"

#include "TwException.h"
#include "TwFile.h"

namespace {

// The parameter slots of a command's request (received or built).
tws__array* Params(const SoapCommand& command)
{
    // Null stands both for a missing request and for one without slots, so the helpers below need
    // a single test.
    return command.GetRequest() != nullptr ? command.GetRequest()->mParams : nullptr;
}

bool BoolParam(const SoapCommand& command, uint64_t slot)
{
    const tws__array* params = Params(command);
    // Missing parameters read as false, which a caller cannot tell from a false that was sent.
    return params != nullptr && params->GetBool(slot);
}

std::wstring StringParam(const SoapCommand& command, uint64_t slot)
{
    const tws__array* params = Params(command);
    return params != nullptr ? params->GetString(slot) : std::wstring();
}

tws__array* ListParam(const SoapCommand& command, uint64_t slot)
{
    const tws__array* params = Params(command);
    return params != nullptr ? params->GetArray(slot) : nullptr;
}

// Int `index` of the list in the slot; 0 beyond it.
int ListIntParam(const SoapCommand& command, uint64_t slot, int index)
{
    const tws__array* list = ListParam(command, slot);
    // The sign is tested before the cast, since -1 as uint64_t would be 18446744073709551615 and
    // no longer look negative.
    return list != nullptr && index >= 0 ? list->GetInt(static_cast<uint64_t>(index)) : 0;
}

// Record `index` of the list in the slot into `record` (sharing the
// request's array); false when the list or the entry is missing.
bool RecordParam(const SoapCommand& command, uint64_t slot, int index, SoapData& record)
{
    tws__array* params = Params(command);
    if (params == nullptr)
        return false;
    // The parameters are themselves read as a record whose fields are the slots: slot 1 with index
    // 2 asks for entry 2 of the list in field 1.
    const SoapData slots(params);
    return slots.GetRecordField(slot, index, record);
}

// Appends a new item at the end of the list in the slot (made on first use)
// and answers the list and the item's position.
tws__array* GrowListParam(SoapCommand& command, uint64_t slot, int& position)
{
    tws__array* params = Params(command);
    tws__array* list = params != nullptr ? params->GetOrCreateArray(slot) : nullptr;
    if (list == nullptr)
        return nullptr;
    // The old size is the position of the new item: a list of 3 gives position 3 and is resized to
    // 4.
    position = list->__sizeitem;
    list->Resize(position + 1);
    // Reading the size again shows whether the list grew. If it did not, null keeps the caller
    // from writing at a position that does not exist.
    return list->__sizeitem == position + 1 ? list : nullptr;
}

// The result data of an engine reply, which the engine sizes first.
tws__array* ResponseData(SoapCommand& command)
{
    tws__CResponseData* response = command.GetResponse();
    // A missing reply and a reply without data raise the same error. It is thrown here, before a
    // result is written, because the setters that use this return nothing and could not report it.
    if (response == nullptr || response->mData == nullptr)
        BOOST_THROW_EXCEPTION(TwSoapException(SCErrInternal, L"Response data is null."));
    return response->mData;
}

void SetPdfFilenameResult(SoapCommand& command, const std::wstring& name)
{
    // Codes 236 and 285 share this helper and the next one, so a changed position or error affects
    // both replies.
    ResponseData(command)->SetString(0, name);
}

void AddBoxOverflowResult(SoapCommand& command, SoapData& overflow)
{
    tws__array* data = ResponseData(command);
    // Fetched before item 1 is touched, so a record that yields no array does not leave an empty
    // list in the reply.
    tws__array* fields = overflow.GetPreparedArray();
    if (fields == nullptr)
        BOOST_THROW_EXCEPTION(TwSoapException(SCErrInternal, L"Response data is null."));
    // The first box reported makes the list and later ones find it there; when no box is reported,
    // this code does not create it.
    tws__array* list = data->GetOrCreateArray(1);
    if (list == nullptr)
        BOOST_THROW_EXCEPTION(TwSoapException(SCErrInternal, L"Response data is null."));
    list->Add(fields);
}

}  // namespace

// Inside the constructor kCode and kParamCount are the class's own constants, so SCMakePDF becomes
// SoapCommand(101, request) followed by CreateParams(1). A new command class needs both constants
// and a line below, unless its constructor has more to do, as those of login and logout have.
#define ARDO_COMMAND_CONSTRUCTOR(Class)                                         \
    Class::Class(tws__CRequest* request) : SoapCommand(kCode, request) { CreateParams(kParamCount); }

ARDO_COMMAND_CONSTRUCTOR(SCPutContentFiles)
ARDO_COMMAND_CONSTRUCTOR(SCGetUserPrivileges)
ARDO_COMMAND_CONSTRUCTOR(SCGetPreferences)
ARDO_COMMAND_CONSTRUCTOR(SCDeleteObjects)
ARDO_COMMAND_CONSTRUCTOR(SCMakePDF)
ARDO_COMMAND_CONSTRUCTOR(SCRegisterEngine)
ARDO_COMMAND_CONSTRUCTOR(SCUnregisterEngine)
ARDO_COMMAND_CONSTRUCTOR(SCGetSchemaAndContent)
ARDO_COMMAND_CONSTRUCTOR(SCPutDocument)
ARDO_COMMAND_CONSTRUCTOR(SCCreateDocPages)
ARDO_COMMAND_CONSTRUCTOR(SCApplyDocPages)
ARDO_COMMAND_CONSTRUCTOR(SCMakeDocumentPDF)
ARDO_COMMAND_CONSTRUCTOR(SCUploadDocumentPreview)
ARDO_COMMAND_CONSTRUCTOR(SCGetPagePrintPreset)
ARDO_COMMAND_CONSTRUCTOR(SCUndoGetDocuments)
ARDO_COMMAND_CONSTRUCTOR(SCImportContent)
ARDO_COMMAND_CONSTRUCTOR(SCExecuteDynamicQuery)
ARDO_COMMAND_CONSTRUCTOR(SCPlaceEis)
ARDO_COMMAND_CONSTRUCTOR(SCGetEiType)
ARDO_COMMAND_CONSTRUCTOR(SCMakeRelatedEditor)
ARDO_COMMAND_CONSTRUCTOR(SCMergeRelatedInDesignDoc)
ARDO_COMMAND_CONSTRUCTOR(SCApplyPasteDocBoxes)
ARDO_COMMAND_CONSTRUCTOR(SCRegisterDocBoxes)

// Login and logout run without a session; a received request keeps its
// flag as it came.
SCLogin::SCLogin(tws__CRequest* request) : SoapCommand(kCode, request)
{
    CreateParams(kParamCount);
    if (request == nullptr)
        SetSessionNeeded(false);
}

SCLogout::SCLogout(tws__CRequest* request) : SoapCommand(kCode, request)
{
    CreateParams(kParamCount);
    if (request == nullptr)
        SetSessionNeeded(false);
}

void SCLogin::SetClientVersion(int major, int minor, int build)
{
    // The version 5, 10, 77 puts 5 in slot 5, 10 in slot 6 and 77 in slot 7.
    SetIntParam(5, major);
    SetIntParam(6, minor);
    SetIntParam(7, build);
}

// Code 2 ------------------------------------------------------------------------

void SCPutContentFiles::AddContentFile(TwFile* file)
{
    // The file is taken over whether or not the list can grow, so the caller must not delete it
    // afterwards. The delete needs the complete type, hence the include of TwFile.h.
    int position = 0;
    if (tws__array* list = GrowListParam(*this, 2, position))
        list->SetAttachedFile(static_cast<uint64_t>(position), file, "AdjuntoContenido", std::wstring());
    else
        delete file;  // the transfer would have owned it
}

void SCPutContentFiles::AddContentName(const std::wstring& name)
{
    // Names go to slot 3 and files to slot 2, as two lists that grow separately. Nothing here
    // pairs them, so a caller that relies on equal positions has to keep both in step.
    int position = 0;
    if (tws__array* list = GrowListParam(*this, 3, position))
        list->SetString(static_cast<uint64_t>(position), name);
}

// Code 101 ----------------------------------------------------------------------

int SCMakePDF::GetPageCount() const { return GetParamListCount(0); }

bool SCMakePDF::GetPage(int index, SDPagePresetInfo& page) const { return RecordParam(*this, 0, index, page); }

// Code 112 ----------------------------------------------------------------------

namespace {
const unsigned char* BinaryResult(const SoapCommand& command, uint64_t position, int& size)
{
    // Cleared first, so that the early return cannot leave an old length beside a null pointer.
    size = 0;
    const tws__CResponseData* response = command.GetResponse();
    // Unlike ResponseData, which throws, reading treats a missing reply as an absent block.
    if (response == nullptr || response->mData == nullptr)
        return nullptr;
    return response->mData->GetBinary(position, size);
}
}  // namespace

const unsigned char* SCGetSchemaAndContent::GetSchema(int& size) const { return BinaryResult(*this, 0, size); }

const unsigned char* SCGetSchemaAndContent::GetContent(int& size) const { return BinaryResult(*this, 1, size); }

// Code 180 ----------------------------------------------------------------------

void SCPutDocument::SetEditorPackage(TwFile* file) { SetAttachedFileParam(10, file, "EIEditorDoc", L"EIEditorDoc"); }

// Code 202 ----------------------------------------------------------------------

int SCCreateDocPages::GetDocumentId() const { return GetIntParam(0); }
int SCCreateDocPages::GetPageCount() const { return GetParamListCount(1); }
// The pages are in slot 1 because slot 0 holds the document id; code 208 has no such id and keeps
// its pages in slot 0.
bool SCCreateDocPages::GetPage(int index, SoapData& page) const { return RecordParam(*this, 1, index, page); }
int SCCreateDocPages::GetExtraIdCount() const { return GetParamListCount(2); }
// An index past the end gives 0, so loop up to GetExtraIdCount to tell a missing entry from a 0
// that was sent.
int SCCreateDocPages::GetExtraId(int index) const { return ListIntParam(*this, 2, index); }
int SCCreateDocPages::GetImportValueA() const { return GetIntParam(3); }
int SCCreateDocPages::GetImportValueB() const { return GetIntParam(4); }
// The key pages are in slots 5 and 6 here but in slots 2 and 3 for code 208, so the two sets of
// getters cannot be swapped.
int SCCreateDocPages::GetFirstKeyPageId() const { return GetIntParam(5); }
int SCCreateDocPages::GetSecondKeyPageId() const { return GetIntParam(6); }
// Reads as false when the request has no parameters, which leaves the rule off.
bool SCCreateDocPages::GetOrderZeroRule() const { return BoolParam(*this, 7); }

// Code 208 ----------------------------------------------------------------------

int SCApplyDocPages::GetPageCount() const { return GetParamListCount(0); }
bool SCApplyDocPages::GetPage(int index, SoapData& page) const { return RecordParam(*this, 0, index, page); }
int SCApplyDocPages::GetExtraIdCount() const { return GetParamListCount(1); }
int SCApplyDocPages::GetExtraId(int index) const { return ListIntParam(*this, 1, index); }
int SCApplyDocPages::GetFirstKeyPageId() const { return GetIntParam(2); }
int SCApplyDocPages::GetSecondKeyPageId() const { return GetIntParam(3); }

// Code 236 ----------------------------------------------------------------------

int SCMakeDocumentPDF::GetDocumentId() const { return GetIntParam(0); }
int SCMakeDocumentPDF::GetAdjustCount() const { return GetParamListCount(1); }
// Slot 1 here, slot 0 for code 272; the record type is the same.
bool SCMakeDocumentPDF::GetAdjust(int index, SDAdjustEi& pair) const { return RecordParam(*this, 1, index, pair); }
bool SCMakeDocumentPDF::GetMakePdf() const { return BoolParam(*this, 2); }
bool SCMakeDocumentPDF::GetReportOverflow() const { return BoolParam(*this, 3); }
int SCMakeDocumentPDF::GetUserId() const { return GetIntParam(4); }
int SCMakeDocumentPDF::GetOverflowEiCount() const { return GetParamListCount(5); }
int SCMakeDocumentPDF::GetOverflowEiId(int index) const { return ListIntParam(*this, 5, index); }
// Empty when the request has no parameters.
std::wstring SCMakeDocumentPDF::GetEditorFileName() const { return StringParam(*this, 6); }
// Throws when the reply has no data yet, so the reply must be sized before the first result is
// stored; the same holds for AddBoxOverflow.
void SCMakeDocumentPDF::SetPdfFilename(const std::wstring& name) { SetPdfFilenameResult(*this, name); }
void SCMakeDocumentPDF::AddBoxOverflow(SoapData& overflow) { AddBoxOverflowResult(*this, overflow); }

// Code 239 ----------------------------------------------------------------------

void SCUploadDocumentPreview::SetPreviewFile(TwFile* file)
{
    SetAttachedFileParam(0, file, "DocumentPreview", L"DocumentPreview");
}

// Code 272 ----------------------------------------------------------------------

int SCPlaceEis::GetAdjustCount() const { return GetParamListCount(0); }
bool SCPlaceEis::GetAdjust(int index, SDAdjustEi& pair) const { return RecordParam(*this, 0, index, pair); }

// Code 282 ----------------------------------------------------------------------

int SCMakeRelatedEditor::GetDocumentId() const { return GetIntParam(0); }

// Code 285 ----------------------------------------------------------------------

int SCMergeRelatedInDesignDoc::GetDocumentId() const { return GetIntParam(1); }
// Code 285 shares its results with code 236 but not its layout: the file name is in slot 3 instead
// of 6, the PDF flag in 5 instead of 2, the overflow flag in 6 instead of 3 and the element list
// in 7 instead of 5. The user id is in slot 4 for both.
std::wstring SCMergeRelatedInDesignDoc::GetEditorFileName() const { return StringParam(*this, 3); }
int SCMergeRelatedInDesignDoc::GetUserId() const { return GetIntParam(4); }
bool SCMergeRelatedInDesignDoc::GetMakePdf() const { return BoolParam(*this, 5); }
bool SCMergeRelatedInDesignDoc::GetReportOverflow() const { return BoolParam(*this, 6); }
int SCMergeRelatedInDesignDoc::GetOverflowEiCount() const { return GetParamListCount(7); }
int SCMergeRelatedInDesignDoc::GetOverflowEiId(int index) const { return ListIntParam(*this, 7, index); }
// The last of the 9 slots; code 236 has no counterpart.
bool SCMergeRelatedInDesignDoc::GetFailOnOverflow() const { return BoolParam(*this, 8); }
void SCMergeRelatedInDesignDoc::SetPdfFilename(const std::wstring& name) { SetPdfFilenameResult(*this, name); }
void SCMergeRelatedInDesignDoc::AddBoxOverflow(SoapData& overflow) { AddBoxOverflowResult(*this, overflow); }

// Code 293 ----------------------------------------------------------------------

int SCApplyPasteDocBoxes::GetSourceDocumentId() const { return GetIntParam(0); }
int SCApplyPasteDocBoxes::GetTargetDocumentId() const { return GetIntParam(1); }
int SCApplyPasteDocBoxes::GetTargetPageCount() const { return GetParamListCount(2); }
// Gives 0 for an index outside the list, so valid indexes run from 0 to GetTargetPageCount() - 1.
int SCApplyPasteDocBoxes::GetTargetPageId(int index) const { return ListIntParam(*this, 2, index); }
int SCApplyPasteDocBoxes::GetSourcePageCount() const { return GetParamListCount(3); }

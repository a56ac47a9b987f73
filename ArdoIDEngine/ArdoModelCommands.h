#pragma once

// The server commands that only ArdoModel exchanges: its own login and
// preferences, the user's privileges, engine registration, content of
// elements, the engine-side document transfer, and the engine requests the
// server sends (read from the received request; their replies written
// through the response setters).
//
// Each class fixes its code and number of parameter slots. Named setters
// and getters are thin calls of the slot and result operations of
// SoapCommand; slots without a known meaning are set through those
// operations directly.

#include "ArdoModelRecords.h"
#include "SoapCommand.h"

#include <string>

class TwFile;

// Code 2: the content files of an element, inside a transaction the caller
// begins, continues or ends.
class SCPutContentFiles : public SoapCommand {
public:
    static constexpr int kCode = 2;
    static constexpr int kParamCount = 4;
    explicit SCPutContentFiles(tws__CRequest* request = nullptr);

    void SetContentId(int id) { SetIntParam(0, id); }
    void SetContentType(int type) { SetIntParam(1, type); }
    // Appends the file (an attachment of type "AdjuntoContenido" under its
    // own name); the transfer takes it.
    void AddContentFile(TwFile* file);
    void AddContentName(const std::wstring& name);
};

// Code 44: the user's privilege groups, list 0 (looked up by the first
// group context) and list 1 (by the second).
class SCGetUserPrivileges : public SoapCommand {
public:
    static constexpr int kCode = 44;
    static constexpr int kParamCount = 1;
    explicit SCGetUserPrivileges(tws__CRequest* request = nullptr);

    void SetUserId(int userId) { SetIntParam(0, userId); }
    int GetGroupCount(int list) const { return GetResultCount(static_cast<uint64_t>(list)); }
    bool GetGroup(int list, int index, SDPrivilegeGroup& group) const
    {
        return GetResultRecord(static_cast<uint64_t>(list), index, group);
    }
};

// Code 55: the server preferences, positional results.
class SCGetPreferences : public SoapCommand {
public:
    static constexpr int kCode = 55;
    static constexpr int kParamCount = 0;
    explicit SCGetPreferences(tws__CRequest* request = nullptr);
};

// Code 57: deletes objects of one type.
class SCDeleteObjects : public SoapCommand {
public:
    static constexpr int kCode = 57;
    static constexpr int kParamCount = 4;
    explicit SCDeleteObjects(tws__CRequest* request = nullptr);

    void SetObjectType(int type) { SetIntParam(0, type); }  // 6: content element
    void AddObjectId(int id) { AppendIntParam(1, id); }
    void SetDeleteFlag(bool flag) { SetBoolParam(2, flag); }  // the model sends true
};

// Code 58: opens a session, by user id when one is known, else by name and
// password. Needs no session.
class SCLogin : public SoapCommand {
public:
    static constexpr int kCode = 58;
    static constexpr int kParamCount = 9;
    explicit SCLogin(tws__CRequest* request = nullptr);

    void SetClientKind(int kind) { SetIntParam(0, kind); }  // 2 desktop client, 4 engine
    void SetMachineId(const std::wstring& id) { SetStringParam(1, id); }
    void SetUserName(const std::wstring& name) { SetStringParam(2, name); }
    void SetPassword(const std::wstring& password) { SetStringParam(3, password); }
    void SetUserId(int userId) { SetIntParam(4, userId); }
    // 5, 10, 77.
    void SetClientVersion(int major, int minor, int build);

    int GetSessionId() const { return GetIntResult(0); }
    int GetUserId() const { return GetIntResult(1); }
    int GetLoginInt2() const { return GetIntResult(2); }
    std::wstring GetUserFullName() const { return GetStringResult(9); }
    std::wstring GetUserName() const { return GetStringResult(10); }
    int GetAutoSaveMinutes() const { return GetIntResult(11); }
};

// Code 59: closes the session. Needs no session.
class SCLogout : public SoapCommand {
public:
    static constexpr int kCode = 59;
    static constexpr int kParamCount = 1;
    explicit SCLogout(tws__CRequest* request = nullptr);
};

// Code 101 (engine request): makes the PDFs of pages with their presets.
class SCMakePDF : public SoapCommand {
public:
    static constexpr int kCode = 101;
    static constexpr int kParamCount = 1;
    explicit SCMakePDF(tws__CRequest* request = nullptr);

    int GetPageCount() const;
    bool GetPage(int index, SDPagePresetInfo& page) const;
};

// Code 102: registers an engine (mode 0, with its listening host and port)
// or this client as an engine (mode 1); answers the engine id.
class SCRegisterEngine : public SoapCommand {
public:
    static constexpr int kCode = 102;
    static constexpr int kParamCount = 5;
    explicit SCRegisterEngine(tws__CRequest* request = nullptr);

    void SetMode(int mode) { SetIntParam(0, mode); }
    void SetHost(const std::string& host) { SetCStringParam(1, host); }
    void SetPort(int port) { SetIntParam(2, port); }
    int GetEngineId() const { return GetIntResult(0); }
};

// Code 103.
class SCUnregisterEngine : public SoapCommand {
public:
    static constexpr int kCode = 103;
    static constexpr int kParamCount = 1;
    explicit SCUnregisterEngine(tws__CRequest* request = nullptr);

    void SetEngineId(int id) { SetIntParam(0, id); }
};

// Code 112: the schema and content of an object.
class SCGetSchemaAndContent : public SoapCommand {
public:
    static constexpr int kCode = 112;
    static constexpr int kParamCount = 2;
    explicit SCGetSchemaAndContent(tws__CRequest* request = nullptr);

    void SetObjectType(int type) { SetIntParam(0, type); }
    void SetObjectId(int id) { SetIntParam(1, id); }

    // Byte blocks of the reply (null and 0 when absent).
    const unsigned char* GetSchema(int& size) const;
    const unsigned char* GetContent(int& size) const;
    int GetHasSchema() const { return GetIntResult(2); }
    std::wstring GetTitle() const { return GetStringResult(3); }
    // The object's server record.
    bool GetObjectRecord(SoapData& record) const { return GetResultRecordAt(4, record); }
};

// Code 180: puts a document back from the engine.
class SCPutDocument : public SoapCommand {
public:
    static constexpr int kCode = 180;
    static constexpr int kParamCount = 11;
    explicit SCPutDocument(tws__CRequest* request = nullptr);

    void SetInfoDoc(SoapData& infoDoc) { SetRecordParam(0, infoDoc); }
    void AddInfoEI(SoapData& infoEI) { AddRecordParam(1, infoEI); }
    void SetClientKind(int kind) { SetIntParam(3, kind); }
    void AddExtraId(int id) { AppendIntParam(4, id); }
    void SetKeepOpen(bool keepOpen) { SetBoolParam(5, keepOpen); }
    void AddSyncPage(SoapData& page) { AddRecordParam(6, page); }
    void SetFirstPageId(int id) { SetIntParam(7, id); }
    void SetEditorMerge(bool merge) { SetBoolParam(8, merge); }
    void AddBinaryRelation(SoapData& relation) { AddRecordParam(9, relation); }
    // The content package of the document ("EIEditorDoc"); the transfer
    // takes the file.
    void SetEditorPackage(TwFile* file);
};

// Code 202 (engine request): creates a document from page templates or
// adds template pages to one.
class SCCreateDocPages : public SoapCommand {
public:
    static constexpr int kCode = 202;
    static constexpr int kParamCount = 8;
    explicit SCCreateDocPages(tws__CRequest* request = nullptr);

    int GetDocumentId() const;  // 0: a new document
    int GetPageCount() const;
    bool GetPage(int index, SoapData& applyDocPage) const;
    int GetExtraIdCount() const;
    int GetExtraId(int index) const;
    int GetImportValueA() const;
    int GetImportValueB() const;
    int GetFirstKeyPageId() const;
    int GetSecondKeyPageId() const;
    bool GetOrderZeroRule() const;
};

// Code 208 (engine request): applies templates, tags, order and
// advertisements to existing pages.
class SCApplyDocPages : public SoapCommand {
public:
    static constexpr int kCode = 208;
    static constexpr int kParamCount = 4;
    explicit SCApplyDocPages(tws__CRequest* request = nullptr);

    int GetPageCount() const;
    bool GetPage(int index, SoapData& applyDocPage) const;
    int GetExtraIdCount() const;
    int GetExtraId(int index) const;
    int GetFirstKeyPageId() const;
    int GetSecondKeyPageId() const;
};

// Code 236 (engine request): merges the related editor document into an
// InDesign document, optionally makes its PDF, reports overflowing boxes.
class SCMakeDocumentPDF : public SoapCommand {
public:
    static constexpr int kCode = 236;
    static constexpr int kParamCount = 7;
    explicit SCMakeDocumentPDF(tws__CRequest* request = nullptr);

    int GetDocumentId() const;
    int GetAdjustCount() const;
    bool GetAdjust(int index, SDAdjustEi& pair) const;
    bool GetMakePdf() const;
    bool GetReportOverflow() const;
    int GetUserId() const;
    int GetOverflowEiCount() const;
    int GetOverflowEiId(int index) const;
    std::wstring GetEditorFileName() const;

    // The reply: item 0 the PDF file name, item 1 the boxes that overflow.
    // The response must exist and be sized first (AllocateResMembers(2)),
    // else TwSoapException 36 "Response data is null.".
    void SetPdfFilename(const std::wstring& name);
    void AddBoxOverflow(SoapData& overflow);
};

// Code 239: the preview PDF of a document.
class SCUploadDocumentPreview : public SoapCommand {
public:
    static constexpr int kCode = 239;
    static constexpr int kParamCount = 2;
    explicit SCUploadDocumentPreview(tws__CRequest* request = nullptr);

    // Attached as "DocumentPreview"; the transfer takes the file.
    void SetPreviewFile(TwFile* file);
    void SetUserId(int userId) { SetIntParam(1, userId); }
};

// Code 240: the print preset of a page.
class SCGetPagePrintPreset : public SoapCommand {
public:
    static constexpr int kCode = 240;
    static constexpr int kParamCount = 3;
    explicit SCGetPagePrintPreset(tws__CRequest* request = nullptr);

    void SetPageId(int id) { SetIntParam(0, id); }
    int GetPresetId() const { return GetIntResult(0); }
    std::wstring GetPresetName() const { return GetStringResult(1); }
    int GetPresetVersion() const { return GetIntResult(2); }
    std::wstring GetExportText() const { return GetStringResult(5); }
};

// Code 253: undoes the engine's fetch of documents.
class SCUndoGetDocuments : public SoapCommand {
public:
    static constexpr int kCode = 253;
    static constexpr int kParamCount = 5;
    explicit SCUndoGetDocuments(tws__CRequest* request = nullptr);

    void AddEiId(int id) { AppendIntParam(0, id); }
    void SetAnyEditable2(bool value) { SetBoolParam(1, value); }
    void SetAnyEditable(bool value) { SetBoolParam(2, value); }
    void SetClientKind(int kind) { SetIntParam(3, kind); }
    void AddExtraId(int id) { AppendIntParam(4, id); }
};

// Code 258: the content XML of an object (slot 0, a flag, set by the
// caller).
class SCImportContent : public SoapCommand {
public:
    static constexpr int kCode = 258;
    static constexpr int kParamCount = 4;
    explicit SCImportContent(tws__CRequest* request = nullptr);

    void SetObjectId(int id) { SetIntParam(1, id); }
    void SetObjectType(int type) { SetIntParam(2, type); }
    void SetContent(const unsigned char* bytes, int size) { SetBinaryParam(3, bytes, size); }
};

// Code 268: finds objects by query lines; the objects found are the records
// of result list 2.
class SCExecuteDynamicQuery : public SoapCommand {
public:
    static constexpr int kCode = 268;
    static constexpr int kParamCount = 1;
    explicit SCExecuteDynamicQuery(tws__CRequest* request = nullptr);

    void AddQueryLine(SoapData& line) { AddRecordParam(0, line); }
    int GetObjectCount() const { return GetResultCount(2); }
    bool GetObject(int index, SoapData& object) const { return GetResultRecord(2, index, object); }
};

// Code 272 (engine request): re-places content elements.
class SCPlaceEis : public SoapCommand {
public:
    static constexpr int kCode = 272;
    static constexpr int kParamCount = 1;
    explicit SCPlaceEis(tws__CRequest* request = nullptr);

    int GetAdjustCount() const;
    bool GetAdjust(int index, SDAdjustEi& pair) const;
};

// Code 280: the type of a content element (two values).
class SCGetEiType : public SoapCommand {
public:
    static constexpr int kCode = 280;
    static constexpr int kParamCount = 1;
    explicit SCGetEiType(tws__CRequest* request = nullptr);

    void SetEiId(int id) { SetIntParam(0, id); }
};

// Code 282 (engine request): builds the editor document of an InDesign
// document.
class SCMakeRelatedEditor : public SoapCommand {
public:
    static constexpr int kCode = 282;
    static constexpr int kParamCount = 1;
    explicit SCMakeRelatedEditor(tws__CRequest* request = nullptr);

    int GetDocumentId() const;
};

// Code 285 (engine request): merges the editor document back into the
// InDesign document.
class SCMergeRelatedInDesignDoc : public SoapCommand {
public:
    static constexpr int kCode = 285;
    static constexpr int kParamCount = 9;
    explicit SCMergeRelatedInDesignDoc(tws__CRequest* request = nullptr);

    int GetDocumentId() const;
    std::wstring GetEditorFileName() const;
    int GetUserId() const;
    bool GetMakePdf() const;
    bool GetReportOverflow() const;
    int GetOverflowEiCount() const;
    int GetOverflowEiId(int index) const;
    bool GetFailOnOverflow() const;

    // The reply: item 0 the PDF file name, item 1 the boxes that overflow.
    // The response must exist and be sized first (AllocateResMembers(2)),
    // else TwSoapException 36 "Response data is null.".
    void SetPdfFilename(const std::wstring& name);
    void AddBoxOverflow(SoapData& overflow);
};

// Code 293 (engine request): copies the boxes of a source document onto
// pages of a target document.
class SCApplyPasteDocBoxes : public SoapCommand {
public:
    static constexpr int kCode = 293;
    static constexpr int kParamCount = 4;
    explicit SCApplyPasteDocBoxes(tws__CRequest* request = nullptr);

    int GetSourceDocumentId() const;
    int GetTargetDocumentId() const;
    int GetTargetPageCount() const;
    int GetTargetPageId(int index) const;
    int GetSourcePageCount() const;  // only the length of list 3
};

// Code 294: registers copied boxes; the server answers new elements.
class SCRegisterDocBoxes : public SoapCommand {
public:
    static constexpr int kCode = 294;
    static constexpr int kParamCount = 3;
    explicit SCRegisterDocBoxes(tws__CRequest* request = nullptr);

    void AddCreateEI(SoapData& createEI) { AddRecordParam(0, createEI); }
    void SetClientKind(int kind) { SetIntParam(1, kind); }
    void SetDocumentId(int id) { SetIntParam(2, id); }

    int GetCreateEICount() const { return GetResultCount(0); }
    bool GetCreateEI(int index, SoapData& createEI) const { return GetResultRecord(0, index, createEI); }
    bool GetArrayInfoEI(SoapData& arrayInfoEI) const { return GetResultRecordAt(1, arrayInfoEI); }
};

/*
 * The message catalogue of every SOAP namespace the program speaks.
 *
 * This file is the input of the gSOAP generator (soapcpp2), run at build time
 * (soap/CMakeLists.txt); it is not a C++ header to include. Code includes the
 * generated "soapH.h" and the proxy or service headers
 * ("soapDLSSvrProxy.h", "soapDLMiniSSvrService.h", ...).
 *
 * Conventions of the generator: "ns__name" is the XML name "ns:name", a
 * single "_" inside a name is "-" in XML ("m_SoloLectura" is "m-SoloLectura"),
 * a trailing "_" is dropped (the value class "xsd__int_" has the XML type
 * "xsd:int"), "__sizeX" followed by "X" is a repeated element "X", "__item"
 * is the simple content of a wrapper class and "struct soap* soap" is the
 * context that owns an object (never written).
 *
 * The members declared here after the data members are the program's own;
 * they are implemented in soap/*.cpp. Everything is sent in SOAP 1.2,
 * RPC/encoded, with an xsi:type on every typed element (soapcpp2 -2 -t).
 *
 * Services: every operation of a generated service class is a virtual that
 * answers "no such method" unless a derived class overrides it (the library
 * is built with WITH_DEFAULT_VIRTUAL). A program serves an operation by
 * deriving from the service class and overriding the operation and copy().
 */

/* The namespace table: the order of these directives is the order of the
   table's rows after the four standard rows. */
//gsoap tws schema namespace: http://schemas.desk-loom.example/tws.xsd
//gsoap h schema namespace: http://schemas.desk-loom.example/h.xsd

//gsoap nsdl service name: DLSSvr
//gsoap nsdl service namespace: urn:desk-loom
//gsoap nsdl service location: http://editorial-server.desk-loom.example:10351
//gsoap nsdl service style: rpc
//gsoap nsdl service encoding: encoded

//gsoap mdl service name: DLMiniSSvr
//gsoap mdl service namespace: urn:desk-loom-mini
//gsoap mdl service location: http://localhost:10357
//gsoap mdl service style: rpc
//gsoap mdl service encoding: encoded

//gsoap cdl service name: DLClientServer
//gsoap cdl service namespace: urn:desk-loom-client
//gsoap cdl service location: http://localhost:10355
//gsoap cdl service style: rpc
//gsoap cdl service encoding: encoded

//gsoap ide service name: ArdoIDEngine
//gsoap ide service namespace: urn:desk-loom-engine
//gsoap ide service style: rpc
//gsoap ide service encoding: encoded

//gsoap ardoe schema namespace: urn:ardoeditor

/* The program's file object, the stream of an attached file. */
#include "TwFile.h"
extern class TwFile;

/******************************************************************************
 * Primitive types
 ******************************************************************************/

typedef std::wstring xsd__string;
typedef std::string xsd__cstring;
typedef std::string xsd__dateTime "[-+]?\\d{4,}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[-+]\\d{2}:\\d{2})?";
typedef std::string xsd__date "[-+]?\\d{4,}-\\d{2}-\\d{2}(Z|[-+]\\d{2}:\\d{2})?";
typedef std::string xsd__time "\\d{2}:\\d{2}:\\d{2}(Z|[-+]\\d{2}:\\d{2})?";

class mdl__Command_Response;
class nsdl__Command_Response;

/******************************************************************************
 * Polymorphic values
 ******************************************************************************/

/* A byte block, written as base64 text (never as an attachment). Bytes that
   the program gives a block without owning context come from malloc. */
class xsd__base64Binary {
public:
    unsigned char* __ptr;
    int __size;
    struct soap* soap;
    xsd__base64Binary();
    virtual ~xsd__base64Binary();
};

/* The base of every value of a tws:array. */
class xsd__anyType {
public:
    struct soap* soap;
    xsd__anyType();
    virtual ~xsd__anyType();
    /* A copy of the same class and value: in `context` (which then owns
       it) or, without one, made with new for the caller. Null when memory
       runs out. */
    virtual xsd__anyType* Clone(struct soap* context) const;
    /* The value as wide text (empty for values without text). */
    virtual std::wstring ToString() const;
    /* True only for the placeholder tws__empty. */
    virtual bool IsEmpty() const;
};

class xsd__anySimpleType : public xsd__anyType {
public:
    xsd__anySimpleType();
};

class xsd__string_ : public xsd__anySimpleType {
public:
    xsd__string __item;
    xsd__string_();
    xsd__string_(const std::wstring& value);
    virtual xsd__anyType* Clone(struct soap* context) const;
    virtual std::wstring ToString() const;
    /* Replaces the value by UTF-8 text, decoded. */
    void SetUTF8(const std::string& text);
};

class xsd__cstring_ : public xsd__anySimpleType {
public:
    xsd__cstring __item;
    xsd__cstring_();
    xsd__cstring_(const std::string& value);
    virtual xsd__anyType* Clone(struct soap* context) const;
    virtual std::wstring ToString() const;
};

class xsd__double_ : public xsd__anySimpleType {
public:
    double __item;
    xsd__double_();
    xsd__double_(double value);
    virtual xsd__anyType* Clone(struct soap* context) const;
    virtual std::wstring ToString() const;
};

class xsd__float_ : public xsd__anySimpleType {
public:
    float __item;
    xsd__float_();
    xsd__float_(float value);
    virtual xsd__anyType* Clone(struct soap* context) const;
    virtual std::wstring ToString() const;
};

class xsd__int_ : public xsd__anySimpleType {
public:
    int __item;
    xsd__int_();
    xsd__int_(int value);
    virtual xsd__anyType* Clone(struct soap* context) const;
    virtual std::wstring ToString() const;
};

class xsd__boolean_ : public xsd__anySimpleType {
public:
    bool __item;
    xsd__boolean_();
    xsd__boolean_(bool value);
    virtual xsd__anyType* Clone(struct soap* context) const;
    virtual std::wstring ToString() const;
};

class xsd__dateTime_ : public xsd__anySimpleType {
public:
    xsd__dateTime __item;
    xsd__dateTime_();
    virtual xsd__anyType* Clone(struct soap* context) const;
    virtual std::wstring ToString() const;
};

class xsd__base64Binary_ : public xsd__anyType {
public:
    xsd__base64Binary __item;
    xsd__base64Binary_();
    virtual xsd__anyType* Clone(struct soap* context) const;
    /* Copies `length` bytes into the value (in the inner block's owning
       context, else on the C heap), releasing a block the value held. */
    void SetData(const unsigned char* bytes, int length);
};

class xsd__date_ : public xsd__anySimpleType {
public:
    xsd__date __item;
    xsd__date_();
    xsd__date_(const std::string& value);
    virtual xsd__anyType* Clone(struct soap* context) const;
    virtual std::wstring ToString() const;
};

class xsd__time_ : public xsd__anySimpleType {
public:
    xsd__time __item;
    xsd__time_();
    virtual xsd__anyType* Clone(struct soap* context) const;
    virtual std::wstring ToString() const;
};

/* Stands in an array position that holds no value. */
class tws__empty : public xsd__anyType {
public:
    tws__empty();
    virtual xsd__anyType* Clone(struct soap* context) const;
    virtual bool IsEmpty() const;
};

/******************************************************************************
 * The generic command envelope
 ******************************************************************************/

/* The attachment of a tws__attachedDataFile: with a type (or an id) it
   travels as a DIME attachment whose bytes the streaming callbacks read from
   the stream handle in __ptr (a TwFile); without, as base64 of __size bytes
   at __ptr. The type and options blocks of an object without owning context
   come from malloc. */
class tws__Data {
public:
    unsigned char* __ptr;
    int __size;
    char* id;
    char* type;
    char* options;
    struct soap* soap;
    tws__Data();
    virtual ~tws__Data();
};

/* A file that travels with a command. */
class tws__attachedDataFile : public xsd__anyType {
public:
    tws__Data* file;
    xsd__string mName;
    xsd__string mSrcFilePath;
    bool mDeleteOnClose;
    xsd__cstring mFileType;
    tws__attachedDataFile();
    virtual ~tws__attachedDataFile();
    virtual xsd__anyType* Clone(struct soap* context) const;
    void EnsureData();
    /* The data's stream handle (a TwFile, owned by the transfer). */
    void SetStream(void* handle);
    void SetSize(int size);
    void SetName(const std::wstring& name);
    void SetDataType(const std::string& type);
    /* Rebuilds the DIME option "name:size" from the name and the size. */
    void UpdateOptions();
};

/* The positional list of values of every command. */
class tws__array : public xsd__anyType {
public:
    int __sizeitem;
    xsd__anyType** item;
    tws__array();
    virtual ~tws__array();
    virtual xsd__anyType* Clone(struct soap* context) const;
    /* The address of the item pointer at `index` (not checked). */
    virtual xsd__anyType** GetItemSlot(int index);
    /* Appends the value itself when it belongs to the array's context,
       else a clone of it (the caller keeps what it passed). */
    void Add(xsd__anyType* value);
    /* Sets the count: keeps the first items, releases those beyond it, new
       positions are null. */
    void Resize(int count);
    /* Puts a tws__empty in every null position. */
    void FillEmpty();

    /* Typed access by position (soap/Commands/TwsArrayAccess.cpp). A getter
       answers the value of an item of exactly its kind; out of range, empty
       or of another kind it answers 0, false, 0.0, empty text or null.
       Setters replace an item of another kind, make new items in the
       array's context (on the heap without one) and do nothing at a
       position not below the count. */
    xsd__anyType* GetItem(ULONG64 position) const;
    int GetInt(ULONG64 position) const;
    bool GetBool(ULONG64 position) const;
    double GetDouble(ULONG64 position) const;
    std::wstring GetString(ULONG64 position) const;
    std::string GetCString(ULONG64 position) const;
    std::string GetDateTime(ULONG64 position) const;
    std::string GetDate(ULONG64 position) const;
    /* The nested array itself (not a copy). */
    tws__array* GetArray(ULONG64 position) const;
    tws__attachedDataFile* GetAttachedFile(ULONG64 position) const;
    /* The attached file's name reduced to a plain file name (no folders). */
    std::wstring GetAttachedFileName(ULONG64 position) const;
    /* The bytes of a base64 item and their number in `size`. */
    const unsigned char* GetBinary(ULONG64 position, int& size) const;
    void SetInt(ULONG64 position, int value);
    void SetBool(ULONG64 position, bool value);
    void SetDouble(ULONG64 position, double value);
    void SetFloat(ULONG64 position, float value);
    void SetString(ULONG64 position, const std::wstring& value);
    void SetCString(ULONG64 position, const std::string& value);
    void SetDate(ULONG64 position, const std::string& value);
    /* A copy of the bytes. */
    void SetBinary(ULONG64 position, const unsigned char* bytes, int size);
    /* A file sent as an attachment of the given type under `name` (the
       file's own name when empty); the transfer owns the file from here. */
    void SetAttachedFile(ULONG64 position, TwFile* file, const std::string& type, const std::wstring& name);
    /* The array itself when it lives in this array's context, else a copy. */
    void SetArray(ULONG64 position, tws__array* array);
    /* A copy of any value. */
    void SetValue(ULONG64 position, const xsd__anyType* value);
    /* The nested array at the position, made (replacing another item) when
       there is none; null when the position is not below the count. */
    tws__array* GetOrCreateArray(ULONG64 position);
    /* Appends an int to the nested array at the position. */
    void AppendIntToList(ULONG64 position, int value);
};

/* The request of every server command. */
class tws__CRequest {
public:
    struct soap* soap;
    int mIdSesion;
    int mIdUsuario;
    int mCommandType;
    int mTransaction;
    int mTransactionId;
    tws__array* mParams;
    tws__array* mExtraData;
    bool mSessionNeeded;
    bool mIsQueued;
    int mQueuedCommandId;
    bool mNonOwnedTransaction;
    xsd__string_* mClientVersion;
    tws__CRequest();
    virtual ~tws__CRequest();
    /* The target takes heap clones of the source's arrays and version and
       no owning context. */
    tws__CRequest& operator=(const tws__CRequest& other);
    void SetClientVersion(const std::string& version);
};

/* The reply of every server command. */
class tws__CResponseData {
public:
    struct soap* soap;
    int mCommandType;
    int mCommandId;
    int mRunStatus;
    int mTransactionId;
    tws__array* mData;
    tws__array* mUpdateGroup;
    tws__array* mError;
    tws__array* mWarnings;
    tws__array* mInfo;
    tws__array* mStatus;
    bool mHasQueuedCommands;
    tws__CResponseData();
    virtual ~tws__CResponseData();
    /* The target takes clones of the source's arrays in its own owning
       context (on the heap without one). */
    tws__CResponseData& operator=(const tws__CResponseData& other);
};

/* Asks for the reply of a queued command. */
class tws__CResponseRequest {
public:
    struct soap* soap;
    int mIdSesion;
    int mIdUsuario;
    int mCommandId;
    tws__CResponseRequest();
};

/* Asks for the status of a queued command. */
class tws__CStatusRequest {
public:
    struct soap* soap;
    int mIdSesion;
    int mIdUsuario;
    int mCommandToken;
    int mTimeout;
    tws__CStatusRequest();
};

/******************************************************************************
 * The SOAP header of the requests to the editorial server
 ******************************************************************************/

struct SOAP_ENV__Header {
    unsigned int h__sessionid;
    bool h__compresedResponse;
    unsigned int h__userId;
};

/******************************************************************************
 * The editorial server (urn:desk-loom)
 ******************************************************************************/

class nsdl__Info {
public:
    int m_Codigo;
    xsd__string m_Descripcion;
    struct soap* soap;
};

class nsdl__Command_Request {
public:
    int m_nIDSesion;
    int m_nIDUsuario;
    struct soap* soap;
    nsdl__Command_Request();
    virtual ~nsdl__Command_Request();
    /* The request's handler: none here (null). */
    virtual nsdl__Command_Response* Execute();
};

class nsdl__Command_Response {
public:
    nsdl__Info* m_Error;
    int __sizem_Warnings;
    nsdl__Info** m_Warnings;
    int __sizem_Informacion;
    nsdl__Info** m_Informacion;
    tws__array* m_UpdateGroup;
    struct soap* soap;
    nsdl__Command_Response();
    virtual ~nsdl__Command_Response();
    virtual void Execute();
    void ResizeWarnings(int count);
    void ResizeInformacion(int count);
};

class nsdl__DownloadUpdateRes {
public:
    tws__attachedDataFile* mApplication;
    tws__attachedDataFile* mPlugins;
    tws__attachedDataFile* mHelpExtension;
    int mInDesignVersion;
};

struct nsdl__ExecCommandResponse { tws__CResponseData* data; };
struct nsdl__SendCommandResponse { tws__CResponseData* data; };
struct nsdl__BeginCommandResponse { tws__CResponseData* data; int commandToken; };
struct nsdl__GetCommandStatusResponse { tws__CResponseData* data; };
/* The leading underscore: written as "response", read from the first child
   whatever its name (so is the command of "nsdl:Command" and "mdl:Command"). */
struct nsdl__Response { nsdl__Command_Response* _response; };
struct nsdl__clientConnectResponse { int sessionId; };
struct nsdl__messageReadyResponse { };
struct nsdl__testConnectionResponse { int value; };
struct nsdl__messageCheckinResponse { };
struct nsdl__notifyPublicityResponse { };
struct nsdl__notifyKillUserResponse { };

int nsdl__ExecCommand(tws__CRequest* command, struct nsdl__ExecCommandResponse& response);
int nsdl__SendCommand(tws__CRequest* command, struct nsdl__SendCommandResponse& response);
int nsdl__BeginCommand(tws__CRequest* command, struct nsdl__BeginCommandResponse& response);
int nsdl__GetCommandStatus(tws__CStatusRequest* commandInfo, struct nsdl__GetCommandStatusResponse& response);
int nsdl__GetCommandResponse(tws__CResponseRequest* command, struct nsdl__ExecCommandResponse& response);
int nsdl__Command(nsdl__Command_Request* _command, struct nsdl__Response& response);
int nsdl__Control(int cmd, int value, int& res);
int nsdl__DownloadUpdate(int typeApp, nsdl__DownloadUpdateRes& response);
int nsdl__DownloadArdoUpdate(int typeApp, nsdl__DownloadUpdateRes& response);
int nsdl__clientConnect(int sessionId, struct nsdl__clientConnectResponse& response);
int nsdl__messageReady(struct nsdl__messageReadyResponse* response);
int nsdl__testConnection(struct nsdl__testConnectionResponse& response);
int nsdl__messageCheckin(int servDocId, struct nsdl__messageCheckinResponse* response);
int nsdl__notifyPublicity(int servInstPubID, bool resetNotify, struct nsdl__notifyPublicityResponse* response);
int nsdl__notifyKillUser(int userId, struct nsdl__notifyKillUserResponse* response);

/******************************************************************************
 * The mini server (urn:desk-loom-mini)
 ******************************************************************************/

class mdl__Info {
public:
    int m_Codigo;
    xsd__string m_Descripcion;
};

class mdl__Command_Response {
public:
    mdl__Info* m_Error;
    int __sizem_Warnings;
    mdl__Info** m_Warnings;
    int __sizem_Informacion;
    mdl__Info** m_Informacion;
    struct soap* soap;
    mdl__Command_Response();
    virtual ~mdl__Command_Response();
    /* Stores "m-Error" with the code and text of a failed order. */
    void SetResult(int code, const std::wstring& text);
    void ResizeWarnings(int count);
    void ResizeInformacion(int count);
};

/* The base of every request; its Execute answers nothing (null). Each
   concrete request's Execute runs the handler that the mini server
   installed for its class (soap/MiniRequestHandlers.h). */
class mdl__Command_Request {
public:
    struct soap* soap;
    mdl__Command_Request();
    virtual ~mdl__Command_Request();
    virtual mdl__Command_Response* Execute();
};

class mdl__RetirarPagina_Request : public mdl__Command_Request {
public:
    bool m_SoloLectura;
    bool m_CheckoutLayout;
    bool m_CheckoutContent;
    bool m_AllEis;
    int m_StageId;
    int __sizem_Paginas;
    int* m_Paginas;
    int __sizem_Eis;
    int* m_Eis;
    mdl__RetirarPagina_Request();
    virtual ~mdl__RetirarPagina_Request();
    virtual mdl__Command_Response* Execute();
};

class mdl__RetirarPagina_Response : public mdl__Command_Response {
public:
    int m_nSuccess;
    LONG64 m_Hwnd;
    mdl__RetirarPagina_Response();
};

class mdl__CheckoutDocStyles_Request : public mdl__Command_Request {
public:
    bool m_SoloLectura;
    int __sizem_Documents;
    int* m_Documents;
    mdl__CheckoutDocStyles_Request();
    virtual ~mdl__CheckoutDocStyles_Request();
    virtual mdl__Command_Response* Execute();
};

class mdl__CheckoutDocStyles_Response : public mdl__Command_Response {
public:
    int m_nSuccess;
    int m_Hwnd;
    mdl__CheckoutDocStyles_Response();
};

class mdl__DepositarPagina_Request : public mdl__Command_Request {
public:
    int m_IDPag;
    bool m_CheckoutLayout;
    bool m_CheckoutContent;
    bool m_Revision;
    int __sizem_Paginas;
    int* m_Paginas;
    mdl__DepositarPagina_Request();
    virtual ~mdl__DepositarPagina_Request();
    virtual mdl__Command_Response* Execute();
};

class mdl__DepositarPagina_Response : public mdl__Command_Response {
public:
    int m_nSuccess;
    int m_Hwnd;
    mdl__DepositarPagina_Response();
};

class mdl__AreYouReady_Request : public mdl__Command_Request {
public:
    mdl__AreYouReady_Request();
    virtual mdl__Command_Response* Execute();
};

class mdl__AreYouReady_Response : public mdl__Command_Response {
public:
    bool m_bReady;
    LONG64 m_Hwnd;
    mdl__AreYouReady_Response();
};

class mdl__GetInfoCurDoc_Request : public mdl__Command_Request {
public:
    mdl__GetInfoCurDoc_Request();
    virtual mdl__Command_Response* Execute();
};

class mdl__GetInfoCurDoc_Response : public mdl__Command_Response {
public:
    xsd__string m_NombreDoc;
    int m_NumPaginas;
    mdl__GetInfoCurDoc_Response();
};

class mdl__InfoImportDoc {
public:
    int m_NumPagDoc;
    int m_idPagina;
    int m_idDocument;
    int m_PosInsert;
    int m_nNumFolio;
    int m_nNumTintas;
    int m_nModulosH;
    int m_nModulosV;
    int m_nMedianilH;
    int m_nMedianilV;
    struct soap* soap;
    mdl__InfoImportDoc();
    virtual ~mdl__InfoImportDoc();
};

class mdl__ImportDocument_Request : public mdl__Command_Request {
public:
    xsd__string m_NombreDoc;
    int m_idInstPub;
    int mIdObjFunc;
    bool m_asTemplate;
    bool m_createArdoEditorDocument;
    int __sizem_InfoImportDoc;
    mdl__InfoImportDoc** m_InfoImportDoc;
    mdl__ImportDocument_Request();
    virtual ~mdl__ImportDocument_Request();
    virtual mdl__Command_Response* Execute();
    void ResizeInfoImportDoc(int count);
};

class mdl__ImportDocument_Response : public mdl__Command_Response {
public:
    mdl__ImportDocument_Response();
};

class mdl__InfoShowVersionDoc {
public:
    int m_IdDocumento;
    int m_VersionDocumento;
    bool m_LocalDocumento;
    xsd__string m_filename;
    struct soap* soap;
    mdl__InfoShowVersionDoc();
    virtual ~mdl__InfoShowVersionDoc();
};

class mdl__ShowDocumentVersion_Request : public mdl__Command_Request {
public:
    int __sizem_InfoShowVersionDoc;
    mdl__InfoShowVersionDoc** m_InfoShowVersionDoc;
    mdl__ShowDocumentVersion_Request();
    virtual ~mdl__ShowDocumentVersion_Request();
    virtual mdl__Command_Response* Execute();
    void ResizeInfoShowVersionDoc(int count);
};

class mdl__ShowDocumentVersion_Response : public mdl__Command_Response {
public:
    mdl__ShowDocumentVersion_Response();
};

class mdl__LoginInDesignUserID_Response : public mdl__Command_Response {
public:
    int mUserID;
    mdl__LoginInDesignUserID_Response();
};

class mdl__ClientCloseSession_Request : public mdl__Command_Request {
public:
    mdl__ClientCloseSession_Request();
    virtual mdl__Command_Response* Execute();
};

class mdl__ClientCloseSession_Response : public mdl__Command_Response {
public:
    mdl__ClientCloseSession_Response();
};

class mdl__InfoBookInDesign {
public:
    int m_DocumentId;
    int __sizem_Pages;
    int* m_Pages;
    struct soap* soap;
    mdl__InfoBookInDesign();
    virtual ~mdl__InfoBookInDesign();
};

class mdl__BookInDesign_Request : public mdl__Command_Request {
public:
    xsd__string m_filename;
    int __sizem_InfoBookInDesign;
    mdl__InfoBookInDesign** m_InfoBookInDesign;
    mdl__BookInDesign_Request();
    virtual ~mdl__BookInDesign_Request();
    virtual mdl__Command_Response* Execute();
};

class mdl__BookInDesign_Response : public mdl__Command_Response {
public:
    int m_nSuccess;
    LONG64 m_Hwnd;
    mdl__BookInDesign_Response();
};

struct mdl__Response { mdl__Command_Response* response; };
struct mdl__dummy { };

int mdl__Command(mdl__Command_Request* _command, struct mdl__Response& response);
int mdl__InicioCliente(struct mdl__dummy& response);
int mdl__LoginInDesignUserID(mdl__LoginInDesignUserID_Response& response);

/******************************************************************************
 * The desktop client's session (urn:desk-loom-client)
 ******************************************************************************/

class cdl__DatosSesion_Response {
public:
    int m_nSesionID;
    int m_nIDUsuario;
    xsd__string m_sUsuario;
    int m_nActionCheckin;
};

int cdl__GetDatosSesion(cdl__DatosSesion_Response& response);

/******************************************************************************
 * The engine (urn:desk-loom-engine)
 ******************************************************************************/

struct ide__EngineExecCommandResponse { tws__CResponseData* data; };

int ide__EngineExecCommand(tws__CRequest* command, struct ide__EngineExecCommandResponse& response);

/******************************************************************************
 * The editor (urn:ardoeditor): messages only, no proxy or service
 ******************************************************************************/

struct ardoe__AreYouReady { };
struct ardoe__AreYouReadyResponse { bool mReady; LONG64 mHwnd; };
struct ardoe__EditorExecCommand { tws__CRequest* command; };
struct ardoe__EditorExecCommandResponse { tws__CResponseData* data; };

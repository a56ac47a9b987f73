// The editorial server's proxy against the stand-in editorial server on a
// loopback port: the wire, faults, the other operations, and files streamed
// both ways.

#include <algorithm>
#include "ArdoClientConfig.h"
#include "EditorialPeer.h"
#include "SoapAttachments.h"
#include "SoapConnection.h"
#include "SoapMemory.h"
#include "TestSupport.h"
#include "TwFile.h"
#include "TwUTF8Conv.h"
#include "TwUserProfile.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <arpa/inet.h>
#include <csignal>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>

namespace {

namespace fs = boost::filesystem;
using ardopeer::CannedReply;
using ardopeer::PeerFile;

// The HTTP header lines of the responses a proxy reads.
class ResponseHeaders {
public:
    // Keeps the header parser that gSOAP had installed, because Record replaces it and must still
    // hand every line on. Declare the object after its proxy, so that it goes first, and make the
    // calls while it exists.
    explicit ResponseHeaders(struct soap& soap) : fParse(soap.fparsehdr)
    {
        // The hook is a plain function pointer, so Record finds its object through this static.
        // Hence one ResponseHeaders may be in use at a time.
        sCurrent = this;
        soap.fparsehdr = Record;
    }
    ~ResponseHeaders() { sCurrent = nullptr; }
    // Keyed by lower-case name. A later reply overwrites the value of the same name, and looking
    // up a name that was not seen with [] gives an empty string, which fails the comparison
    // instead of throwing.
    std::map<std::string, std::string> lines;

private:
    // Notes the line, then returns the result of the saved parser. Without that second step gSOAP
    // would not learn the length, the encoding or the chunking of the reply and could not read its
    // body.
    static int Record(struct soap* soap, const char* key, const char* value)
    {
        std::string name(key);
        // HTTP header names are case-insensitive, so lower case lets a test look them up whatever
        // the server wrote. The lambda takes an unsigned char because tolower is undefined for
        // negative values.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        sCurrent->lines[name] = value;
        return sCurrent->fParse(soap, key, value);
    }
    static inline ResponseHeaders* sCurrent = nullptr;
    int (*fParse)(struct soap*, const char*, const char*);
};

void WriteBytes(const std::string& path, size_t size, unsigned seed)
{
    // The standard fixes the sequence of mt19937, so one seed gives the same file on each run.
    // Each byte is the low eight bits of one number; such content hardly compresses and shows any
    // lost or swapped block.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    ardotest::WriteFile(path, bytes);
}

std::vector<std::string> Names(const std::string& folder)
{
    // Folder order is up to the file system, so the names are sorted to be compared with literal
    // lists, which must be in sorted order too.
    std::vector<std::string> names = ardotest::ListFolder(folder);
    std::sort(names.begin(), names.end());
    return names;
}

std::wstring Wide(const std::string& text) { return TwUTF8Conv::Wide(text); }

// Sends raw bytes to a loopback port and reads the answer to its end.
std::string Exchange(int port, const std::string& request)
{
    const int socketFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // With a limit of five seconds, a server that neither answers nor closes makes recv fail and
    // the loop end with what has arrived, instead of hanging the test.
    timeval timeout{5, 0};
    setsockopt(socketFd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    std::string answer;
    // A failed connect or a partly sent request leaves the answer empty, which the caller's checks
    // then report. MSG_NOSIGNAL turns a write to a closed connection into an error rather than a
    // SIGPIPE that would kill the test program.
    if (connect(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        send(socketFd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        // Ends on 0, when the server has closed, and on a negative result, an error or the
        // timeout. It looks for no length, so the request has to be one after which the server
        // closes.
        for (ssize_t n; (n = recv(socketFd, buffer, sizeof(buffer), 0)) > 0;)
            answer.append(buffer, static_cast<size_t>(n));
    }
    close(socketFd);
    return answer;
}

// A reply whose data holds an int and a text, and an error pair.
std::shared_ptr<tws__CResponseData> SampleData()
{
    auto data = std::make_shared<tws__CResponseData>();
    data->mCommandType = 120;
    data->mData = new tws__array;
    // Resize makes the slots before GetItemSlot hands them out. The text has a letter outside
    // ASCII (U+00F6, two bytes in UTF-8), so a wrong conversion on either side changes it.
    data->mData->Resize(2);
    *data->mData->GetItemSlot(0) = new xsd__int_(5);
    *data->mData->GetItemSlot(1) = new xsd__string_(L"d\u00f6ne");
    data->mInfo = new tws__array;
    data->mInfo->Resize(2);
    *data->mInfo->GetItemSlot(0) = new xsd__int_(3);
    *data->mInfo->GetItemSlot(1) = new xsd__string_(L"note");
    return data;
}

// Gives each test its own temporary folder and its own running peer, so recorded requests and
// received files start from nothing. The peer's canned replies are chosen by command type; a test
// sets them before its call.
class LoopbackTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The uploads folder is deliberately left to the tests that need it:
        // ReceivedFilesStayInsideTheTargetFolder expects nothing but its source file and the
        // target in the temporary folder. A failed Start is fatal here, so the test body is then
        // skipped.
        fs::create_directories(fTarget);
        ASSERT_TRUE(fPeer.Start());
    }

    // Sends a command without parameters.
    static int Exec(DLSSvrProxy& proxy, int commandType, nsdl__ExecCommandResponse& response)
    {
        // The request lives just for this call, while the response is filled with objects
        // belonging to the proxy. Read them before the proxy is destroyed or its destroy() is
        // called.
        tws__CRequest request;
        request.mCommandType = commandType;
        return proxy.ExecCommand(&request, response);
    }

    // A command carrying `file` (an attached file) as its only parameter.
    static void Attach(tws__CRequest& request, const std::string& path, const std::wstring& name, int size)
    {
        request.mParams = new tws__array;
        request.mParams->Resize(1);
        auto* file = new tws__attachedDataFile;
        file->SetDataType("application/octet-stream");
        // A file that cannot be opened is not reported here; the error comes out of ExecCommand,
        // when the attachment is sent.
        file->SetStream(new TwFile(Wide(path), TwFile::kReadMode, false));
        file->SetName(name);
        // The size is announced as given and not taken from the file, which lets
        // BrokenUploadLeavesNoFileAtThePeer promise more than there is.
        file->SetSize(size);
        *request.mParams->GetItemSlot(0) = file;
    }

    // The order of these members matters: the two paths are built from fTemp and the peer from
    // fUploads. Destruction runs backwards, so the peer goes before the folder it writes to.
    ardotest::TempDir fTemp{"soap-loopback"};
    std::string fTarget = fTemp / "target";
    std::string fUploads = fTemp / "uploads";
    ardopeer::EditorialPeer fPeer{Wide(fUploads)};
};

// Checks one exchange from both ends: the reply as the proxy decoded it, and the request as the
// peer recorded it.
TEST_F(LoopbackTest, ExecCommandCarriesTheHeaderDeflatedAndChunked)
{
    fs::create_directories(fUploads);
    fPeer.SetReply(120, CannedReply{SampleData(), {}, {}});
    DLSSvrProxyConnect proxy(L"127.0.0.1", fPeer.Port());
    EXPECT_EQ(fPeer.Endpoint(), proxy.GetEndpoint());
    // Hooks into the proxy's context, so it covers both calls of the loop below.
    ResponseHeaders responses(proxy);
    // A second call on the same proxy shows that compression, chunking and the session header
    // survive destroy() and do not work for the first request alone.
    for (unsigned call = 1; call <= 2; ++call) {
        SCOPED_TRACE(call);
        proxy.soap_header(31, true, 7);  // a server call sets it before every request
        tws__CRequest request;
        request.mIdSesion = 31;
        request.mCommandType = 120;
        request.SetClientVersion("5.10.77");
        nsdl__ExecCommandResponse response;
        ASSERT_EQ(SOAP_OK, proxy.ExecCommand(&request, response));
        ASSERT_NE(nullptr, response.data);
        EXPECT_EQ(120, response.data->mCommandType);
        ASSERT_EQ(2, response.data->mData->__sizeitem);
        EXPECT_EQ(L"5", response.data->mData->item[0]->ToString());
        EXPECT_EQ(L"d\u00f6ne", response.data->mData->item[1]->ToString());
        EXPECT_EQ(L"note", response.data->mInfo->item[1]->ToString());
        // The decoded reply belongs to the proxy's context, which is why all reads of it stand
        // before destroy().
        EXPECT_EQ(&proxy, response.data->soap);
        // The reply came compressed and chunked.
        EXPECT_EQ("deflate", responses.lines["content-encoding"]);
        EXPECT_EQ("chunked", responses.lines["transfer-encoding"]);
        // Frees the decoded reply; response.data must not be used after this. The peer's record,
        // examined next, does not depend on it.
        proxy.destroy();

        ASSERT_EQ(call, fPeer.Requests().size());
        const ardopeer::RecordedRequest seen = fPeer.Requests().back();
        EXPECT_EQ("ExecCommand", seen.operation);
        EXPECT_EQ("deflate", seen.httpHeaders.at("content-encoding"));
        EXPECT_EQ("chunked", seen.httpHeaders.at("transfer-encoding"));
        // A search and not a comparison, because the header may list further encodings beside
        // deflate.
        EXPECT_NE(std::string::npos, seen.httpHeaders.at("accept-encoding").find("deflate"));
        EXPECT_EQ("application/soap+xml; charset=utf-8", seen.httpHeaders.at("content-type"));
        // SOAP 1.2 has its own media type, checked above, and no SOAPAction header; that header
        // belongs to SOAP 1.1.
        EXPECT_EQ(0u, seen.httpHeaders.count("soapaction"));
        EXPECT_EQ(2, seen.soapVersion);
        ASSERT_TRUE(seen.hasHeader);
        EXPECT_EQ(31u, seen.header.h__sessionid);
        EXPECT_TRUE(seen.header.h__compresedResponse);
        EXPECT_EQ(7u, seen.header.h__userId);
        // The raw text pins the order of the elements and their xsi:type attributes, which the
        // decoded values above cannot show.
        EXPECT_NE(std::string::npos, seen.message.find("<SOAP-ENV:Header><h:sessionid xsi:type=\"xsd:unsignedInt\">31"
                                                       "</h:sessionid><h:compresedResponse xsi:type=\"xsd:boolean\">"
                                                       "true</h:compresedResponse><h:userId xsi:type=\"xsd:unsignedInt\">"
                                                       "7</h:userId></SOAP-ENV:Header>"))
            << seen.message;
        ASSERT_NE(nullptr, seen.command);
        EXPECT_EQ(120, seen.command->mCommandType);
        EXPECT_EQ(L"5.10.77", seen.command->mClientVersion->ToString());
    }
}

// No reply is set for 999, so the peer answers with a result that repeats the command type and
// carries no error. Other tests rely on this when any successful answer will do.
TEST_F(LoopbackTest, UnregisteredCommandGetsAnEmptyReply)
{
    DLSSvrProxyConnect proxy(L"127.0.0.1", fPeer.Port());
    nsdl__ExecCommandResponse response;
    ASSERT_EQ(SOAP_OK, Exec(proxy, 999, response));
    ASSERT_NE(nullptr, response.data);
    EXPECT_EQ(999, response.data->mCommandType);
    EXPECT_EQ(nullptr, response.data->mError);
}

TEST_F(LoopbackTest, FaultReplyGivesAnErrorWithItsReason)
{
    // The side blamed by the fault decides the error code: a sender fault gives SOAP_CLI_FAULT,
    // any other SOAP_SVR_FAULT.
    struct Case {
        bool sender;
        int error;
    } cases[] = {{false, SOAP_SVR_FAULT}, {true, SOAP_CLI_FAULT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sender);
        // Setting a reply for 121 again replaces the one of the previous case. The proxy is new in
        // each case, so no fault text can be left over from the first.
        fPeer.SetReply(121, CannedReply{nullptr, {}, ardopeer::PeerFault{c.sender, "Session expired", "<code>9</code>"}});
        DLSSvrProxyConnect proxy(L"127.0.0.1", fPeer.Port());
        proxy.soap_header(1, true, 2);
        tws__CRequest request;
        request.mCommandType = 121;
        nsdl__ExecCommandResponse response;
        EXPECT_EQ(c.error, proxy.ExecCommand(&request, response));
        EXPECT_EQ(nullptr, response.data);
        ASSERT_NE(nullptr, proxy.soap_fault());
        ASSERT_NE(nullptr, proxy.soap_fault_string());
        EXPECT_STREQ("Session expired", proxy.soap_fault_string());
        ASSERT_NE(nullptr, proxy.soap_fault_detail());
        // Looks for the content of the detail element and leaves open how its markup is written.
        EXPECT_NE(nullptr, std::strstr(proxy.soap_fault_detail(), "9"));
        char text[1024];
        EXPECT_NE(nullptr, std::strstr(proxy.soap_sprint_fault(text, sizeof(text)), "Session expired"));
    }
}

TEST_F(LoopbackTest, TheOtherOperations)
{
    // Plain chunked transfer without compression in either direction, and no call of soap_header,
    // unlike the ExecCommand tests.
    DLSSvrProxy proxy(SOAP_IO_CHUNK, SOAP_IO_CHUNK);
    const std::string endpoint = fPeer.Endpoint();
    // gSOAP keeps the bare pointer, so the string must live as long as calls are made through the
    // proxy.
    proxy.soap_endpoint = endpoint.c_str();
    tws__CRequest command;
    command.mCommandType = 5;
    nsdl__SendCommandResponse sent;
    EXPECT_EQ(SOAP_OK, proxy.SendCommand(&command, sent));
    EXPECT_EQ(5, sent.data->mCommandType);
    nsdl__BeginCommandResponse begun;
    EXPECT_EQ(SOAP_OK, proxy.BeginCommand(&command, begun));
    EXPECT_EQ(0, begun.commandToken);
    tws__CStatusRequest status;
    // The numbers passed in this test differ from call to call, so a value that lands in the wrong
    // operation or field shows. Here 44 must come back as the third of the recorded ints, {0, 0,
    // 44, 0}, with the untouched fields at zero.
    status.mCommandToken = 44;
    nsdl__GetCommandStatusResponse statusResponse;
    EXPECT_EQ(SOAP_OK, proxy.GetCommandStatus(&status, statusResponse));
    tws__CResponseRequest responseRequest;
    responseRequest.mCommandId = 45;
    nsdl__ExecCommandResponse queued;
    EXPECT_EQ(SOAP_OK, proxy.GetCommandResponse(&responseRequest, queued));
    nsdl__Command_Request generic;
    generic.m_nIDSesion = 46;
    nsdl__Response genericResponse;
    EXPECT_EQ(SOAP_OK, proxy.Command(&generic, genericResponse));
    EXPECT_NE(nullptr, genericResponse._response);
    // Starts at -1 so that the 0 expected below can come from nothing but the answer.
    int res = -1;
    EXPECT_EQ(SOAP_OK, proxy.Control(3, 4, res));
    EXPECT_EQ(0, res);
    nsdl__DownloadUpdateRes update;
    EXPECT_EQ(SOAP_OK, proxy.DownloadUpdate(6, update));
    EXPECT_EQ(SOAP_OK, proxy.DownloadArdoUpdate(7, update));
    EXPECT_EQ(nullptr, update.mApplication);
    nsdl__clientConnectResponse connected;
    EXPECT_EQ(SOAP_OK, proxy.clientConnect(8, connected));
    EXPECT_EQ(8, connected.sessionId);
    nsdl__messageReadyResponse ready;
    EXPECT_EQ(SOAP_OK, proxy.messageReady(&ready));
    nsdl__testConnectionResponse tested;
    EXPECT_EQ(SOAP_OK, proxy.testConnection(tested));
    EXPECT_EQ(1, tested.value);
    nsdl__messageCheckinResponse checkedIn;
    EXPECT_EQ(SOAP_OK, proxy.messageCheckin(9, &checkedIn));
    nsdl__notifyPublicityResponse publicity;
    EXPECT_EQ(SOAP_OK, proxy.notifyPublicity(11, true, &publicity));
    nsdl__notifyKillUserResponse killed;
    EXPECT_EQ(SOAP_OK, proxy.notifyKillUser(12, &killed));
    EXPECT_EQ(SOAP_OK, proxy.messageCheckin(10, nullptr));  // sent, answer not read

    // The last call returns without waiting for its answer, so the peer may not have recorded it
    // yet. The 15 are the entries of the list below, messageCheckin counted twice.
    ASSERT_TRUE(fPeer.WaitForRequests(15));
    std::vector<std::pair<std::string, std::vector<int>>> expected = {
        {"SendCommand", {}},          {"BeginCommand", {}},       {"GetCommandStatus", {0, 0, 44, 0}},
        {"GetCommandResponse", {0, 0, 45}}, {"Command", {46, 0}}, {"Control", {3, 4}},
        {"DownloadUpdate", {6}},      {"DownloadArdoUpdate", {7}}, {"clientConnect", {8}},
        {"messageReady", {}},         {"testConnection", {}},     {"messageCheckin", {9}},
        {"notifyPublicity", {11, 1}}, {"notifyKillUser", {12}},   {"messageCheckin", {10}},
    };
    // The server serves each connection on its own thread, so requests of
    // calls that did not wait for their answer may be recorded out of order.
    std::vector<std::pair<std::string, std::vector<int>>> received;
    for (const auto& request : fPeer.Requests()) {
        received.emplace_back(request.operation, request.ints);
        // soap_header was never called on this proxy, so no request may carry a session header.
        EXPECT_FALSE(request.hasHeader) << request.operation;
    }
    // Sorting both lists makes the comparison independent of arrival order. Pairs sort by name and
    // then by ints, so the two messageCheckin entries line up as {9} and {10}.
    std::sort(expected.begin(), expected.end());
    std::sort(received.begin(), received.end());
    EXPECT_EQ(expected, received);
}

// Connections made by a proxy go to the endpoint it keeps.
struct ConnectProbe {
    // Takes the place of gSOAP's connect hook: it notes where the proxy wanted to go and then
    // fails, so no connection is opened.
    static SOAP_SOCKET Open(struct soap* soap, const char* endpoint, const char*, int port)
    {
        sEndpoint = endpoint;
        sPort = port;
        // The caller gets its error code from the context, so the refusal needs this beside the
        // invalid socket.
        soap->error = SOAP_TCP_ERROR;
        return SOAP_INVALID_SOCKET;
    }
    static inline std::string sEndpoint;
    static inline int sPort = 0;
};

TEST_F(LoopbackTest, EndpointIsKeptAndHasADefault)
{
    DLSSvrProxy proxy;
    EXPECT_EQ(nullptr, proxy.soap_endpoint);
    tws__CRequest request;
    nsdl__ExecCommandResponse response;
    const std::string endpoint = fPeer.Endpoint();
    // The endpoint is passed once here. The next call names none and must reach the same peer,
    // which the count of two requests proves.
    ASSERT_EQ(SOAP_OK, proxy.ExecCommand(endpoint.c_str(), nullptr, &request, response));
    ASSERT_EQ(SOAP_OK, proxy.ExecCommand(&request, response));
    EXPECT_EQ(2u, fPeer.Requests().size());

    DLSSvrProxy fresh;
    // A proxy that was never given an endpoint falls back on its built-in one. The probe catches
    // the attempt, so nothing outside this test is contacted.
    fresh.fopen = ConnectProbe::Open;
    EXPECT_NE(SOAP_OK, fresh.ExecCommand(&request, response));
    EXPECT_EQ(10351, ConnectProbe::sPort);
    // rfind with position 0 can match at the start alone, which makes this a test for the prefix.
    EXPECT_EQ(0u, ConnectProbe::sEndpoint.rfind("http://", 0));
    EXPECT_STREQ(ConnectProbe::sEndpoint.c_str(), fresh.soap_endpoint);
}

TEST_F(LoopbackTest, TenMegabytesUploadIntact)
{
    fs::create_directories(fUploads);
    const std::string source = fTemp / "upload.bin";
    // 10,485,760 bytes: many times any transfer buffer, and still within the int that the
    // attachment's size takes.
    const size_t size = 10 * 1024 * 1024;
    WriteBytes(source, size, 1);
    DLSSvrProxyConnect proxy(L"127.0.0.1", fPeer.Port());
    proxy.soap_header(1, true, 2);
    tws__CRequest request;
    request.mCommandType = 200;
    Attach(request, source, L"upload.bin", static_cast<int>(size));
    nsdl__ExecCommandResponse response;
    ASSERT_EQ(SOAP_OK, proxy.ExecCommand(&request, response));

    const auto requests = fPeer.Requests();
    ASSERT_EQ(1u, requests.size());
    ASSERT_EQ(1u, requests[0].files.size());
    EXPECT_EQ(Wide(fUploads + "/upload.bin"), requests[0].files[0]);
    // Compared inside EXPECT_TRUE so that a mismatch does not print both files, ten megabytes
    // each.
    EXPECT_TRUE(ardotest::ReadFile(source) == ardotest::ReadFile(fUploads + "/upload.bin"));
    // The exact listing also shows that no temporary or partial file stays beside the upload.
    EXPECT_EQ(std::vector<std::string>{"upload.bin"}, Names(fUploads));
    const tws__array* params = requests[0].command->mParams;
    ASSERT_EQ(1, params->__sizeitem);
    // Must stay fatal and come before the cast below, which is valid just for this type.
    ASSERT_EQ(SOAP_TYPE_tws__attachedDataFile, params->item[0]->soap_type());
    EXPECT_EQ(L"upload.bin", static_cast<const tws__attachedDataFile*>(params->item[0])->mName);
}

TEST_F(LoopbackTest, TenMegabytesDownloadIntact)
{
    const std::string source = fTemp / "download.bin";
    const size_t size = 10 * 1024 * 1024;
    WriteBytes(source, size, 2);
    // The reply has no data of its own, only a file; the peer wraps it in a result whose single
    // item is the attachment, as checked at the end.
    fPeer.SetReply(201, CannedReply{nullptr, {PeerFile{Wide(source), L"fetched.bin", "application/pdf", {}}}, {}});
    DLSSvrProxyConnect proxy(L"127.0.0.1", fPeer.Port());
    proxy.soap_header(1, true, 2);
    // Tells the receiving code which folder to write to and collects what arrived. The proxy holds
    // a bare pointer to it, so it must outlive the call.
    SoapUserContext files(Wide(fTarget));
    proxy.user = &files;
    nsdl__ExecCommandResponse response;
    ASSERT_EQ(SOAP_OK, Exec(proxy, 201, response));

    EXPECT_EQ(std::vector<std::string>{"fetched.bin"}, Names(fTarget));
    EXPECT_TRUE(ardotest::ReadFile(source) == ardotest::ReadFile(fTarget + "/fetched.bin"));
    EXPECT_EQ(L"fetched.bin", files.fName);
    EXPECT_EQ(L"application/pdf", files.fType);
    // The announced size and the bytes counted on arrival are separate values; both must match the
    // source.
    EXPECT_EQ(static_cast<int64_t>(size), files.fAnnouncedSize);
    EXPECT_EQ(size, files.fByteCount);
    EXPECT_EQ(std::vector<std::wstring>{Wide(fTarget + "/fetched.bin")}, files.fReceivedFiles);
    ASSERT_NE(nullptr, response.data->mData);
    ASSERT_EQ(1, response.data->mData->__sizeitem);
    const auto* attached = static_cast<const tws__attachedDataFile*>(response.data->mData->item[0]);
    EXPECT_EQ(L"fetched.bin", attached->mName);
    ASSERT_NE(nullptr, attached->file);
    EXPECT_STREQ("application/pdf", attached->file->type);
}

TEST_F(LoopbackTest, ReceivedFilesStayInsideTheTargetFolder)
{
    const std::string source = fTemp / "small.bin";
    WriteBytes(source, 1000, 3);
    // Points into the test's own temporary folder, so if the name were followed the file would
    // show up in the listing of that folder below.
    const std::string absolute = fTemp / "absolute.bin";
    std::vector<PeerFile> hostile;
    // Four ways to name a place elsewhere: a parent folder, an absolute path, backslashes and
    // subfolders. Just the last part of each may survive, so "..\\win.bin" lands as win.bin and
    // "sub/dir/deep.bin" as deep.bin.
    for (const std::string& name : {std::string("../escape.bin"), absolute, std::string("..\\win.bin"),
                                    std::string("sub/dir/deep.bin")})
        hostile.push_back(PeerFile{Wide(source), Wide(name), "application/octet-stream", {}});
    fPeer.SetReply(202, CannedReply{nullptr, hostile, {}});
    DLSSvrProxyConnect proxy(L"127.0.0.1", fPeer.Port());
    SoapUserContext files(Wide(fTarget));
    proxy.user = &files;
    nsdl__ExecCommandResponse response;
    ASSERT_EQ(SOAP_OK, Exec(proxy, 202, response));

    const std::vector<std::string> landed = {"absolute.bin", "deep.bin", "escape.bin", "win.bin"};
    EXPECT_EQ(landed, Names(fTarget));
    // Nothing beside the target folder but what the test made.
    EXPECT_EQ((std::vector<std::string>{"small.bin", "target"}), Names(fTemp.Path()));
    EXPECT_TRUE(ardotest::ReadFile(source) == ardotest::ReadFile(fTarget + "/escape.bin"));
}

TEST_F(LoopbackTest, BrokenDownloadLeavesNoFile)
{
    const std::string source = fTemp / "big.bin";
    WriteBytes(source, 4 * 1024 * 1024, 4);
    // The file's fourth field, left empty in the other tests, is 1 MiB here against a source of 4
    // MiB, and the transfer must fail.
    fPeer.SetReply(203, CannedReply{nullptr, {PeerFile{Wide(source), L"keep.bin", "application/octet-stream",
                                                       uint64_t(1024 * 1024)}},
                                    {}});
    DLSSvrProxyConnect proxy(L"127.0.0.1", fPeer.Port());
    SoapUserContext files(Wide(fTarget));
    proxy.user = &files;
    nsdl__ExecCommandResponse response;
    EXPECT_NE(SOAP_OK, Exec(proxy, 203, response));
    EXPECT_TRUE(Names(fTarget).empty());

    // An older file of the same name is left as it was.
    ardotest::WriteFile(fTarget + "/keep.bin", "older");
    // The same proxy is used again after its failed call. The old content surviving means that the
    // target name is not overwritten before a transfer is complete.
    EXPECT_NE(SOAP_OK, Exec(proxy, 203, response));
    EXPECT_EQ(std::vector<std::string>{"keep.bin"}, Names(fTarget));
    EXPECT_EQ("older", ardotest::ReadFile(fTarget + "/keep.bin"));
}

TEST_F(LoopbackTest, BrokenUploadLeavesNoFileAtThePeer)
{
    // With the folder in place, the empty listing at the end speaks about the file and not about a
    // missing folder.
    fs::create_directories(fUploads);
    const std::string source = fTemp / "short.bin";
    // 256 KiB of content against the 1 MiB announced below, so the stream runs dry after a
    // quarter.
    WriteBytes(source, 256 * 1024, 5);
    DLSSvrProxyConnect proxy(L"127.0.0.1", fPeer.Port());
    tws__CRequest request;
    request.mCommandType = 204;
    Attach(request, source, L"short.bin", 1024 * 1024);  // announces more than the file holds
    nsdl__ExecCommandResponse response;
    EXPECT_NE(SOAP_OK, proxy.ExecCommand(&request, response));
    fPeer.Stop();  // the peer has finished with the connection
    EXPECT_TRUE(Names(fUploads).empty());
}

TEST_F(LoopbackTest, UnreadableOrUnwantedAttachmentsFailClearly)
{
    DLSSvrProxyConnect proxy(L"127.0.0.1", fPeer.Port());
    tws__CRequest upload;
    upload.mCommandType = 205;
    // Attach succeeds although the file is missing; the failure belongs to the call below.
    Attach(upload, fTemp / "missing.bin", L"missing.bin", 10);
    nsdl__ExecCommandResponse response;
    EXPECT_NE(SOAP_OK, proxy.ExecCommand(&upload, response));
    ASSERT_NE(nullptr, proxy.soap_fault_string());
    EXPECT_STREQ("Read error", proxy.soap_fault_string());
    // The / binds before the +, so the expected text is the fixed words followed by the full path.
    EXPECT_EQ("Can not open " + fTemp / "missing.bin", std::string(proxy.soap_fault_detail()));

    // A file arriving on a call without a user context is refused.
    const std::string source = fTemp / "small.bin";
    WriteBytes(source, 100, 6);
    fPeer.SetReply(206, CannedReply{nullptr, {PeerFile{Wide(source), L"small.bin", "application/octet-stream", {}}}, {}});
    EXPECT_NE(SOAP_OK, Exec(proxy, 206, response));
    ASSERT_NE(nullptr, proxy.soap_fault_string());
    EXPECT_STREQ("Cannot save to file, because no valid context", proxy.soap_fault_string());

    // A target folder that does not exist cannot take the file.
    SoapUserContext files(Wide(fTemp / "nowhere"));
    // The context accepts a folder that does not exist; the error appears when the first file is
    // to be written there.
    proxy.user = &files;
    EXPECT_NE(SOAP_OK, Exec(proxy, 206, response));
    ASSERT_NE(nullptr, proxy.soap_fault_string());
    EXPECT_STREQ("Write error", proxy.soap_fault_string());
    EXPECT_EQ("Can not write " + fTemp / "nowhere/small.bin", std::string(proxy.soap_fault_detail()));
}

TEST_F(LoopbackTest, XmlOfAReplyIsBoundedCompressedOrNot)
{
    auto data = std::make_shared<tws__CResponseData>();
    data->mData = new tws__array;
    data->mData->Resize(1);
    // 2,097,152 characters drawn from 16 letters, so each carries four bits and deflate cannot go
    // much below 1 MiB. The reply therefore exceeds the 512 KiB bound set below in compressed form
    // as well as in plain form.
    std::wstring text(2 * 1024 * 1024, L'a');
    std::mt19937 random(7);
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(L'a' + random() % 16);
    *data->mData->GetItemSlot(0) = new xsd__string_(text);
    fPeer.SetReply(207, CannedReply{data, {}, {}});
    DLSSvrProxyConnect proxy(L"127.0.0.1", fPeer.Port());
    nsdl__ExecCommandResponse response;

    ASSERT_EQ(kArdoDefaultMaxXmlMessage, ArdoMaxXmlMessage(&proxy));
    ArdoSetMaxXmlMessage(&proxy, 512 * 1024);
    // The flag goes out in the session header and asks the peer for a compressed or a plain reply.
    for (bool compressed : {true, false}) {
        proxy.soap_header(1, compressed, 2);
        EXPECT_NE(SOAP_OK, Exec(proxy, 207, response)) << compressed;
        // Tells the bound apart from other reasons for a failed call.
        EXPECT_TRUE(ArdoXmlBoundReached(&proxy)) << compressed;
    }
    // The same proxy and reply now succeed with the default bound, so the failures above came from
    // the lower bound, and neither of them left the proxy unusable.
    ArdoSetMaxXmlMessage(&proxy, kArdoDefaultMaxXmlMessage);
    proxy.soap_header(1, true, 2);
    ASSERT_EQ(SOAP_OK, Exec(proxy, 207, response));
    EXPECT_EQ(text, response.data->mData->item[0]->ToString());
}

TEST_F(LoopbackTest, DefaultConnectionUsesTheClientConfiguration)
{
    // Written before the proxy is made, because the constructor without arguments takes host and
    // port from this file.
    ardotest::WriteFile(TwGetConfigFolder() + "/ArdoClient.cfg",
                        "[HOST]\r\nHost=127.0.0.1\r\nPort=" + std::to_string(fPeer.Port()) + "\r\n");
    DLSSvrProxyConnect proxy;
    EXPECT_EQ(fPeer.Endpoint(), proxy.GetEndpoint());
    nsdl__ExecCommandResponse response;
    EXPECT_EQ(SOAP_OK, Exec(proxy, 1, response));
}

TEST_F(LoopbackTest, Soap11RequestIsAnsweredInSoap11)
{
    // The request is written by hand because the proxies in these tests speak SOAP 1.2. The last
    // argument selects version 1.1.
    const std::string body = soaptest::Envelope(
        "<nsdl:ExecCommand><command xsi:type=\"tws:CRequest\"><mCommandType>9</mCommandType></command>"
        "</nsdl:ExecCommand>",
        std::string(), 1);
    // HTTP/1.0 makes the server close after its answer, which is how Exchange finds the end. It
    // also rules out chunked transfer, whose size lines could fall inside the texts searched for
    // below.
    const std::string answer = Exchange(fPeer.Port(), "POST / HTTP/1.0\r\nHost: 127.0.0.1\r\n"
                                                      "Content-Type: text/xml; charset=utf-8\r\nContent-Length: " +
                                                          std::to_string(body.size()) + "\r\n\r\n" + body);
    // Leaves the HTTP version of the status line open.
    EXPECT_NE(std::string::npos, answer.find(" 200 OK\r\n")) << answer;
    EXPECT_NE(std::string::npos, answer.find("xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"")) << answer;
    EXPECT_NE(std::string::npos,
              answer.find("<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"))
        << answer;
    EXPECT_NE(std::string::npos, answer.find("<mCommandType xsi:type=\"xsd:int\">9</mCommandType>")) << answer;
    ASSERT_EQ(1u, fPeer.Requests().size());
    EXPECT_EQ(1, fPeer.Requests()[0].soapVersion);
}

// The stand-in as a program: it serves until it is told to stop.
TEST(EditorialServerProgram, ServesUntilTerminated)
{
    ardotest::TempDir uploads("uploads");
    int output[2];
    ASSERT_EQ(0, pipe(output));
    const std::string program = ardotest::RuntimeDir() + "/editorial-server";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child's standard output becomes the pipe, through which the parent learns the port.
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        // Port 0 lets the system pick a free one, so parallel runs do not collide.
        execl(program.c_str(), program.c_str(), "--port", "0", "--uploads", uploads.Path().c_str(),
              static_cast<char*>(nullptr));
        // Reached when the program could not be started. _exit skips the exit handlers and buffers
        // inherited from the test program, which must run in the parent alone.
        _exit(127);
    }
    // While the parent held this end open, the read below would wait forever if the child died
    // without printing a line.
    close(output[1]);
    std::string line;
    char c = 0;
    // Reads single bytes up to the first newline, or to the end of the pipe if the child has gone.
    while (line.find('\n') == std::string::npos && read(output[0], &c, 1) == 1)
        line += c;
    // The port follows the last colon: a line ending in ":4711" gives 4711, since atoi stops at
    // the newline. No colon means that the server did not start, and the line is shown.
    const size_t colon = line.rfind(':');
    ASSERT_NE(std::string::npos, colon) << line;
    const int port = std::atoi(line.c_str() + colon + 1);
    DLSSvrProxyConnect proxy(L"127.0.0.1", port);
    nsdl__ExecCommandResponse response;
    tws__CRequest request;
    request.mCommandType = 17;
    EXPECT_EQ(SOAP_OK, proxy.ExecCommand(&request, response));
    ASSERT_NE(nullptr, response.data);
    EXPECT_EQ(17, response.data->mCommandType);
    kill(pid, SIGTERM);
    int status = -1;
    // waitpid gives 0 while the child still runs, so this waits up to 1200 times 50 ms, one
    // minute. If time runs out, status is still -1, which does not count as a normal exit, and the
    // check below fails.
    for (int i = 0; i < 1200 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        usleep(50000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Kept open until the child has ended, so that anything it prints while stopping does not meet
    // a closed pipe.
    close(output[0]);
}

}  // namespace

/*
 * Checks the messages the error manager composes from codes, details, server commands and SOAP
 * faults, and the records it logs. A presenter copies reports into a global vector, which the
 * fixtures clear before each test and read back through Only(). Tests of exchanges first make a
 * call through the proxy, which keeps the resulting fault, and then hand that proxy to the
 * manager. The log test runs a separate probe process instead and reads the log file whose path
 * the probe prints.
 */
#include "ArdoErrorManager.h"
#include "ArdoErrorTexts.h"
#include "EditorialPeer.h"
#include "FaultReplyServer.h"
#include "TestSupport.h"
#include "TwTranslate.h"
#include "TwUTF8Conv.h"
#include "soapDLSSvrProxy.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// Holds its own copies of one presenter call's arguments, so a test can read them after the call
// has returned.
struct Report {
    int code;
    std::wstring message;
    std::vector<ArdoErrorInfo> entries;
};

// Grows by one for each presenter call. A test that reports a second time must clear it first, or
// Only() fails on the count.
std::vector<Report> gReports;

bool Capture(int code, const std::wstring& message, const std::vector<ArdoErrorInfo>& entries)
{
    gReports.push_back({code, message, entries});
    return true;
}

// Catches what the manager would show.
class ErrorReports : public testing::Test {
protected:
    // The locale is global and the Spanish tests leave theirs set, so English is restored here and
    // the result does not depend on test order.
    void SetUp() override
    {
        TwUILocale = std::locale();  // English
        gReports.clear();
        ArdoErrorManager::SetPresenter(&Capture);
    }
    // The presenter outlives the fixture. Left in place, it would go on catching reports made by
    // later tests.
    void TearDown() override { ArdoErrorManager::SetPresenter(nullptr); }

    static ArdoErrorManager* Manager() { return ArdoErrorManager::GetInstance(); }

    // The one report made, or a failure.
    static Report Only()
    {
        EXPECT_EQ(gReports.size(), 1u);
        // The size check is an EXPECT because gtest's ASSERT macros cannot be used in a function
        // that returns a value. Execution therefore goes on after a failure, and front() on an
        // empty vector would be undefined, hence the substitute with code -1.
        return gReports.empty() ? Report{-1, L"", {}} : gReports.front();
    }
};

// A server command as the error manager sees it.
struct FakeCommand {
    bool error = false;
    int code = 0;
    std::wstring message;
    // Pairs of code and text in reply order. The same code may occur more than once.
    std::vector<std::pair<int, std::wstring>> info;

    // ReportCommandError accepts this local type, so it works as a template over the command
    // class. These method names must stay the ones it calls.
    bool HasError() const { return error; }
    int GetErrorCode() const { return code; }
    std::wstring GetErrorMessage() const { return message; }
    int GetInfoCount() const { return static_cast<int>(info.size()); }
    // at() throws std::out_of_range, so reading past GetInfoCount() fails the test instead of
    // returning garbage.
    int GetInfoCode(int i) const { return info.at(i).first; }
    std::wstring GetInfoText(int i) const { return info.at(i).second; }
};

std::string Resources() { return ardotest::RuntimeDir() + "/(ArdoUI Resources)"; }

}  // namespace

TEST(ErrorTexts, TableKeepsTheServerTextsVerbatim)
{
    // The spelling of these is the server's and is also the catalogue key.
    EXPECT_EQ(ArdoErrorTexts[6], L"Could not found an engine to process the order");
    EXPECT_EQ(ArdoErrorTexts[49], L"System is busy.\nPlease try later.");
    EXPECT_EQ(ArdoErrorTexts[51], L"The document is the cuurent one.");
    EXPECT_EQ(ArdoErrorTexts[61], L"Eis temporarily locked. Pleaase try later.");
    EXPECT_EQ(ArdoErrorTexts[62], L"Some pages has documents.");
    EXPECT_EQ(ArdoErrorTexts[68], L"Command aborted.");
    // Comparing the two booleans checks both directions: a text missing elsewhere fails, and so
    // does a text given to 0, 44 or 45.
    for (int code = 0; code < kArdoErrorTextCount; ++code)
        EXPECT_EQ(ArdoErrorTexts[code].empty(), code == 0 || code == 44 || code == 45) << code;
}

TEST(ErrorTexts, MessageOfCodeAndDetail)
{
    TwUILocale = std::locale();  // English
    // A line feed joins text and detail only when both are present: 7 with "Timed out" gives two
    // lines, 7 with an empty detail gives one. Line breaks inside either part are kept, so 49 with
    // "x" gives three lines. Codes 69 and -1 must be treated as having no text.
    const struct {
        int code;
        const wchar_t* detail;
        const wchar_t* expected;
    } cases[] = {
        {1, L"", L"Database connection failure"},
        {7, L"", L"SOAP connection failure"},
        {7, L"Timed out", L"SOAP connection failure\nTimed out"},
        {36, L"a\nb", L"Internal error\na\nb"},
        {49, L"x", L"System is busy.\nPlease try later.\nx"},
        {68, L"", L"Command aborted."},
        // Codes without a text give the detail alone, with no line feed.
        {44, L"Only this", L"Only this"},
        {45, L"", L""},
        {0, L"Only this", L"Only this"},
        {0, L"", L""},
        {69, L"Only this", L"Only this"},
        {-1, L"Only this", L"Only this"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArdoErrorManager::GetInstance()->GetErrorText(c.code, c.detail), c.expected) << c.code;
}

TEST(ErrorTexts, MessageIsTranslated)
{
    // This locale stays set after the test, so tests that expect English must set it themselves.
    TwSetUILocale("es", "ArdoClient", Resources());
    // Only the table's text is translated. The detail is appended as it came.
    EXPECT_EQ(ArdoErrorManager::GetInstance()->GetErrorText(7, L"Timed out"), L"Error de conexión SOAP\nTimed out");
    // The lookup for 51 uses the table's misspelt text as its key. Correcting the spelling in the
    // table alone would lose this translation.
    EXPECT_EQ(ArdoErrorManager::GetInstance()->GetErrorText(51, L""), L"El documento es el actual.");
}

TEST_F(ErrorReports, ReportComposesTheMessageAndKeepsTheEntries)
{
    Manager()->ReportError(34, L"/tmp/a.indd", {{1, L"one"}, {2, L"two"}});
    const Report r = Only();
    EXPECT_EQ(r.code, 34);
    // The entries are handed over separately and do not appear in the presenter's message.
    EXPECT_EQ(r.message, L"Unable to open document.\n/tmp/a.indd");
    // This must be an ASSERT, because the lines below index the vector.
    ASSERT_EQ(r.entries.size(), 2u);
    EXPECT_EQ(r.entries[1].GetCode(), 2);
    EXPECT_EQ(r.entries[1].GetText(), L"two");
}

TEST_F(ErrorReports, CommandErrorCarriesTheReplysInfoPairsInOrder)
{
    FakeCommand command;
    command.error = true;
    command.code = 22;
    command.message = L"Page 3 is checked out by ana";
    // Code 5 occurs twice and out of numeric order, so merging or sorting the entries would fail
    // the comparison below.
    command.info = {{5, L"first"}, {9, L"second"}, {5, L"third"}};
    Manager()->ReportCommandError(&command);
    const Report r = Only();
    EXPECT_EQ(r.code, 22);
    EXPECT_EQ(r.message, L"Failure checking out document.\nPage 3 is checked out by ana");
    ASSERT_EQ(r.entries.size(), 3u);
    const std::pair<int, std::wstring> seen[] = {{r.entries[0].GetCode(), r.entries[0].GetText()},
                                                 {r.entries[1].GetCode(), r.entries[1].GetText()},
                                                 {r.entries[2].GetCode(), r.entries[2].GetText()}};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(seen[i], command.info[i]);

    gReports.clear();
    FakeCommand fine;
    // Info pairs alone do not make a report. HasError() decides.
    fine.info = {{1, L"ignored"}};
    Manager()->ReportCommandError(&fine);
    // The cast gives the null pointer a command type, which a bare nullptr would not supply for
    // template deduction.
    Manager()->ReportCommandError(static_cast<FakeCommand*>(nullptr));
    EXPECT_TRUE(gReports.empty());
}

// Faults of real exchanges of the editorial server's proxy: the stand-in
// editorial server's faults, and fault messages of other forms from a peer
// that answers with given bytes.
class SoapFaults : public ErrorReports {
protected:
    void SetUp() override
    {
        // The base part comes first, so the presenter is installed before the peer starts. If the
        // peer does not start, the ASSERT keeps the test body from running.
        ErrorReports::SetUp();
        ASSERT_TRUE(fPeer.Start());
    }
    void TearDown() override
    {
        fPeer.Stop();
        ErrorReports::TearDown();
    }

    // ExecCommand of the command 121 against `endpoint`; returns the call's
    // status.
    int Exchange(const std::string& endpoint)
    {
        tws__CRequest request;
        // Must be the same command number that ExchangeWithPeer sets the reply for.
        request.mCommandType = 121;
        nsdl__ExecCommandResponse response;
        // The status is gSOAP's error code. The fault itself stays with fProxy, so a test must
        // report it before making another exchange.
        return fProxy.ExecCommand(endpoint.c_str(), nullptr, &request, response);
    }
    int ExchangeWithPeer(const ardopeer::PeerFault& fault)
    {
        fPeer.SetReply(121, ardopeer::CannedReply{nullptr, {}, fault});
        return Exchange(fPeer.Endpoint());
    }
    int ExchangeWithReply(const std::string& body, int soapVersion)
    {
        // The server lives only for this call. The reply has been read by the time the function
        // returns, so the fault can still be reported afterwards.
        faultreply::Server server(faultreply::FaultResponse(body, soapVersion));
        return Exchange(server.Endpoint());
    }

    // The report text after the translated "SOAP connection failure" line.
    static std::wstring FaultText(const Report& r, const std::wstring& head = L"SOAP connection failure\n")
    {
        // Faults are reported as code 7, whose table text forms the first line. A head in another
        // language has to be passed in by the caller.
        EXPECT_EQ(r.code, 7);
        EXPECT_EQ(r.message.substr(0, head.size()), head);
        // substr throws when its start lies beyond the end. The min turns a message shorter than
        // the head into an empty result, so the test fails on a comparison and not on an
        // exception.
        return r.message.substr(std::min(head.size(), r.message.size()));
    }

    // The order of these members matters: fPeer's initialiser reads the path of fUploads, and
    // destruction in reverse order keeps the folder until the peer is gone.
    ardotest::TempDir fUploads;
    ardopeer::EditorialPeer fPeer{TwUTF8Conv::Wide(fUploads.Path())};
    DLSSvrProxy fProxy;
};

namespace {

// The envelope's namespace is what marks the message as SOAP 1.2. The tws prefix is declared so
// that a subcode such as tws:Busy can be resolved.
const char* const kEnvelope12 =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\" "
    "xmlns:tws=\"http://schemas.desk-loom.example/tws.xsd\"><SOAP-ENV:Body><SOAP-ENV:Fault>";
const char* const kEnvelope11 =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
    "<SOAP-ENV:Body><SOAP-ENV:Fault>";
// Closes either envelope, since both use the prefix SOAP-ENV.
const char* const kEnd = "</SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>";

// The inner text is inserted unescaped, so callers must pass well-formed XML with their special
// characters already escaped.
std::string Fault12(const std::string& inner) { return kEnvelope12 + inner + kEnd; }
std::string Fault11(const std::string& inner) { return kEnvelope11 + inner + kEnd; }

}  // namespace

TEST_F(SoapFaults, Soap12FaultOfTheEditorialServer)
{
    // The detail is XML and is expected back with its tags, not reduced to the text 9.
    ASSERT_EQ(ExchangeWithPeer({false, "Session expired", "<code>9</code>"}), SOAP_SVR_FAULT);
    Manager()->ReportSoapFault(&fProxy);
    EXPECT_EQ(FaultText(Only()),
              L"SOAP 1.2 fault: SOAP-ENV:Receiver [no subcode]\n\"Session expired\"\nDetail: <code>9</code>\n");
}

TEST_F(SoapFaults, Soap12FaultWithSubcode)
{
    const std::string body = Fault12(
        "<SOAP-ENV:Code><SOAP-ENV:Value>SOAP-ENV:Receiver</SOAP-ENV:Value>"
        "<SOAP-ENV:Subcode><SOAP-ENV:Value>tws:Busy</SOAP-ENV:Value></SOAP-ENV:Subcode></SOAP-ENV:Code>"
        "<SOAP-ENV:Reason><SOAP-ENV:Text xml:lang=\"en\">Server busy</SOAP-ENV:Text></SOAP-ENV:Reason>"
        "<SOAP-ENV:Detail><retry>later</retry></SOAP-ENV:Detail>");
    // The version argument has to agree with the envelope: 2 goes with Fault12 and 1 with Fault11.
    // A Receiver code comes back from the call as SOAP_SVR_FAULT, a Sender code as SOAP_CLI_FAULT.
    ASSERT_EQ(ExchangeWithReply(body, 2), SOAP_SVR_FAULT);
    Manager()->ReportSoapFault(&fProxy);
    EXPECT_EQ(FaultText(Only()),
              L"SOAP 1.2 fault: SOAP-ENV:Receiver [tws:Busy]\n\"Server busy\"\nDetail: <retry>later</retry>\n");
}

TEST_F(SoapFaults, Soap12FaultWithCodeOnlyGetsTheSubstitutes)
{
    ASSERT_EQ(ExchangeWithReply(Fault12("<SOAP-ENV:Code><SOAP-ENV:Value>SOAP-ENV:Sender</SOAP-ENV:Value></SOAP-ENV:Code>"), 2),
              SOAP_CLI_FAULT);
    Manager()->ReportSoapFault(&fProxy);
    // Each absent part has its own substitute, and the one for the reason still stands inside the
    // quotation marks.
    EXPECT_EQ(FaultText(Only()), L"SOAP 1.2 fault: SOAP-ENV:Sender [no subcode]\n\"[no reason]\"\nDetail: [no detail]\n");
}

// The catalogue speaks SOAP 1.2; a peer that answers in SOAP 1.1 gives a
// SOAP 1.1 fault.
TEST_F(SoapFaults, Soap11FaultHasNoSubcode)
{
    const std::string body = Fault11(
        "<faultcode>SOAP-ENV:Client</faultcode><faultstring>Page 12 is locked</faultstring>"
        "<detail><where>checkout</where></detail>");
    ASSERT_EQ(ExchangeWithReply(body, 1), SOAP_CLI_FAULT);
    // The additional text follows the detail's line break directly, so no blank line separates
    // them.
    Manager()->ReportSoapFaultWithInfo(&fProxy, L"Checking out page 12");
    EXPECT_EQ(FaultText(Only()),
              L"SOAP 1.1 fault: SOAP-ENV:Client [no subcode]\n\"Page 12 is locked\"\nDetail: <where>checkout</where>\n"
              L"Additional Information: \nChecking out page 12");
}

TEST_F(SoapFaults, FaultTextsAreReadAsWindows1252)
{
    ASSERT_EQ(ExchangeWithReply(Fault11("<faultcode>SOAP-ENV:Client</faultcode><faultstring>Precio 5 &#128;</faultstring>"), 1),
              SOAP_CLI_FAULT);
    Manager()->ReportSoapFault(&fProxy);
    EXPECT_EQ(FaultText(Only()), L"SOAP 1.1 fault: SOAP-ENV:Client [no subcode]\n\"Precio 5 \u20ac\"\nDetail: [no detail]\n");
}

TEST_F(SoapFaults, ErrorWithoutFaultGetsTheRuntimesFault)
{
    // Nothing listens on this port, so the call fails before any reply exists and there is no
    // fault from a server to read.
    ASSERT_EQ(Exchange("http://127.0.0.1:" + std::to_string(faultreply::ClosedPort())), SOAP_TCP_ERROR);
    Manager()->ReportSoapFault(&fProxy);
    const std::wstring text = FaultText(Only());
    // The head names the version the call was made in; the runtime's fault
    // for a connection failure supplies code, reason and detail.
    EXPECT_TRUE(std::regex_match(TwUTF8Conv::Narrow(text),
                                 std::regex("SOAP 1\\.2 fault: SOAP-ENV:Receiver \\[no subcode\\]\n\"[^\"\n]+\"\n"
                                            "Detail: [^\n]*connect[^\n]*\n")))
        << TwUTF8Conv::Narrow(text);
}

TEST_F(SoapFaults, ContextWithoutVersionIsHeadedByItsErrorCode)
{
    // An error no exchange has turned into a fault yet.
    struct soap* context = soap_new();
    context->error = SOAP_EOF;
    // With version 0 the head can name neither SOAP 1.1 nor 1.2, so it falls back to the error
    // number. SOAP_EOF is -1.
    ASSERT_EQ(context->version, 0);
    ASSERT_EQ(context->fault, nullptr);
    Manager()->ReportSoapFault(context);
    const std::wstring text = FaultText(Only());
    // Compares just the 17 characters of the head, both trailing spaces included. The rest is
    // shown only on failure.
    EXPECT_EQ(text.substr(0, 17), L"Error -1 fault:  ") << TwUTF8Conv::Narrow(text);
    // gSOAP needs this order: destroy the C++ objects, release the remaining data, then free the
    // context that tracks both.
    soap_destroy(context);
    soap_end(context);
    soap_free(context);
}

TEST_F(SoapFaults, NoErrorNoReport)
{
    // A default reply carries no fault, so the call succeeds. An additional text must not cause a
    // report by itself either.
    fPeer.SetReply(121, ardopeer::CannedReply{});
    ASSERT_EQ(Exchange(fPeer.Endpoint()), SOAP_OK);
    Manager()->ReportSoapFault(&fProxy);
    Manager()->ReportSoapFaultWithInfo(&fProxy, L"more");
    EXPECT_TRUE(gReports.empty());
}

TEST_F(SoapFaults, MissingOrUninitialisedContextIsReportedItself)
{
    Manager()->ReportSoapFaultWithInfo(nullptr, L"while saving");
    // This message has no line break at its end, so the additional part runs straight on from it.
    EXPECT_EQ(FaultText(Only()), L"Error: soap structure not initialized.Additional Information: \nwhile saving");

    gReports.clear();
    struct soap* done = soap_new();
    // soap_done ends the context's use but leaves the structure allocated, so it can still be
    // passed on and needs soap_free below.
    soap_done(done);
    // An error is set so that the context cannot pass for one with nothing to report.
    done->error = SOAP_EOF;
    Manager()->ReportSoapFault(done);
    EXPECT_EQ(FaultText(Only()), L"Error: soap structure not initialized.");
    soap_free(done);
}

TEST_F(SoapFaults, SpanishFaultText)
{
    // Has to follow SetUp, which sets English, and precede the report, which is where the text is
    // composed.
    TwSetUILocale("es", "ArdoClient", Resources());
    ASSERT_EQ(ExchangeWithReply(Fault12("<SOAP-ENV:Code><SOAP-ENV:Value>SOAP-ENV:Sender</SOAP-ENV:Value></SOAP-ENV:Code>"), 2),
              SOAP_CLI_FAULT);
    Manager()->ReportSoapFault(&fProxy);
    EXPECT_EQ(FaultText(Only(), L"Error de conexión SOAP\n"),
              L"SOAP 1.2 fallo: SOAP-ENV:Sender [sin subcódigo]\n\"[sin motivo]\"\nDetalle: [sin detalle]\n");
}

// ArdoModel shows nothing: each report is one error record in its log, one
// line (its line breaks written as \n).
TEST(ErrorLog, ModelWritesOneErrorRecordPerReport)
{
    // The probe gets this temporary folder as HOME, which keeps its log apart from the user's own.
    ardotest::ScopedHome home;
    const std::string probe = ardotest::RuntimeDir() + "/error_probe";
    const struct {
        std::vector<std::string> args;
        // A doubled backslash before n means the two characters written in the log, while the
        // final \n is the real end of the line. Entries appear by text alone, each set off by two
        // written breaks.
        std::string record;
    } cases[] = {
        {{"model", "report"}, "Error: SOAP connection failure\\nConnection lost\\n\\nfirst\\n\\nsecond\n"},
        {{"model", "soap-null"},
         "Error: SOAP connection failure\\nError: soap structure not initialized.Additional Information: \\n"
         "while checking out\n"},
        {{"model", "report", ardotest::RuntimeDir() + "/(ArdoModel Resources)"},
         "Error: Error de conexión SOAP\\nConnection lost\\n\\nfirst\\n\\nsecond\n"},
        // ArdoUI without a way to show reports logs them rather than lose them.
        {{"ui", "report"}, "Error: SOAP connection failure\\nConnection lost\\n\\nfirst\\n\\nsecond\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{probe};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ardotest::ProcessResult run = ardotest::RunProcess(argv, {{"HOME", home.Path()}});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        // The path is the first line of the output. Without a line break, find gives npos and the
        // whole output is taken.
        const std::string path = run.output.substr(0, run.output.find('\n'));
        const std::string log = ardotest::ReadFile(path);
        const std::string marker = " [error] ";
        const size_t at = log.find(marker);
        ASSERT_NE(at, std::string::npos) << log;
        EXPECT_EQ(log.find(marker, at + 1), std::string::npos) << "more than one error record:\n" << log;
        // Compares everything from the marker to the end of the file, so the error record must
        // also be the last one. The probe's start message comes before it.
        EXPECT_EQ(log.substr(at + marker.size()), c.record) << log;
    }
}

// Replies whose values refer to themselves or nest without end, through the
// server call: a page record whose aux data referred back to the record
// (SOAP-ENC:id and ref) once overflowed the client's stack when its item
// copied the aux data. Such a reply fails the call as malformed, with the
// reason; a reply that only shares a value is taken.

#include "ArdoServerCall.h"
#include "HostilePeer.h"
#include "SoapCommand.h"
#include "SoapServe.h"
#include "TestSupport.h"
#include "TwUTF8Conv.h"
#include "TwUserProfile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <string>

namespace {

using ardopeer::HostileConnection;
using ardopeer::HostilePeer;

// The whole reply of command 40 with `data` and `group` as its data and
// update group.
std::string Reply(const std::string& data, const std::string& group)
{
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope "
        "xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\" "
        "xmlns:SOAP-ENC=\"http://www.w3.org/2003/05/soap-encoding\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:tws=\"http://schemas.desk-loom.example/tws.xsd\" xmlns:nsdl=\"urn:desk-loom\"><SOAP-ENV:Body>"
        "<nsdl:ExecCommandResponse><data xsi:type=\"tws:CResponseData\"><mCommandType>40</mCommandType>"
        "<mData xsi:type=\"tws:array\">" +
        data + "</mData><mUpdateGroup xsi:type=\"tws:array\">" + group +
        "</mUpdateGroup></data></nsdl:ExecCommandResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    return HostilePeer::AnswerHead("Content-Length: " + std::to_string(xml.size()) + "\r\nConnection: close\r\n") +
           xml;
}

class ReplyTestCommand : public SoapCommand {
public:
    ReplyTestCommand() : SoapCommand(40) { CreateParams(1); }
};

const std::string kInt = "<item xsi:type=\"xsd:int\">5</item>";

std::string Nested(int levels)
{
    std::string text = kInt;
    for (int i = 0; i < levels; ++i)
        text = "<item xsi:type=\"tws:array\">" + text + "</item>";
    return text;
}

}  // namespace

TEST(ReplyValues, ARecordThatHoldsItselfOrNestingWithoutEndFailsTheCallAsMalformed)
{
    // The update group's modified list holds a page record (type 5) whose
    // aux data (field 37) is the record itself.
    std::string page = "<item xsi:type=\"tws:array\" SOAP-ENC:id=\"p\">" + kInt +
                       "<item xsi:type=\"xsd:int\">501</item>";
    for (int i = 2; i < 37; ++i)
        page += "<item xsi:type=\"tws:empty\"/>";
    page += "<item SOAP-ENC:ref=\"p\"/></item>";
    const std::string shared = "<item xsi:type=\"tws:array\" SOAP-ENC:id=\"s\">" + kInt + "</item><item SOAP-ENC:ref=\"s\"/>";
    const struct {
        const char* name;
        std::string reply;
        const char* fault;  // empty: taken
    } cases[] = {
        {"a page record whose aux data is the record",
         Reply(kInt, "<item xsi:type=\"tws:array\">" + page + "</item><item xsi:type=\"tws:array\"/>"),
         "its values refer to themselves"},
        {"arrays nested 300 deep", Reply(Nested(300), ""), "its arrays are nested more than 256 deep"},
        {"an array shared by two places", Reply(shared, ""), ""},
    };
    // One call per case, in order, each on a connection of its own.
    std::atomic<size_t> next{0};
    HostilePeer peer([&](HostileConnection& connection) {
        connection.ReceiveMessage();
        const size_t index = next++;
        if (index < std::size(cases))
            connection.Send(cases[index].reply);
    });
    ASSERT_TRUE(peer.Start());
    ardotest::WriteFile(TwGetConfigFolder() + "/ArdoClient.cfg",
                        "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(peer.Port()) + "\n");
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        ReplyTestCommand command;
        ArdoServerCall call;
        const bool succeeded = call.Execute(command, nullptr, false);
        const std::string fault = TwUTF8Conv::Narrow(ArdoSoapFaultText(call.GetConnection()));
        if (std::string(item.fault).empty()) {
            EXPECT_TRUE(succeeded) << fault;
            ASSERT_NE(nullptr, command.GetResponse());
            EXPECT_EQ(command.GetResponse()->mData->item[0], command.GetResponse()->mData->item[1]);
        } else {
            EXPECT_FALSE(succeeded);
            EXPECT_EQ(SOAP_HREF, call.GetConnection()->error);
            EXPECT_NE(std::string::npos, fault.find("The server's reply is malformed")) << fault;
            EXPECT_NE(std::string::npos, fault.find(item.fault)) << fault;
        }
    }
}

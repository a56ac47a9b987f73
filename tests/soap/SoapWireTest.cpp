// The catalogue's messages as text: what a request looks like, and how
// values, booleans, unknown elements, references and SOAP 1.1 are read.

#include "SoapExchangeGuard.h"
#include "SoapMemory.h"
#include "soapDLClientServerProxy.h"
#include "soapDLSSvrProxy.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using soaptest::Context;
using soaptest::Envelope;

// Reads an "nsdl:ExecCommand" request message; returns the context's error.
int ReadRequest(Context& context, const std::string& message, nsdl__ExecCommand& request)
{
    // Leaves out soap_getindependent, so a SOAP 1.1 message whose command follows the operation's
    // element needs the longer lambda used in the two reference tests.
    return soaptest::Read(&context, message, [&] {
        soap_get_nsdl__ExecCommand(&context, &request, "nsdl:ExecCommand", nullptr);
    });
}

// Writes an "nsdl:ExecCommand" request message with the context's header.
std::string WriteRequest(Context& context, nsdl__ExecCommand& request, int version = 2)
{
    // The serialize call goes first because it walks the pointers and notes which objects are
    // reached more than once; the put call then relies on that to decide between writing an object
    // in place and writing a reference to it.
    return soaptest::Write(
        &context, version, [&] { soap_serialize_nsdl__ExecCommand(&context, &request); },
        [&] { return soap_put_nsdl__ExecCommand(&context, &request, "nsdl:ExecCommand", ""); });
}

// Writes a request whose parameters are `items` (null: an empty position).
std::string WriteParams(Context& context, const std::vector<xsd__anyType*>& items)
{
    // The command lives on this stack frame and the request only points to it, so the text has to
    // be complete before the function returns.
    tws__CRequest command;
    command.mParams = new tws__array;
    command.mParams->Resize(static_cast<int>(items.size()));
    // The slots are assigned as they come, and FillEmpty is not called here: a null item stays a
    // null pointer in the array, where FillEmpty would have put a tws:empty object.
    for (size_t i = 0; i < items.size(); ++i)
        *command.mParams->GetItemSlot(static_cast<int>(i)) = items[i];
    nsdl__ExecCommand request;
    request.command = &command;
    return WriteRequest(context, request);
}

std::string Command(const std::string& content)
{
    // The content is pasted in as raw markup without escaping, so a test can hand over whole
    // elements, wrong types or broken values.
    return Envelope("<nsdl:ExecCommand><command xsi:type=\"tws:CRequest\">" + content +
                    "</command></nsdl:ExecCommand>");
}

// The elements (name and xsi:type) in the order they are written.
std::vector<std::string> Elements(const std::string& text)
{
    std::vector<std::string> elements;
    // Group 1 is the element's name and group 2 all its attributes as one string. The name must
    // start with a letter right after the "<", so closing tags and the XML declaration are passed
    // over, while self-closing elements match through the optional slash.
    const std::regex element(R"re(<([A-Za-z][-\w:]*)((?:\s+[-\w:]+="[^"]*")*)\s*/?>)re");
    const std::regex type(R"re(xsi:type="([^"]*)")re");
    for (std::sregex_iterator it(text.begin(), text.end(), element), end; it != end; ++it) {
        std::string entry = (*it)[1];
        std::smatch typeMatch;
        // This needs a named string: the match results keep iterators into the searched text,
        // which a temporary would take with it.
        const std::string attributes = (*it)[2];
        // An opening tag of "item" with xsi:type "xsd:int" gives the entry "item xsd:int"; a tag
        // without a type, such as the Body, gives its name alone.
        if (std::regex_search(attributes, typeMatch, type))
            entry += " " + typeMatch[1].str();
        elements.push_back(entry);
    }
    return elements;
}

TEST(SoapWire, RequestWithHeaderInOrderWithTypes)
{
    Context context;
    // The context starts without a header, so this call has to create one before the next lines
    // write through the pointer.
    soap_header(&context);
    context.header->h__sessionid = 31;
    context.header->h__compresedResponse = true;
    context.header->h__userId = 7;
    tws__CRequest command;
    command.mIdSesion = 31;
    command.mIdUsuario = 7;
    command.mCommandType = 120;
    command.mParams = new tws__array;
    // Four positions are made and three are filled. The fourth is left to FillEmpty, which turns
    // it into a tws:empty item, so that the reader still counts four parameters.
    command.mParams->Resize(4);
    *command.mParams->GetItemSlot(0) = new xsd__int_(5);
    *command.mParams->GetItemSlot(1) = new xsd__string_(L"text");
    *command.mParams->GetItemSlot(2) = new xsd__anyType;
    command.mParams->FillEmpty();
    command.SetClientVersion("5.10.77");
    nsdl__ExecCommand request;
    request.command = &command;
    const std::string text = WriteRequest(context, request);

    // The order is part of the check. Members the test does not set, such as mTransaction and
    // mIsQueued, are still written with their defaults, whereas mExtraData is a null pointer and
    // has no entry here.
    const std::vector<std::string> expected = {
        "SOAP-ENV:Envelope", "SOAP-ENV:Header", "h:sessionid xsd:unsignedInt", "h:compresedResponse xsd:boolean",
        "h:userId xsd:unsignedInt", "SOAP-ENV:Body", "nsdl:ExecCommand", "command tws:CRequest",
        "mIdSesion xsd:int", "mIdUsuario xsd:int", "mCommandType xsd:int", "mTransaction xsd:int",
        "mTransactionId xsd:int", "mParams tws:array", "item xsd:int", "item xsd:string", "item xsd:anyType",
        "item tws:empty", "mSessionNeeded xsd:boolean", "mIsQueued xsd:boolean", "mQueuedCommandId xsd:int",
        "mNonOwnedTransaction xsd:boolean", "mClientVersion xsd:string"};
    EXPECT_EQ(expected, Elements(text));
    // A position of 0 means that nothing, not even a blank, stands before the XML declaration.
    EXPECT_EQ(0u, text.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
    EXPECT_NE(std::string::npos, text.find("<h:compresedResponse xsi:type=\"xsd:boolean\">true<"));
    EXPECT_NE(std::string::npos,
              text.find("<nsdl:ExecCommand SOAP-ENV:encodingStyle=\"http://www.w3.org/2003/05/soap-encoding\">"));
    // The envelope declares the whole namespace table, in its order.
    const std::regex declaration(R"(xmlns:([-\w]+)=)");
    std::vector<std::string> prefixes;
    // The inner search finds the start of the envelope's tag first; without it the first ">" would
    // be the one that ends the XML declaration, and no prefix would be found.
    const std::string envelope = text.substr(0, text.find('>', text.find("<SOAP-ENV:Envelope")));
    for (std::sregex_iterator it(envelope.begin(), envelope.end(), declaration), end; it != end; ++it)
        prefixes.push_back((*it)[1]);
    const std::vector<std::string> table = {"SOAP-ENV", "SOAP-ENC", "xsi", "xsd", "tws", "h",
                                            "nsdl",     "mdl",      "cdl", "ide", "ardoe"};
    // The vectors are compared place by place, so a namespace that is added, dropped or moved in
    // the table fails here.
    EXPECT_EQ(table, prefixes);

    // And it reads back.
    Context reader;
    // A second context does the reading, so the values checked below can only come from the text
    // and not from what the writer still holds.
    nsdl__ExecCommand read;
    // The fatal form of the check is used because the lines below follow pointers that a failed
    // read may leave null.
    ASSERT_EQ(SOAP_OK, ReadRequest(reader, text, read));
    ASSERT_NE(nullptr, reader.header);
    EXPECT_EQ(31u, reader.header->h__sessionid);
    EXPECT_TRUE(reader.header->h__compresedResponse);
    EXPECT_EQ(7u, reader.header->h__userId);
    ASSERT_NE(nullptr, read.command);
    EXPECT_EQ(120, read.command->mCommandType);
    // All four positions survive the trip, the last as an empty item, because FillEmpty left no
    // null among them.
    ASSERT_EQ(4, read.command->mParams->__sizeitem);
    EXPECT_EQ(L"text", read.command->mParams->item[1]->ToString());
    EXPECT_TRUE(read.command->mParams->item[3]->IsEmpty());
}

TEST(SoapWire, NullItemsAndPointersWriteNothing)
{
    Context context;
    // The items 1, null and 3 become two item elements. The null one is written neither as an
    // empty element nor with xsi:nil, so its position is lost, and a caller who needs positions
    // kept must call FillEmpty first.
    const std::string text = WriteParams(context, {new xsd__int_(1), nullptr, new xsd__int_(3)});
    EXPECT_EQ(std::string::npos, text.find("mExtraData"));
    EXPECT_EQ(std::string::npos, text.find("xsi:nil"));
    Context reader;
    nsdl__ExecCommand read;
    ASSERT_EQ(SOAP_OK, ReadRequest(reader, text, read));
    ASSERT_EQ(2, read.command->mParams->__sizeitem);  // the third item moved up
    EXPECT_EQ(L"3", read.command->mParams->item[1]->ToString());
    EXPECT_EQ(nullptr, read.command->mExtraData);
    // The writing context had no header, so the message carries none and the reader's pointer
    // stays null.
    EXPECT_EQ(nullptr, reader.header);
}

// Every xsi:type of an item chooses its class; any other reads as a plain value.
TEST(SoapWire, ItemTypesChooseTheirClass)
{
    // Several items test the edges: a type with no class of its own (xsd:long), no type at all, a
    // nil item, and a prefix "s" declared on the item itself, which must be matched by its
    // namespace and not by its spelling.
    const std::string items =
        "<item xsi:type=\"xsd:anySimpleType\">x</item>"
        "<item xsi:type=\"xsd:string\">s</item>"
        "<item xsi:type=\"xsd:cstring\">c</item>"
        "<item xsi:type=\"xsd:double\">2.5</item>"
        "<item xsi:type=\"xsd:float\">0.5</item>"
        "<item xsi:type=\"xsd:int\">-4</item>"
        "<item xsi:type=\"xsd:boolean\">true</item>"
        "<item xsi:type=\"xsd:dateTime\">  2024-01-02T03:04:05Z  </item>"
        "<item xsi:type=\"xsd:base64Binary\">AQID</item>"
        "<item xsi:type=\"xsd:date\">2024-01-02</item>"
        "<item xsi:type=\"xsd:time\">03:04:05</item>"
        "<item xsi:type=\"tws:empty\"/>"
        "<item xsi:type=\"tws:attachedDataFile\"><mName xsi:type=\"xsd:string\">f.txt</mName></item>"
        "<item xsi:type=\"tws:array\"><item xsi:type=\"xsd:int\">1</item></item>"
        "<item xsi:type=\"xsd:long\">99</item>"
        "<item>untyped<child>skipped</child></item>"
        "<item xmlns:s=\"http://www.w3.org/2001/XMLSchema\" xsi:type=\"s:int\">8</item>"
        "<item xsi:nil=\"true\"/>"
        "<item xsi:type=\"xsd:int\">9</item>";
    Context context;
    nsdl__ExecCommand request;
    ASSERT_EQ(SOAP_OK, ReadRequest(context, Command("<mParams>" + items + "</mParams>"), request));
    const tws__array* params = request.command->mParams;
    // Each pair holds the expected type number and the result of ToString; the number 0 stands for
    // a null pointer. Several classes give no text, so an empty string here does not mean that the
    // element was empty: the "x" of the first item is one such case.
    const std::vector<std::pair<long, std::wstring>> expected = {
        {SOAP_TYPE_xsd__anySimpleType, L""},
        {SOAP_TYPE_xsd__string_, L"s"},
        {SOAP_TYPE_xsd__cstring_, L"c"},
        {SOAP_TYPE_xsd__double_, L"2.500000"},
        {SOAP_TYPE_xsd__float_, L"0.500000"},
        {SOAP_TYPE_xsd__int_, L"-4"},
        {SOAP_TYPE_xsd__boolean_, L"1"},
        {SOAP_TYPE_xsd__dateTime_, L"2024-01-02T03:04:05Z"},
        {SOAP_TYPE_xsd__base64Binary_, L""},
        {SOAP_TYPE_xsd__date_, L"2024-01-02"},
        {SOAP_TYPE_xsd__time_, L"03:04:05"},
        {SOAP_TYPE_tws__empty, L""},
        {SOAP_TYPE_tws__attachedDataFile, L""},
        {SOAP_TYPE_tws__array, L""},
        {SOAP_TYPE_xsd__anyType, L""},
        {SOAP_TYPE_xsd__anyType, L""},
        {SOAP_TYPE_xsd__int_, L"8"},
        {0, L""},
        {SOAP_TYPE_xsd__int_, L"9"},
    };
    // The sizes must agree before the loop indexes both lists. The nil item counts here: on
    // reading it keeps its place as a null pointer, although the writer drops null items.
    ASSERT_EQ(static_cast<int>(expected.size()), params->__sizeitem);
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const xsd__anyType* item = params->item[i];
        // The nil item has no object to ask for a type or text, so the loop goes on to the next
        // one, which shows that reading continued after it.
        if (expected[i].first == 0) {
            EXPECT_EQ(nullptr, item);
            continue;
        }
        ASSERT_NE(nullptr, item);
        EXPECT_EQ(expected[i].first, item->soap_type());
        EXPECT_EQ(expected[i].second, item->ToString());
        // Items are created by the reading context and must point back to it.
        EXPECT_EQ(&context, item->soap);
    }
    // These three items give an empty ToString, so their contents are checked through their own
    // members. The indexes are places in the item list above, and the casts rest on the type
    // numbers compared in the loop.
    EXPECT_TRUE(params->item[11]->IsEmpty());
    EXPECT_EQ(L"f.txt", static_cast<const tws__attachedDataFile*>(params->item[12])->mName);
    // Four base64 characters without padding hold three bytes, so "AQID" must give a size of 3.
    EXPECT_EQ(3, static_cast<const xsd__base64Binary_*>(params->item[8])->__item.__size);
}

TEST(SoapWire, BooleanForms)
{
    // The last column counts only where the error is SOAP_OK; for refused forms it is a filler.
    // The words are case sensitive, and an element without text has an error of its own,
    // SOAP_EMPTY, apart from the SOAP_TYPE of a wrong word.
    struct Case {
        const char* text;
        int error;
        bool value;
    } cases[] = {
        {"true", SOAP_OK, true}, {"false", SOAP_OK, false}, {"1", SOAP_OK, true},
        {"0", SOAP_OK, false},   {"TRUE", SOAP_TYPE, false}, {"yes", SOAP_TYPE, false},
        {"", SOAP_EMPTY, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case gets a fresh context, because the error of a refused message stays in the
        // context that read it.
        Context context;
        nsdl__ExecCommand request;
        const int error = ReadRequest(
            context, Command(std::string("<mIsQueued xsi:type=\"xsd:boolean\">") + c.text + "</mIsQueued>"), request);
        EXPECT_EQ(c.error, error);
        if (error == SOAP_OK) {
            EXPECT_EQ(c.value, request.command->mIsQueued);
        }
    }
}

TEST(SoapWire, MemberTypesAndRepeatedOrMissingMembers)
{
    // A related integer type such as xsd:short is accepted for an int member, and so is no type at
    // all. A declared xsd:string is refused even though its text, "14", would read as a number:
    // the declared type is checked as well as the text.
    struct Case {
        const char* content;
        int error;
        int commandType;
    } cases[] = {
        {"<mCommandType xsi:type=\"xsd:short\">12</mCommandType>", SOAP_OK, 12},
        {"<mCommandType>13</mCommandType>", SOAP_OK, 13},
        {"<mCommandType xsi:type=\"xsd:string\">14</mCommandType>", SOAP_TYPE, 0},
        {"<mCommandType xsi:type=\"xsd:int\">x</mCommandType>", SOAP_TYPE, 0},
        // A member given twice: the first counts.
        {"<mCommandType>15</mCommandType><mCommandType>16</mCommandType>", SOAP_OK, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        Context context;
        nsdl__ExecCommand request;
        EXPECT_EQ(c.error, ReadRequest(context, Command(c.content), request));
        // After an error the members are not looked at, so the 0 in the refused rows is never
        // compared.
        if (c.error == SOAP_OK) {
            EXPECT_EQ(c.commandType, request.command->mCommandType);
            // A request read without "mSessionNeeded" has it false.
            EXPECT_FALSE(request.command->mSessionNeeded);
        }
    }
}

TEST(SoapWire, UnknownElementsAreSkippedUnlessTheyMustBeUnderstood)
{
    Context context;
    nsdl__ExecCommand request;
    // The unknown element has two levels of children and stands between two known members. Reading
    // 2 into mCommandType shows that the whole subtree was skipped and that the reader stopped
    // exactly at its end.
    ASSERT_EQ(SOAP_OK, ReadRequest(context,
                                   Command("<mIdSesion>1</mIdSesion>"
                                           "<mFuture><deep><deeper>x</deeper></deep></mFuture>"
                                           "<mCommandType>2</mCommandType>"),
                                   request));
    EXPECT_EQ(1, request.command->mIdSesion);
    EXPECT_EQ(2, request.command->mCommandType);

    Context strict;
    nsdl__ExecCommand refused;
    // The same unknown element becomes an error once the sender marks it mustUnderstand, even
    // though a known member follows that could have been read.
    EXPECT_EQ(SOAP_MUSTUNDERSTAND,
              ReadRequest(strict,
                          Command("<mFuture SOAP-ENV:mustUnderstand=\"true\">x</mFuture>"
                                  "<mCommandType>2</mCommandType>"),
                          refused));

    Context header;
    nsdl__ExecCommand withHeader;
    // The rule holds for header blocks too: the operation's element is empty and in order here, so
    // the error can only come from the unknown block in the header.
    EXPECT_EQ(SOAP_MUSTUNDERSTAND,
              soaptest::Read(&header,
                             Envelope("<nsdl:ExecCommand/>",
                                      "<h:other SOAP-ENV:mustUnderstand=\"true\">1</h:other>"),
                             [&] { soap_get_nsdl__ExecCommand(&header, &withHeader, "nsdl:ExecCommand", nullptr); }));

    Context envelopeElement;
    nsdl__ExecCommand tagged;
    // An unexpected element in the envelope's own namespace is not skipped like other unknown
    // elements; it ends the reading with a tag mismatch.
    EXPECT_EQ(SOAP_TAG_MISMATCH, ReadRequest(envelopeElement, Command("<SOAP-ENV:Stray>1</SOAP-ENV:Stray>"), tagged));
}

TEST(SoapWire, SharedObjectsTravelOnceAndAreReferenced)
{
    // The two SOAP versions write shared objects in different forms, so each has its own expected
    // text, but both must read back to the same objects.
    for (int version : {2, 1}) {
        SCOPED_TRACE(version);
        Context context;
        tws__CRequest command;
        tws__array shared;
        shared.Resize(1);
        *shared.GetItemSlot(0) = new xsd__int_(42);
        // Both members point to the same array, which is what makes the serialize step see it
        // twice and give it an id.
        command.mParams = &shared;
        command.mExtraData = &shared;
        nsdl__ExecCommand request;
        request.command = &command;
        const std::string text = WriteRequest(context, request, version);
        // The command is declared before the array and so destroyed after it. Clearing both
        // pointers keeps the command's destructor from meeting an array that no longer exists.
        command.mParams = command.mExtraData = nullptr;
        std::smatch id;
        // SOAP 1.2 writes the object in place at its first use and refers to it afterwards: with
        // the id "_1", mParams carries SOAP-ENC:id="_1" and mExtraData is an empty element with
        // SOAP-ENC:ref="_1".
        if (version == 2) {
            ASSERT_TRUE(std::regex_search(text, id, std::regex(R"re(<mParams SOAP-ENC:id="(_\d+)")re"))) << text;
            EXPECT_NE(std::string::npos, text.find("<mExtraData SOAP-ENC:ref=\"" + id[1].str() + "\"/>")) << text;
        } else {
            // In SOAP 1.1 both members are empty elements with an href, and the object itself
            // comes later. The id is captured from the first and must turn up again in the second,
            // since its number is not fixed by the test.
            ASSERT_TRUE(std::regex_search(text, id, std::regex(R"re(<mParams href="#(_\d+)"/>)re"))) << text;
            EXPECT_NE(std::string::npos, text.find("<mExtraData href=\"#" + id[1].str() + "\"/>")) << text;
            // The shared object follows the operation's element, once.
            EXPECT_NE(std::string::npos, text.find("</nsdl:ExecCommand><id id=\"" + id[1].str() + "\"")) << text;
            EXPECT_NE(std::string::npos, text.find("<SOAP-ENV:Body SOAP-ENV:encodingStyle="));
        }
        // The first and the last match are at the same place, so the value is not written twice.
        // That it is there at all is shown by reading the 42 back below.
        EXPECT_EQ(text.find(">42<"), text.rfind(">42<"));
        Context reader;
        nsdl__ExecCommand read;
        ASSERT_EQ(SOAP_OK, soaptest::Read(&reader, text, [&] {
                      soap_get_nsdl__ExecCommand(&reader, &read, "nsdl:ExecCommand", nullptr);
                      // Only the SOAP 1.1 form puts elements after the operation's element, and
                      // they can be read only once that element is finished without error.
                      if (reader.error == SOAP_OK && version == 1)
                          soap_getindependent(&reader);
                  }));
        // The reader was not told a version; it takes it from the envelope.
        EXPECT_EQ(version, reader.version);
        ASSERT_NE(nullptr, read.command->mParams);
        // The addresses are compared, not the contents: the reference must lead to one shared
        // object and not to two equal copies.
        EXPECT_EQ(read.command->mParams, read.command->mExtraData);
        EXPECT_EQ(L"42", read.command->mExtraData->item[0]->ToString());
    }
}

TEST(SoapWire, ForwardReferenceIsResolved)
{
    // SOAP 1.1 multi-reference: the command refers to an element that
    // follows the operation's element.
    const std::string message =
        Envelope("<nsdl:ExecCommand><command href=\"#r1\"/></nsdl:ExecCommand>"
                 "<tws:CRequest id=\"r1\" xsi:type=\"tws:CRequest\"><mCommandType>77</mCommandType></tws:CRequest>",
                 std::string(), 1);
    Context context;
    nsdl__ExecCommand request;
    ASSERT_EQ(SOAP_OK, soaptest::Read(&context, message, [&] {
                  // When this call returns, the command's target has not been read yet, because
                  // "r1" comes later in the body. The pointer is therefore checked only after the
                  // whole Read is over.
                  soap_get_nsdl__ExecCommand(&context, &request, "nsdl:ExecCommand", nullptr);
                  if (context.error == SOAP_OK)
                      soap_getindependent(&context);
              }));
    ASSERT_NE(nullptr, request.command);
    EXPECT_EQ(77, request.command->mCommandType);
    EXPECT_EQ(1, context.version);
}

TEST(SoapWire, TextForms)
{
    Context context;
    // The first string mixes what needs care in XML: a carriage return, which parsers turn into a
    // line feed unless it is written as a character reference, the markup characters, and a
    // character outside the 16-bit range, which is a surrogate pair where wchar_t has 16 bits but
    // must come out as one four-byte UTF-8 sequence.
    const std::string text = WriteParams(
        context, {new xsd__string_(L"a\rb<&>\"\U0001F600"), new xsd__cstring_("\xE9"), new xsd__string_(L"")});
    EXPECT_NE(std::string::npos, text.find(">a&#xD;b&lt;&amp;&gt;\"\xF0\x9F\x98\x80</item>")) << text;
    // The byte E9 of a narrow string is written as the character U+00E9, which is C3 A9 in UTF-8,
    // and comes back below as the single byte E9.
    EXPECT_NE(std::string::npos, text.find("<item xsi:type=\"xsd:cstring\">\xC3\xA9</item>")) << text;
    // An empty string is written as a self-closing element, unlike a null item, which is left out.
    // It therefore keeps its place and reads back as a string object with no text.
    EXPECT_NE(std::string::npos, text.find("<item xsi:type=\"xsd:string\"/>")) << text;

    Context reader;
    nsdl__ExecCommand read;
    ASSERT_EQ(SOAP_OK, ReadRequest(reader, text, read));
    EXPECT_EQ(L"a\rb<&>\"\U0001F600", read.command->mParams->item[0]->ToString());
    EXPECT_EQ("\xE9", static_cast<xsd__cstring_*>(read.command->mParams->item[1])->__item);
    EXPECT_EQ(L"", read.command->mParams->item[2]->ToString());
}

// A response read by the proxy: any element name, with "data" taken.
TEST(SoapWire, ProxyTakesAResponseWhateverItsName)
{
    DLSSvrProxy proxy;
    std::istringstream in(Envelope("<nsdl:SomethingElse><data xsi:type=\"tws:CResponseData\">"
                                   "<mCommandType>8</mCommandType></data></nsdl:SomethingElse>"));
    // The proxy reads from this stream instead of a connection, so a response can be received
    // without any request having been sent.
    proxy.is = &in;
    nsdl__ExecCommandResponse response;
    ASSERT_EQ(SOAP_OK, proxy.recv_ExecCommand(response));
    ASSERT_NE(nullptr, response.data);
    EXPECT_EQ(8, response.data->mCommandType);
    // The message has no header element, so the proxy reports none.
    EXPECT_EQ(nullptr, proxy.soap_header());
}

TEST(SoapWire, ProxyReadsAFaultOfEitherVersion)
{
    // The two messages say the same in different layouts: SOAP 1.2 nests the reason in a Text
    // element, SOAP 1.1 has a plain faultstring. One set of checks serves both, because the
    // proxy's accessors hide the difference.
    struct Case {
        std::string message;
        const char* reason;
    } cases[] = {
        {Envelope("<SOAP-ENV:Fault><SOAP-ENV:Code><SOAP-ENV:Value>SOAP-ENV:Receiver</SOAP-ENV:Value>"
                  "</SOAP-ENV:Code><SOAP-ENV:Reason><SOAP-ENV:Text xml:lang=\"en\">Session expired</SOAP-ENV:Text>"
                  "</SOAP-ENV:Reason><SOAP-ENV:Detail>code 9</SOAP-ENV:Detail></SOAP-ENV:Fault>"),
         "Session expired"},
        {Envelope("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>Old server</faultstring>"
                  "<detail>code 9</detail></SOAP-ENV:Fault>",
                  std::string(), 1),
         "Old server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        DLSSvrProxy proxy;
        std::istringstream in(c.message);
        proxy.is = &in;
        nsdl__ExecCommandResponse response;
        // A fault is returned as an error code and not as an empty response, and the response's
        // data stays null.
        EXPECT_EQ(SOAP_SVR_FAULT, proxy.recv_ExecCommand(response));
        EXPECT_EQ(nullptr, response.data);
        ASSERT_NE(nullptr, proxy.soap_fault_string());
        EXPECT_STREQ(c.reason, proxy.soap_fault_string());
        ASSERT_NE(nullptr, proxy.soap_fault_detail());
        EXPECT_STREQ("code 9", proxy.soap_fault_detail());
        // soap_faultstring gives the address of the pointer, hence the dereference; it must lead
        // to the same reason as the proxy's own accessor in both versions.
        EXPECT_STREQ(c.reason, *soap_faultstring(&proxy));
    }
}

// Responses of the editorial server read by element names or by position.
TEST(SoapWire, ProxyReadsEditorialResponses)
{
    {
        DLSSvrProxy proxy;
        std::istringstream in(Envelope("<nsdl:BeginCommandResponse/>"));
        proxy.is = &in;
        nsdl__BeginCommandResponse begun;
        // The token is set to a value that the message does not contain, so the 0 checked below
        // proves that reading resets a missing member instead of leaving the old number.
        begun.commandToken = 5;
        ASSERT_EQ(SOAP_OK, proxy.recv_BeginCommand(begun));
        EXPECT_EQ(0, begun.commandToken);
        EXPECT_EQ(nullptr, begun.data);
    }
    {
        DLSSvrProxy proxy;
        // The element is called "reply" although the member is _response, so it is matched by its
        // place and its declared type. The repeated m-Warnings elements are gathered into one
        // array of two.
        std::istringstream in(Envelope(
            "<nsdl:Response><reply xsi:type=\"nsdl:Command-Response\"><m-Warnings><m-Codigo>4</m-Codigo>"
            "<m-Descripcion/></m-Warnings><m-Warnings><m-Codigo>5</m-Codigo>"
            "<m-Descripcion>w</m-Descripcion></m-Warnings></reply></nsdl:Response>"));
        proxy.is = &in;
        nsdl__Response response;
        ASSERT_EQ(SOAP_OK, proxy.recv_Command(response));
        ASSERT_NE(nullptr, response._response);
        ASSERT_EQ(2, response._response->__sizem_Warnings);
        EXPECT_EQ(4, response._response->m_Warnings[0]->m_Codigo);
        // The first warning's description is an empty element and reads as an empty string,
        // without taking over anything from the second warning.
        EXPECT_TRUE(response._response->m_Warnings[0]->m_Descripcion.empty());
        EXPECT_EQ(L"w", response._response->m_Warnings[1]->m_Descripcion);
        EXPECT_EQ(&proxy, response._response->soap);
    }
}

TEST(SoapWire, MiniServerMessages)
{
    Context context;
    mdl__Command command;
    // The order element again has a name of its own, and its xsi:type chooses the class. The page
    // numbers are split by m-StageId: 7 comes before it, 8 and 9 after, and all three must land in
    // one array in the order they were sent.
    ASSERT_EQ(SOAP_OK,
              soaptest::Read(&context,
                             Envelope("<mdl:Command><order xsi:type=\"mdl:RetirarPagina-Request\">"
                                      "<m-Paginas>7</m-Paginas><m-StageId>3</m-StageId><m-Paginas>8</m-Paginas>"
                                      "<m-Paginas>9</m-Paginas><m-SoloLectura>1</m-SoloLectura></order>"
                                      "</mdl:Command>"),
                             [&] { soap_get_mdl__Command(&context, &command, "mdl:Command", nullptr); }));
    ASSERT_NE(nullptr, command._command);
    // The type number has to be confirmed before the cast in the next line, since the member is
    // only a pointer to the general request.
    ASSERT_EQ(SOAP_TYPE_mdl__RetirarPagina_Request, command._command->soap_type());
    auto* checkOut = static_cast<mdl__RetirarPagina_Request*>(command._command);
    EXPECT_EQ(3, checkOut->m_StageId);
    EXPECT_TRUE(checkOut->m_SoloLectura);
    ASSERT_EQ(3, checkOut->__sizem_Paginas);
    EXPECT_EQ(9, checkOut->m_Paginas[2]);
    EXPECT_EQ(&context, checkOut->soap);

    Context unknown;
    mdl__Command other;
    ASSERT_EQ(SOAP_OK, soaptest::Read(&unknown, Envelope("<mdl:Command><command xsi:type=\"mdl:Nope\"/></mdl:Command>"),
                                      [&] { soap_get_mdl__Command(&unknown, &other, "mdl:Command", nullptr); }));
    ASSERT_NE(nullptr, other._command);
    // A type name that is not known does not fail the message; the command is read as the general
    // mdl__Command_Request, so a receiver has to look at soap_type to tell the two apart.
    EXPECT_EQ(SOAP_TYPE_mdl__Command_Request, other._command->soap_type());

    Context writer;
    mdl__Response response;
    // The object is allocated by the writing context, which also frees it, so nothing is deleted
    // here.
    auto* ready = soap_new_mdl__AreYouReady_Response(&writer);
    ready->m_bReady = true;
    // 1 shifted by 40 is 1099511627776, which does not fit in 32 bits; a window handle cut to an
    // int on the way out or back would show.
    ready->m_Hwnd = 1LL << 40;
    response.response = ready;
    const std::string text = soaptest::Write(
        &writer, 2, [&] { soap_serialize_mdl__Response(&writer, &response); },
        [&] { return soap_put_mdl__Response(&writer, &response, "mdl:Response", ""); });
    EXPECT_NE(std::string::npos, text.find("<mdl:Response SOAP-ENV:encodingStyle=")) << text;
    EXPECT_NE(std::string::npos, text.find("<response xsi:type=\"mdl:AreYouReady-Response\">"
                                           "<m-bReady xsi:type=\"xsd:boolean\">true</m-bReady>"
                                           "<m-Hwnd xsi:type=\"xsd:long\">1099511627776</m-Hwnd></response>"))
        << text;
    Context reader;
    mdl__Response read;
    ASSERT_EQ(SOAP_OK, soaptest::Read(&reader, text, [&] {
                  soap_get_mdl__Response(&reader, &read, "mdl:Response", nullptr);
              }));
    ASSERT_EQ(SOAP_TYPE_mdl__AreYouReady_Response, read.response->soap_type());
    EXPECT_EQ(1LL << 40, static_cast<mdl__AreYouReady_Response*>(read.response)->m_Hwnd);
}

TEST(SoapWire, SessionEngineAndEditorMessages)
{
    // The desktop client's answer, named otherwise, members in another order.
    DLClientServerProxy client;
    // Three things differ from what the client expects: the element's name, the order of the two
    // members, and an extra element between them, which is skipped.
    std::istringstream in(Envelope("<cdl:Other xmlns:cdl=\"urn:desk-loom-client\"><m-sUsuario>maria</m-sUsuario>"
                                   "<m-extra>x</m-extra><m-nIDUsuario>12</m-nIDUsuario></cdl:Other>"));
    client.is = &in;
    cdl__DatosSesion_Response session;
    ASSERT_EQ(SOAP_OK, client.recv_GetDatosSesion(session));
    EXPECT_EQ(12, session.m_nIDUsuario);
    EXPECT_EQ(L"maria", session.m_sUsuario);
    // The message has no session number, and the member reads as 0.
    EXPECT_EQ(0, session.m_nSesionID);

    Context engine;
    ide__EngineExecCommand request;
    ASSERT_EQ(SOAP_OK, soaptest::Read(&engine,
                                      Envelope("<ide:EngineExecCommand xmlns:ide=\"urn:desk-loom-engine\"/>"), [&] {
                                          soap_get_ide__EngineExecCommand(&engine, &request, "ide:EngineExecCommand",
                                                                          nullptr);
                                      }));
    // An operation's element without children is a valid message; it leaves the command pointer
    // null, so whoever handles the request has to expect that.
    EXPECT_EQ(nullptr, request.command);

    Context editor;
    ardoe__AreYouReadyResponse ready;
    ready.mReady = true;
    // 3000000000 lies above 2147483647, the largest signed 32-bit value, yet still fits in 32
    // unsigned bits, so this number reveals a handle that turned negative on the way.
    ready.mHwnd = 3000000000LL;
    const std::string text = soaptest::Write(
        &editor, 2, [&] { soap_serialize_ardoe__AreYouReadyResponse(&editor, &ready); },
        [&] { return soap_put_ardoe__AreYouReadyResponse(&editor, &ready, "ardoe:AreYouReadyResponse", ""); });
    EXPECT_NE(std::string::npos, text.find("<mHwnd xsi:type=\"xsd:long\">3000000000</mHwnd>")) << text;
    Context reader;
    ardoe__AreYouReadyResponse read;
    ASSERT_EQ(SOAP_OK, soaptest::Read(&reader, text, [&] {
                  soap_get_ardoe__AreYouReadyResponse(&reader, &read, "ardoe:AreYouReadyResponse", nullptr);
              }));
    EXPECT_TRUE(read.mReady);
    EXPECT_EQ(3000000000LL, read.mHwnd);

    // The generic reader knows the editor's elements by name.
    Context generic;
    // The reader is given no expected type and reports the one it found here. The element carries
    // no xsi:type, so its name alone must decide.
    int type = 0;
    ASSERT_EQ(SOAP_OK, soaptest::Read(&generic,
                                      Envelope("<ardoe:EditorExecCommand xmlns:ardoe=\"urn:ardoeditor\">"
                                               "<command><mCommandType>4</mCommandType></command>"
                                               "</ardoe:EditorExecCommand>"),
                                      [&] { soap_getelement(&generic, nullptr, &type); }));
    EXPECT_EQ(SOAP_TYPE_ardoe__EditorExecCommand, type);
}

}  // namespace

// The runtime takes a length of "-57" as one near 2^64, and sizes a body it
// reads whole (an error page, a message that is no SOAP message) by the
// declared length before a byte of it arrives: a guarded context refuses a
// length that is no plain number or passes the message's bound, right after
// the header. Only a message whose attachments stream to disk may declare
// the attachments' bound more.
TEST(SoapWire, GuardedContextRefusesMalformedAndOverlongContentLengths)
{
    // 1 MiB is 1048576 bytes, which is why the cases include exactly that length and one byte
    // more.
    constexpr uint64_t kMiB = uint64_t(1) << 20;
    const std::string request = "POST / HTTP/1.1\r\nHost: x\r\n";
    const std::string answer = "HTTP/1.1 200 OK\r\n";
    const std::string missing = "HTTP/1.1 404 Not Found\r\n";
    const std::string xml = "Content-Type: text/xml\r\n";
    const std::string dime = "Content-Type: application/dime\r\n";
    // The case list pairs the same lengths with different message kinds. "22222222222222222" fits
    // in 64 bits and is refused for its size, while "99999999999999999999" exceeds even
    // 18446744073709551615. With both bounds added, 8590983168 bytes are allowed, so 4999999999
    // passes for a streamed message and 9000000000 does not.
    const struct {
        std::string head;  // the first line and the content type
        const char* length;
        bool streams;  // the context streams attachments to files
        bool accepted;
    } cases[] = {
        {request + xml, "4", false, true},
        {request + xml, " 4\t", false, true},
        {request + xml, "-57", false, false},
        {request + xml, "-1", false, false},
        {request + xml, "+4", false, false},
        {request + xml, "4x", false, false},
        {request + xml, "0x10", false, false},
        {request + xml, "99999999999999999999", false, false},
        {request + xml, "22222222222222222", false, false},
        {request + xml, "1048576", false, true},  // the bound itself
        {request + xml, "1048577", false, false},
        {answer, "4999999999", false, false},  // no body at all: read whole
        {answer, "49999999999", false, false},
        {missing, "4999999999", false, false},
        {answer + dime, "4999999999", false, false},  // attachments would be read into memory
        {answer + dime, "4999999999", true, true},
        {request + dime, "4999999999", true, true},
        {answer + dime, "9000000000", true, false},   // beyond both bounds
        {missing + dime, "4999999999", true, false},  // an error page is read whole
        {request + xml, "4999999999", true, false},
    };
    // The runtime takes "content_length" for "Content-Length" too.
    for (const char* key : {"Content-Length", "content_length"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.head + key + ": " + c.length);
            Context context;
            ArdoGuardExchanges(&context);
            // The bounds must be in place before soap_begin_recv, since the length is judged while
            // the HTTP header is being read. The attachments' bound is 8 * 1048576 * 1024, or
            // 8589934592 bytes.
            ArdoSetMaxDeclaredLength(&context, kMiB);
            ArdoSetMaxAttachments(&context, 8 * kMiB * 1024);
            // Having this callback set is what marks the context as one that streams attachments
            // to files. The cases need only its presence, so it opens nothing and returns null.
            if (c.streams)
                context.fdimewriteopen = [](struct soap*, const char*, const char*, const char*) -> void* {
                    return nullptr;
                };
            // The body is four bytes long, which matches the length "4". Accepted cases with
            // larger lengths announce more than arrives and may fail in some other way, so they
            // are only checked for not failing with SOAP_LENGTH.
            std::istringstream in(c.head + key + ": " + c.length + "\r\n\r\n<a/>");
            context.is = &in;
            const int error = soap_begin_recv(&context);
            // The stream is declared after the context and destroyed before it, so the pointer is
            // cleared while both still exist.
            context.is = nullptr;
            if (c.accepted)
                EXPECT_NE(error, SOAP_LENGTH);
            else
                EXPECT_EQ(error, SOAP_LENGTH);
        }
    }
}

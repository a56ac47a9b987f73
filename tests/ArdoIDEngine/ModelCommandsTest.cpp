// ArdoModel's own server commands: the request each one builds (code, slots
// and the kind of every slot), its reply read back from the stand-in
// server, the engine requests read from a received message, and the
// replies the engine writes.

#include "ArdoModelCommands.h"
#include "ArdoServerCall.h"
#include "EditorialPeer.h"
#include "PeerEnvironment.h"
#include "PeerReplies.h"
#include "SoapMemory.h"
#include "TestSupport.h"
#include "TwException.h"
#include "TwFile.h"
#include "TwUTF8Conv.h"
#include "TwUserProfile.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <functional>
#include <memory>

namespace {

using namespace ardopeer;

// Set up at namespace scope, so Install runs before any test body. The tests that send share this
// one peer, and its recorded requests and canned replies outlast a single send. That is why the
// send helper and the fixture's SetUp clear it before they rely on what it holds.
ardopeer::EditorialPeer* const& gPeer = ardopeer::PeerEnvironment::Install("model-commands-peer");

// The kind of a value as the tests name it.
std::string Kind(const xsd__anyType* item)
{
    if (item == nullptr)
        return "null";
    switch (item->soap_type()) {
    case SOAP_TYPE_tws__empty: return "empty";
    case SOAP_TYPE_xsd__int_: return "int";
    case SOAP_TYPE_xsd__boolean_: return "bool";
    case SOAP_TYPE_xsd__string_: return "text";
    case SOAP_TYPE_xsd__cstring_: return "ctext";
    case SOAP_TYPE_xsd__base64Binary_: return "bytes";
    case SOAP_TYPE_tws__attachedDataFile: return "file";
    case SOAP_TYPE_tws__array: return "list";
    default: return "other";
    }
}

// The kinds of a request's slots, as they go on the wire.
std::vector<std::string> Slots(SoapCommand& command)
{
    std::vector<std::string> kinds;
    // Reads the slots through PrepareRequest, where Params goes through GetRequest, so the kinds
    // are those the command has once its request is prepared for sending.
    const tws__array* params = command.PrepareRequest()->mParams;
    // The null test comes first in the condition, so a request without a parameter array gives an
    // empty list instead of a crash.
    for (int i = 0; params != nullptr && i < params->__sizeitem; ++i)
        kinds.push_back(Kind(params->item[i]));
    return kinds;
}

// Gives a reference into the command's own request, so it must not be used after the command is
// gone. There is no null check: use it on commands that have a parameter array.
const tws__array& Params(const SoapCommand& command) { return *command.GetRequest()->mParams; }

// Every command: its code, slots, name and whether it needs a session.
struct CommandCase {
    // A factory rather than an object, because the commands are of different classes and each case
    // needs a newly built one that no setter has touched.
    std::function<std::unique_ptr<SoapCommand>()> make;
    int code;
    // The number of slots that the default constructor makes, before any setter runs.
    int slots;
    // Empty for the two commands that have no display name, 282 and 285.
    std::wstring name;
};

// Turns a command class into a table row. The lambda captures nothing, as the class is fixed by
// the template argument. The object is later deleted through a SoapCommand pointer, which needs a
// virtual destructor in that base.
template <class C>
CommandCase Case(int code, int slots, const std::wstring& name)
{
    return {[] { return std::unique_ptr<SoapCommand>(new C); }, code, slots, name};
}

// Checks commands as built for sending. A command that wraps a received request behaves
// differently: it leaves the slot count as it came, as the engine tests further down show.
TEST(ModelCommands, EachHasItsCodeSlotsAndName)
{
    const std::vector<CommandCase> cases = {
        Case<SCPutContentFiles>(2, 4, L"Put content files"),
        Case<SCGetUserPrivileges>(44, 1, L"Get user privileges"),
        Case<SCGetPreferences>(55, 0, L"Get preferences"),
        Case<SCDeleteObjects>(57, 4, L"Delete objects"),
        Case<SCLogin>(58, 9, L"Login"),
        Case<SCLogout>(59, 1, L"Logout"),
        Case<SCMakePDF>(101, 1, L"Make PDF"),
        Case<SCRegisterEngine>(102, 5, L"Register engine"),
        Case<SCUnregisterEngine>(103, 1, L"Unregister engine"),
        Case<SCGetSchemaAndContent>(112, 2, L"Get schema and content"),
        Case<SCPutDocument>(180, 11, L"Put document"),
        Case<SCCreateDocPages>(202, 8, L"Create document"),
        Case<SCApplyDocPages>(208, 4, L"Apply document pages"),
        Case<SCMakeDocumentPDF>(236, 7, L"Make Document pdf"),
        Case<SCUploadDocumentPreview>(239, 2, L"Upload document preview"),
        Case<SCGetPagePrintPreset>(240, 3, L"Get page print preset"),
        Case<SCUndoGetDocuments>(253, 5, L"Undo get documents"),
        Case<SCImportContent>(258, 4, L"Import content"),
        Case<SCExecuteDynamicQuery>(268, 1, L"Execute dynamic query"),
        Case<SCPlaceEis>(272, 1, L"Place eis"),
        Case<SCGetEiType>(280, 1, L"GetEI type"),
        Case<SCMakeRelatedEditor>(282, 1, L""),
        Case<SCMergeRelatedInDesignDoc>(285, 9, L""),
        Case<SCApplyPasteDocBoxes>(293, 4, L"Apply paste document boxes"),
        Case<SCRegisterDocBoxes>(294, 3, L"Apply paste document boxes"),
    };
    for (const CommandCase& c : cases) {
        auto command = c.make();
        tws__CRequest* request = command->GetRequest();
        EXPECT_EQ(request->mCommandType, c.code);
        EXPECT_EQ(command->GetCode(), c.code);
        // An assertion, since the next line dereferences the array. A command without slots, such
        // as 55, must still have an array, of size 0.
        ASSERT_NE(request->mParams, nullptr) << c.code;
        EXPECT_EQ(request->mParams->__sizeitem, c.slots) << c.code;
        // The parentheses matter: this builds c.slots copies of "empty", so code 59 expects one
        // and code 55 an empty vector. An untouched slot must hold a tws__empty object and not a
        // null pointer.
        EXPECT_EQ(Slots(*command), std::vector<std::string>(static_cast<size_t>(c.slots), "empty")) << c.code;
        EXPECT_EQ(command->GetName(), c.name) << c.code;
        // Login (58) opens the session and logout (59) goes without the requirement too; the other
        // commands in the table must ask for one.
        EXPECT_EQ(request->mSessionNeeded, c.code != 58 && c.code != 59) << c.code;
    }
}

TEST(ModelCommands, LoginAndEngineRegistrationFillTheirSlots)
{
    // Login by name fills slots 2 and 3 and leaves the user id in slot 4 empty. The non-ASCII
    // letters in the machine id and password check that wide text is stored unchanged.
    SCLogin byName;
    byName.SetClientKind(4);
    byName.SetMachineId(L"machine-\u00e9");
    byName.SetUserName(L"engine");
    byName.SetPassword(L"p\u00e4ss");
    byName.SetClientVersion(5, 10, 77);
    EXPECT_EQ(Slots(byName),
              (std::vector<std::string>{"int", "text", "text", "text", "empty", "int", "int", "int", "empty"}));
    const tws__array& login = Params(byName);
    EXPECT_EQ(login.GetInt(0), 4);
    EXPECT_EQ(login.GetString(1), L"machine-\u00e9");
    EXPECT_EQ(login.GetString(2), L"engine");
    EXPECT_EQ(login.GetString(3), L"p\u00e4ss");
    // Folds the three version slots into one number: 5 * 10000 + 10 * 100 + 77 = 51077. Swapping
    // the first two would give 100577, so the order is checked as well as the values.
    EXPECT_EQ(login.GetInt(5) * 10000 + login.GetInt(6) * 100 + login.GetInt(7), 51077);

    // Login by id is the other form: slot 4 carries the user, while name and password stay empty
    // objects. No version is set here, so slots 5 to 7 stay empty too.
    SCLogin byId;
    byId.SetClientKind(2);
    byId.SetMachineId(L"m");
    byId.SetUserId(31);
    EXPECT_EQ(Slots(byId),
              (std::vector<std::string>{"int", "text", "empty", "empty", "int", "empty", "empty", "empty", "empty"}));
    EXPECT_EQ(Params(byId).GetInt(4), 31);

    SCRegisterEngine engine;
    engine.SetMode(0);
    // The host is narrow text, so its slot must be "ctext" and is read back with GetCString; the
    // login's names are wide and give "text".
    engine.SetHost("engine.local");
    engine.SetPort(10360);
    EXPECT_EQ(Slots(engine), (std::vector<std::string>{"int", "ctext", "int", "empty", "empty"}));
    EXPECT_EQ(Params(engine).GetCString(1), "engine.local");
    EXPECT_EQ(Params(engine).GetInt(2), 10360);

    // With mode 1 and no host or port set, those slots stay empty. Setting the mode must not put
    // default values in them.
    SCRegisterEngine client;
    client.SetMode(1);
    EXPECT_EQ(Slots(client), (std::vector<std::string>{"int", "empty", "empty", "empty", "empty"}));

    SCUnregisterEngine unregister;
    unregister.SetEngineId(12);
    EXPECT_EQ(Slots(unregister), (std::vector<std::string>{"int"}));

    SCGetUserPrivileges privileges;
    privileges.SetUserId(501);
    EXPECT_EQ(Slots(privileges), (std::vector<std::string>{"int"}));
    EXPECT_EQ(Params(privileges).GetInt(0), 501);
}

TEST(ModelCommands, ContentAndDocumentCommandsFillTheirSlots)
{
    // Declared before the commands, so it is destroyed after them: the TwFile objects they hold
    // refer to files in this directory.
    ardotest::TempDir dir("model-commands");
    ardotest::WriteFile(dir / "a.xml", "<a/>");
    ardotest::WriteFile(dir / "preview.pdf", "%PDF-1.4");

    SCPutContentFiles files;
    files.SetContentId(88);
    files.SetContentType(6);
    // The test keeps no pointer to the TwFile and never deletes it; the command takes it from
    // here.
    files.AddContentFile(new TwFile(TwUTF8Conv::Wide(dir / "a.xml"), TwFile::kReadMode, false));
    files.AddContentName(L"a.xml");
    files.AddContentName(L"b.xml");
    // Files and names are separate lists that grow independently. One file and two names were
    // added, so slot 2 must have one item and slot 3 two; nothing pairs them up or evens out their
    // lengths.
    EXPECT_EQ(Slots(files), (std::vector<std::string>{"int", "int", "list", "list"}));
    EXPECT_EQ(Params(files).GetInt(0), 88);
    EXPECT_EQ(Params(files).GetInt(1), 6);
    const tws__array* attached = Params(files).GetArray(2);
    ASSERT_EQ(attached->__sizeitem, 1);
    // The attachment is named by the last part of the path, although the TwFile was opened with
    // the full path in the temporary directory.
    EXPECT_EQ(attached->GetAttachedFileName(0), L"a.xml");
    ASSERT_NE(attached->GetAttachedFile(0)->file, nullptr);
    // The type string differs from command to command: content files, the editor package and the
    // preview each have their own, checked separately below.
    EXPECT_STREQ(attached->GetAttachedFile(0)->file->type, "AdjuntoContenido");
    const tws__array* names = Params(files).GetArray(3);
    ASSERT_EQ(names->__sizeitem, 2);
    EXPECT_EQ(names->GetString(1), L"b.xml");
    // The files travel as attachments (the transfer takes them).
    auto send = [](SoapCommand& command) {
        // Forgets earlier requests, so that back() below can be taken as the one this call sends.
        gPeer->ClearRequests();
        ArdoServerCall call;
        EXPECT_TRUE(call.Execute(command, nullptr, false));
        return gPeer->Requests().back().files.size();
    };
    // Sending comes after the checks on the attached files, because the transfer takes the files
    // out of the command and their pointers would no longer be there to inspect.
    EXPECT_EQ(send(files), 1u);

    SCDeleteObjects remove;
    remove.SetObjectType(6);
    // Both ids go into the one list in slot 1, in the order added, so index 1 is 401. Slot 3 is
    // set by nothing here and stays empty.
    remove.AddObjectId(400);
    remove.AddObjectId(401);
    remove.SetDeleteFlag(true);
    EXPECT_EQ(Slots(remove), (std::vector<std::string>{"int", "list", "bool", "empty"}));
    EXPECT_EQ(Params(remove).GetArray(1)->GetInt(1), 401);

    SCGetSchemaAndContent schema;
    schema.SetObjectType(6);
    schema.SetObjectId(400);
    EXPECT_EQ(Slots(schema), (std::vector<std::string>{"int", "int"}));
    EXPECT_EQ(Params(schema).GetInt(0), 6);
    EXPECT_EQ(Params(schema).GetInt(1), 400);

    SCImportContent import;
    import.SetBoolParam(0, false);
    import.SetObjectId(400);
    import.SetObjectType(4);
    // Four bytes with no terminating zero: the length passed with them decides how much is
    // content.
    const unsigned char xml[] = {'<', 'x', '/', '>'};
    import.SetContent(xml, 4);
    EXPECT_EQ(Slots(import), (std::vector<std::string>{"bool", "int", "int", "bytes"}));

    SCGetEiType type;
    type.SetEiId(400);
    EXPECT_EQ(Slots(type), (std::vector<std::string>{"int"}));

    SCExecuteDynamicQuery query;
    // The constructor argument is the number of fields. A record keeps its full width even when
    // one field is set, so the line that arrives inside the query must still have ten.
    SoapData line(10);
    line.SetStringField(7, L"1234");
    query.AddQueryLine(line);
    // The same record added again makes a second entry; equal lines are not merged.
    query.AddQueryLine(line);
    EXPECT_EQ(Slots(query), (std::vector<std::string>{"list"}));
    EXPECT_EQ(Params(query).GetArray(0)->__sizeitem, 2);
    EXPECT_EQ(Params(query).GetArray(0)->GetArray(1)->__sizeitem, 10);

    // The setters are called in an order that mostly follows the slots but is not tied to it: each
    // one writes to a fixed slot. Slot 2 has no setter call here and must stay empty, so that the
    // later slots keep their positions.
    SCPutDocument put;
    SoapData infoDoc(28);
    infoDoc.SetIntField(0, 900);
    SoapData infoEI(22);
    SoapData relation(3);
    relation.SetIntField(1, 77);
    SoapData syncPage(21);
    put.SetInfoDoc(infoDoc);
    put.AddInfoEI(infoEI);
    put.SetClientKind(4);
    put.AddExtraId(3);
    put.SetKeepOpen(true);
    put.AddSyncPage(syncPage);
    put.SetFirstPageId(12);
    put.SetEditorMerge(false);
    put.AddBinaryRelation(relation);
    put.SetEditorPackage(new TwFile(TwUTF8Conv::Wide(dir / "a.xml"), TwFile::kReadMode, false));
    EXPECT_EQ(Slots(put), (std::vector<std::string>{"list", "list", "empty", "int", "list", "bool", "list", "int",
                                                    "bool", "list", "file"}));
    EXPECT_EQ(Params(put).GetArray(0)->GetInt(0), 900);
    // The path goes through slot 9, the list of relations, to its first record and then to field
    // 1, where 77 was set. A relation stored directly in the slot, without the surrounding list,
    // would fail here.
    EXPECT_EQ(Params(put).GetArray(9)->GetArray(0)->GetInt(1), 77);
    EXPECT_STREQ(Params(put).GetAttachedFile(10)->file->type, "EIEditorDoc");
    EXPECT_EQ(send(put), 1u);

    SCUploadDocumentPreview preview;
    preview.SetPreviewFile(new TwFile(TwUTF8Conv::Wide(dir / "preview.pdf"), TwFile::kReadMode, false));
    preview.SetUserId(501);
    EXPECT_EQ(Slots(preview), (std::vector<std::string>{"file", "int"}));
    EXPECT_STREQ(Params(preview).GetAttachedFile(0)->file->type, "DocumentPreview");
    // The preview travels under this fixed name and not under its file name, preview.pdf, unlike
    // the content file above, which keeps its own.
    EXPECT_EQ(Params(preview).GetAttachedFileName(0), L"DocumentPreview");
    EXPECT_EQ(send(preview), 1u);

    SCGetPagePrintPreset preset;
    preset.SetPageId(31);
    preset.SetIntParam(1, 1);
    preset.SetIntParam(2, 0);
    // The transaction settings live in fields of the request beside the parameter array, so the
    // slot kinds below must still be the three ints.
    preset.SetNonOwnedTransaction(true);
    preset.SetTransactionId(66);
    EXPECT_EQ(Slots(preset), (std::vector<std::string>{"int", "int", "int"}));
    EXPECT_EQ(preset.GetTransactionId(), 66);
    EXPECT_EQ(preset.GetRequest()->mTransaction, 0);  // the mode is left alone
    EXPECT_TRUE(preset.IsNonOwnedTransaction());

    SCUndoGetDocuments undo;
    undo.AddEiId(5);
    undo.SetAnyEditable2(true);
    undo.SetAnyEditable(false);
    undo.SetClientKind(4);
    undo.AddExtraId(1);
    EXPECT_EQ(Slots(undo), (std::vector<std::string>{"list", "bool", "bool", "int", "list"}));

    SCRegisterDocBoxes boxes;
    SoapData createEI(6);
    createEI.SetIntField(0, 40);
    createEI.SetIntField(5, 31);
    boxes.AddCreateEI(createEI);
    boxes.SetClientKind(4);
    boxes.SetDocumentId(900);
    EXPECT_EQ(Slots(boxes), (std::vector<std::string>{"list", "int", "int"}));
    // Slot 0 is a list of records: its first record holds 31 in field 5, the last of the six.
    EXPECT_EQ(Params(boxes).GetArray(0)->GetArray(0)->GetInt(5), 31);
}

// Sends a command to the peer with a prepared reply, then reads the reply through the command's
// getters. SetUp clears both sides, so that a canned reply from one test cannot answer a command
// of the next.
class ModelCommandReplies : public testing::Test {
protected:
    void SetUp() override
    {
        gPeer->ClearReplies();
        gPeer->ClearRequests();
    }
    // Files the reply under the command's own code, so a later Send with the same code replaces
    // it, as the login test does. The result is that of Execute, which is false when the reply
    // carries an error.
    bool Send(SoapCommand& command, const std::shared_ptr<tws__CResponseData>& reply)
    {
        gPeer->SetReply(command.GetCode(), CannedReply{.data = reply});
        return fCall.Execute(command, nullptr, false);
    }
    // A member and not a local of Send, because the getters are used after Send has returned. The
    // commands are locals of the test body and so go before it.
    ArdoServerCall fCall;  // the replies live while it does
};

TEST_F(ModelCommandReplies, LoginReplyGivesTheSessionValues)
{
    // The reply has its own layout, unlike the request's: session, user and a further int in slots
    // 0 to 2, then names in 9 and 10 and the minutes in 11. The gap between is filled with empty
    // values, which must not shift the later ones.
    SCLogin login;
    login.SetUserId(31);
    ASSERT_TRUE(Send(login, Reply(58, {Int(7001), Int(31), Int(-2), Empty(), Empty(), Empty(), Empty(), Empty(),
                                       Empty(), Text(L"Ana Ruiz"), Text(L"ana"), Int(15)})));
    EXPECT_EQ(login.GetSessionId(), 7001);
    EXPECT_EQ(login.GetUserId(), 31);
    EXPECT_EQ(login.GetLoginInt2(), -2);
    EXPECT_EQ(login.GetUserFullName(), L"Ana Ruiz");
    EXPECT_EQ(login.GetUserName(), L"ana");
    EXPECT_EQ(login.GetAutoSaveMinutes(), 15);
    const auto seen = gPeer->Requests().back();
    EXPECT_FALSE(seen.command->mSessionNeeded);
    // The request has nine slots although the reply had twelve: reading the reply does not touch
    // the request.
    EXPECT_EQ(seen.command->mParams->__sizeitem, 9);

    SCLogin refused;
    // A reply with an error and no values. Execute must report failure, the code must be readable
    // from the command, and the session id must stay 0.
    auto error = Reply(58);
    SetError(*error, 3, L"Invalid user name or password");
    EXPECT_FALSE(Send(refused, error));
    EXPECT_EQ(refused.GetErrorCode(), 3);
    EXPECT_EQ(refused.GetSessionId(), 0);
}

TEST_F(ModelCommandReplies, PrivilegeGroupsAreReadWithTheirPrivilegesAndStages)
{
    // These three helpers build the nested records at their full width, with empty values in the
    // fields the getters are not asked for. Note that a group has its id in field 1, whereas
    // privileges and stages have theirs in field 0.
    auto stage = [](int id, int permission) { return List({Int(id), Int(permission), Empty(), Empty(), Empty()}); };
    auto privilege = [](int id, int value, int limited, tws__array* stages) {
        return List({Int(id), Empty(), Empty(), Int(value), Empty(), Empty(), Int(limited), stages, Empty(), Empty()});
    };
    auto group = [](int id, tws__array* privileges) {
        return List({Empty(), Int(id), privileges, Empty(), Empty(), Empty()});
    };
    SCGetUserPrivileges command;
    // Reply slot 0 holds one group, 3, with privileges 104 and 52; slot 1 holds groups 8 and 9.
    // The first argument of GetGroupCount and GetGroup picks the slot. Privilege 52 has a null
    // stage list, while groups 8 and 9 have lists that exist but are empty.
    ASSERT_TRUE(Send(command,
                     Reply(44, {List({group(3, List({privilege(104, 1, 1, List({stage(2, 1), stage(5, 0)})),
                                                     privilege(52, 0, 0, nullptr)}))}),
                                List({group(8, List({})), group(9, List({}))})})));
    ASSERT_EQ(command.GetGroupCount(0), 1);
    ASSERT_EQ(command.GetGroupCount(1), 2);
    SDPrivilegeGroup first;
    ASSERT_TRUE(command.GetGroup(0, 0, first));
    EXPECT_EQ(first.GetGroupId(), 3);
    ASSERT_EQ(first.GetPrivilegeCount(), 2);
    SDPrivilege limited;
    ASSERT_TRUE(first.GetPrivilege(0, limited));
    EXPECT_EQ(limited.GetPrivilegeId(), 104);
    EXPECT_EQ(limited.GetValue(), 1);
    EXPECT_EQ(limited.GetStageLimited(), 1);
    ASSERT_EQ(limited.GetPermisoEtapaCount(), 2);
    SDPermisoEtapa refused;
    // Index 1 is the second stage, built as stage(5, 0): a stage that is listed but has permission
    // 0, which is not the same as a stage missing from the list.
    ASSERT_TRUE(limited.GetPermisoEtapa(1, refused));
    EXPECT_EQ(refused.GetStageId(), 5);
    EXPECT_EQ(refused.GetPermission(), 0);
    SDPrivilege plain;
    ASSERT_TRUE(first.GetPrivilege(1, plain));
    EXPECT_EQ(plain.GetPermisoEtapaCount(), 0);  // an absent list counts 0
    EXPECT_FALSE(plain.GetPermisoEtapa(0, refused));
    SDPrivilegeGroup second;
    ASSERT_TRUE(command.GetGroup(1, 1, second));
    EXPECT_EQ(second.GetGroupId(), 9);
    // Slot 1 has two groups, so index 2 is just past the end: the getter returns false instead of
    // reading beyond the list.
    EXPECT_FALSE(command.GetGroup(1, 2, second));
}

TEST_F(ModelCommandReplies, ContentEngineAndPresetRepliesAreRead)
{
    SCRegisterEngine engine;
    ASSERT_TRUE(Send(engine, Reply(102, {Int(12)})));
    EXPECT_EQ(engine.GetEngineId(), 12);

    SCGetSchemaAndContent schema;
    // The length comes from the string's byte count, so the two UTF-8 bytes of a non-ASCII letter
    // are kept as two bytes of content.
    auto bytes = [](const std::string& text) {
        auto* value = new xsd__base64Binary_;
        value->SetData(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
        return value;
    };
    ASSERT_TRUE(Send(schema, Reply(112, {bytes("<xs:schema/>"), bytes("<ei>\xc3\xb1</ei>"), Int(1), Text(L"Title"),
                                         List({Int(6), Int(400), Text(L"ei")})})));
    int size = 0;
    // The size variable is reused for the schema below, so the content has to be compared before
    // GetSchema overwrites it. The schema comes first in the reply and the content second.
    const unsigned char* content = schema.GetContent(size);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(content), static_cast<size_t>(size)), "<ei>\xc3\xb1</ei>");
    schema.GetSchema(size);
    // "<xs:schema/>" is 12 bytes long.
    EXPECT_EQ(size, 12);
    EXPECT_EQ(schema.GetHasSchema(), 1);
    EXPECT_EQ(schema.GetTitle(), L"Title");
    // Starts with no fields; a successful getter makes it refer to the record found in the reply.
    // The same pattern is used for the records below.
    SoapData object(0);
    ASSERT_TRUE(schema.GetObjectRecord(object));
    EXPECT_EQ(object.GetIntField(1), 400);

    SCGetPagePrintPreset preset;
    ASSERT_TRUE(Send(preset, Reply(240, {Int(3), Text(L"Press"), Int(2), Empty(), Empty(), Text(L"export")})));
    EXPECT_EQ(preset.GetPresetId(), 3);
    EXPECT_EQ(preset.GetPresetName(), L"Press");
    EXPECT_EQ(preset.GetPresetVersion(), 2);
    EXPECT_EQ(preset.GetExportText(), L"export");

    SCExecuteDynamicQuery query;
    // The found objects are in slot 2, after two empty values. Index 1 is the record {4, 9}, so
    // its field 0 is 4.
    ASSERT_TRUE(Send(query, Reply(268, {Empty(), Empty(), List({List({Int(6), Int(400)}), List({Int(4), Int(9)})})})));
    ASSERT_EQ(query.GetObjectCount(), 2);
    SoapData found(0);
    ASSERT_TRUE(query.GetObject(1, found));
    EXPECT_EQ(found.GetIntField(0), 4);

    SCRegisterDocBoxes boxes;
    ASSERT_TRUE(Send(boxes, Reply(294, {List({List({Int(40), Int(1), Int(41), Empty(), Int(200), Int(31)})}),
                                        List({List({})})})));
    ASSERT_EQ(boxes.GetCreateEICount(), 1);
    SoapData created(0);
    ASSERT_TRUE(boxes.GetCreateEI(0, created));
    EXPECT_EQ(created.GetIntField(2), 41);
    SoapData infos(0);
    EXPECT_TRUE(boxes.GetArrayInfoEI(infos));

    SCGetEiType type;
    ASSERT_TRUE(Send(type, Reply(280, {Int(200), Int(1)})));
    EXPECT_EQ(type.GetIntResult(0), 200);
    EXPECT_EQ(type.GetIntResult(1), 1);
}

// An engine request as the engine receives it: an "ide:EngineExecCommand"
// message read into a SOAP context.
class ReceivedRequest {
public:
    // Writes the request as XML and reads it back, so the getters are tested on objects the
    // deserializer made and not on the ones built here. The transaction id 55 and the flag are
    // checked later through a command that wraps the result.
    explicit ReceivedRequest(const std::vector<xsd__anyType*>& params, int code)
    {
        tws__CRequest request;
        request.mCommandType = code;
        request.mTransactionId = 55;
        request.mNonOwnedTransaction = true;
        request.mParams = new tws__array;
        request.mParams->Resize(static_cast<int>(params.size()));
        for (size_t i = 0; i < params.size(); ++i)
            *request.mParams->GetItemSlot(static_cast<int>(i)) = params[i];
        ide__EngineExecCommand message;
        message.command = &request;
        // The writer's context is separate and ends with the constructor. What is read belongs to
        // fContext, so it stays valid for the life of this object.
        soaptest::Context writer;
        const std::string text = soaptest::Write(
            &writer, 2, [&] { soap_serialize_ide__EngineExecCommand(&writer, &message); },
            [&] { return soap_put_ide__EngineExecCommand(&writer, &message, "ide:EngineExecCommand", ""); });
        ide__EngineExecCommand read;
        // EXPECT and not ASSERT: the fatal checks return from the function and cannot be used in a
        // constructor.
        EXPECT_EQ(SOAP_OK, soaptest::Read(&fContext, text, [&] {
                      soap_get_ide__EngineExecCommand(&fContext, &read, "ide:EngineExecCommand", nullptr);
                  }));
        // The message object is a local, but the command it points to was allocated by fContext
        // and outlives it.
        fRequest = read.command;
        EXPECT_NE(fRequest, nullptr);
    }

    tws__CRequest* Get() const { return fRequest; }
    struct soap* Context() { return &fContext; }

private:
    // Holds the memory behind fRequest, so a ReceivedRequest must outlive the commands that wrap
    // it.
    soaptest::Context fContext;
    tws__CRequest* fRequest = nullptr;
};

tws__array* Record(std::initializer_list<xsd__anyType*> fields) { return List(fields); }

TEST(EngineRequests, GettersReadTheReceivedSlots)
{
    ReceivedRequest create({Int(900),
                            List({Record({Int(31), Int(700), Int(3)}), Record({Int(32), Int(700), Int(4)})}),
                            List({Int(5), Int(6)}), Int(1), Int(2), Int(31), Int(32), Bool(true)},
                           202);
    // The command works on the received request itself, at the pointer it was given. The getters
    // read by slot: the page records in slot 1, the extra ids in slot 2 and single values after
    // them.
    SCCreateDocPages pages(create.Get());
    EXPECT_EQ(pages.GetDocumentId(), 900);
    ASSERT_EQ(pages.GetPageCount(), 2);
    SoapData page(0);
    ASSERT_TRUE(pages.GetPage(1, page));
    EXPECT_EQ(page.GetIntField(2), 4);
    EXPECT_FALSE(pages.GetPage(2, page));
    EXPECT_EQ(pages.GetExtraIdCount(), 2);
    EXPECT_EQ(pages.GetExtraId(1), 6);
    EXPECT_EQ(pages.GetExtraId(2), 0);  // beyond the list
    // 1 * 10 + 2 = 12; with the two values swapped it would be 21.
    EXPECT_EQ(pages.GetImportValueA() * 10 + pages.GetImportValueB(), 12);
    EXPECT_EQ(pages.GetFirstKeyPageId(), 31);
    EXPECT_EQ(pages.GetSecondKeyPageId(), 32);
    EXPECT_TRUE(pages.GetOrderZeroRule());
    // Wrapping adds nothing to the request.
    EXPECT_EQ(create.Get()->mParams->__sizeitem, 8);

    ReceivedRequest apply({List({Record({Int(31)})}), Empty(), Int(7), Int(8)}, 208);
    SCApplyDocPages applyPages(apply.Get());
    EXPECT_EQ(applyPages.GetPageCount(), 1);
    EXPECT_EQ(applyPages.GetExtraIdCount(), 0);  // a missing list counts 0
    EXPECT_EQ(applyPages.GetExtraId(0), 0);
    EXPECT_EQ(applyPages.GetSecondKeyPageId(), 8);

    ReceivedRequest paste({Int(10), Int(11), List({Int(31), Int(32)}), List({Empty(), Empty(), Empty()})}, 293);
    SCApplyPasteDocBoxes pasteBoxes(paste.Get());
    EXPECT_EQ(pasteBoxes.GetSourceDocumentId(), 10);
    EXPECT_EQ(pasteBoxes.GetTargetDocumentId(), 11);
    EXPECT_EQ(pasteBoxes.GetTargetPageId(1), 32);
    // The count is that of the items in the list, whatever they are: three empty values count as
    // three pages.
    EXPECT_EQ(pasteBoxes.GetSourcePageCount(), 3);

    ReceivedRequest pdf({List({Record({Int(31), List({Int(1), Int(2)}), Int(2)})})}, 101);
    SCMakePDF makePdf(pdf.Get());
    SDPagePresetInfo presets;
    ASSERT_TRUE(makePdf.GetPage(0, presets));
    EXPECT_EQ(presets.GetPageId(), 31);
    EXPECT_EQ(presets.GetPresetCount(), 2);
    EXPECT_EQ(presets.GetPresetId(1), 2);
    EXPECT_EQ(presets.GetPagePresetId(), 2);

    ReceivedRequest place({List({Record({Int(40), Int(41), Int(0)}), Int(5)})}, 272);
    SCPlaceEis placeEis(place.Get());
    SDAdjustEi pair;
    // The count includes the plain int, which is no record, so a caller that loops up to the count
    // must also check what GetAdjust returns.
    ASSERT_EQ(placeEis.GetAdjustCount(), 2);
    ASSERT_TRUE(placeEis.GetAdjust(0, pair));
    EXPECT_EQ(pair.GetPlacedEiId(), 41);
    EXPECT_FALSE(placeEis.GetAdjust(1, pair));  // not a record

    ReceivedRequest editor({Int(900)}, 282);
    EXPECT_EQ(SCMakeRelatedEditor(editor.Get()).GetDocumentId(), 900);

    ReceivedRequest documentPdf({Int(900), List({Record({Int(40), Int(41), Int(0)})}), Bool(true), Bool(false),
                                 Int(501), List({Int(42)}), Text(L"editor.ardoe")},
                                236);
    SCMakeDocumentPDF makeDocumentPdf(documentPdf.Get());
    EXPECT_EQ(makeDocumentPdf.GetDocumentId(), 900);
    EXPECT_EQ(makeDocumentPdf.GetAdjustCount(), 1);
    EXPECT_TRUE(makeDocumentPdf.GetMakePdf());
    EXPECT_FALSE(makeDocumentPdf.GetReportOverflow());
    EXPECT_EQ(makeDocumentPdf.GetUserId(), 501);
    EXPECT_EQ(makeDocumentPdf.GetOverflowEiId(0), 42);
    EXPECT_EQ(makeDocumentPdf.GetEditorFileName(), L"editor.ardoe");
    EXPECT_EQ(makeDocumentPdf.GetTransactionId(), 55);
    EXPECT_TRUE(makeDocumentPdf.IsNonOwnedTransaction());

    // The same kinds of values sit in other slots than for code 236: the document id is in slot 1
    // and the editor file name in slot 3, with empty slots between. The getters of the two
    // commands are not interchangeable.
    ReceivedRequest merge({Empty(), Int(900), Empty(), Text(L"editor.ardoe"), Int(501), Bool(false), Bool(true),
                           List({Int(42), Int(43)}), Bool(true)},
                          285);
    SCMergeRelatedInDesignDoc mergeDoc(merge.Get());
    EXPECT_EQ(mergeDoc.GetDocumentId(), 900);
    EXPECT_EQ(mergeDoc.GetEditorFileName(), L"editor.ardoe");
    EXPECT_EQ(mergeDoc.GetUserId(), 501);
    EXPECT_FALSE(mergeDoc.GetMakePdf());
    EXPECT_TRUE(mergeDoc.GetReportOverflow());
    EXPECT_EQ(mergeDoc.GetOverflowEiCount(), 2);
    EXPECT_TRUE(mergeDoc.GetFailOnOverflow());
}

std::string WriteResponse(struct soap* context, tws__CResponseData* data)
{
    // A wrapper for the duration of the call; it points to the data without copying it.
    ide__EngineExecCommandResponse response;
    response.data = data;
    return soaptest::Write(
        context, 2, [&] { soap_serialize_ide__EngineExecCommandResponse(context, &response); },
        [&] { return soap_put_ide__EngineExecCommandResponse(context, &response, "ide:EngineExecCommandResponse", ""); });
}

TEST(EngineResponses, WritersFillTheReplyAndItsText)
{
    ReceivedRequest received({Int(900), Empty(), Bool(true), Bool(true), Int(501), Empty(), Text(L"e.ardoe")}, 236);
    SCMakeDocumentPDF command(received.Get());
    command.CreateResponse();
    ASSERT_NE(command.GetResponse(), nullptr);
    EXPECT_EQ(command.GetResponse()->soap, received.Context());  // made in the request's context
    EXPECT_EQ(command.GetResponse()->mCommandType, 236);
    // Has to come before the file name and the overflows are written, as it makes the result slots
    // they go into: slot 0 for the name and slot 1 for the list of overflows.
    command.AllocateResMembers(2);
    command.SetPdfFilename(L"doc-900.pdf");
    for (int i = 0; i < 2; ++i) {
        SDBoxOverflowInfo overflow;
        overflow.SetEiId(40 + i);
        overflow.SetTaggedObjectId(7);
        overflow.SetOverflowCount(120 + i);
        command.AddBoxOverflow(overflow);
    }
    command.SetError(34, L"first");
    // Replaces the first error, so the error array stays at one code and one text. AddInfo below
    // appends instead: two calls leave four items, and index 1 means the second pair.
    command.SetError(36, L"Cannot open \u00e9");
    command.AddInfo(1, L"one");
    command.AddInfo(2, L"two");

    const tws__CResponseData& data = *command.GetResponse();
    ASSERT_EQ(data.mData->__sizeitem, 2);
    EXPECT_EQ(data.mData->GetString(0), L"doc-900.pdf");
    ASSERT_EQ(data.mData->GetArray(1)->__sizeitem, 2);
    // From slot 1 to the second record and its field 2: 120 + 1 = 121.
    EXPECT_EQ(data.mData->GetArray(1)->GetArray(1)->GetInt(2), 121);
    ASSERT_EQ(data.mError->__sizeitem, 2);  // only the last error
    EXPECT_EQ(command.GetErrorCode(), 36);
    EXPECT_EQ(command.GetErrorMessage(), L"Cannot open \u00e9");
    EXPECT_EQ(data.mInfo->__sizeitem, 4);
    EXPECT_EQ(command.GetInfoText(1), L"two");

    const std::string text = WriteResponse(received.Context(), command.GetResponse());
    for (const char* part : {"<ide:EngineExecCommandResponse", "<mCommandType xsi:type=\"xsd:int\">236</mCommandType>",
                             "<item xsi:type=\"xsd:string\">doc-900.pdf</item>", "<item xsi:type=\"xsd:int\">121</item>",
                             "<item xsi:type=\"xsd:string\">Cannot open \xc3\xa9</item>",
                             "<item xsi:type=\"xsd:string\">two</item>"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    // The replaced error must be gone from the written message as well, not just from the getters.
    EXPECT_EQ(text.find("first"), std::string::npos);
}

TEST(EngineResponses, MissingResponseIsCode36WithItsText)
{
    // Runs one write that must throw, and checks the code and the exact text. Without an exception
    // ADD_FAILURE reports it, so a write that silently succeeds also fails the test.
    auto expectMissing = [](const std::function<void()>& write, const std::string& text) {
        try {
            write();
            ADD_FAILURE() << "no exception for " << text;
        } catch (const TwSoapException& error) {
            EXPECT_EQ(TwExceptionCode(error), SCErrInternal);
            ASSERT_NE(TwExceptionMessage(error), nullptr);
            EXPECT_EQ(*TwExceptionMessage(error), text);
        }
    };
    SCMergeRelatedInDesignDoc noResponse;
    SDBoxOverflowInfo overflow;
    // The text is compared in full, and this one has no final period while the others do.
    expectMissing([&] { noResponse.AllocateResMembers(2); }, "Response data is null");
    expectMissing([&] { noResponse.SetPdfFilename(L"x.pdf"); }, "Response data is null.");
    noResponse.SetError(1, L"ignored");  // nothing happens without a response
    noResponse.AddInfo(1, L"ignored");
    EXPECT_EQ(noResponse.GetResponse(), nullptr);

    // A received response without result data.
    ReceivedRequest received({Empty()}, 285);
    SCMergeRelatedInDesignDoc merge(received.Get());
    EXPECT_EQ(received.Get()->mParams->__sizeitem, 1);  // a received request is not resized
    // This makes the response but not its result slots, so adding an overflow still throws until
    // AllocateResMembers has run.
    merge.CreateResponse();
    expectMissing([&] { merge.AddBoxOverflow(overflow); }, "Response data is null.");
    merge.AllocateResMembers(2);
    // A record with no array behind it; the cast selects the constructor that takes an array.
    // Adding it must be refused with the same code and text as missing result data.
    SoapData noFields(static_cast<tws__array*>(nullptr));
    expectMissing([&] { merge.AddBoxOverflow(noFields); }, "Response data is null.");
    merge.AddBoxOverflow(overflow);
    // One item: the two refused overflows left nothing behind in the list.
    EXPECT_EQ(merge.GetResponse()->mData->GetArray(1)->__sizeitem, 1);

    // A heap response belongs to the command (freed with it: no leak).
    SCMakeDocumentPDF own;
    // This command wraps no received request, so there is no context to allocate in and the
    // response's soap pointer stays null. The calls that follow fill in results, error and info,
    // so that the release of each part is exercised.
    own.CreateResponse();
    EXPECT_EQ(own.GetResponse()->soap, nullptr);
    own.AllocateResMembers(2);
    own.SetPdfFilename(L"a.pdf");
    own.SetError(36, L"x");
    own.AddInfo(1, L"y");
}

}  // namespace

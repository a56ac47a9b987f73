// The host's PDF export presets kept in step with the server's, over the
// stand-in host's presets and the stand-in editorial server's.

#include "ArdoLoginData.h"
#include "ArdoPdfPresets.h"
#include "ArdoServerCall.h"
#include "HostPdfPresets.h"
#include "IDataBase.h"
#include "IPDFExport.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "OxTestDocument.h"
#include "PeerReplies.h"
#include "StoreServerEnvironment.h"
#include "TestSupport.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwUTF8Conv.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;

namespace {

// Null until the environment registered below has set it. The fixture and the tests dereference it
// unchecked, so nothing may use it during static initialisation.
ardopeer::StoreServer* gServer = nullptr;

ArdoServerCall::SessionIds Session() { return {107, 5}; }

// The initialiser registers the environment before main runs, which is early enough for googletest
// to set it up ahead of the first test. Googletest owns the object, so it is not deleted here, and
// the variable exists just to have something to initialise.
[[maybe_unused]] testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(
    new ardopeer::StoreServerEnvironment(gServer, "tests/commonOx/fixtures/fetch", "dl-presets", &Session));

// Used both as the login name and to find the user's local folder in TempFolder, so the two must
// stay the same for the temporary file checks to look in the right place.
const wchar_t* const kUser = L"presets";

// A ".joboptions" file of the stand-in host.
std::string JobOptions(const std::string& description, int bleedMode)
{
    // The text has no version marker. The server keeps the version as a separate field of the
    // preset, and the marker is added to the description when the preset reaches the host.
    return "%ArdoHost PDF export settings\nName: from the server\nDescription: " + description +
           "\nBleedMode: " + std::to_string(bleedMode) + "\nCropMarks: 1\nColourConversion: none\n";
}

// The doc member is constructed before the constructor body runs and destroyed after the
// destructor body, so the host session that List asks for exists throughout a test.
class PresetsTest : public testing::Test {
protected:
    PresetsTest()
    {
        ArdoLoginData& login = ArdoLoginData::GetInstance();
        login.Connect();
        login.SetUserName(kUser);
        login.SetClientType(2);
    }
    ~PresetsTest() override
    {
        // The editor callback and the peer's replies outlive a single test. Clearing the one and
        // installing the store again on the other keeps a canned error or an editor of this test
        // from answering in the next.
        HostSetPresetEditor(nullptr);
        gServer->Store().Install(gServer->Peer());
    }

    static InterfacePtr<IPDFExportStyleList> List()
    {
        InterfacePtr<IPMUnknown> workspace(GetExecutionContextSession()->QueryWorkspace());
        return InterfacePtr<IPDFExportStyleList>(workspace, IID_IPDFEXPORTSTYLELIST);
    }

    // A preset of the host with the description; its index.
    static int32_t AddHostPreset(const std::wstring& name, const std::wstring& description, int bleedMode = 0)
    {
        // The preset is created with its name first; description and bleed mode are then set
        // through its preferences, inside a transaction on the database that holds it. The index
        // is looked up by name afterwards, as AddStyle gives back a reference and not a position.
        InterfacePtr<IPDFExportStyleList> list = List();
        const UIDRef ref = list->AddStyle(PMString(name, PMString::kDontTranslateDuringCall), nullptr);
        InterfacePtr<IPDFExportPrefs> prefs(ref, IID_IPDFEXPORTPREFS);
        ref.GetDataBase()->BeginTransaction();
        prefs->SetDescription(PMString(description, PMString::kDontTranslateDuringCall));
        prefs->SetBleedMode(bleedMode);
        ref.GetDataBase()->EndTransaction();
        return ArdoPdfPresets(name).FindInDesignIndex();
    }

    static InterfacePtr<IPDFExportPrefs> HostPreset(const std::wstring& name)
    {
        // An unknown name gives a negative index, which must not reach GetNthStyleRef. The null
        // reference used instead results in an empty pointer, so callers can test the result.
        const int32_t index = ArdoPdfPresets(name).FindInDesignIndex();
        return InterfacePtr<IPDFExportPrefs>(index >= 0 ? List()->GetNthStyleRef(index) : UIDRef::gNull,
                                             IID_IPDFEXPORTPREFS);
    }

    static std::wstring TempFolder() { return TwPathWide(TwWidePath(TwGetLocalFolder(kUser)) / L"Temp"); }

    ardopeer::EditorialStore& Store() { return gServer->Store(); }
    ardopeer::EditorialPeer& Peer() { return gServer->Peer(); }

    OxTestDocument doc;
};

TEST_F(PresetsTest, TheVersionMarkerIsReadAtItsFirstPlaceAndWrittenOnce)
{
    struct Case {
        const wchar_t* description;
        int32_t read;
        const wchar_t* written;  // after version 7 is written
    };
    // A marker counts only at the start of a line after a line break, which is why "version:4" as
    // the whole text reads as -1 and is kept as ordinary text. Writing cuts the description at the
    // first marker and appends the new one, so "version:3 and more" and the later "version:5" both
    // go. A marker without a number reads as -1 but is still replaced.
    const Case cases[] = {
        {L"Print", -1, L"Print\nversion:7"},
        {L"Print\nversion:3", 3, L"Print\nversion:7"},
        {L"Print\nversion:3 and more\nversion:5", 3, L"Print\nversion:7"},
        {L"Print\nversion:x", -1, L"Print\nversion:7"},
        {L"\nversion:", -1, L"\nversion:7"},
        {L"version:4", -1, L"version:4\nversion:7"},
    };
    for (const Case& c : cases) {
        const int32_t index = AddHostPreset(L"Marker", c.description);
        ArdoPdfPresets presets(L"Marker");
        EXPECT_EQ(presets.GetInDesignVersion(), c.read) << c.description;
        // The preset to write is given by its index, while GetInDesignVersion finds it by the name
        // given to the constructor; here both mean the same preset.
        presets.SetInDesignVersion(index, 7);
        EXPECT_EQ(HostPreset(L"Marker")->GetDescription().GetWideString(), c.written) << c.description;
        EXPECT_EQ(presets.GetInDesignVersion(), 7) << c.description;
    }
    // A preset that does not exist gives the same -1 as one without a marker, so the version alone
    // does not tell the two apart.
    EXPECT_EQ(ArdoPdfPresets(L"Missing").GetInDesignVersion(), -1);
}

TEST_F(PresetsTest, SyncReplacesAnOlderPresetByTheServersAndLeavesACurrentOneAlone)
{
    Store().PutPreset(41, {L"Courier Print", 3, JobOptions("Server print", 1)});
    // The local marker equals the version asked for, so Sync has to succeed without sending a
    // request to the server.
    AddHostPreset(L"Courier Print", L"Local print\nversion:3");
    // Drops whatever was recorded before, so that the counts below belong to Sync alone.
    Peer().ClearRequests();
    ArdoPdfPresets presets;
    EXPECT_TRUE(presets.Sync(41, L"Courier Print", 3));
    EXPECT_TRUE(Peer().Requests().empty());

    // Version 2 is older than the wanted 3, so now exactly one request goes out and the server's
    // preset takes the place of the local one.
    AddHostPreset(L"Courier Print", L"Local print\nversion:2");
    EXPECT_TRUE(presets.Sync(41, L"Courier Print", 3));
    ASSERT_EQ(Peer().Requests().size(), 1u);
    EXPECT_FALSE(Peer().Requests()[0].command->mParams->GetBool(1));
    // The object was made without a name, so it must have taken the name from Sync to find the
    // version here.
    EXPECT_EQ(presets.GetInDesignVersion(), 3);
    InterfacePtr<IPDFExportPrefs> prefs = HostPreset(L"Courier Print");
    ASSERT_TRUE(prefs);
    // The description is the server's with the marker appended. The bleed mode of 1 differs from
    // the 0 of the local preset, which proves that the settings were replaced along with the text.
    EXPECT_EQ(prefs->GetDescription().GetWideString(), L"Server print\nversion:3");
    EXPECT_EQ(prefs->GetBleedMode(), 1);
    EXPECT_EQ(presets.GetServerPresetId(), 41);
    // The downloaded file passes through the Temp folder and must be gone after a successful
    // import.
    EXPECT_TRUE(fs::is_empty(TwWidePath(TempFolder())));

    // Asked by id, the name and version come from the server.
    Store().PutPreset(41, {L"Courier Print", 4, JobOptions("Fourth", 0)});
    // A new object knows neither name nor version. The host still has version 3, so finding 4
    // afterwards means that the server's values were used for the comparison.
    EXPECT_TRUE(ArdoPdfPresets().SyncFromServer(41));
    EXPECT_EQ(ArdoPdfPresets(L"Courier Print").GetInDesignVersion(), 4);
}

TEST_F(PresetsTest, AFailedSyncGivesItsTextAndPutsTheFormerPresetBack)
{
    Store().PutPreset(43, {L"Broken", 2, "not a settings file"});
    struct Case {
        const char* what;
        std::function<void()> arrange;
        int32_t serverId;
        const wchar_t* text;
    };
    // Each arrange step prepares the peer for one way to fail. Reply 113 answers the request Sync
    // makes for the preset; id 4444 has not been put in the store, so it needs no canned reply.
    // The texts are compared in full, so a change of wording in the code must be repeated here.
    const std::vector<Case> cases = {
        {"unreadable file", [] {}, 43, L"Error leyendo archivo JobOptions del disco."},
        {"empty reply", [] {}, 4444, L"Error leyendo archivo JobOptions del disco."},
        {"server error",
         [this] {
             auto reply = ardopeer::Reply(113);
             ardopeer::SetError(*reply, 10, L"No such preset");
             Peer().SetReply(113, ardopeer::CannedReply{reply});
         },
         43, L"Error 10: No such preset"},
        {"no server",
         [this] {
             // No reply comes back at all, which must be reported as a communication error and not
             // as an unreadable file.
             ardopeer::CannedReply drop;
             drop.drop = true;
             Peer().SetReply(113, drop);
         },
         43, L"Error de comunicacion con el server"},
    };
    for (const Case& c : cases) {
        // Version 1 is below the 2 asked for, so Sync has to go to the server. The bleed mode of 2
        // differs from the default of this helper, so finding it again shows that the settings
        // came back and not just the name.
        AddHostPreset(L"Kept", L"Mine\nversion:1", 2);
        c.arrange();
        ArdoPdfPresets presets;
        EXPECT_FALSE(presets.Sync(c.serverId, L"Kept", 2)) << c.what;
        EXPECT_EQ(presets.GetErrorText(), c.text) << c.what;
        InterfacePtr<IPDFExportPrefs> prefs = HostPreset(L"Kept");
        ASSERT_TRUE(prefs) << c.what;
        EXPECT_EQ(prefs->GetDescription().GetWideString(), L"Mine\nversion:1") << c.what;
        EXPECT_EQ(prefs->GetBleedMode(), 2) << c.what;
        // Removes the canned reply of this case, which would otherwise stay in place for the
        // checks after the loop.
        Store().Install(Peer());
    }

    // The host's own presets cannot be deleted, nor a preset without name
    // added.
    ArdoPdfPresets presets;
    EXPECT_FALSE(presets.Sync(43, L"[Press Quality]", 2));
    EXPECT_EQ(presets.GetErrorText(), L"Error procesando comando para borrar preset en InDesign");
    const ardotest::TempDir folder("presets-file");
    const std::string file = folder / "x.joboptions";
    ardotest::WriteFile(file, JobOptions("x", 0));
    ArdoPdfPresets unnamed(L"");
    // AddToInDesign answers 1 on failure here, unlike Sync and Upload, whose results are true on
    // success.
    EXPECT_EQ(unnamed.AddToInDesign(TwUTF8Conv::Wide(file), 1), 1);
    EXPECT_EQ(unnamed.GetErrorText(), L"Error procesando comando para a\u00C3\u00B1adir preset a InDesign");
}

TEST_F(PresetsTest, UploadingANewPresetStampsVersionOneAndSendsTheExactBytes)
{
    const int32_t index = AddHostPreset(L"Local Print", L"Made here", 1);
    // Server id 0 asks for a new preset, so the list of ids must grow by one and the new id is
    // taken from its end.
    const std::vector<int> before = Store().PresetIds();
    ArdoPdfPresets presets;
    ASSERT_TRUE(presets.Upload(index, 0, L"Local Print")) << presets.GetErrorText();
    InterfacePtr<IPDFExportPrefs> prefs = HostPreset(L"Local Print");
    EXPECT_EQ(prefs->GetDescription().GetWideString(), L"Made here\nversion:1");

    std::vector<int> after = Store().PresetIds();
    ASSERT_EQ(after.size(), before.size() + 1);
    const ardopeer::EditorialStore::Preset stored = Store().GetPreset(after.back());
    EXPECT_EQ(stored.name, L"Local Print");
    EXPECT_EQ(stored.version, 1);
    // The host's bytes are read after the marker was stamped and must match what the server
    // received. The stamp therefore has to happen before the export; in the other order the server
    // would hold a description without "version:1".
    EXPECT_EQ(stored.bytes, prefs->GetJobOptions());
    // A successful upload cleans up its temporary file, in contrast to the refused one in the next
    // test.
    EXPECT_FALSE(fs::exists(TwWidePath(TempFolder()) / "Local Print.joboptions"));
}

TEST_F(PresetsTest, TheTemporaryFileIsAPlainNameInTheTempFolder)
{
    auto reply = ardopeer::Reply(114);
    ardopeer::SetError(*reply, 10, L"Refused");
    struct Case {
        const wchar_t* name;
        const char* file;
    };
    // The file name is the last part of the preset name without its extension: "Print.v2" loses
    // ".v2", and "../up/Press" is reduced to "Press" so that the file cannot land outside the Temp
    // folder.
    for (const Case& c : {Case{L"Print.v2", "Print.joboptions"}, Case{L"Print", "Print.joboptions"},
                          Case{L"../up/Press", "Press.joboptions"}}) {
        Peer().SetReply(114, ardopeer::CannedReply{reply});
        const int32_t index = AddHostPreset(c.name, L"x");
        ArdoPdfPresets presets;
        // A refused upload leaves the file for a look.
        EXPECT_FALSE(presets.Upload(index, 5, c.name));
        EXPECT_EQ(presets.GetErrorText(), L"Error 10: Refused");
        EXPECT_TRUE(fs::is_regular_file(TwWidePath(TempFolder()) / c.file)) << c.file;
        // The first two cases lead to the same file name. Without the removal, the file left by
        // the first would let the second pass even if it wrote nothing.
        fs::remove(TwWidePath(TempFolder()) / c.file);
    }
}

TEST_F(PresetsTest, EditingStoresTheUsersChangesOnTheServer)
{
    Store().PutPreset(44, {L"Edited", 1, JobOptions("To edit", 0)});
    // Plays the user in the preset dialog: it changes the preferences it is given, in a
    // transaction of their database, and returns true for a confirmed edit.
    HostSetPresetEditor([](IPDFExportPrefs* prefs) {
        ::GetDataBase(prefs)->BeginTransaction();
        prefs->SetBleedMode(2);
        ::GetDataBase(prefs)->EndTransaction();
        return true;
    });
    ArdoPdfPresets presets;
    // Edit answers 1 when the change was stored, 0 when the editor returned false and -1 when an
    // error occurred.
    EXPECT_EQ(presets.Edit(44), 1) << presets.GetErrorText();
    // The edit raises the version from 1 to 2 on the server, and the marker in the host has to
    // follow, or the next Sync would take the host's preset for an old one.
    EXPECT_EQ(Store().GetPreset(44).version, 2);
    EXPECT_NE(Store().GetPreset(44).bytes.find("BleedMode: 2"), std::string::npos);
    EXPECT_EQ(ArdoPdfPresets(L"Edited").GetInDesignVersion(), 2);

    // A cancelled edit must not reach the server, so the version stays at 2.
    HostSetPresetEditor([](IPDFExportPrefs*) { return false; });
    EXPECT_EQ(presets.Edit(44), 0);
    EXPECT_EQ(Store().GetPreset(44).version, 2);

    // An upload the server refuses fails the edit.
    HostSetPresetEditor([](IPDFExportPrefs*) { return true; });
    // Reply 114 answers the upload, so the edit gets as far as sending the preset before it fails.
    auto reply = ardopeer::Reply(114);
    ardopeer::SetError(*reply, 12, L"Locked");
    Peer().SetReply(114, ardopeer::CannedReply{reply});
    EXPECT_EQ(presets.Edit(44), -1);
    EXPECT_EQ(presets.GetErrorText(), L"Error 12: Locked");
}

TEST_F(PresetsTest, TheDefaultNameIsTheFirstFlaggedPreset)
{
    AddHostPreset(L"Mine", L"x");
    ArdoPdfPresets presets;
    const std::vector<std::wstring> flagged = presets.ListPresetNames(false);
    const std::vector<std::wstring> all = presets.ListPresetNames(true);
    // The new preset is not flagged, so the full list is longer by exactly this one.
    EXPECT_EQ(flagged.size() + 1, all.size());
    EXPECT_EQ(all.back(), L"Mine");
    EXPECT_EQ(presets.GetDefaultPresetName(), L"[High Quality Print]");
    const ardotest::TempDir folder("presets-none");
    // Index 99 is beyond the list, and the export must answer false. The valid call uses the last
    // index, which the check above has shown to be "Mine".
    EXPECT_FALSE(presets.ExportPresetToFile(99, TwUTF8Conv::Wide(folder / "x")));
    EXPECT_TRUE(presets.ExportPresetToFile(static_cast<int32_t>(all.size()) - 1, TwUTF8Conv::Wide(folder / "y")));
    EXPECT_TRUE(fs::is_regular_file(TwWidePath(TwUTF8Conv::Wide(folder / "y"))));
}

}  // namespace

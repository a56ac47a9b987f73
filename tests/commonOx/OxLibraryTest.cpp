// The library wrapper over the stand-in host's object libraries: properties
// with their defaults, items and properties kept in the file across closing
// and reopening, and closing in the host.

#include "HostLayoutFixture.h"

#include "IK2ServiceRegistry.h"
#include "ILibrary.h"
#include "ArdoLibrary.h"
#include "OxLibrary.h"
#include "TestSupport.h"

#include <boost/filesystem.hpp>

namespace {

// Creates libraries in a temporary folder through the host's utilities and then works on them
// through OxLibrary or ArdoLibrary. Where a result has to be checked independently of the
// wrappers, the helpers and tests go to the host's interfaces: properties are set, assets read and
// open libraries counted there.
class OxLibraryTest : public HostLayoutTest {
protected:
    std::wstring Path(const std::string& name) const { return HostWideFromUTF8(fDir / name); }

    // Uses EXPECT because gtest's ASSERT macros cannot stand in a function that returns a value.
    // On failure the test goes on with whatever reference the host left.
    UIDRef CreateLibrary(const std::string& name)
    {
        UIDRef library;
        EXPECT_EQ(Utils<ILibraryUtils>()->CreateLibrary(IDFile(Path(name)), &library), kSuccess);
        return library;
    }

    static int32_t OpenLibraryCount()
    {
        InterfacePtr<IK2ServiceRegistry> registry(GetExecutionContextSession(), IID_IK2SERVICEREGISTRY);
        InterfacePtr<IK2ServiceProvider> provider(registry->QueryNthServiceProvider(kLibraryListService, 0));
        InterfacePtr<ILibraryList> list(provider, IID_ILIBRARYLIST);
        // -1 marks a missing list, so a comparison with 0 open libraries cannot pass by mistake.
        return list ? list->GetLibraryCount() : -1;
    }

    // Writes through the host interface, which lets a test store an empty value or text where a
    // number is expected. A failed ASSERT leaves this helper, not the calling test.
    static void SetProperty(const UIDRef& library, const char* name, const char* value)
    {
        InterfacePtr<ILibraryProperties> properties(library, IID_ILIBRARYPROPERTIES);
        ASSERT_EQ(properties->SetProperty(PMString(name), PMString(value)), kSuccess);
    }

    // gtest makes a new fixture object for each test, so file names such as "kept.indl" can be
    // used again in another test.
    ardotest::TempDir fDir{"oxlib"};
};

TEST_F(OxLibraryTest, PropertiesAnswerTheirDefaultsWhenMissingOrEmpty)
{
    OxLibrary library(CreateLibrary("props.indl"));
    SetProperty(library.GetUIDRef(), "ID", "1234");
    SetProperty(library.GetUIDRef(), "Empty", "");
    SetProperty(library.GetUIDRef(), "Name", "Cover art");
    SetProperty(library.GetUIDRef(), "Padded", " 7 ");

    struct TextCase {
        const wchar_t* name;
        const wchar_t* expected;
    };
    for (const TextCase& c : {TextCase{L"Name", L"Cover art"}, TextCase{L"Missing", L"fallback"},
                              TextCase{L"Empty", L"fallback"}}) {
        // Set anew for each case, so a value left by the case before cannot pass for an answer.
        std::wstring value = L"untouched";
        EXPECT_TRUE(library.GetProperty(c.name, value, L"fallback")) << c.name;
        EXPECT_EQ(value, c.expected) << c.name;
    }

    struct IntCase {
        const wchar_t* name;
        bool ok;
        int expected;
    };
    // A missing or empty property gives the default 5 and succeeds. Text that is no number ("Cover
    // art") fails instead, and the output keeps its -1 rather than taking the default.
    for (const IntCase& c : {IntCase{L"ID", true, 1234}, IntCase{L"ReadOnly", true, 5}, IntCase{L"Empty", true, 5},
                             IntCase{L"Name", false, -1}}) {
        int value = -1;
        EXPECT_EQ(library.GetIntProperty(c.name, value, 5), c.ok) << c.name;
        EXPECT_EQ(value, c.expected) << c.name;
    }

    // Without a library the calls fail and leave the outputs as they were; the default is not
    // handed out either.
    OxLibrary empty;
    std::wstring text = L"untouched";
    int number = -1;
    EXPECT_FALSE(empty.GetProperty(L"ID", text, L"fallback"));
    EXPECT_EQ(text, L"untouched");
    EXPECT_FALSE(empty.GetIntProperty(L"ID", number, 5));
    EXPECT_EQ(number, -1);
    EXPECT_FALSE(empty.SetIntProperty(L"ID", 3));
    std::wstring path;
    EXPECT_FALSE(empty.GetFilePath(path));
}

TEST_F(OxLibraryTest, ItemsAndPropertiesSurviveClosingAndReopening)
{
    {
        // The block ends the life of the wrapper and the asset interface before the file is opened
        // again below.
        const UIDRef created = CreateLibrary("kept.indl");
        InterfacePtr<ILibraryAssets> assets(created, IID_ILIBRARYASSETS);
        // The length is given because the data holds a zero byte: 5 + 1 + 4 = 10. Built from the
        // literal alone, the string would end after "frame". The thumbnail starts with a byte
        // above 0x7F, so both fields show that raw bytes are kept.
        ASSERT_EQ(assets->AddAsset(PMString("Logo"), std::string("frame\0data", 10), "\x89PNG thumb"), kSuccess);
        ASSERT_EQ(assets->AddAsset(PMString("Masthead"), "more data", ""), kSuccess);
        OxLibrary library(created);
        ASSERT_TRUE(library.SetIntProperty(L"ReadOnly", 1));
        std::wstring path;
        ASSERT_TRUE(library.GetFilePath(path));
        EXPECT_EQ(path, Path("kept.indl"));
        EXPECT_EQ(OpenLibraryCount(), 1);
        library.Close();
        EXPECT_EQ(OpenLibraryCount(), 0);
        library.Close();  // not open any more: nothing changes
        EXPECT_EQ(OpenLibraryCount(), 0);
    }
    EXPECT_TRUE(boost::filesystem::exists(fDir / "kept.indl")) << "closing leaves the file";

    OxLibrary reopened;
    ASSERT_TRUE(reopened.Open(Path("kept.indl")));
    int readOnly = 0;
    EXPECT_TRUE(reopened.GetIntProperty(L"ReadOnly", readOnly, 0));
    EXPECT_EQ(readOnly, 1);
    InterfacePtr<ILibraryAssets> assets(reopened.GetUIDRef(), IID_ILIBRARYASSETS);
    ASSERT_EQ(assets->GetAssetCount(), 2);
    PMString name;
    std::string data, thumbnail;
    ASSERT_TRUE(assets->GetAsset(0, &name, &data, &thumbnail));
    EXPECT_EQ(name.GetUTF8String(), "Logo");
    EXPECT_EQ(data, std::string("frame\0data", 10));
    EXPECT_EQ(thumbnail, "\x89PNG thumb");
    ASSERT_TRUE(assets->GetAsset(1, &name, &data, &thumbnail));
    EXPECT_EQ(name.GetUTF8String(), "Masthead");
    // Two assets have the indexes 0 and 1, so 2 is the first one past the end.
    EXPECT_FALSE(assets->GetAsset(2, &name, &data, &thumbnail));

    OxLibrary again;
    ASSERT_TRUE(again.Open(Path("kept.indl"))) << "an open library is answered with itself";
    // Both wrappers refer to one library, and the count stays at 1 instead of growing with the
    // second Open.
    EXPECT_EQ(again.GetUIDRef(), reopened.GetUIDRef());
    EXPECT_EQ(OpenLibraryCount(), 1);
}

TEST_F(OxLibraryTest, FilesThatAreNotLibrariesDoNotOpen)
{
    ardotest::WriteFile(fDir / "text.indl", "not a library");
    IDataBase* document = NewDocument();
    // A real document file, so that a well-formed file of another kind is refused as well as plain
    // text.
    ASSERT_EQ(fFiles->SaveAs(UIDRef(document, document->GetRootUID()), fDir / "doc.indd"), kSuccess);

    for (const char* name : {"missing.indl", "text.indl", "doc.indd"}) {
        OxLibrary library;
        EXPECT_FALSE(library.Open(Path(name))) << name;
        // Clears the error a failed Open may leave in the global code, so that it does not carry
        // over into the next case.
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    }
    UIDRef created;
    EXPECT_NE(Utils<ILibraryUtils>()->CreateLibrary(IDFile(Path("text.indl")), &created), kSuccess);
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    EXPECT_EQ(ardotest::ReadFile(fDir / "text.indl"), "not a library") << "making a library replaces no file";
    EXPECT_EQ(OpenLibraryCount(), 0);
}

// ---- Libraries tied to the server ("ID", "ReadOnly") ----

TEST_F(OxLibraryTest, LookupsOfTheTwoKindsNeverCross)
{
    // The kind picks the property that is compared with the server id: "ID" for editable
    // libraries, "ReadOnly" for read-only copies. Both libraries below carry 800, each in its own
    // property, so a lookup in the wrong one would return the wrong library.
    EXPECT_EQ(ArdoLibrary(800, ArdoLibrary::kEditable).GetUIDRef(), UIDRef::gNull) << "no open library";

    const UIDRef plain = CreateLibrary("plain.indl");
    ArdoLibrary editable(CreateLibrary("editable.indl"));
    ASSERT_TRUE(editable.SetId(800));
    ASSERT_TRUE(editable.SetReadOnly(0));
    ArdoLibrary readOnly(CreateLibrary("readonly.indl"));
    ASSERT_TRUE(readOnly.SetId(0));
    ASSERT_TRUE(readOnly.SetReadOnly(800));

    struct Case {
        int32_t serverId;
        int32_t kind;
        UIDRef expected;
    };
    for (const Case& c : {Case{800, ArdoLibrary::kEditable, editable.GetUIDRef()},
                          Case{800, ArdoLibrary::kReadOnly, readOnly.GetUIDRef()},
                          Case{801, ArdoLibrary::kEditable, UIDRef::gNull},
                          Case{800, 2, UIDRef::gNull},
                          // Id 0 ties nothing: neither the plain library nor the
                          // read-only copy (whose "ID" is 0) is found.
                          Case{0, ArdoLibrary::kEditable, UIDRef::gNull},
                          Case{0, ArdoLibrary::kReadOnly, UIDRef::gNull}})
        EXPECT_EQ(ArdoLibrary(c.serverId, c.kind).GetUIDRef(), c.expected) << c.serverId << " kind " << c.kind;

    // The answer is the stored number and not a yes or no: 0 when the property is missing or 0,
    // otherwise the server id, here 800.
    EXPECT_EQ(ArdoLibrary(plain).IsReadOnly(), 0);
    EXPECT_EQ(editable.IsReadOnly(), 0);
    EXPECT_EQ(readOnly.IsReadOnly(), 800);
}

TEST_F(OxLibraryTest, ClosingAndRemovingDeletesTheFileOnlyWhenAsked)
{
    ArdoLibrary kept(CreateLibrary("kept.indl"));
    ArdoLibrary removed(CreateLibrary("removed.indl"));
    ASSERT_TRUE(removed.SetReadOnly(5));
    ArdoLibrary copy;
    // Assign makes copy refer to the same open library, so closing and removing through copy acts
    // on the file of removed.
    copy.Assign(removed);
    EXPECT_EQ(copy.GetUIDRef(), removed.GetUIDRef());

    kept.Close();
    copy.CloseAndRemoveFile();
    EXPECT_TRUE(boost::filesystem::exists(fDir / "kept.indl"));
    EXPECT_FALSE(boost::filesystem::exists(fDir / "removed.indl"));
    // The closed library no longer answers to its server id 5.
    EXPECT_EQ(ArdoLibrary(5, ArdoLibrary::kReadOnly).GetUIDRef(), UIDRef::gNull);
}

}  // namespace

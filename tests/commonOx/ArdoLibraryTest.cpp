// Libraries tied to the server by their "ID" and "ReadOnly" properties, over
// the stand-in host's object libraries.

#include "HostLayoutFixture.h"

#include "ArdoLibrary.h"
#include "IK2ServiceRegistry.h"
#include "ILibrary.h"
#include "TestSupport.h"

#include <boost/filesystem.hpp>

namespace {

// Checks that ArdoLibrary finds an open object library by a number and a kind: the editable kind
// matches the stored id, the read-only kind the stored read-only value. The tests create library
// files in a temporary folder, set those properties through one ArdoLibrary object and look the
// library up through a fresh one. Removal is checked on disk and by the lookup.
class ArdoLibraryTest : public HostLayoutTest {
protected:
    std::wstring Path(const std::string& name) const { return HostWideFromUTF8(fDir / name); }

    UIDRef CreateLibrary(const std::string& name)
    {
        UIDRef library;
        // A function that returns a value cannot use the fatal ASSERT form, so a failed creation
        // is only recorded and the test runs on.
        EXPECT_EQ(Utils<ILibraryUtils>()->CreateLibrary(IDFile(Path(name)), &library), kSuccess);
        return library;
    }

    ardotest::TempDir fDir{"ardolib"};
};

TEST_F(ArdoLibraryTest, LookupsOfTheTwoKindsNeverCross)
{
    EXPECT_EQ(ArdoLibrary(800, ArdoLibrary::kEditable).GetUIDRef(), UIDRef::gNull) << "no open library";

    // This library gets neither property, so a lookup for 0 would have something to match by
    // mistake.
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

    EXPECT_EQ(ArdoLibrary(plain).IsReadOnly(), 0);
    EXPECT_EQ(editable.IsReadOnly(), 0);
    // The stored number itself comes back, 800 here, not a mere yes or no.
    EXPECT_EQ(readOnly.IsReadOnly(), 800);
}

TEST_F(ArdoLibraryTest, ClosingAndRemovingDeletesTheFileOnlyWhenAsked)
{
    ArdoLibrary kept(CreateLibrary("kept.indl"));
    ArdoLibrary removed(CreateLibrary("removed.indl"));
    ASSERT_TRUE(removed.SetReadOnly(5));
    ArdoLibrary copy;
    // Both objects now refer to the same library, so closing through the copy must also remove the
    // file created for `removed`.
    copy.Assign(removed);
    EXPECT_EQ(copy.GetUIDRef(), removed.GetUIDRef());

    kept.Close();
    copy.CloseAndRemoveFile();
    EXPECT_TRUE(boost::filesystem::exists(fDir / "kept.indl"));
    EXPECT_FALSE(boost::filesystem::exists(fDir / "removed.indl"));
    EXPECT_EQ(ArdoLibrary(5, ArdoLibrary::kReadOnly).GetUIDRef(), UIDRef::gNull);
}

}  // namespace

// A document's hyperlinks and destinations handed out story by story, over
// hyperlinks made through the stand-in host and kept in the document file.

#include "HostLayoutFixture.h"

#include "IHyperlinks.h"
#include "OxDocument.h"
#include "TestSupport.h"

namespace {

// Build fills a document and notes the UIDs it made; Check then reads the same document through a
// fresh OxDocument and compares. The two are kept apart so that Check can run on the live database
// or on one opened again from disk. Build must run first, since Check relies on the UIDs it
// stored.
class OxHyperlinkTest : public HostLayoutTest {
protected:
    // Two stories; in story A two links (to a URL and to an anchor in B)
    // and an anchor; in story B two anchors, one with a bookmark; a URL
    // destination; one link in B.
    void Build(IDataBase* db)
    {
        const UID layer = LayerOn(db, Spread(db));
        fStoryA = HostLayout::GetStoryOfFrame(
            db, HostLayout::NewTextFrame(db, layer, PMRect(0, 0, 300, 200), 1, L"first story with links"));
        fStoryB = HostLayout::GetStoryOfFrame(
            db, HostLayout::NewTextFrame(db, layer, PMRect(0, 300, 300, 500), 1, L"second story"));
        Utils<IHyperlinkUtils> links;
        const UID url = links->NewURLDestination(db, PMString("Site"), PMString("https://example.org/"));
        // Made before the anchor at index 0 although it stands later in the text (index 7, the
        // start of "story"). UID order and text order therefore differ, and Check can tell which
        // one the wrapper follows.
        fAnchorB1 = links->NewTextDestination(db, fStoryB, 7, PMString("Second"), PMString("second text"));
        fAnchorB2 = links->NewTextDestination(db, fStoryB, 0, PMString("Top"), PMString("top text"));
        fAnchorA = links->NewTextDestination(db, fStoryA, 6, PMString("Story"), PMString("story text"));
        fBookmark = links->NewBookmark(db, fAnchorB1, PMString("Bookmark of second"));
        fLink1 = links->NewTextHyperlink(db, fStoryA, 0, 5, url, PMString("to site"));
        // Made between the two links of story A, so the list for A has to skip an entry in the
        // middle of the table and still keep the order of the rest.
        fLinkB = links->NewTextHyperlink(db, fStoryB, 1, 2, fAnchorA, PMString("back"));
        // Index 17 and length 5 cover "links", the last word of story A.
        fLink2 = links->NewTextHyperlink(db, fStoryA, 17, 5, fAnchorB1, PMString("to second"));
    }

    static std::vector<UID> Uids(const ArrayPtrIDHyperlink& links)
    {
        // Needs a set pointer, as the array is dereferenced at once; an empty array gives an empty
        // vector.
        std::vector<UID> uids;
        for (const auto& link : *links)
            uids.push_back(link->GetUID());
        return uids;
    }
    static std::vector<UID> Uids(const ArrayPtrIDHyperlinkDestination& destinations)
    {
        std::vector<UID> uids;
        for (const auto& destination : *destinations)
            uids.push_back(destination->GetUID());
        return uids;
    }

    // Checks what the wrappers report of the document built by Build.
    void Check(IDataBase* db)
    {
        const OxDocument document(Root(db));
        const ArrayPtrIDHyperlink linksA = document.GetHyperlinks(fStoryA);
        ASSERT_TRUE(linksA);
        EXPECT_EQ(Uids(linksA), (std::vector<UID>{fLink1, fLink2})) << "in the table's order";
        EXPECT_EQ((*linksA)[1]->GetSource()->GetStart(), 17);
        EXPECT_EQ((*linksA)[1]->GetSource()->GetLength(), 5);
        // Two calls must give equal pointers, which a source built anew on each call would not.
        EXPECT_EQ((*linksA)[1]->GetSource(), (*linksA)[1]->GetSource()) << "the source is made once";
        EXPECT_EQ(Uids(document.GetHyperlinks(fStoryB)), std::vector<UID>{fLinkB});

        const ArrayPtrIDHyperlinkDestination inB = document.GetHyperlinkDestinations(fStoryB);
        ASSERT_TRUE(inB);
        EXPECT_EQ(Uids(inB), (std::vector<UID>{fAnchorB1, fAnchorB2})) << "text anchors only, by UID";
        const auto& second = (*inB)[0];
        EXPECT_TRUE(second->HasReferrer());
        EXPECT_EQ(second->GetName(), L"Second");
        // A bookmark's name wins over the anchor's own text: this anchor was made with "second
        // text". The other anchor has no bookmark and answers its text, "top text".
        EXPECT_EQ(second->GetLinkedName(), L"Bookmark of second");
        EXPECT_FALSE((*inB)[1]->HasReferrer());
        EXPECT_EQ((*inB)[1]->GetLinkedName(), L"top text");
        EXPECT_EQ(Uids(document.GetHyperlinkDestinations(fStoryA)), std::vector<UID>{fAnchorA});

        EXPECT_EQ(FindHyperlinkDestinationAt(inB, fStoryB, 0), (*inB)[1]);
        EXPECT_EQ(FindHyperlinkDestinationAt(inB, fStoryB, 7), (*inB)[0]);
        // Index 3 lies between the anchors at 0 and 7: the match is exact, not the nearest one
        // before.
        EXPECT_FALSE(FindHyperlinkDestinationAt(inB, fStoryB, 3));
        EXPECT_FALSE(FindHyperlinkDestinationAt(inB, fStoryA, 7)) << "another story";
    }

    // Plain UIDs rather than references, so they still fit after the file is closed and opened as
    // another database.
    UID fStoryA, fStoryB, fAnchorA, fAnchorB1, fAnchorB2, fBookmark, fLink1, fLink2, fLinkB;
};

TEST_F(OxHyperlinkTest, HyperlinksAndDestinationsByStoryWithTheirReferrers)
{
    IDataBase* db = NewDocument();
    Build(db);
    Check(db);
}

TEST_F(OxHyperlinkTest, HyperlinksAreSavedWithTheDocument)
{
    ardotest::TempDir dir("oxlinks");
    IDataBase* db = NewDocument();
    Build(db);
    const std::string path = dir / "links.indd";
    ASSERT_EQ(fFiles->SaveAs(Root(db), path), kSuccess);
    // After closing, db must not be used again; Check gets the database of the reopened document.
    ASSERT_EQ(fFiles->Close(Root(db)), kSuccess);

    const UIDRef reopened = fFiles->Open(path, IDocFileHandler::kOpenOriginal);
    ASSERT_NE(reopened, UIDRef::gNull);
    Check(reopened.GetDataBase());
}

TEST_F(OxHyperlinkTest, StoriesWithoutHyperlinksGiveEmptyArrays)
{
    IDataBase* db = NewDocument();
    const UID layer = LayerOn(db, Spread(db));
    const UID story =
        HostLayout::GetStoryOfFrame(db, HostLayout::NewTextFrame(db, layer, PMRect(0, 0, 100, 100), 1, L"plain"));
    const OxDocument document(Root(db));
    // No links means an empty array, not a null pointer, so callers may loop without a test.
    ASSERT_TRUE(document.GetHyperlinks(story));
    EXPECT_TRUE(document.GetHyperlinks(story)->empty());
    ASSERT_TRUE(document.GetHyperlinkDestinations(story));
    EXPECT_TRUE(document.GetHyperlinkDestinations(story)->empty());

    // A wrapper without a document keeps to the same rule, and the search accepts even a null
    // array.
    const OxDocument none;
    ASSERT_TRUE(none.GetHyperlinks(story));
    EXPECT_TRUE(none.GetHyperlinks(story)->empty());
    EXPECT_TRUE(none.GetHyperlinkDestinations(story)->empty());
    EXPECT_FALSE(FindHyperlinkDestinationAt(ArrayPtrIDHyperlinkDestination(), story, 0));
}

}  // namespace

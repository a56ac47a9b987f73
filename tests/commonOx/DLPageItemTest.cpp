// The editorial page and page item, the box key and the tag records, over
// the stand-in host with ArdoModel's implementations registered.

#include "OxTestDocument.h"

#include "DLBoxKey.h"
#include "DLDocument.h"
#include "DLPage.h"
#include "DLPageItem.h"
#include "DLTagCajaInfo.h"
#include "DLTagInfo.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "IDataBase.h"
#include "ITwTransPageData.h"
#include "InterfacePtr.h"
#include "OxPage.h"
#include "TwOxDocData.h"
#include "TwOxPageData.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// The tests write values through page, item and document wrappers and read them back through the
// same wrapper, a second one over the same reference, or the host's own interface. The values live
// in the document and not in the wrapper, which is why temporaries such as
// DLDocument(doc.document) can change what an existing item reports. SetEiInfo is used to make a
// stored EI id, its second argument, resolve to the first, so many checks set the raw id against
// the resolved one. Each fixture test has its own document with a page, a spread and an item,
// while the box key and tag records are plain values that need none.
class DLPageItemTest : public testing::Test {
protected:
    IDataBase* Db() const { return doc.document.GetDataBase(); }
    UIDRef Ref(UID uid) const { return UIDRef(Db(), uid); }
    UID Layer() const { return HostLayout::GetSpreadLayer(Db(), doc.spread.GetUID(), kInvalidUID); }
    // A text frame inside the first page.
    UIDRef FrameOnPage(const std::wstring& text = L"abc") const
    {
        double left = 0, top = 0, width = 0, height = 0;
        OxPage(doc.page).GetBounds(left, top, width, height);
        // The rectangle starts 10 units inside the page's bounds and is 50 by 50, so the frame
        // lies on the page wherever the page sits in its spread. The page and item lookups below
        // rely on that.
        return Ref(HostLayout::NewTextFrame(Db(), Layer(), PMRect(left + 10, top + 10, left + 60, top + 60), 1, text));
    }

    OxTestDocument doc;
};

// Pages ------------------------------------------------------------------------------------------

TEST_F(DLPageItemTest, APageReadsItsRecordAndResolvesItsEi)
{
    // The wrapper is made before the record is filled, so the later reads prove that it fetches
    // the values on each call.
    DLPage page(doc.page);
    EXPECT_EQ(page.GetId(), 0);
    EXPECT_EQ(page.GetEiId(), 0);
    {
        TwOxPageData record(doc.page);
        record.SetPageId(100);
        record.SetEiId(40);
        record.SetOrder(3);
    }
    // Makes the stored EI 40 resolve to 41: GetEiIdRaw keeps returning 40 while GetEiId returns
    // 41, and the dump prints both.
    DLDocument(doc.document).SetEiInfo(41, 40, 100, false, false);
    EXPECT_EQ(page.GetId(), 100);
    EXPECT_EQ(page.GetOrder(), 3);
    EXPECT_EQ(page.GetEiIdRaw(), 40);
    EXPECT_EQ(page.GetEiId(), 41);
    EXPECT_EQ(page.Dump(), L"Page\nNumber: 1\nID: 100\nID EI: 41\nID Extra EI: 40\nOrden: 3\n\n");

    page.RemoveData();
    EXPECT_EQ(page.GetId(), 0);
    EXPECT_EQ(page.GetOrder(), 0);
}

TEST_F(DLPageItemTest, SettingThePageOrderItHasLeavesTheDocumentUnchanged)
{
    DLPage page(doc.page);
    page.SetOrder(5);
    // Clears the mark left by the first call, so the check after the second one sees only what
    // setting the same value does.
    Db()->SetModified(false);
    page.SetOrder(5);
    EXPECT_FALSE(Db()->IsModified());
    page.SetOrder(6);
    EXPECT_TRUE(Db()->IsModified());
    EXPECT_EQ(page.GetOrder(), 6);
}

TEST_F(DLPageItemTest, ThePageFlagsGoToTheTransientPageData)
{
    DLPage page(doc.page);
    page.SetTemplateApplied(true);
    page.SetAdsPlaced(true);
    // Read straight from the host interface, which ties each setter to its own flag: template to
    // the first, order to the second, placed ads to the third.
    InterfacePtr<ITwTransPageData> transient(doc.page, IID_ITWTRANSPAGEDATA);
    EXPECT_TRUE(transient->GetFirstFlag());
    EXPECT_FALSE(transient->GetSecondFlag());
    EXPECT_TRUE(transient->GetThirdFlag());
    page.SetOrderApplied(true);
    // Clearing one flag must not disturb the others, so the second one, just set, is read again
    // afterwards.
    page.SetTemplateApplied(false);
    EXPECT_FALSE(transient->GetFirstFlag());
    EXPECT_TRUE(transient->GetSecondFlag());
}

TEST_F(DLPageItemTest, APageListsItsItemsAfterWhatTheListHeld)
{
    const UIDRef frame = FrameOnPage();
    // The list starts with an entry of its own; GetPageItems must append to it and not clear it
    // first.
    std::vector<DLPageItem> items{DLPageItem(doc.item)};
    DLPage(doc.page).GetPageItems(items, true);
    // A fatal check, because the next line indexes the list.
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[0].GetUIDRef(), doc.item);
    EXPECT_NE(DLFindPageItem(items, OxPageItem(frame)), items.end());
}

// Box keys ---------------------------------------------------------------------------------------

TEST(DLBoxKeyTest, KeysOrderByEiThenBox)
{
    // The pairs separate the two comparisons: 99 is the largest box id but its EI 4 puts it first,
    // and within EI 5 the box ids compare as numbers, 2 before 10.
    const DLBoxKey a(4, 99), b(5, 2), c(5, 10);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b < c);
    EXPECT_TRUE(a < c);
    EXPECT_FALSE(c < b);
    // A key must not be less than its equal, or std::map could not recognise a duplicate.
    EXPECT_FALSE(b < DLBoxKey(5, 2));
    // Filled in the order c, a, b, so the sequence 1, 2, 3 can come only from the key order.
    std::map<DLBoxKey, int> boxes{{c, 3}, {a, 1}, {b, 2}};
    std::vector<int> order;
    for (const auto& [key, value] : boxes)
        order.push_back(value);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(DLPageItemTest, BoxesWithOneBoxIdInTwoEisHaveTwoKeys)
{
    DLPageItem first(doc.item), second(doc.AddItem());
    first.SetBoxId(7);
    second.SetBoxId(7);
    first.SetEiId(1);
    second.SetEiId(2);
    // Both boxes have id 7, so only the EI ids 1 and 2 tell the keys apart.
    EXPECT_FALSE(first.GetBoxKey() == second.GetBoxKey());
    EXPECT_TRUE(first.GetBoxKey() < second.GetBoxKey());
    // The key keeps the stored EI id, not the resolved one.
    DLDocument(doc.document).SetEiInfo(3, 1, 0, false, false);
    EXPECT_EQ(first.GetBoxKey().GetEiId(), 1);
    EXPECT_EQ(first.GetEiId(), 3);
}

// Page items -------------------------------------------------------------------------------------

TEST_F(DLPageItemTest, AnItemWithoutDataReadsDefaults)
{
    // The item is const and nothing has been set on it: the getters must cope with absent data and
    // give zero or empty values.
    const DLPageItem item(doc.item);
    EXPECT_EQ(item.GetType(), 0);
    EXPECT_EQ(item.GetId(), 0);
    EXPECT_EQ(item.GetBoxId(), 0);
    EXPECT_EQ(item.GetPreviewName(), L"");
    EXPECT_EQ(item.GetTagRegistration(), L"");
    EXPECT_EQ(item.GetMathEquation(), "");
    EXPECT_TRUE(item.HasNoUUID());
    EXPECT_EQ(item.GetEiId(), 0);
    // The search through the ancestors also ends in 0 when none of them carries an EI.
    EXPECT_EQ(item.FindEiId(), 0);
}

TEST_F(DLPageItemTest, EachFieldKeepsWhatItIsGiven)
{
    // One row per property: the name labels a failure, one function sets the value and the other
    // says whether it is read back.
    struct Field {
        const char* name;
        std::function<void(DLPageItem&)> set;
        std::function<bool(const DLPageItem&)> check;
    };
    const Field fields[] = {
        {"type", [](DLPageItem& i) { i.SetType(1); }, [](const DLPageItem& i) { return i.GetType() == 1; }},
        {"id", [](DLPageItem& i) { i.SetId(2); }, [](const DLPageItem& i) { return i.GetId() == 2; }},
        {"template", [](DLPageItem& i) { i.SetTemplate(true); }, [](const DLPageItem& i) { return i.IsTemplate(); }},
        {"tag type", [](DLPageItem& i) { i.SetTagObjectType(6); },
         [](const DLPageItem& i) { return i.GetTagObjectType() == 6; }},
        {"tag id", [](DLPageItem& i) { i.SetTagObjectId(8); }, [](const DLPageItem& i) { return i.GetTagObjectId() == 8; }},
        {"tag index", [](DLPageItem& i) { i.SetTagIndex(4); }, [](const DLPageItem& i) { return i.GetTagIndex() == 4; }},
        {"has preview", [](DLPageItem& i) { i.SetHasPreview(true); }, [](const DLPageItem& i) { return i.HasPreview(); }},
        {"preview name", [](DLPageItem& i) { i.SetPreviewName(L"p.png"); },
         [](const DLPageItem& i) { return i.GetPreviewName() == L"p.png"; }},
        {"preview changed", [](DLPageItem& i) { i.SetPreviewChanged(true); },
         [](const DLPageItem& i) { return i.IsPreviewChanged(); }},
        {"binary", [](DLPageItem& i) { i.SetBinaryId(12); }, [](const DLPageItem& i) { return i.GetBinaryId() == 12; }},
        {"EI type", [](DLPageItem& i) { i.SetEiType(101); }, [](const DLPageItem& i) { return i.GetEiType() == 101; }},
        {"autotag", [](DLPageItem& i) { i.SetAutotagId(3); }, [](const DLPageItem& i) { return i.GetAutotagId() == 3; }},
        {"virtual path", [](DLPageItem& i) { i.SetVirtualPathId(9); },
         [](const DLPageItem& i) { return i.GetVirtualPathId() == 9; }},
        {"registration", [](DLPageItem& i) { i.SetTagRegistration(L"reg"); },
         [](const DLPageItem& i) { return i.GetTagRegistration() == L"reg"; }},
        {"replace tags", [](DLPageItem& i) { i.SetReplaceTags(true); }, [](const DLPageItem& i) { return i.IsReplaceTags(); }},
        {"math", [](DLPageItem& i) { i.SetIsMath(true); }, [](const DLPageItem& i) { return i.IsMath(); }},
        {"equation", [](DLPageItem& i) { i.SetMathEquation("x^2"); },
         [](const DLPageItem& i) { return i.GetMathEquation() == "x^2"; }},
        {"UUID",
         [](DLPageItem& i) {
             // The sixteen bytes are printed in the order given, in groups of 4, 2, 2, 2 and 6
             // bytes: 01 23 45 67 becomes "01234567", with no byte swapping in the leading groups.
             i.SetUUID({0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe});
         },
         [](const DLPageItem& i) { return i.GetUUID() == L"01234567-89ab-cdef-1032-547698badcfe" && !i.HasNoUUID(); }},
    };
    for (const Field& field : fields) {
        // A new item for each row, so a value left by one setter can't satisfy another row's
        // check.
        DLPageItem item(doc.AddItem());
        field.set(item);
        // Checked through a second wrapper over the same reference, so the value must have reached
        // the document.
        EXPECT_TRUE(field.check(DLPageItem(item.GetUIDRef()))) << field.name;
    }
}

TEST_F(DLPageItemTest, TheEiIsFoundOnTheBoxOrItsAncestors)
{
    // A box inside a group that carries EI 9.
    const UID a = HostLayout::NewRectangle(Db(), Layer(), PMRect(0, 0, 10, 10));
    const UID b = HostLayout::NewRectangle(Db(), Layer(), PMRect(20, 0, 30, 10));
    // Both boxes become children of the group, which gives the search an ancestor to climb to.
    const UID group = HostLayout::NewGroup(Db(), {a, b});
    DLPageItem(Ref(group)).SetEiId(9);
    // GetEiId looks at the box's own record and gives 0, while FindEiId climbs and returns the
    // group's 9.
    EXPECT_EQ(DLPageItem(Ref(a)).GetEiId(), 0);
    EXPECT_EQ(DLPageItem(Ref(a)).FindEiId(), 9);
    DLPageItem(Ref(b)).SetEiId(4);
    // The box's own id 4 wins over the 9 of the group, so the search stops at the nearest one.
    EXPECT_EQ(DLPageItem(Ref(b)).FindEiId(), 4);

    // An inline item takes the EI of the frame that shows its anchor; the
    // stored id is returned unresolved.
    const UIDRef frame = FrameOnPage(L"text");
    const UID story = HostLayout::GetStoryOfFrame(Db(), frame.GetUID());
    // Anchored at position 1 of the frame's story. The item belongs to the text, so its EI has to
    // be found by way of the frame showing that text.
    const UID inlineFrame = HostLayout::NewInlineFrame(Db(), story, 1, PMRect(0, 0, 5, 5));
    DLPageItem(frame).SetEiId(20);
    DLDocument(doc.document).SetEiInfo(21, 20, 0, false, false);
    EXPECT_EQ(DLPageItem(Ref(inlineFrame)).FindEiId(), 20);
    EXPECT_EQ(DLPageItem(frame).GetEiId(), 21);

    // The document's own record is never read as a box's.
    DLDocument(doc.document).SetDocumentId(500);
    DLDocument(doc.document).SaveData();
    // The item has no EI and neither has its spread: the climb must end in 0 even though the
    // document now has a saved record.
    EXPECT_EQ(DLPageItem(doc.item).FindEiId(), 0);
}

TEST_F(DLPageItemTest, ResettingKeepsTheBinaryAndAutotagIds)
{
    DLPageItem item(doc.item);
    item.SetBoxId(7);
    item.SetBinaryId(12);
    item.SetAutotagId(3);
    item.SetEiId(5);
    item.SetUUID({});
    // Box id and stored EI fall back to 0, while binary id 12 and autotag id 3 survive.
    item.ResetDataKeepBinary();
    EXPECT_EQ(item.GetBinaryId(), 12);
    EXPECT_EQ(item.GetAutotagId(), 3);
    EXPECT_EQ(item.GetBoxId(), 0);
    EXPECT_EQ(item.GetEiIdRaw(), 0);
    EXPECT_TRUE(item.HasNoUUID());
}

TEST_F(DLPageItemTest, BoxIdsComeFromTheDocument)
{
    DLPageItem first(doc.item), second(doc.AddItem());
    // The document hands out the numbers, so two items get 1 and 2 and GetLastId names the last
    // one given. The call stores the number on the item as well as returning it.
    EXPECT_EQ(first.AssignNewBoxId(), 1);
    EXPECT_EQ(second.AssignNewBoxId(), 2);
    EXPECT_EQ(first.GetBoxId(), 1);
    EXPECT_EQ(DLDocument(doc.document).GetLastId(), 2);
}

TEST_F(DLPageItemTest, CopyingDataTakesBinaryMathAndContent)
{
    DLPageItem source(FrameOnPage(L"source text"));
    source.SetBinaryId(33);
    source.SetIsMath(true);
    source.SetMathEquation("a+b");
    source.SetBoxId(4);
    DLPageItem target(FrameOnPage(L"old"));
    // The target has its own box id to show that the copy leaves it alone: it stays 8 and does not
    // become the source's 4.
    target.SetBoxId(8);
    EXPECT_TRUE(target.CopyDataFrom(source, false));
    EXPECT_EQ(target.GetBinaryId(), 33);
    EXPECT_TRUE(target.IsMath());
    EXPECT_EQ(target.GetMathEquation(), "a+b");
    EXPECT_EQ(target.GetBoxId(), 8);
}

TEST_F(DLPageItemTest, ThreadedFramesAndThePageAreFound)
{
    const UIDRef first = FrameOnPage(L"threaded");
    const UIDRef second = FrameOnPage();
    // Fatal, because the rest of the test means nothing if the frames are not threaded.
    ASSERT_TRUE(HostLayout::ThreadFrames(Db(), first.GetUID(), second.GetUID()));
    std::vector<DLPageItem> linked;
    // Asked from the second frame, the list still starts at the head of the thread and includes
    // the asking frame itself.
    DLPageItem(second).GetLinkedItems(linked);
    ASSERT_EQ(linked.size(), 2u);
    EXPECT_EQ(linked[0].GetUIDRef(), first);
    EXPECT_EQ(linked[1].GetUIDRef(), second);
    std::vector<DLPageItem> none;
    // An item outside any thread adds nothing, not even itself.
    DLPageItem(doc.item).GetLinkedItems(none);
    EXPECT_TRUE(none.empty());

    // Starts without a page; GetPage fills it in and returns whether it found one.
    DLPage page;
    EXPECT_TRUE(DLPageItem(first).GetPage(page));
    EXPECT_EQ(page.GetUIDRef(), doc.page);
}

TEST_F(DLPageItemTest, ItemsOverOneHostItemAreEqual)
{
    const DLPageItem a(doc.item), b(OxPageItem(doc.item));
    // Equality goes by the host item behind the wrapper, so a wrapper built from the reference
    // equals one built by way of OxPageItem.
    EXPECT_TRUE(a == b);
    const std::vector<DLPageItem> empty;
    EXPECT_EQ(DLFindPageItem(empty, a), empty.end());
    // b and a are equal and stand at positions 1 and 2; the search returns the first match, hence
    // 1.
    const std::vector<DLPageItem> list{DLPageItem(doc.AddItem()), b, a};
    EXPECT_EQ(DLFindPageItem(list, a) - list.begin(), 1);
}

// Dumps ----------------------------------------------------------------------------------------

TEST_F(DLPageItemTest, TheItemDumpShowsEveryLineWithTheResolvedEi)
{
    DLPageItem item(doc.item);
    item.SetType(1);
    item.SetId(2);
    item.SetBoxId(3);
    item.SetDocumentId(4);
    item.SetAutotagId(5);
    item.SetEiId(60);
    item.SetEiType(101);
    item.SetTagObjectType(6);
    item.SetTagObjectId(61);
    item.SetPreviewName(L"prev.png");
    item.SetTagIndex(7);
    item.SetTagName(L"titulo");
    item.SetBinaryId(8);
    item.SetTemplate(true);
    item.SetVirtualPathId(9);
    item.SetTagRegistration(L"reg");
    item.SetReplaceTags(true);
    // The stored EI 60 now resolves to 61, and the dump prints the resolved value.
    DLDocument(doc.document).SetEiInfo(61, 60, 0, false, false);
    // Compared character by character, including the blank before the colon in "EI Automatica :"
    // and the closing empty line. That line's value is not set here and shows its default 0; the
    // flags that are set print as 1.
    EXPECT_EQ(item.Dump(),
              L"PageItem\nTipo: 1\nID: 2\n"
              L"ID de caja: 3\n"
              L"ID de documento: 4\n"
              L"ID autotag: 5\n"
              L"ID EI: 61\n"
              L"EI Automatica : 0\n"
              L"Tipo EI: 101\n"
              L"Tag Tipo Objeto: 6\n"
              L"Tag Id objeto: 61\n"
              L"Nombre del Previo: prev.png\n"
              L"Tag Index: 7\n"
              L"Tag Nombre: titulo\n"
              L"ID de binario: 8\n"
              L"Es plantilla: 1\n"
              L"ID virtual path: 9\n"
              L"Tag registration: reg\n"
              L"Es Replace tags: 1\n\n");
}

TEST(DLTagInfoTest, TheTagDumpKeepsItsWording)
{
    DLTagInfo info;
    EXPECT_EQ(info.Dump(), L"TagInfo\nName: \nHas Tag: 0\nHas Multipe Tag: 0\nIndex: 0\nObject Type: 0\nObject ID: 0\n\n");
    // The name contains a format specifier that must come out literally, so Dump may not use the
    // name as a format string.
    info.SetName(L"cuerpo %d");
    info.SetHasTag(true);
    info.SetHasMultipleTags(true);
    // A negative index must keep its sign in the dump.
    info.SetIndex(-2);
    info.SetObjectType(6);
    info.SetObjectId(70);
    EXPECT_EQ(info.Dump(),
              L"TagInfo\nName: cuerpo %d\nHas Tag: 1\nHas Multipe Tag: 1\nIndex: -2\nObject Type: 6\nObject ID: 70\n\n");
}

TEST(DLTagCajaInfoTest, StartsEmptyAndKeepsWhatIsSet)
{
    DLTagCajaInfo box;
    EXPECT_EQ(box.GetObjectType(), 0);
    EXPECT_EQ(box.GetName(), L"");
    box.SetObjectType(6);
    box.SetObjectId(5);
    box.SetNodeId(12);
    box.SetName(L"foto");
    // The copy has to carry the ids and the name, as the checks read the copy and not the
    // original.
    const DLTagCajaInfo copy(box);
    EXPECT_EQ(copy.GetObjectId(), 5);
    EXPECT_EQ(copy.GetNodeId(), 12);
    EXPECT_EQ(copy.GetName(), L"foto");
}

}  // namespace

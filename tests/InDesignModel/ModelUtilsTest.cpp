// "Copy EI" and "Paste EI" of the model utilities over the stand-in host:
// the selection completed with every box of its entities, the copy point,
// the pasted boxes landing where the copied ones were with new box ids, and
// the cases in which nothing happens.

#include "OxTestDocument.h"

#include "ArdoModelUtilsAccess.h"
#include "DLDocument.h"
#include "DLPageItem.h"
#include "HostLayoutEdit.h"
#include "HostUtils.h"
#include "IArdoModelUtils.h"
#include "IClipboard.h"
#include "ISession.h"
#include "ISubject.h"
#include "ArdoDBObserverLocker.h"
#include "HostSession.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "OxPageItem.h"
#include "TwOxDocData.h"
#include "TwOxItemData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// What the document observer below was told.
struct Observed {
    int updates = 0;
    int whileSuspended = 0;  // with the model's observers suspended
};
Observed gObserved;

// An observer of the document's commands beside the model's own: counts
// them and whether the model's observers were suspended at the time.
constexpr PMIID IID_ICOUNTINGDOCOBSERVER{0x7C1300};

class TestDocObserver final : public CObserver {
public:
    explicit TestDocObserver(IPMUnknown* boss) : CObserver(boss, IID_ICOUNTINGDOCOBSERVER) {}
    void Update(ClassID, ISubject*, PMIID, void*) override
    {
        ++gObserved.updates;
        InterfacePtr<IArdoModelUtils> utils(ArdoQueryModelUtils());
        if (utils && utils->GetObserversSuspended())
            ++gObserved.whileSuspended;
    }
};

}  // namespace

CREATE_PMINTERFACE(TestDocObserver, 0x7C1200);

namespace {

const PluginResources& ObserverResources()
{
    static const PluginResources resources{
        PluginID(0x7C1000), "document observer", {}, {{kDocBoss, {{IID_ICOUNTINGDOCOBSERVER, ImplementationID(0x7C1200)}}}}};
    return resources;
}

class CopyPasteEiTest : public testing::Test {
protected:
    void SetUp() override
    {
        utils = InterfacePtr<IArdoModelUtils>(ArdoQueryModelUtils());
        ASSERT_TRUE(utils);
        db = doc.document.GetDataBase();
        layer = HostLayout::GetSpreadLayer(db, doc.spread.GetUID(), UID(), false);
        selection = Utils<ISelectionUtils>()->GetActiveSelection();
        ASSERT_NE(selection, nullptr);
        std::string error;
        ASSERT_TRUE(doc.Session().RegisterModule(&ObserverResources(), nullptr, error)) << error;
        observer = InterfacePtr<IObserver>(doc.document, IID_IDLDOCOBSERVER);
        ASSERT_TRUE(observer);
        counter = InterfacePtr<IObserver>(doc.document, IID_ICOUNTINGDOCOBSERVER);
        ASSERT_TRUE(counter);
        InterfacePtr<ISubject> subject(doc.document, IID_ISUBJECT);
        ASSERT_TRUE(subject);
        subject->AttachObserver(counter, kCommandProtocol, IID_ICOUNTINGDOCOBSERVER);
        gObserved = Observed();
    }

    void TearDown() override
    {
        InterfacePtr<ISubject> subject(doc.document, IID_ISUBJECT);
        if (subject && counter)
            subject->DetachObserver(counter, kCommandProtocol, IID_ICOUNTINGDOCOBSERVER);
        counter.reset();
        observer.reset();
    }

    // A box of the entity (0: none) at the bounds.
    UIDRef Box(const PMRect& bounds, int32_t eiId, int32_t eiType)
    {
        const UIDRef box(db, HostLayout::NewRectangle(db, layer, bounds));
        TwOxItemData data(box);
        data.SetEiId(eiId);
        data.SetEiType(eiType);
        data.SetBoxId(1);
        return box;
    }

    void MakeServerDocument(int32_t id)
    {
        DLDocument document(doc.document);
        document.GetDocData()->SetDocumentId(id);
        document.GetDocData()->SetLastId(10);
    }

    UIDList Selected() const
    {
        InterfacePtr<ILayoutTarget> target(selection, IID_ILAYOUTTARGET);
        return target->GetUIDList();
    }

    UIDList ItemsOfLayer() const
    {
        UIDList items(db);
        OxDocument(doc.document).CollectPageItems(items, false, false, false, false);
        return items;
    }

    static PMPoint Centre(const UIDList& items)
    {
        PMRect all = OxPageItem(UIDRef(items.GetDataBase(), items[0])).GetBoundsInSpread();
        for (UID uid : items) {
            const PMRect r = OxPageItem(UIDRef(items.GetDataBase(), uid)).GetBoundsInSpread();
            all = PMRect(std::min(all.Left(), r.Left()), std::min(all.Top(), r.Top()), std::max(all.Right(), r.Right()),
                         std::max(all.Bottom(), r.Bottom()));
        }
        return all.GetCenter();
    }

    OxTestDocument doc;
    InterfacePtr<IArdoModelUtils> utils;
    IDataBase* db = nullptr;
    UID layer;
    ISelectionManager* selection = nullptr;
    InterfacePtr<IObserver> observer;  // the model's document observer
    InterfacePtr<IObserver> counter;
};

TEST_F(CopyPasteEiTest, CopyTakesEveryBoxOfTheSelectedEntitiesAndPasteLandsThemWhereTheyWere)
{
    MakeServerDocument(500);
    const UIDRef lead = Box(PMRect(0, 0, 100, 50), 600, 101);
    const UIDRef leadPhoto = Box(PMRect(200, 100, 300, 200), 600, 101);
    Box(PMRect(400, 400, 450, 450), 0, 0);  // not an entity's box
    selection->SelectPageItems(UIDList(lead));

    utils->CopyEI();
    const UIDList copied = Selected();
    ASSERT_EQ(copied.Length(), 2);
    EXPECT_TRUE(copied.Contains(leadPhoto.GetUID()));
    const PMPoint copyCentre = Centre(copied);
    EXPECT_EQ(copyCentre, PMPoint(150, 100));

    const int32_t before = ItemsOfLayer().Length();
    const bool wasSuspended = utils->GetObserversSuspended();
    utils->PasteEI();
    EXPECT_TRUE(observer->IsEnabled());  // switched off for the paste, then back
    const UIDList pasted = Selected();
    ASSERT_EQ(pasted.Length(), 2);
    EXPECT_FALSE(pasted.Contains(lead.GetUID()));
    EXPECT_EQ(ItemsOfLayer().Length(), before + 2);
    EXPECT_EQ(Centre(pasted), copyCentre);
    // New box ids from the document; every pasted box keeps its entity.
    std::set<int32_t> boxIds;
    for (UID uid : pasted) {
        const DLPageItem item(UIDRef(db, uid));
        boxIds.insert(item.GetBoxId());
        EXPECT_EQ(item.GetEiIdRaw(), 600);
        EXPECT_GT(item.GetBoxId(), 10);
    }
    EXPECT_EQ(boxIds.size(), 2u);
    EXPECT_EQ(utils->GetObserversSuspended(), wasSuspended);
    EXPECT_FALSE(utils->GetUpdatingDocument());
}

TEST_F(CopyPasteEiTest, BoxesWithoutLaidOutEntitiesAreCopiedAsSelected)
{
    const UIDRef plain = Box(PMRect(0, 0, 20, 20), 0, 0);
    Box(PMRect(100, 100, 120, 120), 0, 0);
    const UIDRef typeOne = Box(PMRect(40, 0, 60, 20), 700, 1);
    Box(PMRect(200, 0, 220, 20), 700, 1);  // another box of an entity without layout
    UIDList chosen(plain);
    chosen.Append(typeOne.GetUID());
    selection->SelectPageItems(chosen);
    utils->CopyEI();
    EXPECT_EQ(Selected().Length(), 2);
    InterfacePtr<IClipboardController> clipboard(GetExecutionContextSession(), IID_ICLIPBOARDCONTROLLER);
    InterfacePtr<IDataExchangeHandler> scrap(clipboard->QueryActiveScrapHandler());
    InterfacePtr<IPageItemScrapData> scrapData(scrap, IID_IPAGEITEMSCRAPDATA);
    ASSERT_TRUE(scrapData);
    EXPECT_EQ(scrapData->GetItemList().Length(), 2);
}

TEST_F(CopyPasteEiTest, PasteWithoutACopyOrOutsideAServerDocumentDoesNothing)
{
    MakeServerDocument(500);
    const UIDRef box = Box(PMRect(0, 0, 20, 20), 600, 101);
    // Something on the clipboard, but not through Copy EI.
    OxDocument(doc.document).CopyItemsToClipboard(UIDList(box));
    const int32_t before = ItemsOfLayer().Length();
    utils->PasteEI();
    EXPECT_EQ(ItemsOfLayer().Length(), before);

    selection->SelectPageItems(UIDList(box));
    utils->CopyEI();
    MakeServerDocument(0);
    utils->PasteEI();
    EXPECT_EQ(ItemsOfLayer().Length(), before);
}

// A locker's flag is what the document observers see while the operation it
// guards runs; before and after it they see it down.
TEST_F(CopyPasteEiTest, ObserversToldDuringALockerSeeThemSuspended)
{
    const OxDocument document(doc.document);
    gObserved = Observed();
    ASSERT_TRUE(document.DeletePageItems({OxPageItem(Box(PMRect(0, 0, 20, 20), 0, 0))}));
    ASSERT_GT(gObserved.updates, 0);  // the command is heard by the document's observers
    // The model's observer suspends the others only inside the page-item
    // deletion it watches, and gives the flag back after it.
    EXPECT_LT(gObserved.whileSuspended, gObserved.updates);
    EXPECT_FALSE(utils->GetObserversSuspended());

    gObserved = Observed();
    {
        ArdoDBObserverLocker outer;
        ArdoDBObserverLocker inner;
        ASSERT_TRUE(document.DeletePageItems({OxPageItem(Box(PMRect(0, 0, 20, 20), 0, 0))}));
    }
    ASSERT_GT(gObserved.updates, 0);
    EXPECT_EQ(gObserved.whileSuspended, gObserved.updates);
    EXPECT_FALSE(utils->GetObserversSuspended());
}

// An observer that was switched off before Paste EI stays off after it.
TEST_F(CopyPasteEiTest, PasteKeepsADisabledDocumentObserverDisabled)
{
    MakeServerDocument(500);
    const UIDRef box = Box(PMRect(0, 0, 20, 20), 600, 101);
    selection->SelectPageItems(UIDList(box));
    utils->CopyEI();
    observer->SetEnabled(false);
    utils->PasteEI();
    EXPECT_FALSE(observer->IsEnabled());
    EXPECT_EQ(Selected().Length(), 1);
    EXPECT_FALSE(Selected().Contains(box.GetUID()));
}

}  // namespace

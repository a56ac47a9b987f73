/*
 * Exercises the shared item cache through the calls that make, find and release items. Records go
 * in through Take or FromServerItem, and each item that comes back carries one reference, which
 * Held gives up at scope end. The cache outlives each test, so an item held too long would still
 * be there for the next one. Mind the argument order: Record takes the type first, while Find and
 * Cached take the id first.
 */
#include "ArdoItemTypes.h"
#include "ItemRecords.h"

#include <gtest/gtest.h>

using namespace itemstest;

TEST(ItemCache, OneLiveItemPerObjectRefreshedInPlaceUnlessAskedNot)
{
    Held first = Take(Record(13, 4, {{3, Text(L"ana")}, {4, Text(L"Ana Ruiz")}}));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), L"Ana Ruiz");

    // The same object again: the same item, refreshed.
    Held second = Take(Record(13, 4, {{4, Text(L"Ana María Ruiz")}}));
    EXPECT_EQ(second.get(), first.get());
    EXPECT_EQ(first->GetName(), L"Ana María Ruiz");

    // Without refresh the item keeps its values.
    Held third = Take(Record(13, 4, {{4, Text(L"Someone else")}}), true);
    EXPECT_EQ(third.get(), first.get());
    EXPECT_EQ(first->GetName(), L"Ana María Ruiz");

    // A record of another type refreshes nothing.
    first->UpdateFromServer(*Record(14, 4, {{3, Text(L"Sales")}}));
    EXPECT_EQ(first->GetName(), L"Ana María Ruiz");
}

TEST(ItemCache, TheLastReleaseTakesTheItemOutAndANewOneIsMadeAfter)
{
    // Held by a raw pointer so that the count is driven by hand: one reference from
    // FromServerItem, two after Retain, one after the first Release. The second Release ends the
    // item, and the pointer must not be used after it.
    ArdoItem* item = ArdoItem::FromServerItem(*Record(5, 7, {{16, Int(3)}}), false);
    ASSERT_NE(item, nullptr);
    item->Retain();
    item->Release();
    EXPECT_TRUE(Cached(7, 5));
    item->Release();
    EXPECT_FALSE(Cached(7, 5));
    EXPECT_EQ(ArdoCacheItems::GetInstance().Find(7, 5), nullptr);

    Held again = Take(Record(5, 7, {{16, Int(9)}}), true);
    EXPECT_EQ(again->GetName(), L"9");  // built from the record, no-refresh or not
}

TEST(ItemCache, KeysOfIdAndTypeDoNotCollide)
{
    // The same two numbers swapped: type 5 with id 7, then type 7 with id 5.
    Held page = Take(Record(5, 7));
    Held document = Take(Record(7, 5));
    EXPECT_NE(page.get(), document.get());
    EXPECT_EQ(page->GetType(), 5);
    EXPECT_EQ(document->GetType(), 7);
    // Ids beyond what id * 100 holds in 32 bits keep their own entries.
    Held big = Take(Record(5, 42949673));
    Held other = Take(Record(5, 1));
    EXPECT_NE(big.get(), other.get());
    EXPECT_EQ(Held(ArdoCacheItems::GetInstance().Find(42949673, 5)).get(), big.get());
}

TEST(ItemCache, TypesWithoutAClassGiveNoItem)
{
    EXPECT_EQ(ArdoItem::FromServerItem(*Record(10, 3), false), nullptr);  // a folder
    for (int type : {0, 10, 11, 15, 17, 19})
        EXPECT_EQ(ArdoItem::TypeName(type), L"") << type;
    EXPECT_EQ(ArdoItem::TypeName(5), L"Page");
    EXPECT_EQ(ArdoItem::TypeName(16), L"Binaries");
    EXPECT_FALSE(Cached(0, 5));  // the temporary item was never cached
}

TEST(ItemCache, ChannelsKeepTheFirstOfARepeatedIdAndAuxDataIsACopy)
{
    tws__array* aux = List({List({Int(3), Text(L"Section")})});
    Record record(6, 21,
                  {{27, aux},
                   {28, List({List({Int(2), Text(L"Web"), Bool(true)}), List({Int(1), Text(L"Print"), Bool(false)}),
                              List({Int(2), Text(L"Other"), Bool(false)})})}});
    Held entity = Take(record);
    const auto& channels = entity->GetChannels();
    // Three rows with ids 2, 1, 2 leave two channels. They are walked in id order, so Print (1)
    // comes first although it was sent second.
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels.begin()->second.GetName(), L"Print");
    EXPECT_EQ(channels.at(2).GetName(), L"Web");
    EXPECT_TRUE(channels.at(2).GetFlag());
    ASSERT_NE(entity->GetAuxData(), nullptr);
    EXPECT_NE(entity->GetAuxData(), record.GetArray()->GetArray(27));
    EXPECT_EQ(SOAuxData(entity->GetAuxData()->GetArray(0)).GetName(), L"Section");

    // A record with only type and id empties what it leaves out; old values are not kept.
    entity->UpdateFromServer(*Record(6, 21));
    EXPECT_TRUE(entity->GetChannels().empty());
    EXPECT_EQ(entity->GetAuxData(), nullptr);
}

TEST(ItemCache, TheBusyFlagIsTakenOnce)
{
    Held binary = Take(Record(16, 2));
    EXPECT_TRUE(binary->TrySetBusy());
    EXPECT_FALSE(binary->TrySetBusy());
    binary->ClearBusy();
    EXPECT_TRUE(binary->TrySetBusy());
    binary->ClearBusy();
}

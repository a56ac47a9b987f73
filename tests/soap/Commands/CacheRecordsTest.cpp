// The records the caches keep, in memory: copies own their values, the
// transition rule, the page-stage order and records built from reply records
// with fields missing.

#include "ArdoCacheRecords.h"
#include "ArdoRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

TEST(CacheRecords, ACopiedTypeOwnsCopiesOfItsNames)
{
    // One name with five values, 3 to 7, is enough to tell a deep copy from a shared one.
    auto source = std::make_unique<ArdoObjFuncTypeData>(
        3, std::wstring(L"Section"), 1, 2, 5,
        std::vector<ArdoObjFuncName>{{1, L"Front", L"x", {3, 4, 5, 6, 7}, true, 11}});
    {
        // The copy dies at the end of this block, before the source is read again; if the two
        // shared their names, the checks below would read released memory.
        ArdoObjFuncTypeData copy(*source);
        ASSERT_EQ(copy.GetNames().size(), 1u);
        EXPECT_EQ(copy.GetNames()[0].name, L"Front");
        EXPECT_NE(&copy.GetNames()[0], &source->GetNames()[0]);
    }
    ASSERT_EQ(source->GetNames().size(), 1u);
    EXPECT_EQ(source->GetNames()[0].values3to7[4], 7);
    EXPECT_EQ(source->GetValue5(), 5);
}

TEST(CacheRecords, StayingInAStageIsAlwaysAValidTransition)
{
    // Built without any transitions, so 5 to 5 passes by the rule alone and 5 to 6 has nothing to
    // allow it.
    const ArdoValidNextStageData none(4);
    EXPECT_TRUE(none.IsValidTransition({5, 5}));
    EXPECT_FALSE(none.IsValidTransition({5, 6}));
    // A listed pair holds in one direction: 5 to 6 does not also allow 6 to 5.
    const ArdoValidNextStageData some(4, std::vector<ArdoValidNextStage>{{5, 6}});
    EXPECT_TRUE(some.IsValidTransition({5, 6}));
    EXPECT_FALSE(some.IsValidTransition({6, 5}));
}

TEST(CacheRecords, PageStagesSortByAscendingOrder)
{
    std::vector<ArdoPageStageData> stages{ArdoPageStageData(1, std::wstring(L"c"), 0, 9),
                                          ArdoPageStageData(2, std::wstring(L"a"), 0, 2),
                                          ArdoPageStageData(3, std::wstring(L"b"), 0, 5)};
    std::vector<const ArdoPageStageData*> byPointer;
    for (const auto& stage : stages)
        byPointer.push_back(&stage);
    // Orders 9, 2, 5 become 2, 5, 9, so the ids come out as 2, 3, 1.
    std::sort(stages.begin(), stages.end(),
              [](const auto& a, const auto& b) { return ArdoPageStageData::LessByOrder(a, b); });
    EXPECT_EQ(stages[0].GetId(), 2);
    EXPECT_EQ(stages[2].GetId(), 1);
    // The pointers still address the slots of the vector, since sorting moves values and does not
    // reallocate. This goes through the overload that takes pointers.
    std::sort(byPointer.begin(), byPointer.end(),
              [](const auto* a, const auto* b) { return ArdoPageStageData::LessByOrder(a, b); });
    EXPECT_EQ(byPointer[0]->GetOrder(), 2);
    const ArdoPageStageData same(4, std::wstring(), 0, 2);
    // Equal orders must compare false both ways, because std::sort requires a strict weak
    // ordering.
    EXPECT_FALSE(ArdoPageStageData::LessByOrder(stages[0], same));
    EXPECT_FALSE(ArdoPageStageData::LessByOrder(same, stages[0]));
}

TEST(CacheRecords, ARecordOfAReplyWithoutItsFieldsHoldsEmptyValues)
{
    // Declared before the path that is given its address, so it outlives it.
    tws__array empty;
    const SDVirtualPath path(&empty);
    // The array has no items, so each getter falls back to 0 or empty text and the cache record is
    // built from those.
    const ArdoVirtualPathData record(path.GetId(), path.GetKind(), path.GetPathValue(), path.GetName(),
                                     path.GetStringField3(), path.GetStringField4());
    EXPECT_EQ(record.GetId(), 0);
    EXPECT_EQ(record.GetValue(), 0);
    EXPECT_EQ(record.GetName(), L"");
    EXPECT_EQ(record.GetText4(), L"");
}

TEST(CacheRecords, DepartmentsKeepEachIdOnce)
{
    // The id 3 is added twice and kept once; the second set is filled separately and holds only
    // the 1.
    ArdoDepartmentData department(5, std::wstring(L"Sports"));
    department.AddFirstId(3);
    department.AddFirstId(3);
    department.AddSecondId(1);
    EXPECT_EQ(department.GetFirstIdSet().size(), 1u);
    EXPECT_EQ(department.GetSecondIdSet().size(), 1u);
    const ArdoDummyLayoutData layout(1, std::wstring(L"Tabloid"), 2, 3, 4);
    EXPECT_TRUE(layout.GetPages().empty());
    EXPECT_FALSE(layout.GetPagesFlag());
}

}  // namespace

// The rules the layer trackers follow without the host: the drag
// threshold, the constraint into the spread, the rubber band of two points,
// the feedback's bounds and the cursors.

#include "TwLayerTracker.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(TrackRules, OnlyMovesBeyondThreeUnitsInEitherDirectionCount)
{
    const PMPoint start(100, 100);
    struct Case {
        PMPoint to;
        bool counts;
    };
    // A distance of exactly three does not count, and neither does a tiny excess: 103.000000005 is
    // still refused, while 103.1 passes. One axis is enough, as (104, 101) shows with its 4 across
    // and 1 down.
    const Case cases[] = {
        {{103, 103}, false},  {{97, 97}, false},    {{103.000000005, 100}, false},
        {{103.1, 100}, true}, {{100, 96.9}, true},  {{104, 101}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TwTrackRules::PassesThreshold(start, c.to), c.counts) << c.to.X() << " " << c.to.Y();
}

TEST(TrackRules, PointsStayInsideTheConstraintRectangle)
{
    const PMRect spread(0, 0, 612, 792);
    const PMRect inside(spread.Left() + TwTrackRules::kSpreadInset, spread.Top() + TwTrackRules::kSpreadInset,
                        spread.Right() - TwTrackRules::kSpreadInset, spread.Bottom() - TwTrackRules::kSpreadInset);
    // Each coordinate is clamped on its own. The results put the limits at 6 to 606 across and 6
    // to 786 down, so -50 becomes 6 and 900 becomes 786.
    EXPECT_EQ(TwTrackRules::ConstrainTo(PMPoint(-50, 900), inside), PMPoint(6, 786));
    EXPECT_EQ(TwTrackRules::ConstrainTo(PMPoint(700, 2), inside), PMPoint(606, 6));
    EXPECT_EQ(TwTrackRules::ConstrainTo(PMPoint(300, 400), inside), PMPoint(300, 400));
}

TEST(TrackRules, TheRubberBandStartsAtTheSmallerCoordinates)
{
    EXPECT_EQ(TwTrackRules::RubberBand(PMPoint(10, 20), PMPoint(40, 60)), PMRect(10, 20, 40, 60));
    EXPECT_EQ(TwTrackRules::RubberBand(PMPoint(40, 60), PMPoint(10, 20)), PMRect(10, 20, 40, 60));
    // Here each point holds one smaller coordinate, so swapping the points would not do; the
    // minimum must be taken per axis.
    EXPECT_EQ(TwTrackRules::RubberBand(PMPoint(40, 20), PMPoint(10, 60)), PMRect(10, 20, 40, 60));
}

TEST(TrackRules, TheFeedbackBoundsAreTheUnionAndInvertedWhenEmpty)
{
    EXPECT_EQ(TwTrackRules::UnionOf({PMRect(10, 10, 20, 20), PMRect(5, 15, 12, 40)}), PMRect(5, 10, 20, 40));
    constexpr double kMax = std::numeric_limits<double>::max();
    // These extremes are neutral for a union: taking the minimum or maximum with a real coordinate
    // gives that coordinate.
    EXPECT_EQ(TwTrackRules::UnionOf({}), PMRect(kMax, kMax, -kMax, -kMax));
}

TEST(TrackRules, TheAlternateCursorIsFiveThousandOn)
{
    EXPECT_EQ(TwTrackRules::Cursor(309, false), 309);
    EXPECT_EQ(TwTrackRules::Cursor(277, true), 5277);
}

}  // namespace

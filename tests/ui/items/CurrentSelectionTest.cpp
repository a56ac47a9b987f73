/*
 * Checks which items the shared selection keeps alive and when it tells its listeners. The one
 * test is a chain: each step starts from the selection the step before left, and listener.changes
 * keeps growing, so inserting a step shifts the later counts. The fixture clears the selection in
 * its destructor, because the singleton outlives the test and would go on holding items.
 */
#include "ArdoCurrentSelection.h"
#include "ItemRecords.h"

#include <gtest/gtest.h>

using namespace itemstest;

namespace {

class Listener : public ArdoSelectionListener {
public:
    void SelectionChanged(const std::vector<ArdoItem*>& previous, const std::vector<ArdoItem*>& current) override
    {
        changes.emplace_back(previous, current);
    }
    void SelectionNotified(int what, void*) override { notified.push_back(what); }

    std::vector<std::pair<std::vector<ArdoItem*>, std::vector<ArdoItem*>>> changes;
    std::vector<int> notified;
};

class CurrentSelection : public testing::Test {
protected:
    ~CurrentSelection() override { selection.Clear(); }
    ArdoCurrentSelection& selection = ArdoCurrentSelection::GetInstance();
};

}  // namespace

TEST_F(CurrentSelection, KeepsOneEarlierSelectionAndReleasesTheOneBefore)
{
    Listener listener;
    selection.AddListener(&listener);
    selection.AddListener(&listener);  // held once

    // A, B and C are held only by the selection.
    std::vector<ArdoItem*> a{ArdoItem::FromServerItem(*Record(13, 1), false)};
    std::vector<ArdoItem*> b{ArdoItem::FromServerItem(*Record(13, 2), false),
                             ArdoItem::FromServerItem(*Record(13, 3), false)};
    std::vector<ArdoItem*> c{ArdoItem::FromServerItem(*Record(14, 4), false)};
    selection.SetSelection(a);
    selection.SetSelection(b);
    selection.SetSelection(c);
    // From here an item stays cached just as long as the selection holds it, which makes Cached a
    // test of its references.
    ArdoReleaseItems(a);
    ArdoReleaseItems(b);
    ArdoReleaseItems(c);
    EXPECT_FALSE(Cached(1, 13));  // released once by the selection, once here
    EXPECT_TRUE(Cached(2, 13));
    EXPECT_TRUE(Cached(4, 14));
    EXPECT_EQ(selection.GetPreviousSelection(), b);
    EXPECT_EQ(selection.GetSelection(), c);
    ASSERT_EQ(listener.changes.size(), 3u);
    EXPECT_EQ(listener.changes[2].first, b);
    EXPECT_EQ(listener.changes[2].second, c);

    // The same items again: nothing changes, nobody is told.
    selection.SetSelection(std::vector<ArdoItem*>(c));
    EXPECT_EQ(listener.changes.size(), 3u);

    // Another order is a change; an empty selection is one too.
    const std::vector<ArdoItem*> reversed{b[1], b[0]};
    selection.SetSelection(b);
    selection.SetSelection(reversed);
    EXPECT_EQ(selection.GetPreviousSelection(), b);
    selection.SetSelection({});
    EXPECT_EQ(selection.GetPreviousSelection(), reversed);
    EXPECT_TRUE(selection.GetSelection().empty());
    // Three changes from before, then b, the reversed b and the empty selection.
    EXPECT_EQ(listener.changes.size(), 6u);

    selection.NotifySelectionListeners(7, nullptr);
    EXPECT_EQ(listener.notified, std::vector<int>{7});

    selection.SetFrozen(true);
    // While frozen, a new selection is ignored and the empty one stays.
    selection.SetSelection(c);
    EXPECT_TRUE(selection.GetSelection().empty());
    selection.SetFrozen(false);

    // Clear gives up the current and the previous items and also drops the listeners.
    selection.Clear();
    EXPECT_FALSE(Cached(2, 13));
    EXPECT_FALSE(Cached(3, 13));
    // The first item with this id has left the cache, so a new one is made; the fixture's
    // destructor releases it from the selection.
    selection.SetSelection(a = {ArdoItem::FromServerItem(*Record(13, 1), false)});
    EXPECT_EQ(listener.changes.size(), 6u);  // no longer listening
    ArdoReleaseItems(a);
}

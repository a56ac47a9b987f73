// The check-in message queue between a posting thread (the notification
// connection's) and the taking main thread: order, and pauses while
// messages keep coming.

#include "ArdoCheckinMessage.h"
#include "ArdoCheckinMessageScopedPause.h"
#include "HostSession.h"
#include "IArdoCheckinMessage.h"
#include "ISession.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Gives each test a registered host session and an empty message queue. Messages are posted
// through the ArdoCheckinMessage singleton and taken through the interface found on the session's
// workspace, so the tests cover both ends of the queue.
class CheckinQueueTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(fHost.RegisterModule(GetModuleResources(), GetModuleImplementationList(), error)) << error;
        InterfacePtr<IPMUnknown> workspace(GetExecutionContextSession()->QueryWorkspace());
        fMessages = InterfacePtr<IArdoCheckinMessage>(workspace, IID_IARDOCHECKINMESSAGE);
        ASSERT_TRUE(fMessages);
        ArdoCheckinMessageData drained;
        // Takes until the queue is empty, so that messages left from before cannot upset the exact
        // ids and counts the tests compare.
        while (fMessages->TakeMessage(drained)) {
        }
    }

    // Posts ids first .. first + count - 1 on a thread of its own.
    static std::thread Poster(int first, int count, std::atomic<bool>& done)
    {
        // The flag is captured by reference, so it must outlive the thread; callers join before it
        // goes out of scope.
        return std::thread([first, count, &done] {
            for (int id = first; id < first + count; ++id)
                ArdoCheckinMessage::GetInstance().Post(ArdoCheckinMessageData(id));
            // Set only after the last Post has returned, so a reader that sees true knows that all
            // count messages were posted.
            done = true;
        });
    }

    // Declared before fMessages and therefore destroyed after it, so the interface is released
    // while the session still exists.
    HostSession fHost;
    InterfacePtr<IArdoCheckinMessage> fMessages;
};

TEST_F(CheckinQueueTest, MessagesTakenWhilePostedComeInPostingOrder)
{
    constexpr int kCount = 2000;
    std::atomic<bool> done{false};
    std::thread poster = Poster(1, kCount, done);
    std::vector<int> taken;
    ArdoCheckinMessageData message;
    while (taken.size() < kCount) {
        // An empty queue is normal here because the poster may be behind; the loop gives up its
        // time slice and tries again.
        if (fMessages->TakeMessage(message))
            taken.push_back(message.GetDocumentId());
        else
            std::this_thread::yield();
    }
    // Joined before the assertions: a failing ASSERT leaves the test at once, and destroying a
    // thread that is still joinable ends the program.
    poster.join();
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(taken[static_cast<size_t>(i)], i + 1);
    EXPECT_FALSE(fMessages->TakeMessage(message));
}

TEST_F(CheckinQueueTest, APauseHoldsEverythingPostedMeanwhileAndEmptyTakesChangeNothing)
{
    // The id 99 is never posted in this test, so finding it still there shows that a failed take
    // left the message alone.
    ArdoCheckinMessageData message(99);
    EXPECT_FALSE(fMessages->TakeMessage(message));
    EXPECT_EQ(message.GetDocumentId(), 99);

    // Posted before the pause begins, so the pause must hold back a message that was already
    // waiting as well as the later ones.
    ArdoCheckinMessage::GetInstance().Post(ArdoCheckinMessageData(5));
    {
        ArdoCheckinMessageScopedPause pause;
        std::atomic<bool> done{false};
        std::thread poster = Poster(6, 500, done);
        int attempts = 0;
        // The body runs before the flag is tested, so at least one take is tried even if the
        // poster finishes first.
        do {
            EXPECT_FALSE(fMessages->TakeMessage(message));
            ++attempts;
        } while (!done);
        poster.join();
        // Now everything has been posted, so this take fails because of the pause and not because
        // the queue is empty.
        EXPECT_FALSE(fMessages->TakeMessage(message));
        EXPECT_GT(attempts, 0);
        EXPECT_EQ(message.GetDocumentId(), 99);
    }
    std::vector<int> taken;
    while (fMessages->TakeMessage(message))
        taken.push_back(message.GetDocumentId());
    // One message from before the pause and 500 from during it: ids 5 to 505, so index 0 holds 5
    // and index 500 holds 505.
    ASSERT_EQ(taken.size(), 501u);
    for (size_t i = 0; i < taken.size(); ++i)
        EXPECT_EQ(taken[i], static_cast<int>(i) + 5);
}

}  // namespace

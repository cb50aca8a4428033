#include "core/LatestValueMailbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST (LatestValueMailbox, OneDeliveryWaitsAtATimeAndTakesTheLatestValue)
{
    LatestValueMailbox<int> mailbox;

    EXPECT_TRUE (mailbox.put (1)); // post a delivery
    EXPECT_FALSE (mailbox.put (2));
    EXPECT_FALSE (mailbox.put (3));
    EXPECT_EQ (mailbox.take(), 3);

    EXPECT_TRUE (mailbox.put (4)); // the delivery has run: post again
    EXPECT_EQ (mailbox.take(), 4);
}

TEST (LatestValueMailbox, TheLastValuePutIsAlwaysDelivered)
{
    LatestValueMailbox<int> mailbox;
    std::atomic<int> posts{0};
    constexpr int count = 100000;

    std::thread receiver (
        [&]
        {
            for (int i = 1; i <= count; ++i)
                if (mailbox.put (i))
                    ++posts;
        });

    // Deliveries run as the message thread would run them: one per post, until
    // the receiver is done and no post waits.
    int delivered = 0, last = 0;
    bool receiving = true;

    while (receiving || delivered < posts.load())
    {
        if (delivered < posts.load())
        {
            ++delivered;
            last = mailbox.take();
        }
        else if (last == count)
        {
            receiver.join();
            receiving = false;
        }
        else
            std::this_thread::yield();
    }

    EXPECT_EQ (last, count);
    EXPECT_LE (posts.load(), count);
}

/*
 * Checks the queue that carries input values from a producing thread to a consuming one, first
 * alone and then inside a device. The tests number the records they push, so a lost, repeated,
 * reordered or mixed-up record shows as a wrong number on the other side. They cover both ways of
 * meeting a full queue: waiting for room, where everything must arrive, and carrying on, where
 * exactly the accepted records must arrive.
 */
#include "TestDevice.h"
#include "devices/DeviceInputValueFifo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using zarvin::test::makeDeviceNode;
using zarvin::test::RecordingInputListener;
using zarvin::test::TestDevice;

TEST (DeviceInputValueFifo, HoldsCapacityLessOneInOrder)
{
    DeviceInputValueFifo fifo;
    int accepted = 0;

    // Pushes more than fits. The refused pushes must leave the queued records alone, which the
    // pops below prove by reading 0, 1, 2 and so on up to the last accepted index.
    for (int i = 0; i < 1500; ++i)
        accepted += fifo.push ({i, (float) i, 3}) ? 1 : 0;

    EXPECT_EQ (accepted, DeviceInputValueFifo::capacity - 1);
    EXPECT_EQ (fifo.getNumReady(), DeviceInputValueFifo::capacity - 1);

    DeviceInputValue v;
    for (int i = 0; i < accepted; ++i)
    {
        ASSERT_TRUE (fifo.pop (v));
        ASSERT_EQ (v.inputIndex, i);
    }
    EXPECT_FALSE (fifo.pop (v));
}

TEST (DeviceInputValueFifo, EmptyRecordIsAMovement)
{
    DeviceInputValue v;
    EXPECT_EQ (v.type, toInt (InputType::movement));
    EXPECT_EQ (v.inputIndex, 0);
    EXPECT_EQ (v.value, 0.0f);
}

// The producer waits whenever the ring is full, so nothing may be lost.
TEST (DeviceInputValueFifo, NothingIsLostBelowCapacityAcrossThreads)
{
    constexpr int total = 200000;
    DeviceInputValueFifo fifo;

    std::thread producer (
        [&]
        {
            for (int i = 0; i < total; ++i)
                while (!fifo.push ({i, (float) (i % 1000), 1}))
                    std::this_thread::yield();
        });

    int expected = 0;
    // Gathered in a flag and checked after the join: a fatal assertion inside the loop would
    // return while the producer is still joinable, which ends the program.
    bool inOrder = true;
    DeviceInputValue v;

    while (expected < total)
    {
        if (fifo.pop (v))
        {
            // All three fields must belong to the same push: record 1234 has to carry the value
            // 234 and type 1.
            inOrder = inOrder && v.inputIndex == expected && v.value == (float) (expected % 1000) && v.type == 1;
            ++expected;
        }
        else
        {
            std::this_thread::yield();
        }
    }

    producer.join();
    EXPECT_TRUE (inOrder);
    EXPECT_EQ (fifo.getNumReady(), 0);
}

// Without back-pressure the excess is dropped: the consumer sees exactly the
// values push accepted, in order, and never a torn or repeated one.
TEST (DeviceInputValueFifo, ExcessIsDroppedWhenFullAcrossThreads)
{
    constexpr int total = 100000;
    DeviceInputValueFifo fifo;
    std::atomic<bool> done{false}, refused{false};
    // Written by the producer alone and read here only after the join, so it needs no lock.
    std::vector<int> accepted;
    accepted.reserve (total);

    std::thread producer (
        [&]
        {
            for (int i = 0; i < total; ++i)
            {
                if (fifo.push ({i, (float) i, 2}))
                    accepted.push_back (i);
                else
                    refused = true;
            }
            done = true;
        });

    // The ring fills before anything is taken, however the threads are scheduled.
    while (!refused.load() && !done.load())
        std::this_thread::yield();

    std::vector<int> received;
    received.reserve (total);
    DeviceInputValue v;

    for (;;)
    {
        // Read before draining. If it is true, all pushes were over before the drain began, so
        // that drain takes the last record; read afterwards, it could miss records pushed in
        // between.
        const bool finished = done.load();

        while (fifo.pop (v))
        {
            ASSERT_EQ ((float) v.inputIndex, v.value);
            received.push_back (v.inputIndex);
        }

        if (finished)
            break;

        // Drain slowly so that the ring fills and drops.
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    producer.join();
    EXPECT_LT (accepted.size(), (size_t) total);
    EXPECT_EQ (received, accepted);
}

TEST (DeviceInputValueFifo, DeviceProducerAndDispatchingConsumer)
{
    constexpr int total = 50000;
    TestDevice device (makeDeviceNode());
    RecordingInputListener listener;
    device.addInputListener (1, &listener);
    std::atomic<bool> done{false};

    // The receive thread produces; without a device manager the message
    // thread stands in for the "DeviceManager" thread that dispatches.
    std::thread producer (
        [&]
        {
            for (int i = 0; i < total; ++i)
            {
                // Waits for a free place before setting a value. As this is the only producer, the
                // consumer can only make more room between the check and the push.
                while (device.getNumQueuedInputValues() >= DeviceInputValueFifo::capacity - 1)
                    std::this_thread::yield();
                device.setInputValueAt (1, (float) i);
            }

            done = true;
        });

    // The order of the checks matters: once done is true nothing more is queued, so a count of
    // zero is then final.
    while (!done.load() || device.getNumQueuedInputValues() > 0)
    {
        device.dispatchQueuedInputValues();
        std::this_thread::yield();
    }

    producer.join();

    const auto got = listener.snapshot();
    ASSERT_EQ (got.size(), (size_t) total);
    for (int i = 0; i < total; ++i)
        ASSERT_EQ (got[(size_t) i].value.value, (float) i);
    EXPECT_EQ (got.back().identifier, "Roll");
}

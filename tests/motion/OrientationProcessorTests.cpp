/*
 * Tests how motion data becomes events. Gyroscope samples go through the axis mode, sign and
 * thresholds, and a peak reaches the listeners as a movement with a strength; a rotation matrix is
 * reduced to a hand direction, and only a change of direction is reported. The processor keeps the
 * last real direction between calls, so the order of updates decides which ones notify. Most
 * checks read the events a recording listener has stored, and the last test covers adding and
 * removing listeners, including from inside a callback.
 */
#include "motion/OrientationProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct Event
{
    int kind; // 0 movement, 1 direction
    // A MovementType or a HandDirection value, depending on the kind.
    int value;
    float strength;
};

struct RecordingListener : OrientationProcessor::Listener
{
    void directionChanged (OrientationProcessor*, int direction) override { events.push_back ({1, direction, 0.0f}); }
    void movementDetected (OrientationProcessor*, int movement, float strength) override
    {
        events.push_back ({0, movement, strength});
        // Calling an empty std::function throws, so the hook runs only when one is set, and after
        // the event has been stored.
        if (onMovement)
            onMovement();
    }

    std::vector<Event> events;
    std::function<void()> onMovement;
};

Matrix3 withFirstColumn (float a, float b, float d)
{
    // The values go in row by row, so a, b and d land in the first column. The result need not be
    // a rotation: (0, 1, 0) gives the rows 0 0 0, 1 1 0 and 0 0 1. That is enough where only the
    // first column decides.
    Matrix3 m;
    m.set (a, 0, 0, b, 1, 0, d, 0, 1);
    return m;
}

void feed (OrientationProcessor& processor, std::vector<Vector3> samples)
{
    for (auto s : samples)
    {
        // A new record for each sample, with only the gyroscope filled in; the processor itself
        // carries the state from one sample to the next.
        SensorRecord record;
        record.gyroscope = s;
        processor.processGyroscope (record);
    }
}
} // namespace

TEST (OrientationProcessor, StrengthOfPeaks)
{
    // The values fit 1 - exp (-0.003 * peak): a peak of 200 gives 1 - exp (-0.6) = 0.451. Strength
    // therefore grows ever more slowly and stays below 1.
    const std::vector<std::pair<float, float>> cases = {{50, 0.139f}, {200, 0.451f}, {400, 0.699f}, {0, 0.0f}};

    for (auto [peak, strength] : cases)
        EXPECT_NEAR (OrientationProcessor::strengthOfPeak (peak), strength, 0.0005f) << peak;
}

TEST (OrientationProcessor, GyroscopeAxesGiveMovements)
{
    struct Case
    {
        const char* name;
        int axisMode;
        bool ngimu; // thresholds (50, 400, 50), sign -1 and gain 0.25; else (50, 200, 50)
        Vector3 peak;
        std::vector<std::pair<int, float>> expected; // movement, peak magnitude
    };

    // Drum hits and slaps of 100 pass, so the middle threshold belongs to the wrist flick. In the
    // gain case 500 exceeds 400 but the reported 500 * 0.25 = 125 would not, so the gain has to
    // scale the peak after the threshold test.
    const std::vector<Case> cases = {
        {"x in mode 0 is a wrist flick", 0, false, {300, 0, 0}, {{MovementType::WristFlick, 300}}},
        {"negative x in mode 0 is nothing", 0, false, {-300, 0, 0}, {}},
        {"mode 1 mirrors x by the sign and applies the gain", 1, true, {500, 0, 0}, {{MovementType::WristFlick, 125}}},
        {"negative z in mode 0 is a drum hit", 0, false, {0, 0, -100}, {{MovementType::DrumHit, 100}}},
        {"positive z in mode 1 is a drum hit", 1, true, {0, 0, 100}, {{MovementType::DrumHit, 100}}},
        {"y in mode 0 is a slap", 0, false, {0, 100, 0}, {{MovementType::Slap, 100}}},
        {"mode 1 mirrors y by the sign", 1, true, {0, -100, 0}, {{MovementType::Slap, 100}}},
        {"all three in one sample: flick, drum hit, slap",
         0,
         false,
         {300, 100, -100},
         {{MovementType::WristFlick, 300}, {MovementType::DrumHit, 100}, {MovementType::Slap, 100}}},
        {"axis mode 2 reports nothing", 2, false, {300, 100, -100}, {}},
        {"axis mode -1 reports nothing", -1, false, {300, 100, -100}, {}},
    };

    for (const auto& c : cases)
    {
        OrientationProcessor processor (50, c.ngimu ? 400.0f : 200.0f, 50);
        if (c.ngimu)
        {
            processor.setSign (-1.0f);
            processor.setWristFlickGain (0.25f);
        }
        processor.setAxisMode (c.axisMode);

        RecordingListener listener;
        processor.addListener (&listener);
        // Rest on both sides frames a single peak, so each axis can contribute one event at most.
        feed (processor, {{0, 0, 0}, c.peak, {0, 0, 0}});

        // Stops here on a wrong count, before the loop indexes events that may not exist.
        ASSERT_EQ (listener.events.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_EQ (listener.events[i].value, c.expected[i].first) << c.name;
            EXPECT_FLOAT_EQ (listener.events[i].strength, OrientationProcessor::strengthOfPeak (c.expected[i].second))
                << c.name;
        }
    }
}

TEST (OrientationProcessor, DirectionOfFirstColumn)
{
    struct Case
    {
        float a, b, d;
        int expected;
    };

    // Comparisons with NaN are false, so a broken matrix must fall through to None instead of
    // matching a direction.
    const float nan = std::nanf ("");
    // The largest component doesn't simply win. In (0.3, 0.6, 0) the 0.3 clears 0.234 and 0.6 is
    // still small enough beside it, so Forwards is chosen although b is larger. A neighbour of 0.7
    // is too much: (0.7, 0.7, 0.1) matches nothing, while (0.5, 0.7, 0.5) leaves only Left.
    const std::vector<Case> cases = {
        {1, 0, 0, HandDirection::Forwards},
        {-1, 0, 0, HandDirection::Backwards},
        {0, 1, 0, HandDirection::Left},
        {0, -1, 0, HandDirection::Right},
        {0, 0, 1, HandDirection::Up},
        {0, 0, -1, HandDirection::Down},
        {0.7f, 0.7f, 0.1f, HandDirection::None},
        {0.5f, 0.7f, 0.5f, HandDirection::Left},
        {0.3f, 0.6f, 0.0f, HandDirection::Forwards}, // lower bound is 1 - cos 40 = 0.234
        {0.2f, 0.0f, 0.0f, HandDirection::None},     // too weak for any axis
        {0, 0.7f, 0.7f, HandDirection::None},        // between Left and Up
        {nan, 0, 0, HandDirection::None},
    };

    for (const auto& c : cases)
        EXPECT_EQ (OrientationProcessor::classifyDirection (withFirstColumn (c.a, c.b, c.d), 40.0f), c.expected)
            << c.a << " " << c.b << " " << c.d;
}

TEST (OrientationProcessor, DirectionOfQuaternions)
{
    struct Case
    {
        float w, x, y, z;
        int expected;
    };

    // cos 45 and sin 45 degrees, the half-angle terms of a quarter turn. For (h, 0, 0, h) the
    // answer Right means a first column of about (0, -1, 0), so w * z enters b with a negative
    // sign; this pins the handedness of the conversion.
    const float h = std::sqrt (0.5f);
    const std::vector<Case> cases = {
        {1, 0, 0, 0, HandDirection::Forwards}, {0, 0, 0, 1, HandDirection::Backwards},
        {h, 0, 0, h, HandDirection::Right},    {h, 0, 0, -h, HandDirection::Left},
        {h, 0, h, 0, HandDirection::Up},       {h, 0, -h, 0, HandDirection::Down},
        {h, h, 0, 0, HandDirection::Forwards}, // rolling about the pointing axis keeps the direction
    };

    for (const auto& c : cases)
    {
        Matrix3 m;
        m.fromQuaternion (c.w, c.x, c.y, c.z);
        EXPECT_EQ (OrientationProcessor::classifyDirection (m, 40.0f), c.expected)
            << c.w << " " << c.x << " " << c.y << " " << c.z;
    }
}

TEST (OrientationProcessor, UpdateDirectionReportsOnlyChangesBetweenRealDirections)
{
    OrientationProcessor processor (50, 200, 50);
    RecordingListener listener;
    processor.addListener (&listener);

    // Nothing is known at the start, so the first real direction counts as a change.
    EXPECT_EQ (processor.getDirection(), HandDirection::None);

    processor.updateDirection (withFirstColumn (0.7f, 0.7f, 0.1f)); // none: nothing
    processor.updateDirection (Matrix3());                          // Forwards
    processor.updateDirection (Matrix3());                          // same: nothing
    processor.updateDirection (withFirstColumn (0.7f, 0.7f, 0.1f)); // none: keeps Forwards
    processor.updateDirection (withFirstColumn (0, 0, -1));         // Down

    ASSERT_EQ (listener.events.size(), 2u);
    EXPECT_EQ (listener.events[0].value, HandDirection::Forwards);
    EXPECT_EQ (listener.events[1].value, HandDirection::Down);
    EXPECT_EQ (processor.getDirection(), HandDirection::Down);
}

TEST (OrientationProcessor, ListenersAreCalledLastFirstAndMayLeaveDuringTheCall)
{
    OrientationProcessor processor (50, 200, 50);
    std::vector<int> order;

    struct Tagged : OrientationProcessor::Listener
    {
        Tagged (int t, std::vector<int>& o)
            : tag (t)
            , order (o)
        {
        }
        void directionChanged (OrientationProcessor* source, int) override
        {
            order.push_back (tag);
            // Removes listeners, this one included, while the processor is still walking through
            // its list.
            if (removeAllOnCall)
                for (auto* l : removeAllOnCall->others)
                    source->removeListener (l);
        }
        void movementDetected (OrientationProcessor*, int, float) override {}

        struct Group
        {
            std::vector<OrientationProcessor::Listener*> others;
        };

        int tag;
        std::vector<int>& order;
        Group* removeAllOnCall = nullptr;
    };

    Tagged first (1, order), second (2, order), third (3, order);
    processor.addListener (&first);
    processor.addListener (&second);
    processor.addListener (&third);
    processor.addListener (&second); // once only
    processor.addListener (nullptr);

    processor.updateDirection (Matrix3());
    // Adding the second listener again neither calls it twice nor moves it to the end, which would
    // have given 2, 3, 1. The null pointer is not kept.
    EXPECT_EQ (order, (std::vector<int>{3, 2, 1}));

    // The last listener removes everyone while being called; nobody else is called.
    Tagged::Group everyone{{&first, &second, &third}};
    third.removeAllOnCall = &everyone;
    order.clear();
    // This has to be a new direction, here Left after Forwards, or no listener would be called at
    // all.
    processor.updateDirection (withFirstColumn (0, 1, 0));
    EXPECT_EQ (order, (std::vector<int>{3}));

    processor.removeListener (nullptr);
    // Another real change, to Up, with no listener left: the recorded order must stay as it was.
    processor.updateDirection (withFirstColumn (0, 0, 1));
    EXPECT_EQ (order, (std::vector<int>{3}));
}

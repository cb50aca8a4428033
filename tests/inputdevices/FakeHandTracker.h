#pragma once

#include "platform/HandTracker.h"

#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace zarvin::test
{

namespace HandTracker = zarvin::platform::HandTracker;

/** A scripted hand tracker: attaches itself to the tracker service and
    publishes the frames it is given on a thread of its own, as the vendor's
    service does. deliver() waits until every controller has had the frame. */
class FakeHandTracker
{
public:
    FakeHandTracker()
        : worker ([this] { run(); })
    {
        HandTracker::Service::attach();
    }

    ~FakeHandTracker()
    {
        HandTracker::Service::detach();
        {
            const std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
        }
        wake.notify_all();
        worker.join();
    }

    /** Publishes the frames in order on the tracker's thread and waits until they are delivered. */
    void deliver (std::initializer_list<HandTracker::Frame> frames)
    {
        for (const auto& frame : frames)
            deliver (frame);
    }

    void deliver (const HandTracker::Frame& frame)
    {
        std::unique_lock<std::mutex> lock (mutex);
        const auto ticket = ++queued;
        jobs.push_back (frame);
        wake.notify_all();
        done.wait (lock, [&] { return delivered >= ticket; });
    }

    /** Queues a frame without waiting. */
    void post (const HandTracker::Frame& frame)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        ++queued;
        jobs.push_back (frame);
        wake.notify_all();
    }

    static void unplug() { HandTracker::Service::detach(); }
    static void plugIn() { HandTracker::Service::attach(); }

    //==============================================================================
    // Frames and hands.

    /** A finger pointing straight ahead (towards -z) from base, its last three
        joints bent by angles (radians, 0 straight) downwards. */
    static HandTracker::Finger finger (HandTracker::Vector base, float bend1, float bend2, float bend3)
    {
        const float length = 20.0f;
        std::array<HandTracker::Bone, 4> bones;
        HandTracker::Vector joint = base;
        HandTracker::Vector direction{0.0f, 0.0f, -1.0f};
        const float bends[4] = {0.0f, bend1, bend2, bend3};
        float angle = 0.0f;

        for (int b = 0; b < 4; ++b)
        {
            angle += bends[b];
            direction = {0.0f, -std::sin (angle), -std::cos (angle)};
            const auto next = joint + direction * length;
            bones[(size_t) b] = HandTracker::Bone (joint, next);
            joint = next;
        }

        return HandTracker::Finger (bones);
    }

    /** Every joint of every finger bent by the same angle. */
    static HandTracker::FingerList fingersBentBy (float angle)
    {
        HandTracker::FingerList list;
        for (int k = 0; k < 5; ++k)
            list.fingers[(size_t) k] = finger ({(float) k * 20.0f, 0.0f, 0.0f}, angle, angle, angle);
        return list;
    }

    static HandTracker::Hand::Pose pose (HandTracker::Hand::Side side = HandTracker::Hand::Side::right)
    {
        HandTracker::Hand::Pose p;
        p.side = side;
        p.fingers = fingersBentBy (0.0f);
        return p;
    }

    static HandTracker::Frame frameWith (std::initializer_list<HandTracker::Hand::Pose> poses, int circles = 0)
    {
        HandTracker::Frame frame;
        for (const auto& p : poses)
            frame.handList.hands.emplace_back (p);
        for (int i = 0; i < circles; ++i)
            frame.gestureList.gestures.emplace_back (HandTracker::Gesture::circle);
        return frame;
    }

    static HandTracker::Frame emptyFrame (int circles = 0) { return frameWith ({}, circles); }

    /** A hand whose palm moves with the given velocity. */
    static HandTracker::Frame moving (HandTracker::Vector velocity)
    {
        auto p = pose();
        p.palmVelocity = velocity;
        return frameWith ({p});
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock (mutex);

        for (;;)
        {
            wake.wait (lock, [this] { return stopping || !jobs.empty(); });

            if (stopping)
                return;

            auto frame = jobs.front();
            jobs.pop_front();
            lock.unlock();
            HandTracker::Service::publish (frame);
            lock.lock();
            ++delivered;
            done.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake, done;
    std::deque<HandTracker::Frame> jobs;
    uint64_t queued = 0, delivered = 0;
    bool stopping = false;
    std::thread worker;
};

} // namespace zarvin::test

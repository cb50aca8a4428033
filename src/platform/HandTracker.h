#pragma once

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

/** The optical hand tracker, seen through the few calls the program makes of
    its vendor's tracking service: a controller that delivers frames to its
    listeners, and frames made of hands, fingers, bones, gestures and camera
    images. Coordinates follow the tracker: x to the right, y up, z towards the
    user, positions in millimetres, velocities in millimetres per second.

    The vendor's service is not part of this build. Frames reach controllers
    through Service: whatever stands in for the tracker (the binding to a real
    service, or a scripted tracker in tests) attaches itself and publishes
    frames there, on a thread of its own, which is the thread every
    Listener::onFrame runs on. Without an attached tracker a controller is not
    connected and gets no frames. */
namespace zarvin::platform::HandTracker
{

struct Vector
{
    float x = 0.0f, y = 0.0f, z = 0.0f;

    Vector operator- (const Vector& other) const noexcept { return {x - other.x, y - other.y, z - other.z}; }
    Vector operator+ (const Vector& other) const noexcept { return {x + other.x, y + other.y, z + other.z}; }
    Vector operator* (float scale) const noexcept { return {x * scale, y * scale, z * scale}; }
    float dot (const Vector& other) const noexcept { return x * other.x + y * other.y + z * other.z; }
    float magnitude() const noexcept { return std::sqrt (dot (*this)); }
};

/** One bone of a finger, from the joint nearer the wrist to the next one. */
class Bone
{
public:
    enum Type
    {
        metacarpal = 0,
        proximal = 1,
        intermediate = 2,
        distal = 3
    };

    Bone() = default;
    Bone (Vector previousJoint, Vector nextJointToUse)
        : previous (previousJoint)
        , next (nextJointToUse)
    {
    }

    Vector prevJoint() const noexcept { return previous; }
    Vector nextJoint() const noexcept { return next; }

private:
    Vector previous, next;
};

class Finger
{
public:
    static constexpr int numBones = 4;

    Finger() = default;
    explicit Finger (const std::array<Bone, numBones>& bonesToUse)
        : bones (bonesToUse)
    {
    }

    /** A bone of the finger; a type outside 0..3 gives a bone of zero length. */
    Bone bone (int type) const noexcept { return type >= 0 && type < numBones ? bones[(size_t) type] : Bone(); }

private:
    std::array<Bone, numBones> bones{};
};

/** Thumb, index, middle, ring and little finger, in that order. */
class FingerList
{
public:
    static constexpr int numFingers = 5;

    int count() const noexcept { return numFingers; }
    /** A finger outside 0..4 is a finger with all joints at the origin. */
    Finger operator[] (int index) const noexcept
    {
        return index >= 0 && index < numFingers ? fingers[(size_t) index] : Finger();
    }

    std::array<Finger, numFingers> fingers{};
};

/** A tracked hand. A default-made hand is invalid. */
class Hand
{
public:
    enum class Side
    {
        left,
        right
    };

    struct Pose
    {
        Side side = Side::right;
        Vector direction{0.0f, 0.0f, -1.0f};
        Vector palmNormal{0.0f, -1.0f, 0.0f};
        Vector palmPosition{0.0f, 200.0f, 0.0f};
        Vector palmVelocity;
        float pinchStrength = 0.0f;
        float grabStrength = 0.0f;
        FingerList fingers;
    };

    Hand() = default;
    explicit Hand (const Pose& poseToUse)
        : pose (poseToUse)
        , valid (true)
    {
    }

    bool isValid() const noexcept { return valid; }
    bool isLeft() const noexcept { return valid && pose.side == Side::left; }
    bool isRight() const noexcept { return valid && pose.side == Side::right; }
    Vector direction() const noexcept { return pose.direction; }
    Vector palmNormal() const noexcept { return pose.palmNormal; }
    Vector palmPosition() const noexcept { return pose.palmPosition; }
    Vector palmVelocity() const noexcept { return pose.palmVelocity; }
    float pinchStrength() const noexcept { return pose.pinchStrength; }
    float grabStrength() const noexcept { return pose.grabStrength; }
    const FingerList& fingers() const noexcept { return pose.fingers; }

private:
    Pose pose;
    bool valid = false;
};

class HandList
{
public:
    int count() const noexcept { return (int) hands.size(); }
    /** An index outside the list gives an invalid hand. */
    Hand operator[] (int index) const noexcept
    {
        return index >= 0 && index < count() ? hands[(size_t) index] : Hand();
    }
    /** The hand nearest the user (largest z); an invalid hand when the list is empty. */
    Hand frontmost() const noexcept;

    std::vector<Hand> hands;
};

class Gesture
{
public:
    enum Type
    {
        invalid = -1,
        swipe = 1,
        circle = 4,
        screenTap = 5,
        keyTap = 6
    };

    Gesture() = default;
    explicit Gesture (Type typeToUse)
        : gestureType (typeToUse)
    {
    }

    Type type() const noexcept { return gestureType; }

private:
    Type gestureType = invalid;
};

class GestureList
{
public:
    using const_iterator = std::vector<Gesture>::const_iterator;

    int count() const noexcept { return (int) gestures.size(); }
    Gesture operator[] (int index) const noexcept
    {
        return index >= 0 && index < count() ? gestures[(size_t) index] : Gesture();
    }
    const_iterator begin() const noexcept { return gestures.begin(); }
    const_iterator end() const noexcept { return gestures.end(); }

    std::vector<Gesture> gestures;
};

/** One camera's picture: rows of width pixels, each starting with an 8-bit brightness. */
class Image
{
public:
    Image() = default;
    Image (int widthToUse, int heightToUse, int bytesPerPixelToUse, std::vector<uint8_t> pixels);

    /** Valid when it has pixels and holds every byte its size names. */
    bool isValid() const noexcept { return valid; }
    int width() const noexcept { return imageWidth; }
    int height() const noexcept { return imageHeight; }
    int bytesPerPixel() const noexcept { return pixelBytes; }
    const uint8_t* data() const noexcept { return bytes == nullptr ? nullptr : bytes->data(); }

private:
    int imageWidth = 0, imageHeight = 0, pixelBytes = 1;
    bool valid = false;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
};

class ImageList
{
public:
    int count() const noexcept { return (int) images.size(); }
    Image operator[] (int index) const noexcept
    {
        return index >= 0 && index < count() ? images[(size_t) index] : Image();
    }

    std::vector<Image> images;
};

/** What the tracker saw at one moment. */
class Frame
{
public:
    const HandList& hands() const noexcept { return handList; }
    const GestureList& gestures() const noexcept { return gestureList; }
    const ImageList& images() const noexcept { return imageList; }

    HandList handList;
    GestureList gestureList;
    ImageList imageList;
};

class Controller;

/** Told of a controller's frames, on the tracker's own thread. */
class Listener
{
public:
    virtual ~Listener() = default;
    virtual void onConnect (const Controller&) {}
    virtual void onFrame (const Controller&) {}
};

/** The program's link to the tracker. Made on the message thread; listeners
    are called on the tracker's thread. The destructor waits for a frame
    delivery in progress, so no listener is called once it has returned. */
class Controller
{
public:
    enum Policy
    {
        backgroundFrames = 1,
        images = 2
    };

    Controller();
    ~Controller();

    Controller (const Controller&) = delete;
    Controller& operator= (const Controller&) = delete;

    void setPolicy (int policy);
    int getPolicies() const noexcept;
    void enableGesture (int gestureType, bool shouldEnable = true);
    bool isGestureEnabled (int gestureType) const noexcept;

    void addListener (Listener& listener);
    void removeListener (Listener& listener);

    /** A tracker is attached and delivering. */
    bool isConnected() const noexcept;

    /** The latest frame (history 0 only; older frames are not kept), without
        images unless the images policy is set. An empty frame before the first. */
    Frame frame (int history = 0) const;

private:
    friend class Service;
    void deliver (const std::shared_ptr<const Frame>& next);

    mutable std::mutex frameLock;
    std::shared_ptr<const Frame> latest;
    std::atomic<int> policies{0};
    std::atomic<uint32_t> enabledGestures{0};
    std::vector<Listener*> listeners; // guarded by the service's delivery lock
};

/** Where a tracker attaches itself and publishes its frames to every controller. */
class Service
{
public:
    /** A tracker is now delivering: controllers answer isConnected and their listeners hear onConnect. */
    static void attach();
    /** The tracker went away: controllers are not connected any more. */
    static void detach();
    static bool isAttached() noexcept;

    /** Called by the tracker on its own thread: the frame becomes every
        controller's latest and their listeners' onFrame runs, one frame at a
        time. Circle gestures reach only controllers that enabled them;
        images only those with the images policy. */
    static void publish (const Frame& frame);

    static int getNumControllers();

private:
    friend class Controller;
    static void add (Controller&);
    static void remove (Controller&);
};

} // namespace zarvin::platform::HandTracker

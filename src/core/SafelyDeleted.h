#pragma once

#include <atomic>
#include <cstdint>

/** Base of model objects that the "DeviceManager" thread must detach before
    they are released. The state only moves forward: 0 in use, 1 marked for
    deletion (no new work may reach the object), 2 detached (nothing can call
    it any more). markForDeletion runs on the message thread,
    prepareForDeletion on the "DeviceManager" thread. */
class SafelyDeleted
{
public:
    enum State : int32_t
    {
        inUse = 0,
        markedForDeletion = 1,
        detached = 2,
    };

    SafelyDeleted() = default;
    virtual ~SafelyDeleted() = default;

    /** Sets the state to marked; returns the previous state. */
    virtual int32_t markForDeletion();

    /** Unlinks the object from everything that could still call it. */
    virtual void prepareForDeletion() = 0;

    /** Sets the state to detached; returns the previous state. */
    int32_t setDetached() noexcept { return state.exchange (detached); }
    bool isDetached() const noexcept { return state.load() == detached; }
    bool isMarkedForDeletion() const noexcept { return state.load() != inUse; }
    int32_t getState() const noexcept { return state.load(); }

private:
    std::atomic<int32_t> state{inUse};

    SafelyDeleted (const SafelyDeleted&) = delete;
    SafelyDeleted& operator= (const SafelyDeleted&) = delete;
};

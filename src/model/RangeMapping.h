#pragma once

#include <atomic>

/** Clamps a value to an input range, scales it onto an output range (which
    may run downward) and optionally bends the scale into an exponential curve.

    The owner writes the ends on the message thread while the "DeviceManager"
    thread maps values: every field is a relaxed atomic, so a value mapped
    during an edit sees each field either before or after it. No allocation. */
class RangeMapping
{
public:
    RangeMapping() = default;
    RangeMapping (const RangeMapping& other) noexcept;
    RangeMapping& operator= (const RangeMapping& other) noexcept;

    void setInputMinimum (float value) noexcept;
    void setInputMaximum (float value) noexcept;
    void setOutputMinimum (float value) noexcept;
    void setOutputMaximum (float value) noexcept;

    /** The curve strength is three times the factor; below 1/30 the scale stays linear. */
    void setWarpFactor (float factor) noexcept;

    float map (float x) const noexcept;

    float getInputMinimum() const noexcept { return load (inputMin); }
    float getInputMaximum() const noexcept { return load (inputMax); }
    float getOutputMinimum() const noexcept { return load (outputMin); }
    float getOutputMaximum() const noexcept { return load (outputMax); }
    float getInputSpan() const noexcept { return load (inputSpan); }
    float getOutputSpan() const noexcept { return load (outputSpan); }
    float getRatio() const noexcept { return load (ratio); }
    float getWarp() const noexcept { return load (warp); }

private:
    using Field = std::atomic<float>;

    static float load (const Field& field) noexcept { return field.load (std::memory_order_relaxed); }
    static void store (Field& field, float value) noexcept { field.store (value, std::memory_order_relaxed); }
    void updateSpans() noexcept;

    Field inputMin{0.0f};
    Field inputMax{1.0f};
    Field outputMin{0.0f};
    Field outputMax{1.0f};
    Field inputSpan{1.0f};
    Field outputSpan{1.0f};
    Field ratio{1.0f};
    Field warp{0.0f};
};

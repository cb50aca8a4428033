#pragma once

#include "devices/views/DeviceComponent.h"
#include "devices/views/ScopedStatusListener.h"
#include "ui/BatteryMeterComponent.h"
#include "ui/ConnectionStateButton.h"
#include "ui/IconButton.h"
#include "ui/Labels.h"

#include <cstdint>
#include <optional>

/** What the two glove families' tiles share: a hand outline with the glove's
    LED colour, the posture and pointing direction underneath, and a right
    column with the connection button and the battery meter. The family says
    how to read its glove and what the buttons do.

    The glove is looked up by id every time (DeviceComponent::getDevice), so a
    removed or replaced glove is never read. Message thread only. */
class GloveTileComponent : public DeviceComponent, private juce::Timer, public Device::StatusListener
{
public:
    /** How a family draws its tile: the hand outlines and the LED dot's place
        relative to half the outline area (Hand 1 is the right hand). */
    struct Look
    {
        int leftHandIcon;
        int rightHandIcon;
        juce::Point<int> leftLedOffset;
        juce::Point<int> rightLedOffset;
        /** The packet rate shown as full connection quality. */
        float fullQualityRate;
    };

    /** What the tile shows of the glove, read every 100 ms. */
    struct Readings
    {
        int direction = 0;
        int posture = -1;
        uint32_t ledColour = 0;
        float totalRate = 0.0f;
    };

    static constexpr int timerIntervalMs = 100;
    static constexpr uint32_t initialLedColour = 0xffff69b4;

    GloveTileComponent (Device& glove, const Look& look, juce::Value& connectionState);
    ~GloveTileComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The rectangle the LED dot is drawn in, for the tile's current size and hand. */
    juce::Rectangle<int> getLedDotBounds() const;
    bool showsRightHand() const;

    BatteryMeterComponent& getBatteryMeter() noexcept { return batteryMeter; }
    ConnectionStateButton& getConnectionButton() noexcept { return connectionButton; }
    IconButton& getSetForwardsButton() noexcept { return setForwardsButton; }
    const juce::Label& getPostureLabel() const noexcept { return postureLabel; }
    const juce::Label& getDirectionLabel() const noexcept { return directionLabel; }
    juce::Colour getShownLedColour() const noexcept { return ledColour; }

    /** One step of the 100 ms timer. */
    void refresh();

protected:
    /** The readings of a glove family with the shared getters; nothing without a glove. */
    template <typename Glove>
    static std::optional<Readings> readingsOf (const std::shared_ptr<Glove>& glove)
    {
        if (glove == nullptr)
            return std::nullopt;

        Readings readings;
        readings.direction = glove->getCurrentDirection();
        readings.posture = glove->getCurrentPosture();
        readings.ledColour = glove->getLedColour();
        readings.totalRate = glove->getRateIndicator().getTotalRate();
        return readings;
    }

    /** The glove's current values; nothing when the glove is gone. */
    virtual std::optional<Readings> readGlove() = 0;
    virtual void connectionButtonClicked() = 0;
    virtual void setForwardsClicked() = 0;
    /** Notices other than the battery's. */
    virtual void otherStatusChanged (const juce::Identifier&, const juce::var&) {}

private:
    void timerCallback() override { refresh(); }
    void deviceStatusChanged (int deviceUniqueId, const juce::Identifier& status, const juce::var& value) override;

    const Look look;
    IconButton setForwardsButton;
    BatteryMeterComponent batteryMeter;
    ConnectionStateButton connectionButton;
    BoldLabel postureLabel;
    BoldLabel directionLabel;
    juce::Colour ledColour{initialLedColour};
    ScopedStatusListener statusRegistration;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GloveTileComponent)
};

#pragma once

#include "diagnostics/views/HealthcheckWidgets.h"

class Device;
class NgimuGloveHealthcheckComponent;

namespace Healthcheck
{
/** Page 4 of the health check: the glove pulses its vibration motor once a second until
    the user says whether they felt it. */
class VibrationMotorTestComponent : public juce::Component, private juce::Timer
{
public:
    static constexpr int pulsePattern = 14; // the strong short pulse

    VibrationMotorTestComponent (NgimuGloveHealthcheckComponent* owner, Device* glove);
    ~VibrationMotorTestComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    int getState() const noexcept { return state; }
    juce::Button& getBeginButton() noexcept { return beginButton; }
    juce::Button& getYesButton() noexcept { return yesButton; }
    juce::Button& getNoButton() noexcept { return noButton; }

private:
    void timerCallback() override;
    void pulse();
    void finish (bool felt);

    NgimuGloveHealthcheckComponent* const owner;
    Device* const glove;
    int state = 0;
    Title title{"Vibration Motor"};
    Icon icon;
    Prompt prompt{"Press the button below to test the vibration motor"};
    Prompt question{"Can you feel 10 consecutive pulses?"};
    PushButton beginButton{"Begin Test"};
    PushButton noButton{"No"};
    PushButton yesButton{"Yes"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VibrationMotorTestComponent)
};
} // namespace Healthcheck

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The connection state of a device tile: 0 disconnected (red cross), 1 connected (an orange
    disc that fills the signal shape as the quality grows), 2 signal, 3 connecting (spinner),
    4 available. flash() outlines it in red four times. */
class ConnectionStateButton : public juce::Button, private juce::MultiTimer, private juce::Value::Listener
{
public:
    ConnectionStateButton();
    ~ConnectionStateButton() override;

    /** The state value to bind to the device's state with referTo. */
    juce::Value& getConnectionStateValue() noexcept { return value; }

    /** Quality 0..1 (capped at 1); shown as the disc size and in the tooltip. */
    void setConnectionQuality (float quality);
    float getConnectionQuality() const noexcept { return quality; }

    /** The colour of the panel behind the button, drawn over the disc as its mask. */
    void setMaskColour (juce::Colour);

    void flash();

    int getSpinnerStep() const noexcept { return spinnerStep; }
    int getFlashCount() const noexcept { return flashCount; }
    bool isSpinning() const { return isTimerRunning (spinnerTimer); }

    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;

    enum TimerIds
    {
        flashTimer = 0,
        spinnerTimer = 1
    };

    /** The flash and spinner steps, normally run by the timers. */
    void timerCallback (int timerId) override;

private:
    void valueChanged (juce::Value&) override;

    juce::Value value;
    float quality = 0.0f;
    juce::Colour maskColour;
    int spinnerStep = 0;
    int flashCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectionStateButton)
};

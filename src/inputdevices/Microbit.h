#pragma once

#include "devices/Device.h"
#include "diagnostics/ConnectionAnalyser.h"
#include "inputdevices/MicrobitManager.h"
#include "motion/PeakDetector.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <string>

struct DeviceFamily;

/** The pitch band of the three-way direction: 0 Down, 1 Forwards, 2 Up, -1
    between bands (the gap keeps a pitch near a border from flickering). */
int getMicrobitDirectionBand (float pitch) noexcept;

/** One BBC micro:bit board ("MicrobitDevice"), chosen by its id. The board's
    events (accelerometer, buttons, pins, compass, model) arrive through the
    registry's listener operations and become orientation, buttons with long
    presses, a drum hit, a three-way direction and nineteen digital pins. The
    one feedback output, SetForwards, makes the current heading the forward
    direction.

    The registry's lists decide the connection state (0 none, 1 connected, 4
    known but not connected); with no id chosen, the device takes the first
    connected board by itself.

    Threads: construction, properties, the timer, sendOutput and the views on
    the message thread. The listener operations run on the thread that
    delivers the boards' events; the smoothed values, the last reading and
    the drum-hit detector are that thread's alone. model and the headings are
    atomics shared with the message thread. */
class Microbit : public Device, public MicrobitManager::Listener, private juce::Timer, public juce::ChangeBroadcaster
{
public:
    static constexpr int autoSelectIntervalMs = 1000;
    static constexpr float expectedRate = 50.0f;
    static constexpr float drumHitThreshold = 600.0f;
    static constexpr float drumHitRefractory = 500.0f;
    static constexpr float fullStrengthRise = 1500.0f;
    static constexpr float smoothing = 0.8f;

    enum ConnectionState
    {
        notConnected = 0,
        connected = 1,
        knownNotConnected = 4
    };

    explicit Microbit (const juce::ValueTree& state);
    ~Microbit() override;

    /** Adds the device to the device factory under "MicrobitDevice". Start-up, message thread. */
    /** The family's description, which DeviceFamilies::all() lists. */
    static const DeviceFamily& getFamily();
    static void registerDeviceType();

    //==============================================================================
    /** Makes the current compass heading the forward direction. */
    void setForwards();
    ConnectionAnalyser& getConnectionAnalyser() noexcept { return connectionAnalyser; }
    juce::Value& getConnectionState() noexcept { return connectionState; }
    /** Accelerometer readings arrived in the last measured second. */
    bool isReceivingOrientation() const;

    int getModel() const noexcept { return model.load(); }
    int getCurrentHeading() const noexcept { return currentHeading.load(); }
    int getForwardHeading() const noexcept { return forwardHeading.load(); }
    bool isAutoSelecting() const { return isTimerRunning(); }

    /** Re-reads the registry's lists into the connection state. */
    void updateConnectionState();

    /** The auto-selection step, normally run by the 1000 ms timer. */
    void timerCallback() override;

    //==============================================================================
    void microbitDiscovered (const std::string& id) override;
    void microbitConnected (const std::string& id) override;
    void microbitDisconnected (const std::string& id) override;
    void modelReceived (const std::string& id, int model) override;
    void accelerometerReceived (const std::string& id, int x, int y, int z) override;
    void buttonReceived (const std::string& id, int button, int state) override;
    void pinReceived (const std::string& id, int pinSlot, bool level) override;
    void headingReceived (const std::string& id, int degrees) override;
    void temperatureReceived (const std::string& id, int temperature) override;

    //==============================================================================
    void sendOutput (const juce::Identifier& outputId, juce::var storedValue, float value) override;
    /** No link to the boards: nothing to connect. */
    void connect() override {}

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

protected:
    void rebuildFromTree() override;

private:
    enum InputIndex
    {
        pitchInput = 0,
        rollInput,
        yawInput,
        buttonAInput,
        buttonBInput,
        buttonALongPressInput,
        buttonBLongPressInput,
        drumHitInput,
        downInput,
        forwardsInput,
        upInput,
        currentDirectionInput,
        firstPinInput
    };

    void createInputs();
    void updateConnectionStateOnMessageThread();
    bool isChosen (const std::string& id) const noexcept;
    static float smooth (float smoothed, float target) noexcept;

    MicrobitManager* manager = nullptr;
    std::atomic<int> model{1};
    float rollSmoothed = 0.0f, pitchSmoothed = 0.0f, yawSmoothed = 0.0f;
    float lastX = 0.0f, lastY = 0.0f, lastZ = 0.0f;
    // Written on the message thread, compared on the event thread.
    juce::SpinLock connectedIdLock;
    std::string connectedId;
    ConnectionAnalyser connectionAnalyser{this};
    std::shared_ptr<StreamAnalyser> orientationStream;
    std::shared_ptr<StreamAnalyser> magnetometerStream;
    juce::Value connectionState{juce::var (0)};
    std::atomic<int> currentHeading{0};
    std::atomic<int> forwardHeading{0};
    PeakDetector drumHitDetector{drumHitThreshold, drumHitRefractory};

    JUCE_DECLARE_NON_COPYABLE (Microbit)
};

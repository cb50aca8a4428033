#pragma once

#include "devices/Device.h"
#include "devices/RateIndicator.h"
#include "diagnostics/ConnectionAnalyser.h"
#include "inputdevices/PhoneDiscoverer.h"
#include "motion/PeakDetector.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

struct DeviceFamily;

/** The phone device ("VektaDevice"): follows one phone running the companion
    app, chosen by its device id, through the shared PhoneDiscoverer. The
    phone's data messages become orientation, sharp-movement, pad, posture,
    swipe, slider and button inputs; three feedback outputs (vibration,
    colour, forward reference) go back to it. With no phone chosen it takes
    the first one listed. It shows connected while its phone is listed or
    still streams, and searches for it again once the discoverer forgot it.

    Threads: phoneMessageReceived on the discoverer's receive thread, which
    alone touches the peak detectors and sets input values; sendOutput on the
    "DeviceManager" thread, which posts the sends to the message thread;
    everything else (the tree, the timer, the change messages, the sends) on
    the message thread. */
class PhoneController final : public Device,
                              public PhoneDiscoverer::Listener,
                              private juce::Timer,
                              public juce::ChangeBroadcaster,
                              private juce::ChangeListener
{
public:
    enum InputIndex
    {
        pitchInput = 0,
        rollInput = 1,
        yawInput = 2,
        drumHitLeftInput = 3, // then DrumHitRight, WristFlickLeft, WristFlickRight, Slap
        firstPadInput = 8,
        swipeXInput = 17,
        swipeYInput = 18,
        firstPostureInput = 19,
        firstSliderInput = 39,
        firstButtonInput = 45,
        numPhoneInputs = 49
    };

    static constexpr int numPads = 9;
    static constexpr int numPostures = 20;
    static constexpr int numSliders = 6;
    static constexpr int numButtons = 4;
    static constexpr int numMovements = 5;
    static constexpr int searchIntervalMs = 1000;
    static constexpr float expectedStreamRate = 100.0f;

    /** The choices of the vibration output, in the order their numbers go to the phone. */
    static const juce::StringArray vibrationChoices;

    explicit PhoneController (const juce::ValueTree& deviceNode);
    ~PhoneController() override;

    /** Adds the phone to the device factory under "VektaDevice" ("Vekta"). Start-up, message thread. */
    /** The family's description, which DeviceFamilies::all() lists. */
    static const DeviceFamily& getFamily();
    static void registerDeviceType();

    //==============================================================================
    /** Receive thread: one data message of any phone; only the chosen phone's count. */
    void phoneMessageReceived (const OscMessage& message) override;

    /** Message thread: the latest yaw becomes straight ahead, and the phone is told. */
    void setForwards();

    /** Message thread: 1 while a phone id is stored, else 0. */
    void updateConnectionState();

    /** The chosen phone's id as the message thread last stored it. */
    juce::String getConnectedPhoneDeviceId() const;

    juce::Value& getConnectionState() noexcept { return connectionState; }
    RateIndicator& getRateIndicator() noexcept { return rateIndicator; }
    ConnectionAnalyser& getConnectionAnalyser() noexcept { return connectionAnalyser; }
    float getForwardYaw() const noexcept { return forwardYaw.load(); }
    bool isSearching() const noexcept { return isTimerRunning(); }

    /** The Yaw input for a raw yaw and a forward yaw, both in radians. */
    static float yawValue (float rawYaw, float forwardYaw) noexcept;
    /** The Pitch and Roll inputs for an angle in radians. */
    static float tiltValue (float angle) noexcept;
    /** The event strength of a peak of this magnitude. */
    static float peakStrength (float peak) noexcept;

    //==============================================================================
    void sendOutput (const juce::Identifier& outputId, juce::var storedValue, float value) override;
    /** The phone is followed from the start: nothing to do. */
    void connect() override {}
    void prepareTreeForPreset (juce::ValueTree& copy) override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

protected:
    void rebuildFromTree() override;

private:
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void createInputsAndOutputs();
    void storeDeviceId (const juce::String& deviceId);
    bool hasChosenPhone (const OscMessage& message);
    void processGyroscope (int axis, float rate) noexcept;

    // The chosen phone's id: replaced on the message thread, compared on the
    // receive thread for every message.
    mutable std::mutex deviceIdLock;
    std::string deviceIdBytes;
    juce::String deviceId; // message thread

    std::array<PeakDetector, numMovements> detectors{
        {{50.0f, 200.0f}, {50.0f, 200.0f}, {50.0f, 200.0f}, {50.0f, 200.0f}, {50.0f, 200.0f}}};
    RateIndicator rateIndicator{2, {"Orientation", "Sliders"}};
    std::atomic<float> forwardYaw{0.0f};
    std::atomic<float> rawYaw{0.0f};
    juce::Value connectionState{juce::var (0)};
    ConnectionAnalyser connectionAnalyser{this};
    std::shared_ptr<StreamAnalyser> orientationStream, gyroscopeStream;

    JUCE_DECLARE_NON_COPYABLE (PhoneController)
};

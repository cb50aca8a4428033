#pragma once

#include "core/LatestValueMailbox.h"
#include "devices/Device.h"
#include "devices/RateIndicator.h"
#include "gloves/GloveMotion.h"
#include "gloves/Xosc.h"
#include "gloves/XoscGlovePulseTimer.h"
#include "gloves/xBIMUDecoder.h"
#include "motion/Matrix3.h"
#include "motion/OrientationProcessor.h"
#include "motion/PostureClassifier.h"
#include "motion/RangeCalibration.h"

#include <array>
#include <atomic>

struct DeviceFamily;

/** The glove built on an x-OSC board ("OrbekGloveDevice"): eight bend
    sensors on analogue inputs 5-12, a button on digital input 13, an x-BIMU
    orientation sensor on serial input 1, an RGB LED and two vibration
    motors. Turns the board's data into orientation, direction, movement,
    flex, posture, palm-tilt and button inputs, and its feedback outputs into
    LED and pulse commands.

    Threads: construction, properties, connect, calibration and presets on
    the message thread; board data on the board link's receive thread (the
    only thread that sets input values); sendOutput on the "DeviceManager"
    thread; vibration on the "PulseTimer" thread. Shared values are atomics;
    the orientation matrices are guarded by a spin lock. */
class XoscGlove : public Device,
                  private Xosc::Listener,
                  private xBIMUDecoder::Listener,
                  public OrientationProcessor::Listener,
                  public PostureClassifierOwner
{
public:
    /** Told of each detected movement, on the receive thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** DrumHit, WristFlick or Slap. */
        virtual void movementTriggered (const juce::Identifier& movement) = 0;
    };

    /** Input indexes, in declaration order. */
    enum Input
    {
        pitchInput = 0,
        rollInput,
        yawInput,
        firstPostureInput,
        firstDirectionInput = firstPostureInput + 9,
        drumHitInput = firstDirectionInput + 6,
        wristFlickInput,
        slapInput,
        buttonUpInput,
        buttonDownInput,
        firstFlexInput,
        flexAverageInput = firstFlexInput + 8,
        firstPalmTiltInput,
        numInputs = firstPalmTiltInput + 4
    };

    static constexpr int numFlexSensors = GloveMotion::numFlexSensors;
    static constexpr int numPostures = GloveMotion::numPostures;
    static constexpr int firstBendAnalogueInput = 4; // the board's input 5
    static constexpr int buttonDigitalInput = 12;    // the board's input 13
    static constexpr uint32_t initialLedColour = 0xffff69b4;

    static constexpr int leftSendPort = 9111;
    static constexpr int leftReceivePort = 8111;
    static constexpr int rightSendPort = 9222;
    static constexpr int rightReceivePort = 8222;

    explicit XoscGlove (const juce::ValueTree& deviceState);
    ~XoscGlove() override;

    /** Adds the glove to the device factory under "OrbekGloveDevice". Start-up, message thread. */
    /** The family's description, which DeviceFamilies::all() lists. */
    static const DeviceFamily& getFamily();
    static void registerDeviceType();

    //==============================================================================
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    char getHandLetter() const override { return isRightHand() != 0 ? 'R' : 'L'; }
    void sendOutput (const juce::Identifier& outputId, juce::var storedValue, float value) override;
    void connect() override { reconnect(); }
    /** Closes the board link and ends a search for the board. */
    void disconnect() override;
    void importPresetDevice (const juce::ValueTree& presetDevice) override;

    //==============================================================================
    /** Receive thread, from the orientation processor. */
    void directionChanged (OrientationProcessor*, int direction) override;
    void movementDetected (OrientationProcessor*, int movement, float strength) override;

    //==============================================================================
    juce::ValueTree& getDeviceState() override { return getTree(); }
    void storePostureTrainingSet (PostureClassifier* source, const juce::String& text) override;
    juce::Value getPostureNameValue (PostureClassifier* source, int index) override;

    //==============================================================================
    /** Searches for the board on the current ports; connection state 3 until it answers. */
    void reconnect();
    /** SendPort and ReceivePort from the hand. */
    void applyDefaultPorts();
    int isRightHand() const;
    /** Takes the current heading as the forward direction. Any thread. */
    void setForwards();
    /** Starts, or finishes and stores, the flex calibration; gives the new state. */
    int toggleFlexCalibration();
    int getFlexCalibrationState() const noexcept { return flexCalibration.getCalibrationState(); }

    /** Sends the LED colour to the board and records it. Any thread. */
    void setLed (uint32_t argb);
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    static juce::StringArray getDefaultPostureNames();

    //==============================================================================
    Xosc& getBoard() noexcept { return board; }
    PostureClassifier& getPostureClassifier() noexcept { return postureClassifier; }
    XoscGlovePulseTimer& getPulseTimer() noexcept { return pulseTimer; }
    juce::Value& getConnectionState() noexcept { return connectionState; }
    int getCurrentDirection() const noexcept { return currentDirection.load(); }
    int getCurrentPosture() const noexcept { return currentPosture.load(); }
    uint32_t getLedColour() const noexcept { return ledColour.load(); }
    bool isButtonDown() const noexcept { return buttonDown.load() != 0; }
    int getButtonBehaviour() const noexcept { return buttonBehaviour.load(); }
    float getFlexValue (int sensor) const noexcept { return flexValues[(size_t) sensor].load(); }
    float getPitch() const noexcept { return pitch.load(); }
    float getRoll() const noexcept { return roll.load(); }
    float getYaw() const noexcept { return yaw.load(); }
    int getSendPort() const noexcept { return sendPort.load(); }
    int getReceivePort() const noexcept { return receivePort.load(); }
    /** Packets handled per channel: 0 "Flex", 1 "IMU"; counted after their inputs are set. */
    uint32_t getPacketCount (int channel) const noexcept { return packetCounts[(size_t) channel].load(); }
    /** Packet rates of the channels "Flex" and "IMU". */
    RateIndicator& getRateIndicator() noexcept { return rateIndicator; }

protected:
    void rebuildFromTree() override;

private:
    // Xosc::Listener
    void analogueInputsReceived (Xosc*, const float values[Xosc::maxInputs]) override;
    void digitalInputsReceived (Xosc*, const bool states[Xosc::maxInputs], int numStates) override;
    void serialBytesReceived (Xosc*, int channel, const uint8_t* bytes, size_t numBytes) override;
    void boardAddressFound (Xosc*, const juce::String& host) override;
    void batteryReceived (Xosc*, float voltage) override;
    void connectionAttemptFailed (Xosc*) override;

    // xBIMUDecoder::Listener
    void quaternionReceived (xBIMUDecoder*, const float q[4]) override;
    void sensorsReceived (xBIMUDecoder*, const float values[9]) override;

    void declareInputsAndOutputs();
    void markConnected();
    void processFlex();
    void triggerMovement (int input, float value, const juce::Identifier& movement);

    Xosc board;
    xBIMUDecoder decoder;
    OrientationProcessor orientationProcessor{50.0f, 200.0f, 50.0f};
    PostureClassifier postureClassifier{8, this};
    juce::CriticalSection movementListenerLock;
    juce::Array<Listener*> movementListeners;
    std::atomic<int32_t> sendPort{leftSendPort};
    std::atomic<int32_t> receivePort{leftReceivePort};
    std::array<std::atomic<float>, numFlexSensors> flexValues{};
    std::atomic<float> pitch{0.0f};
    std::atomic<float> roll{0.0f};
    std::atomic<float> yaw{0.0f};
    std::atomic<int32_t> currentDirection{6};
    std::atomic<int32_t> currentPosture{-1};
    std::atomic<int32_t> palmTilt{-1};
    std::atomic<int32_t> buttonDown{0};
    std::atomic<int32_t> buttonBehaviour{0};
    std::atomic<uint32_t> ledColour{initialLedColour};
    juce::Value connectionState{juce::var (0)};
    std::atomic<bool> connecting{false};
    LatestValueMailbox<float> batteryLevels; // one latest report on its way to the message thread
    std::array<std::atomic<uint32_t>, 2> packetCounts{};
    RateIndicator rateIndicator{2, {"Flex", "IMU"}};
    RangeCalibration flexCalibration;
    XoscGlovePulseTimer pulseTimer{board};
    juce::SpinLock orientationLock; // held only while the matrices are copied
    Matrix3 orientation;
    Matrix3 forwardReference;
    juce::Array<float> bendValues; // receive thread only, allocated once

    JUCE_DECLARE_NON_COPYABLE (XoscGlove)
};

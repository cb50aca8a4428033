#pragma once

#include "core/LatestValueMailbox.h"
#include "devices/Device.h"
#include "devices/RateIndicator.h"
#include "diagnostics/BatteryLog.h"
#include "diagnostics/ConnectionAnalyser.h"
#include "gloves/BatteryPercentageEstimator.h"
#include "gloves/GloveMotion.h"
#include "gloves/Ngimu.h"
#include "gloves/NgimuGloveInfo.h"
#include "motion/Matrix3.h"
#include "motion/OrientationProcessor.h"
#include "motion/PostureClassifier.h"
#include "motion/RangeCalibration.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>

struct DeviceFamily;

/** The glove built on an NGIMU board ("NgimuGloveDevice"): orientation,
    gyroscope and battery from the board, eight bend sensors, a button, an RGB
    LED and a vibration motor from the glove's own board, reached over Wi-Fi or
    USB through an Ngimu board link. Turns the board's messages into
    orientation, direction, movement, flex, posture, palm-tilt and button
    inputs, and its feedback outputs into LED and haptic commands.

    Threads: construction, properties, connecting, presets, calibration and
    the battery query on the message thread (the battery query blocks it for at
    most 2 waits of 200 ms); what waits on the board while connecting (the Wi-Fi
    retargeting, the hand) on a worker (BackgroundWork); board data on the
    link's transport thread, the only thread that sets input values; sendOutput
    on the "DeviceManager" thread. Values shared between
    them are atomics; the orientation matrices are guarded by a spin lock.
    The glove must be owned by a std::shared_ptr before it connects. */
class NgimuGlove : public Device,
                   public Ngimu::Listener,
                   public OrientationProcessor::Listener,
                   public PostureClassifierOwner
{
public:
    /** Input indexes, in declaration order. */
    enum Input
    {
        pitchInput = 0,
        rollInput,
        yawInput,
        firstPostureInput,
        firstDirectionInput = firstPostureInput + 9,
        currentDirectionInput = firstDirectionInput + 6,
        drumHitInput,
        wristFlickInput,
        slapInput,
        buttonUpInput,
        buttonDownInput,
        firstFlexInput,
        flexAverageInput = firstFlexInput + GloveMotion::numFlexSensors,
        firstPalmTiltInput,
        numInputs = firstPalmTiltInput + GloveMotion::numPalmTilts
    };

    /** A vibration the board knows by its pattern id. */
    struct VibrationPattern
    {
        const char* name;
        int patternId;
    };
    static constexpr int numVibrationPatterns = 7;
    static const VibrationPattern vibrationPatterns[numVibrationPatterns];

    static constexpr int numPostures = GloveMotion::numPostures;
    static constexpr uint32_t initialLedColour = 0xffff69b4;
    static constexpr uint32_t defaultLedColour = 0xff25cdbd;
    static constexpr uint32_t defaultGradientEnd = 0xffea299a;
    static constexpr uint32_t connectFlashColour = 0xffadd8e6;
    static constexpr float connectFlashRate = 0.2f;
    static constexpr int handDetectionAttempts = 5;

    /** Where the glove's board ports and serial ports come from: the host's
        stand-in (EngineHost::getBoardNetwork), else the real ones. A glove is
        found by the host's finder (EngineHost::getGloveFinder), else by the
        program's glove scanner. */
    static NgimuHelpers::BoardNetwork getBoardNetwork();

    explicit NgimuGlove (const juce::ValueTree& deviceState);
    ~NgimuGlove() override;

    /** Adds the glove to the device factory under "NgimuGloveDevice". Start-up, message thread. */
    /** The family's description, which DeviceFamilies::all() lists. */
    static const DeviceFamily& getFamily();
    static void registerDeviceType();

    static juce::StringArray setDefaultPostureNames();

    //==============================================================================
    // Device
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    char getHandLetter() const override { return isRightHand() ? 'R' : 'L'; }
    void sendOutput (const juce::Identifier& outputId, juce::var storedValue, float value) override;
    void connect() override { findAndConnectGlove(); }
    void importPresetDevice (const juce::ValueTree& presetDevice) override;
    bool matchesPresetDevice (const juce::ValueTree& presetDevice) const override;

    //==============================================================================
    // Ngimu::Listener: the transport thread (connectionStateChanged: where the state changed)
    void quaternionReceived (Ngimu* source, const float* quaternion) override;
    void sensorsReceived (Ngimu* source, const float* values) override;
    void batteryReceived (Ngimu* source, const NgimuBatteryStatus& status) override;
    void echoReceived (Ngimu*, double) override {}
    void messageReceived (Ngimu* source, const OscMessage& message) override;
    void connectionStateChanged (int state, const juce::String& message) override;

    // OrientationProcessor::Listener: the transport thread
    void directionChanged (OrientationProcessor*, int direction) override;
    void movementDetected (OrientationProcessor*, int movement, float strength) override;

    // PostureClassifierOwner
    juce::ValueTree& getDeviceState() override { return getTree(); }
    void storePostureTrainingSet (PostureClassifier* source, const juce::String& text) override;
    juce::Value getPostureNameValue (PostureClassifier* source, int index) override;

    //==============================================================================
    /** Connection state 3 while the finder looks for the glove. */
    void findAndConnectGlove();
    /** ConnectionType 2 (either), then findAndConnectGlove. */
    void setConnectionTypeAndReconnect();
    /** What a scan found: with none the glove is not found, one is connected
        to, and among several the user chooses (see chooseGlove). A choice that
        comes after the glove left the device list connects nothing. */
    void connectToOneOf (const std::vector<NgimuGloveHelpers::GloveInfo>& gloves);
    /** The finder found no glove (or the user chose none): connection state 0. */
    void gloveNotFound();
    /** Keeps the glove's record, prefers its serial number and transport next
        time, and connects to it. */
    void connectToFoundGlove (const NgimuGloveHelpers::GloveInfo& glove);
    /** Makes a new board link for the settings (the previous one is retired)
        and returns; a worker opens it and asks for the hand, then the echo timer
        starts. The connection state tells how it went (0 when it cannot open). */
    void connectToGlove (const NgimuHelpers::ConnectionSettings& settings);
    /** Asks the board which hand it is, up to 5 times, on a worker; says so when it never answers. */
    void detectHand();
    /** Closes the board link's transport (also one still being opened); the link itself stays. */
    void disconnect() override;
    void setHand (int hand);
    bool isRightHand() const;

    /** Takes the current heading as the forward direction. Any thread. */
    void setForwards();
    void updateLedColour (juce::Colour colour);
    void setLedColour (juce::Colour colour);
    void rampLed (juce::Colour colour, float seconds);
    void flashLed (juce::Colour colour, float hertz);
    void blinkLed (juce::Colour colour, float seconds);
    void sendHaptic (int patternId);

    /** The calibrate button: starts a calibration (and runs its dialog) or finishes one. */
    void runFlexCalibration();
    int getFlexCalibrationState() const noexcept { return flexCalibration.getCalibrationState(); }

    /** Battery health and charge cycles as the board reports them; -1 when unknown. */
    struct BatteryReportData
    {
        float health = -1.0f;
        float chargeCycles = -1.0f;
    };
    /** Asks the board (two waits of 200 ms at most); message thread. */
    BatteryReportData queryBatteryHealthAndCycles();
    /** The tile's "Save battery report": asks the board, then writes and offers the report. */
    void queryBatteryAndSaveReport();

    //==============================================================================
    ConnectionAnalyser& getConnectionAnalyser() noexcept { return connectionAnalyser; }
    RateIndicator& getRateIndicator() noexcept { return rateIndicator; }
    BatteryLog& getBatteryLog() noexcept { return batteryLog; }
    const NgimuGloveHelpers::GloveInfo& getGloveInfo() const noexcept { return gloveInfo; }
    juce::Value& getConnectionState() noexcept { return connectionState; }
    PostureClassifier& getPostureClassifier() noexcept { return postureClassifier; }
    /** The current board link (message thread); null before the first connection. */
    std::shared_ptr<Ngimu> getBoard() const { return board; }

    int getCurrentDirection() const noexcept { return currentDirection.load(); }
    int getCurrentPosture() const noexcept { return currentPosture.load(); }
    int getPalmTilt() const noexcept { return palmTilt.load(); }
    bool isButtonDown() const noexcept { return buttonDown.load() != 0; }
    uint32_t getLedColour() const noexcept { return ledColour.load(); }
    float getBoardBatteryLevel() const noexcept { return boardBatteryLevel.load(); }
    bool isFlashOnConnectPending() const noexcept { return flashOnConnectPending.load(); }
    /** Board data messages handled so far, counted once their inputs are set. */
    uint32_t getNumMessagesHandled() const noexcept { return messagesHandled.load(); }

protected:
    void rebuildFromTree() override;

private:
    struct FeedbackLink;

    void declareInputsAndOutputs();
    void processFlex (juce::Array<float>& bendValues);
    void runButtonBehaviour();
    void handleBatteryStatus (const NgimuBatteryStatus& status);
    void setConnectionStateOnMessageThread (int state);
    void retireBoard();
    void shareBoardWithDeviceThread (std::shared_ptr<Ngimu> link);
    void endBlink (uint32_t returnColour);
    int askFlexCalibrationDialog();

    std::shared_ptr<Ngimu> board;               // message thread
    std::shared_ptr<FeedbackLink> feedbackLink; // its link is read on the "DeviceManager" thread only
    juce::Value connectionState{juce::var (0)};
    OrientationProcessor orientationProcessor{50.0f, 400.0f, 50.0f};
    PostureClassifier postureClassifier{8, this};
    std::atomic<int32_t> currentDirection{0};
    std::atomic<int32_t> currentPosture{-1};
    std::atomic<int32_t> palmTilt{-1};
    std::atomic<int32_t> buttonDown{0};
    std::atomic<int32_t> buttonBehaviour{0};
    std::atomic<float> boardBatteryLevel{0.0f};
    std::atomic<uint32_t> ledColour{initialLedColour};
    RangeCalibration flexCalibration;
    RateIndicator rateIndicator{2, {"Flex Sensors", "IMU"}};
    juce::SpinLock orientationLock; // held only while the matrices are copied
    Matrix3 orientation;
    Matrix3 forwardReference;
    std::atomic<int32_t> hand{0};
    ConnectionAnalyser connectionAnalyser{this};
    std::shared_ptr<StreamAnalyser> orientationStream;
    std::shared_ptr<StreamAnalyser> flexStream;
    BatteryLog batteryLog{this};
    BatteryPercentageEstimator batteryEstimator; // message thread
    // Written by sendOutput on the "DeviceManager" thread, read by the blink's end on the message thread.
    std::atomic<int32_t> ledMode{0};
    std::atomic<float> lastFlashRate{1.0f};
    std::atomic<bool> blinkPending{false};
    std::atomic<bool> flashOnConnectPending{true};
    std::atomic<uint32_t> messagesHandled{0};
    std::atomic<uint32_t> boardGeneration{0}; // counts the links made
    uint32_t connectAttempts = 0;             // message thread: connections begun and disconnects
    NgimuGloveHelpers::GloveInfo gloveInfo;   // message thread
    // What the board reports is handed to the message thread one latest value at a time.
    LatestValueMailbox<NgimuBatteryStatus> batteryReports;
    LatestValueMailbox<int> reportedHand;
    std::atomic<bool> buttonBehaviourPending{false};
    juce::Array<float> bendValues; // transport thread only, allocated once

    JUCE_DECLARE_NON_COPYABLE (NgimuGlove)
};

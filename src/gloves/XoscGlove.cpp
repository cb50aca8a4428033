#include "gloves/XoscGlove.h"

#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "gloves/DeviceOutputValue.h"
#include "gloves/XoscGloveIds.h"
#include "model/InputType.h"

#include <cmath>

namespace
{
constexpr const char* flexIds[] = {"Little",         "RingDistal",  "RingProximal",  "MiddleDistal",
                                   "MiddleProximal", "IndexDistal", "IndexProximal", "Thumb"};
constexpr const char* flexNames[] = {
    "Little",           "Ring (Distal)", "Ring (Proximal)", "Middle (Distal)", "Middle (Proximal)", "Index (Distal)",
    "Index (Proximal)", "Thumb"};
constexpr const char* directionIds[] = {"Forwards", "Backwards", "Left", "Right", "Up", "Down"};
constexpr const char* palmTiltIds[] = {"PalmLeft", "PalmRight", "PalmDown", "PalmUp"};
constexpr const char* palmTiltNames[] = {"Palm Left", "Palm Right", "Palm Down", "Palm Up"};

constexpr uint32_t defaultLedColour = 0xff25cdbd;
constexpr uint32_t defaultGradientEnd = 0xffea299a;

// 4.1 - 3.4 as the board's single-precision arithmetic gives it.
constexpr float batteryRange = 0.6999998f;
constexpr float batteryEmpty = 3.4f;

int handOf (const juce::ValueTree& node)
{
    return (int) node.getProperty (XoscGloveIds::Hand, 0);
}
} // namespace

XoscGlove::XoscGlove (const juce::ValueTree& deviceState)
    : Device (XoscGloveIds::deviceType, "Orbek Veltro")
{
    bendValues.resize (numFlexSensors);

    const int hand = handOf (deviceState);
    declareInputsAndOutputs();

    orientationProcessor.setAxisMode (hand);
    orientationProcessor.addListener (this);
    board.addListener (this);
    decoder.addListener (this);

    const bool right = hand != 0;
    addProperty (XoscGloveIds::SendPort, right ? rightSendPort : leftSendPort);
    addProperty (XoscGloveIds::ReceivePort, right ? rightReceivePort : leftReceivePort);
    addProperty (XoscGloveIds::IPAddress, "192.168.1.33");
    addProperty (XoscGloveIds::CustomConnectionData, false);
    addProperty (XoscGloveIds::Hand, hand);
    addProperty (XoscGloveIds::PredefinedButtonBehaviour, 0);
    addProperty (XoscGloveIds::PostureTrainingSet, juce::String());
    addProperty (XoscGloveIds::CalibrationParameters, juce::String());

    const auto names = getDefaultPostureNames();
    for (int i = 0; i < numPostures; ++i)
        addProperty (XoscGloveIds::postureName (i), names[i]);

    setTree (deviceState);
}

XoscGlove::~XoscGlove()
{
    // Nothing may call in from the receive or pulse threads while members go.
    board.removeListener (this);
    board.disconnect();
    pulseTimer.stop();
    decoder.removeListener (this);
    orientationProcessor.removeListener (this);
}

void XoscGlove::registerDeviceType()
{
    DeviceManager::registerDeviceType (XoscGloveIds::deviceType.toString(), "Orbek Glove (veltro)",
                                       [] (const juce::ValueTree& node) -> std::shared_ptr<Device>
                                       { return std::make_shared<XoscGlove> (node); });
}

juce::StringArray XoscGlove::getDefaultPostureNames()
{
    return {"Fist",      "Open Hand", "Puppet Hand", "One Finger Point", "Posture 5",
            "Posture 6", "Posture 7", "Posture 8",   "Posture 9"};
}

void XoscGlove::declareInputsAndOutputs()
{
    const auto movement = toInt (InputType::movement);
    const auto qualifier = toInt (InputType::qualifier);
    const auto event = toInt (InputType::event);

    int set = addInputSet ("Orientation");
    addInput ("Pitch", {}, movement, set);
    addInput ("Roll", {}, movement, set);
    addInput ("Yaw", {}, movement, set);

    set = addInputSet ("Posture");
    const auto names = getDefaultPostureNames();
    for (int i = 0; i < numPostures; ++i)
        addInput ("Posture" + juce::String (i + 1), names[i], qualifier, set);

    set = addInputSet ("Direction");
    for (auto* id : directionIds)
        addInput (id, id, qualifier, set);

    set = addInputSet ("Drum Hits");
    addInput (XoscGloveIds::DrumHit, "Drum Hit", event, set);
    addInput (XoscGloveIds::WristFlick, "Wrist Flick", event, set);
    addInput (XoscGloveIds::Slap, "Slap", event, set);

    set = addInputSet ("Button");
    addInput ("ButtonUp", "Button Up", qualifier, set);
    addInput ("ButtonDown", "Button Down", qualifier, set);

    set = addInputSet ("Flex");
    for (int i = 0; i < numFlexSensors; ++i)
        addInput (flexIds[i], flexNames[i], movement, set);
    addInput ("FlexAverage", "Average Flex", movement, set);

    set = addInputSet ("Palm Tilt");
    for (int i = 0; i < 4; ++i)
        addInput (palmTiltIds[i], palmTiltNames[i], qualifier, set);

    jassert (getNumInputs() == numInputs);

    addOutput (XoscGloveIds::LEDColour, "LED Colour", juce::String::toHexString ((int) defaultLedColour));
    addOutput (XoscGloveIds::LEDColourGradient, "LED Colour Gradient",
               DeviceOutputValue::encodeColourGradient (juce::Colour (defaultLedColour),
                                                        juce::Colour (defaultGradientEnd), 1.0f, 127.0f));
    addOutput (XoscGloveIds::VibrationMotor, "Vibration Motor", 0);
    addOutput (XoscGloveIds::SetForwards, "Set Forwards", 0);
}

template <typename Function>
void XoscGlove::postToMessageThread (Function&& f)
{
    std::weak_ptr<Device> weak = weak_from_this();
    juce::MessageManager::callAsync (
        [weak, f = std::forward<Function> (f)]
        {
            if (auto device = weak.lock())
                f (static_cast<XoscGlove&> (*device));
        });
}

//==============================================================================
void XoscGlove::rebuildFromTree()
{
    if ((bool) getProperty (XoscGloveIds::CustomConnectionData))
    {
        board.setHost (getProperty (XoscGloveIds::IPAddress).toString());
        board.setUseFoundAddress (false);
    }
    else
    {
        applyDefaultPorts();
        board.setUseFoundAddress (true);
    }

    sendPort = (int) getProperty (XoscGloveIds::SendPort);
    receivePort = (int) getProperty (XoscGloveIds::ReceivePort);

    buttonBehaviour = (int) getProperty (XoscGloveIds::PredefinedButtonBehaviour);
    postureClassifier.loadTrainingSet (getProperty (XoscGloveIds::PostureTrainingSet).toString());

    const auto calibration = getProperty (XoscGloveIds::CalibrationParameters).toString();
    if (calibration.isNotEmpty())
        flexCalibration.restoreState (calibration);

    for (int i = 0; i < numPostures; ++i)
        getInput (firstPostureInput + i)->description = getProperty (XoscGloveIds::postureName (i)).toString();
}

void XoscGlove::applyDefaultPorts()
{
    const bool right = (int) getProperty (XoscGloveIds::Hand) == 1;
    setProperty (XoscGloveIds::SendPort, right ? rightSendPort : leftSendPort);
    setProperty (XoscGloveIds::ReceivePort, right ? rightReceivePort : leftReceivePort);
}

int XoscGlove::isRightHand() const
{
    return (int) getProperty (XoscGloveIds::Hand);
}

void XoscGlove::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property)
{
    if (changedTree != getTree())
        return;

    if (property == XoscGloveIds::SendPort)
    {
        sendPort = (int) getProperty (property);
    }
    else if (property == XoscGloveIds::ReceivePort)
    {
        receivePort = (int) getProperty (property);
    }
    else if (property == XoscGloveIds::Hand)
    {
        orientationProcessor.setAxisMode (isRightHand());
        if (!(bool) getProperty (XoscGloveIds::CustomConnectionData))
            applyDefaultPorts();

        sendStatus (DeviceIds::HandChanged, isRightHand());
        reconnect();
    }
    else if (property == XoscGloveIds::PredefinedButtonBehaviour)
    {
        buttonBehaviour = (int) getProperty (property);
    }
    else if (property == XoscGloveIds::CustomConnectionData)
    {
        const bool custom = (bool) getProperty (property);
        if (!custom)
            applyDefaultPorts();

        board.setUseFoundAddress (!custom);
    }
    else
    {
        for (int i = 0; i < numPostures; ++i)
            if (property == XoscGloveIds::postureName (i))
                getInput (firstPostureInput + i)->description = getProperty (property).toString();
    }
}

juce::Path XoscGlove::getIconPath() const
{
    // Placeholder until the icon set is in: a plain hand-sized outline.
    juce::Path path;
    path.addRoundedRectangle (0.0f, 0.0f, 10.0f, 14.0f, 3.0f);
    return path;
}

//==============================================================================
void XoscGlove::reconnect()
{
    connectionState = 3;
    connecting = true;
    board.setPorts (sendPort, receivePort);
}

void XoscGlove::markConnected()
{
    if (connecting.exchange (false))
        postToMessageThread ([] (XoscGlove& glove) { glove.connectionState = 1; });
}

void XoscGlove::connectionAttemptFailed (Xosc*)
{
    connecting = false;
    connectionState = 0;
    sendConnectionAttemptFailed();
}

void XoscGlove::boardAddressFound (Xosc*, const juce::String& host)
{
    setProperty (XoscGloveIds::IPAddress, host);

    // The board answered but could not be reached (no usable address, port
    // taken): say so instead of staying "connecting" for ever.
    if (!board.isConnected())
        connectionAttemptFailed (&board);
}

void XoscGlove::batteryReceived (Xosc*, float voltage)
{
    const float level = juce::jlimit (0.0f, 1.0f, (voltage - batteryEmpty) / batteryRange);
    postToMessageThread ([level] (XoscGlove& glove) { glove.sendStatus (DeviceIds::BatteryPercentage, level); });
}

void XoscGlove::serialBytesReceived (Xosc*, int, const uint8_t* bytes, size_t numBytes)
{
    for (size_t i = 0; i < numBytes; ++i)
        decoder.addByte (bytes[i]);
}

//==============================================================================
void XoscGlove::analogueInputsReceived (Xosc*, const float values[Xosc::maxInputs])
{
    markConnected();

    for (int i = 0; i < numFlexSensors; ++i)
        bendValues.set (i, values[firstBendAnalogueInput + i]);

    processFlex();
    ++packetCounts[0]; // counted once handled, so a reader of the count sees the packet's values
}

void XoscGlove::processFlex()
{
    postureClassifier.setFeatures (bendValues);
    const int posture = postureClassifier.classifyCurrentFeatures();

    flexCalibration.process (bendValues);

    float sum = 0.0f;
    for (int i = 0; i < numFlexSensors; ++i)
    {
        const float value = bendValues.getUnchecked (i);
        setInputValueAt (firstFlexInput + i, value);
        flexValues[(size_t) i] = value;
        sum += value;
    }

    setInputValueAt (flexAverageInput, sum * 0.125f);

    if (posture != PostureClassifier::nothingNew)
    {
        currentPosture = posture;
        for (int i = 0; i < numPostures; ++i)
            setInputValueAt (firstPostureInput + i, i == posture ? 1 : 0);
    }
}

void XoscGlove::digitalInputsReceived (Xosc*, const bool states[Xosc::maxInputs], int numStates)
{
    // A message that does not carry the button's state says nothing about it.
    if (numStates <= buttonDigitalInput)
        return;

    const int pressed = states[buttonDigitalInput] ? 0 : 1;
    if (buttonDown.exchange (pressed) == pressed)
        return;

    if (pressed == 1)
    {
        const int behaviour = buttonBehaviour.load();
        if (behaviour == 1 || behaviour == 2)
            setForwards();

        if (behaviour == 2)
        {
            board.pulseOutput (XoscGlovePulseTimer::firstOutput);
            board.pulseOutput (XoscGlovePulseTimer::secondOutput);
        }
    }

    setInputValueAt (buttonUpInput, 1 - pressed);
    setInputValueAt (buttonDownInput, pressed);
}

void XoscGlove::quaternionReceived (xBIMUDecoder*, const float q[4])
{
    markConnected();

    Matrix3 sensor;
    sensor.fromQuaternion (q[0], q[1], q[2], q[3]);

    // The sensor sits with x and z reversed on both hands.
    Matrix3 mirror;
    mirror.set (-1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, -1.0f);
    Matrix3 corrected;
    Matrix3::multiply (corrected, sensor, mirror);

    Matrix3 reference;
    {
        const juce::SpinLock::ScopedLockType lock (orientationLock);
        orientation = corrected;
        reference = forwardReference;
    }

    Matrix3 m;
    Matrix3::multiply (m, reference, corrected);

    const double pi = juce::MathConstants<double>::pi;
    // Rounding can push the element just past 1, where the arcsine has no value.
    const double v = juce::jlimit (-1.0, 1.0, (double) m.m[2][0]);
    const auto newRoll = (float) (0.5 + std::atan2 ((double) m.m[2][1], (double) m.m[2][2]) / (2.0 * pi));
    const auto newPitch = (float) (0.5 + std::atan (v / std::sqrt (1.0 - v * v)) / pi);
    const auto newYaw = (float) (0.5 - std::atan2 ((double) m.m[1][0], (double) m.m[0][0]) / (2.0 * pi));

    orientationProcessor.updateDirection (m);

    setInputValueAt (pitchInput, newPitch);
    setInputValueAt (rollInput, newRoll);
    setInputValueAt (yawInput, newYaw);
    pitch = newPitch;
    roll = newRoll;
    yaw = newYaw;

    const int w = (int) (newRoll * 8.0f);
    const int tilt = (w == 1 || w == 2) ? 1 : (w == 3 || w == 4) ? 2 : (w == 5 || w == 6) ? 0 : 3;
    if (palmTilt.exchange (tilt) != tilt)
        for (int i = 0; i < 4; ++i)
            setInputValueAt (firstPalmTiltInput + i, i == tilt ? 1 : 0);

    ++packetCounts[1];
}

void XoscGlove::sensorsReceived (xBIMUDecoder*, const float values[9])
{
    orientationProcessor.processGyroscope (values);
}

void XoscGlove::setForwards()
{
    const juce::SpinLock::ScopedLockType lock (orientationLock);
    const float heading = std::atan2 (orientation.m[1][0], orientation.m[0][0]);

    Matrix3 rotation;
    rotation.fromEulerAngles (0.0f, 0.0f, heading);
    forwardReference = rotation.transpose();
}

//==============================================================================
void XoscGlove::directionChanged (OrientationProcessor*, int direction)
{
    for (int i = 0; i < 6; ++i)
        setInputValueAt (firstDirectionInput + i, i == direction ? 1 : 0);

    currentDirection = direction;
}

void XoscGlove::movementDetected (OrientationProcessor*, int movement, float strength)
{
    if (movement == MovementType::DrumHit)
        triggerMovement (drumHitInput, strength, XoscGloveIds::DrumHit);
    else if (movement == MovementType::WristFlick)
        triggerMovement (wristFlickInput, strength * strength * 0.6f, XoscGloveIds::WristFlick);
    else if (movement == MovementType::Slap)
        triggerMovement (slapInput, strength, XoscGloveIds::Slap);
}

void XoscGlove::triggerMovement (int input, float value, const juce::Identifier& movement)
{
    setInputValueAt (input, value);

    const juce::ScopedLock lock (movementListenerLock);
    for (int i = movementListeners.size(); --i >= 0;)
        if (i < movementListeners.size())
            movementListeners.getUnchecked (i)->movementTriggered (movement);
}

void XoscGlove::addListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    const juce::ScopedLock lock (movementListenerLock);
    movementListeners.addIfNotAlreadyThere (listener);
}

void XoscGlove::removeListener (Listener* listener)
{
    const juce::ScopedLock lock (movementListenerLock);
    movementListeners.removeFirstMatchingValue (listener);
}

//==============================================================================
void XoscGlove::setLed (uint32_t argb)
{
    board.setLedColour (argb);
    ledColour = argb;
}

void XoscGlove::sendOutput (const juce::Identifier& outputId, juce::var storedValue, float value)
{
    if (outputId == XoscGloveIds::LEDColourGradient)
    {
        juce::Colour colour1, colour2;
        float rangeStart = 0.0f, rangeEnd = 0.0f;
        DeviceOutputValue::decodeColourGradient (storedValue, colour1, colour2, rangeStart, rangeEnd);

        const float clamped =
            juce::jlimit (juce::jmin (rangeStart, rangeEnd), juce::jmax (rangeStart, rangeEnd), value);
        // An empty range has no gradient: it shows colour 1.
        const float t = rangeStart == rangeEnd ? 1.0f : (clamped - rangeEnd) / (rangeStart - rangeEnd);
        setLed (colour2.interpolatedWith (colour1, t).getARGB());
    }
    else if (outputId == XoscGloveIds::LEDColour)
    {
        setLed ((uint32_t) storedValue.toString().getHexValue32());
    }
    else if (outputId == XoscGloveIds::VibrationMotor)
    {
        pulseTimer.setPulseCount ((int) storedValue + 1);
    }
    else if (outputId == XoscGloveIds::SetForwards)
    {
        setForwards();
    }
}

int XoscGlove::toggleFlexCalibration()
{
    flexCalibration.start();
    const int state = flexCalibration.getCalibrationState();

    if (state == RangeCalibration::finished)
        setProperty (XoscGloveIds::CalibrationParameters, flexCalibration.getState());

    return state;
}

void XoscGlove::importPresetDevice (const juce::ValueTree& presetDevice)
{
    for (int i = 0; i < numPostures; ++i)
        setProperty (XoscGloveIds::postureName (i), presetDevice.getProperty (XoscGloveIds::postureName (i)));

    setProperty (XoscGloveIds::PostureTrainingSet, presetDevice.getProperty (XoscGloveIds::PostureTrainingSet));
    rebuildFromTree();
}

void XoscGlove::storePostureTrainingSet (PostureClassifier*, const juce::String& text)
{
    setProperty (XoscGloveIds::PostureTrainingSet, text);
}

juce::Value XoscGlove::getPostureNameValue (PostureClassifier*, int index)
{
    return getTree().getPropertyAsValue (XoscGloveIds::postureName (index), nullptr);
}

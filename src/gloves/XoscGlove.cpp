/*
 * Turns the messages of an x-OSC board into the glove's input values, and its feedback outputs
 * into LED and pulse commands. Bend values and the button arrive straight from the board; serial
 * bytes go through the decoder, which calls back with rotations and sensor readings, and the
 * orientation processor then reports directions and movements. Settings live in the device's
 * property tree, and valueTreePropertyChanged copies ports and button behaviour into atomics for
 * use on other threads. A connection starts in reconnect with state 3, becomes 1 when the first
 * bend or rotation data arrives, and 0 when the attempt fails.
 */
#include "gloves/XoscGlove.h"
#include "core/IconIndex.h"
#include "devices/DeviceFamily.h"

#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "devices/ThreadJobs.h"
#include "gloves/DeviceOutputValue.h"
#include "gloves/GloveMotion.h"
#include "gloves/XoscGloveIds.h"

#include <cmath>

namespace
{
constexpr uint32_t defaultLedColour = 0xff25cdbd;
constexpr uint32_t defaultGradientEnd = 0xffea299a;

// 4.1 - 3.4 as the board's single-precision arithmetic gives it.
constexpr float batteryRange = 0.6999998f;
constexpr float batteryEmpty = 3.4f;

// A node without a Hand property counts as hand 0, which gets the left ports.
int handOf (const juce::ValueTree& node)
{
    return (int) node.getProperty (XoscGloveIds::Hand, 0);
}
} // namespace

XoscGlove::XoscGlove (const juce::ValueTree& deviceState)
    : Device (XoscGloveIds::deviceType, "Orbek Veltro")
{
    // Sized here because Array::set past the end appends: the receive thread can then overwrite
    // entries without allocating, and getUnchecked stays in range.
    bendValues.resize (numFlexSensors);

    // Read from the passed node because setTree has not run yet, and the axis mode and default
    // ports depend on the hand.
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

    // Comes last because rebuildFromTree reads the properties added above and indexes the declared
    // posture inputs.
    setTree (deviceState);
}

XoscGlove::~XoscGlove()
{
    // Nothing may call in from the receive or pulse threads while members go.
    board.removeListener (this);
    // After this, pulseOutput does nothing, so the pulse thread can finish harmlessly until it is
    // stopped on the next line.
    board.disconnect();
    pulseTimer.stop();
    decoder.removeListener (this);
    orientationProcessor.removeListener (this);
}

const DeviceFamily& XoscGlove::getFamily()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid.
    static const DeviceFamily description = []
    {
        DeviceFamily family;
        family.type = XoscGloveIds::deviceType;
        family.listName = "Orbek Glove (veltro)";
        family.make = DeviceFamily::factoryOf<XoscGlove>();
        family.kinds = {{1, 0, "Veltro (Left)", Icons::xoscGlove}, {2, 1, "Veltro (Right)", Icons::xoscGloveOtherHand}};
        family.convertItem = 3;
        family.convertName = "Orbek Glove Veltro";
        return family;
    }();
    return description;
}

void XoscGlove::registerDeviceType()
{
    DeviceFamilies::registerFactory (getFamily());
}

juce::StringArray XoscGlove::getDefaultPostureNames()
{
    return GloveMotion::defaultPostureNames();
}

void XoscGlove::declareInputsAndOutputs()
{
    GloveMotion::declareInputs (*this, false);
    // The Input enum relies on this declaration order: 3 angles, 9 postures, 6 directions, 3
    // movements, 2 button inputs, 8 flex, 1 average and 4 palm tilts make 36. The check compares
    // the count but not the order, and does so in debug builds.
    jassert (getNumInputs() == numInputs);

    // Stored as the hex text "ff25cdbd", which sendOutput parses back into a number.
    addOutput (XoscGloveIds::LEDColour, "LED Colour", juce::String::toHexString ((int) defaultLedColour));
    addOutput (XoscGloveIds::LEDColourGradient, "LED Colour Gradient",
               DeviceOutputValue::encodeColourGradient (juce::Colour (defaultLedColour),
                                                        juce::Colour (defaultGradientEnd), 1.0f, 127.0f));
    addOutput (XoscGloveIds::VibrationMotor, "Vibration Motor", 0);
    addOutput (XoscGloveIds::SetForwards, "Set Forwards", 0);
    giveOutputEditors();
}

//==============================================================================
void XoscGlove::rebuildFromTree()
{
    // Custom data keeps the typed address and ports. Otherwise the ports are overwritten from the
    // hand, and the address of whichever board answers is used.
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

    // Every listener of the node, this glove included, takes the current ports.
    auto node = getTree();
    // Setting a ValueTree property to an equal value raises no change, so the messages are sent by
    // hand. They make valueTreePropertyChanged fill the port atomics that reconnect passes to the
    // board.
    node.sendPropertyChangeMessage (XoscGloveIds::SendPort);
    node.sendPropertyChangeMessage (XoscGloveIds::ReceivePort);

    buttonBehaviour = (int) getProperty (XoscGloveIds::PredefinedButtonBehaviour);
    postureClassifier.loadTrainingSet (getProperty (XoscGloveIds::PostureTrainingSet).toString());

    const auto calibration = getProperty (XoscGloveIds::CalibrationParameters).toString();
    // Without stored text the calibration in use stays as it is.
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
    // Tree listeners also hear of changes in child nodes, which are not this glove's settings.
    if (changedTree != getTree())
        return;

    // A new port is just recorded here; an open link keeps its old one until the next reconnect.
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
        // Must come before reconnect. Setting the ports re-enters this method and updates the
        // atomics, so a change to hand 1 searches on 9222 and 8222 instead of the previous hand's
        // ports.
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

//==============================================================================
void XoscGlove::reconnect()
{
    // Both are set before setPorts starts the search; set afterwards, they could overwrite an
    // early result and leave the state at 3.
    connectionState = 3;
    connecting = true;
    board.setPorts (sendPort, receivePort);
}

void XoscGlove::disconnect()
{
    // Cleared first so that a packet still in flight does not report a connection. The search is
    // cancelled too, since a late reply could otherwise open the link again.
    connecting = false;
    board.getLocator().cancel();
    board.disconnect();
}

void XoscGlove::markConnected()
{
    // Runs for each bend and rotation packet, but the exchange lets just the first one after
    // reconnect post a job. The state is a juce::Value that the interface may watch, so it is
    // changed on the message thread.
    if (connecting.exchange (false))
        GloveMotion::postToMessageThread (*this, [] (XoscGlove& glove) { glove.connectionState = 1; });
}

void XoscGlove::connectionAttemptFailed (Xosc*)
{
    connecting = false;
    connectionState = 0;
    sendConnectionAttemptFailed();
}

void XoscGlove::boardAddressFound (Xosc*, const juce::String& host)
{
    // Success does not set state 1 here: that waits for data to arrive in markConnected.
    setProperty (XoscGloveIds::IPAddress, host);

    // The board answered but could not be reached (no usable address, port
    // taken): say so instead of staying "connecting" for ever.
    if (!board.isConnected())
        connectionAttemptFailed (&board);
}

void XoscGlove::batteryReceived (Xosc*, float voltage)
{
    // Maps 3.4 V to 0 and about 4.1 V to 1: 3.75 V gives about 0.5, while 3.2 V is clamped to 0
    // and 4.2 V to 1.
    const float level = juce::jlimit (0.0f, 1.0f, (voltage - batteryEmpty) / batteryRange);
    // The job takes the value when it runs, not when it is posted, so it reports the latest level.
    if (batteryLevels.put (level))
        GloveMotion::postToMessageThread (
            *this,
            [] (XoscGlove& glove) { glove.sendStatus (DeviceIds::BatteryPercentage, glove.batteryLevels.take()); });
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

    // Sensor 0 reads values[4] and sensor 7 reads values[11].
    for (int i = 0; i < numFlexSensors; ++i)
        bendValues.set (i, values[firstBendAnalogueInput + i]);

    processFlex();
    rateIndicator.countEvent (0);
    ++packetCounts[0]; // counted once handled, so a reader of the count sees the packet's values
}

void XoscGlove::processFlex()
{
    const int posture = GloveMotion::processFlex (*this, postureClassifier, flexCalibration, bendValues, firstFlexInput,
                                                  firstPostureInput);

    // Copied after the call, so the getters show what processFlex left in bendValues.
    for (int i = 0; i < numFlexSensors; ++i)
        flexValues[(size_t) i] = bendValues.getUnchecked (i);

    // The nothingNew marker is not stored, so getCurrentPosture keeps the last result.
    if (posture != PostureClassifier::nothingNew)
        currentPosture = posture;
}

void XoscGlove::digitalInputsReceived (Xosc*, const bool states[Xosc::maxInputs], int numStates)
{
    // A message that does not carry the button's state says nothing about it.
    if (numStates <= buttonDigitalInput)
        return;

    // The input is low while the button is held, so a false state means pressed.
    const int pressed = states[buttonDigitalInput] ? 0 : 1;
    // Repeated states stop here, so holding the button triggers its behaviour once. The stored
    // state starts at 0, so a first message with the button up changes nothing.
    if (buttonDown.exchange (pressed) == pressed)
        return;

    if (pressed == 1)
    {
        // Behaviour 1 resets the forward direction and 2 also pulses both motors once; other
        // values just set the inputs. Releasing the button runs no behaviour.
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
    // Despite the name this is a half turn about y, with determinant +1, so the product remains a
    // proper rotation.
    mirror.set (-1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, -1.0f);
    Matrix3 corrected;
    Matrix3::multiply (corrected, sensor, mirror);

    Matrix3 reference;
    {
        // setForwards can run on another thread. Working from a copy keeps the reference
        // consistent during the multiplication and the lock short.
        const juce::SpinLock::ScopedLockType lock (orientationLock);
        orientation = corrected;
        reference = forwardReference;
    }

    Matrix3 m;
    Matrix3::multiply (m, reference, corrected);

    const auto angles = GloveMotion::anglesOf (m);
    const float newPitch = angles.pitch, newRoll = angles.roll, newYaw = angles.yaw;

    // Direction and movement callbacks arrive from here on this thread, before the new angles are
    // set below.
    orientationProcessor.updateDirection (m);

    setInputValueAt (pitchInput, newPitch);
    setInputValueAt (rollInput, newRoll);
    setInputValueAt (yawInput, newYaw);
    pitch = newPitch;
    roll = newRoll;
    yaw = newYaw;

    // The four tilt inputs are rewritten just when the tilt changes. The stored value starts at
    // -1, so the first tilt of 0 to 3 gets through.
    const int tilt = GloveMotion::palmTiltOf (newRoll);
    if (palmTilt.exchange (tilt) != tilt)
        GloveMotion::setOneOf (*this, firstPalmTiltInput, GloveMotion::numPalmTilts, tilt);

    rateIndicator.countEvent (1);
    ++packetCounts[1];
}

void XoscGlove::sensorsReceived (xBIMUDecoder*, const float values[9])
{
    // These readings go on as received, without the mirror or the forward reference.
    orientationProcessor.processGyroscope (values);
}

void XoscGlove::setForwards()
{
    const juce::SpinLock::ScopedLockType lock (orientationLock);
    // The inputs show the new forward direction from the next quaternion on.
    forwardReference = GloveMotion::forwardReferenceFor (orientation);
}

//==============================================================================
void XoscGlove::directionChanged (OrientationProcessor*, int direction)
{
    GloveMotion::setOneOf (*this, firstDirectionInput, HandDirection::numDirections, direction);

    currentDirection = direction;
}

void XoscGlove::movementDetected (OrientationProcessor*, int movement, float strength)
{
    // Drum hits and slaps pass their strength unchanged. A wrist flick is squared and scaled, so
    // 0.5 becomes 0.15 and 1 becomes 0.6. Other movement kinds are ignored.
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
    // The lock is re-entrant, so a listener may remove listeners during its callback. Going
    // backwards and checking the size again keeps the index valid: if the call at index 2 of 3
    // removes two entries, index 1 is skipped and index 0 still runs.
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
    // Waits while another thread is calling the listeners, so once this returns that thread will
    // not call the removed one.
    const juce::ScopedLock lock (movementListenerLock);
    movementListeners.removeFirstMatchingValue (listener);
}

//==============================================================================
void XoscGlove::setLed (uint32_t argb)
{
    board.setLedColour (argb);
    // Recorded even when the board is not connected and nothing was sent, so getLedColour gives
    // the last colour asked for.
    ledColour = argb;
}

void XoscGlove::sendOutput (const juce::Identifier& outputId, juce::var storedValue, float value)
{
    ZARVIN_ASSERT_DEVICE_THREAD;
    if (outputId == XoscGloveIds::LEDColourGradient)
    {
        setLed (DeviceOutputValue::colourOfGradient (storedValue, value).getARGB());
    }
    else if (outputId == XoscGloveIds::LEDColour)
    {
        setLed ((uint32_t) storedValue.toString().getHexValue32());
    }
    else if (outputId == XoscGloveIds::VibrationMotor)
    {
        // The stored value counts from zero: the default 0 asks for 1 pulse, and 2 asks for 3.
        pulseTimer.setPulseCount ((int) storedValue + 1);
    }
    else if (outputId == XoscGloveIds::SetForwards)
    {
        setForwards();
    }
}

int XoscGlove::toggleFlexCalibration()
{
    // The same call begins and ends a calibration; the state read afterwards tells which happened.
    // Just a finished one is stored, for rebuildFromTree to restore.
    flexCalibration.start();
    const int state = flexCalibration.getCalibrationState();

    if (state == RangeCalibration::finished)
        setProperty (XoscGloveIds::CalibrationParameters, flexCalibration.getState());

    return state;
}

void XoscGlove::importPresetDevice (const juce::ValueTree& presetDevice)
{
    // Takes over posture names and training data; the glove's hand and calibration stay its own. A
    // property absent from the preset comes through as a void value.
    for (int i = 0; i < numPostures; ++i)
        setProperty (XoscGloveIds::postureName (i), presetDevice.getProperty (XoscGloveIds::postureName (i)));

    setProperty (XoscGloveIds::PostureTrainingSet, presetDevice.getProperty (XoscGloveIds::PostureTrainingSet));
    // Needed because valueTreePropertyChanged does not handle the training set: this is what loads
    // it into the classifier.
    rebuildFromTree();
}

void XoscGlove::storePostureTrainingSet (PostureClassifier*, const juce::String& text)
{
    setProperty (XoscGloveIds::PostureTrainingSet, text);
}

juce::Value XoscGlove::getPostureNameValue (PostureClassifier*, int index)
{
    // The Value is bound to the property, so editing it also updates the input's description
    // through valueTreePropertyChanged. The null argument means no undo history.
    return getTree().getPropertyAsValue (XoscGloveIds::postureName (index), nullptr);
}

/*
 * Turns the OSC messages of one chosen phone into device inputs and sends vibration, colour and
 * forward direction back to it. The chosen id lives in the device's tree; timerCallback fills it
 * with the first phone found when it is empty, and the property handler copies it into the fields
 * the other methods use. phoneMessageReceived drops messages from other phones, then scales each
 * value and writes it to an input by its fixed index. Outputs arrive on the device thread and are
 * posted to the message thread, where the phone id is read.
 */
#include "inputdevices/PhoneController.h"
#include "core/IconIndex.h"
#include "devices/DeviceFamily.h"
#include "devices/ThreadJobs.h"

#include "core/InputType.h"
#include "devices/DeviceManager.h"
#include "inputdevices/PhoneIds.h"

#include <cmath>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;
constexpr double twoPi = juce::MathConstants<double>::twoPi;
constexpr float gyroscopeScale = 15.0f;

enum class Axis
{
    x,
    y,
    z
};

/** The value argument at n, read as a float: nothing when it is not a finite number. */
bool finiteFloat (const OscMessage& message, size_t n, float& value)
{
    // The value is overwritten even when the result is false, so callers use it only after a true
    // result.
    value = message.arguments[n].getFloat();
    return std::isfinite (value);
}
} // namespace

const juce::StringArray PhoneController::vibrationChoices{"A", "B", "C"};

PhoneController::PhoneController (const juce::ValueTree& deviceNode)
    : Device (PhoneIds::deviceType, "Vekta")
{
    // Both streams are added before the analyser starts, and phoneMessageReceived uses the
    // pointers unchecked, so they must be set before the device starts listening.
    orientationStream = connectionAnalyser.addStream ("Orientation", expectedStreamRate);
    gyroscopeStream = connectionAnalyser.addStream ("Gyroscope", expectedStreamRate);
    connectionAnalyser.start();

    addProperty (PhoneIds::ConnectedPhoneName, juce::String());
    addProperty (PhoneIds::ConnectedPhoneDeviceId, juce::String());

    createInputsAndOutputs();
    setTree (deviceNode);

    // Last: phone messages may arrive as soon as the discoverer knows the device.
    if (auto* discoverer = PhoneDiscoverer::getInstance())
    {
        discoverer->addListener (this);
        discoverer->addChangeListener (this);
    }
}

PhoneController::~PhoneController()
{
    // The discoverer may have gone first at shut-down: it is looked up, never kept.
    if (auto* discoverer = PhoneDiscoverer::getInstanceWithoutCreating())
    {
        discoverer->removeChangeListener (this);
        discoverer->removeListener (this);
    }

    // Comes after the change listener is removed, because changeListenerCallback can start the
    // timer again.
    stopTimer();
}

const DeviceFamily& PhoneController::getFamily()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const DeviceFamily description = []
    {
        DeviceFamily family;
        family.type = PhoneIds::deviceType;
        family.listName = "Vekta";
        family.make = DeviceFamily::factoryOf<PhoneController>();
        family.kinds = {{5, -1, "Vekta", Icons::phoneInspector}};
        return family;
    }();
    return description;
}

void PhoneController::registerDeviceType()
{
    DeviceFamilies::registerFactory (getFamily());
}

// The order of the addInput calls is the index order that phoneMessageReceived and
// processGyroscope write to. Moving or inserting an input here without changing the index
// constants would send values to the wrong input; the assertion at the end checks only the total,
// not the order.
void PhoneController::createInputsAndOutputs()
{
    const auto movement = toInt (InputType::movement);
    const auto event = toInt (InputType::event);
    const auto qualifier = toInt (InputType::qualifier);

    const int orientation = addInputSet ("Orientation");
    const int drumHits = addInputSet ("Drum Hits");
    const int pads = addInputSet ("Pads");
    const int postures = addInputSet ("Postures");
    const int sliders = addInputSet ("Sliders");
    const int buttons = addInputSet ("Buttons");

    addInput ("Pitch", {}, movement, orientation);
    addInput ("Roll", {}, movement, orientation);
    addInput ("Yaw", {}, movement, orientation);

    addInput ("DrumHitLeft", "Drum Side (Left)", event, drumHits);
    addInput ("DrumHitRight", "Drum Side (Right)", event, drumHits);
    addInput ("WristFlickLeft", "Flick (Left)", event, drumHits);
    addInput ("WristFlickRight", "Flick (Right)", event, drumHits);
    addInput ("Slap", "Drum Flat", event, drumHits);

    // Names count from 1 while the phone's messages count from 0: index 0 in "/pad" sets "Pad1".
    // Postures, sliders and buttons work the same way.
    for (int i = 1; i <= numPads; ++i)
        addInput ("Pad" + juce::String (i), "Pad " + juce::String (i), qualifier, pads);

    addInput ("Swipe X", "Swipe X", movement, postures);
    addInput ("Swipe Y", "Swipe Y", movement, postures);

    for (int i = 1; i <= numPostures; ++i)
        addInput ("Posture" + juce::String (i), "Posture " + juce::String (i), qualifier, postures);

    for (int i = 1; i <= numSliders; ++i)
        addInput ("Slider" + juce::String (i), "Slider " + juce::String (i), movement, sliders);

    for (int i = 1; i <= numButtons; ++i)
        addInput ("Button" + juce::String (i), "Button " + juce::String (i), qualifier, buttons);

    jassert (getNumInputs() == numPhoneInputs);

    addOutput (PhoneIds::Vibrate, "Vibration", 0);
    // The colour is hexadecimal text in the order alpha, red, green, blue, which sendOutput
    // parses: here alpha ff, red ff, green c0, blue cb.
    addOutput (PhoneIds::FeedbackColour, "Colour", "ffffc0cb");
    addOutput (PhoneIds::SetForwards, "Set Forwards", 0);
    giveOutputEditors();
}

//==============================================================================
void PhoneController::rebuildFromTree()
{
    storeDeviceId (getProperty (PhoneIds::ConnectedPhoneDeviceId).toString());

    // Only a device without a phone starts searching. A stored id is taken as connected at once,
    // whether or not the phone has been heard yet.
    if (deviceId.isEmpty())
        startTimer (searchIntervalMs);

    updateConnectionState();
}

void PhoneController::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property)
{
    if (changedTree != getTree() || property != PhoneIds::ConnectedPhoneDeviceId)
        return;

    // An id picked by timerCallback reaches deviceId through here, since that method sets only the
    // property.
    storeDeviceId (getProperty (PhoneIds::ConnectedPhoneDeviceId).toString());
    updateConnectionState();
}

void PhoneController::prepareTreeForPreset (juce::ValueTree& copy)
{
    // The copy carries no phone, so a device built from it starts with an empty id and searches
    // for one.
    copy.setProperty (PhoneIds::ConnectedPhoneName, juce::String(), nullptr);
    copy.setProperty (PhoneIds::ConnectedPhoneDeviceId, juce::String(), nullptr);
}

void PhoneController::storeDeviceId (const juce::String& newDeviceId)
{
    // The id is held twice: deviceId is used on the message thread without a lock, while
    // deviceIdBytes is compared with incoming messages under deviceIdLock. Both must change
    // together, so set them only through this method.
    deviceId = newDeviceId;
    const std::lock_guard<std::mutex> lock (deviceIdLock);
    deviceIdBytes = newDeviceId.toStdString();
}

juce::String PhoneController::getConnectedPhoneDeviceId() const
{
    return deviceId;
}

void PhoneController::updateConnectionState()
{
    JUCE_ASSERT_MESSAGE_THREAD;
    connectionState = deviceId.isNotEmpty() ? 1 : 0;
}

//==============================================================================
void PhoneController::timerCallback()
{
    auto* discoverer = PhoneDiscoverer::getInstanceWithoutCreating();

    // The timer keeps running, so the search is tried again at the next interval.
    if (discoverer == nullptr || discoverer->getNumPhones() == 0)
        return;

    if (deviceId.isEmpty())
    {
        const auto phone = discoverer->getPhones().getFirst();
        // No undo manager is passed, so the automatic choice does not become an undo step. The id
        // is written before the name, so a listener told of the new id still finds the old name.
        getTree().setProperty (PhoneIds::ConnectedPhoneDeviceId, phone.deviceId, nullptr);
        getTree().setProperty (PhoneIds::ConnectedPhoneName, phone.name, nullptr);
        stopTimer();
        sendChangeMessage();
    }
    else if (discoverer->isPhoneHeard (deviceId))
    {
        stopTimer();
        updateConnectionState();
        sendChangeMessage();
    }
}

void PhoneController::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* discoverer = PhoneDiscoverer::getInstanceWithoutCreating();

    // The null test matters: with no discoverer, a null source would otherwise compare equal and
    // the code below would use a null pointer.
    if (source == nullptr || source != discoverer)
        return;

    if (deviceId.isEmpty())
    {
        // Starting a running timer begins its interval anew, so frequent notices could keep
        // putting off the search.
        if (!isTimerRunning())
            startTimer (searchIntervalMs);
    }
    else if (!discoverer->isPhoneHeard (deviceId))
    {
        // A phone that only stopped answering discovery still streams: it stays connected.
        connectionState = 0;
        sendChangeMessage();
        startTimer (searchIntervalMs);
    }
}

//==============================================================================
void PhoneController::setForwards()
{
    JUCE_ASSERT_MESSAGE_THREAD;
    // The latest raw yaw becomes the centre: yawValue gives 0.5 for it. The yaw input itself
    // changes only with the next "/yaw" message.
    forwardYaw = rawYaw.load();

    if (auto* discoverer = PhoneDiscoverer::getInstanceWithoutCreating())
        discoverer->sendSetForwards (deviceId, forwardYaw.load());
}

void PhoneController::sendOutput (const juce::Identifier& outputId, juce::var storedValue, float)
{
    ZARVIN_ASSERT_DEVICE_THREAD;
    // Sends leave from the message thread, with the phone chosen by then.
    const std::weak_ptr<Device> weak = weak_from_this();
    // The action runs only if the device still exists by then. Each caller captures its converted
    // value by copy and reads deviceId inside the action, on the message thread, which is why no
    // lock is needed there.
    const auto post = [weak] (auto action)
    {
        ThreadJobs::postToMessageThread (
            [weak, action]
            {
                if (auto device = weak.lock())
                    action (static_cast<PhoneController&> (*device));
            });
    };

    if (outputId == PhoneIds::Vibrate)
    {
        const int pattern = (int) storedValue;
        post (
            [pattern] (PhoneController& phone)
            {
                if (auto* discoverer = PhoneDiscoverer::getInstanceWithoutCreating())
                    discoverer->sendVibrate (phone.deviceId, pattern);
            });
    }
    else if (outputId == PhoneIds::FeedbackColour)
    {
        const juce::Colour colour ((juce::uint32) storedValue.toString().getHexValue32());
        post (
            [colour] (PhoneController& phone)
            {
                if (auto* discoverer = PhoneDiscoverer::getInstanceWithoutCreating())
                    discoverer->sendColour (phone.deviceId, colour);
            });
    }
    else if (outputId == PhoneIds::SetForwards)
    {
        post ([] (PhoneController& phone) { phone.setForwards(); });
    }
}

//==============================================================================
float PhoneController::tiltValue (float angle) noexcept
{
    // Maps radians from -pi/2..pi/2 to 0..1: level gives 0.5, pi/4 gives 0.75, and anything
    // steeper is held at the end of the range.
    const auto x = (float) (((double) angle / (pi / 2.0) + 1.0) * 0.5);
    return x < 0.0f ? 0.0f : juce::jmin (x, 1.0f);
}

float PhoneController::yawValue (float raw, float forward) noexcept
{
    float d = raw - forward;

    // Two finite floats can still differ by more than a float holds; the centre is returned then.
    if (!std::isfinite (d))
        return 0.5f;

    // A phone may send any number: far-off turns are brought near first, so
    // that the steps below end after a few rounds.
    if (std::abs (d) > 16.0 * pi)
        d = (float) std::fmod ((double) d, twoPi);

    // The two loops bring the turn into -pi (excluded) to pi, the shorter way round. Raw 3 with
    // forward -3 gives 6, which becomes about -0.283 and ends as 0.545, close to the centre
    // instead of far from it.
    while (d > pi)
        d = (float) ((double) d - twoPi);

    while (d <= -pi)
        d = (float) ((double) d + twoPi);

    const auto x = (float) (((double) d + pi) / twoPi);
    // The direction is inverted: a turn of +pi/2 gives 0.25 and one of -pi/2 gives 0.75.
    return 1.0f - (x < 0.0f ? 0.0f : juce::jmin (x, 1.0f));
}

float PhoneController::peakStrength (float peak) noexcept
{
    // Equals 1 - e^(-0.003 * peak), a curve that rises fast and then flattens towards 1: a peak of
    // 231 gives about 0.5, 1000 gives 0.95 and 2000 gives 0.998.
    return 1.0f - 1.0f / std::exp (peak / 2000.0f * 6.0f);
}

bool PhoneController::hasChosenPhone (const OscMessage& message)
{
    const auto& first = message.arguments[0];
    const std::lock_guard<std::mutex> lock (deviceIdLock);

    // With no phone chosen nothing matches, so no message reaches the inputs.
    if (deviceIdBytes.empty())
        return false;

    // An id sent as another argument type is compared by its printed text. The caller has already
    // made sure that a first argument exists.
    return first.isString() ? first.getString() == deviceIdBytes : first.print() == deviceIdBytes;
}

void PhoneController::processGyroscope (int axis, float rate) noexcept
{
    // Per axis: the detectors and the inputs they set (the negative turn first).
    struct Detection
    {
        int detector;
        float sign;
        int input;
    };
    // Rows are the x, y and z axes. Each detector number belongs to one direction of one axis, so
    // no detector is fed from two sources. The x axis has only one detection; its second entry,
    // with detector -1, is a filler that the loop skips.
    static constexpr Detection detections[3][2] = {{{4, -1.0f, drumHitLeftInput + 4}, {-1, 0.0f, -1}},
                                                   {{2, -1.0f, drumHitLeftInput + 2}, {3, 1.0f, drumHitLeftInput + 3}},
                                                   {{0, -1.0f, drumHitLeftInput}, {1, 1.0f, drumHitLeftInput + 1}}};

    for (const auto& detection : detections[axis])
    {
        if (detection.detector < 0)
            continue;

        // The sign makes the wanted direction positive for its detector: a z rate of -10 gives 150
        // to detector 0 and -150 to detector 1.
        const auto sample = (float) ((double) detection.sign * gyroscopeScale * (double) rate);
        const float peak = detectors[(size_t) detection.detector].process (sample);

        // A result of zero means there is no hit to report for this sample, and the input is left
        // alone.
        if (peak != 0.0f)
            setInputValueAt (detection.input, peakStrength (peak));
    }
}

void PhoneController::phoneMessageReceived (const OscMessage& message)
{
    // Argument 0 is the phone's id, argument 1 may be a time tag used as sequence number, and the
    // values start at argument 2. The size test comes first because hasChosenPhone reads argument
    // 0 unchecked.
    if (message.arguments.size() < 3 || !hasChosenPhone (message))
        return;

    if (message.arguments[1].isTimeTag())
        connectionAnalyser.addSequenceNumber (message.arguments[1].getTimeTag());

    const auto& address = message.address;
    const auto count = message.arguments.size();
    float value = 0.0f;

    // The argument count picks the group of addresses: three for a single value, four for an index
    // with a value. A known address with the wrong count changes no input.
    if (count == 3)
    {
        if (address == "/pitch")
        {
            // Of the three orientation addresses only "/pitch" is counted, here and in the stream,
            // even when its value is not finite.
            rateIndicator.countEvent (0);

            if (finiteFloat (message, 2, value))
                setInputValueAt (pitchInput, tiltValue (value));

            orientationStream->packetReceived();
        }
        else if (address == "/roll")
        {
            if (finiteFloat (message, 2, value))
                setInputValueAt (rollInput, tiltValue (value));
        }
        else if (address == "/yaw")
        {
            if (finiteFloat (message, 2, value))
            {
                // Kept unscaled because setForwards takes it as the new forward direction.
                rawYaw = value;
                setInputValueAt (yawInput, yawValue (value, forwardYaw.load()));
            }
        }
        else if (address == "/gyroX" || address == "/gyroY" || address == "/gyroZ")
        {
            // The last letter gives the row in the detection table: 'X' is 0, 'Y' is 1 and 'Z' is
            // 2. The address test above keeps the result in that range.
            const int axis = address[5] - 'X';

            if (finiteFloat (message, 2, value))
                processGyroscope (axis, value);

            if (axis == 0)
                gyroscopeStream->packetReceived();
        }
        else if (address == "/posture")
        {
            // As an unsigned number a negative index becomes very large, so the single upper-bound
            // test below rejects it too; -1 turns into 4294967295.
            const auto index = (uint32_t) message.arguments[2].getInt();

            // Every posture is cleared before one is set, so at most one ends up on. An index out
            // of range leaves them all off.
            for (int i = 0; i < numPostures; ++i)
                setInputValueAt (firstPostureInput + i, 0);

            if (index < (uint32_t) numPostures)
                setInputValueAt (firstPostureInput + (int) index, 1);
        }
        else if (address == "/postureDisplacementX" || address == "/postureDisplacementY")
        {
            if (finiteFloat (message, 2, value))
                setInputValueAt (address.back() == 'X' ? swipeXInput : swipeYInput, value);
        }
    }
    else if (count == 4)
    {
        const auto index = (uint32_t) message.arguments[2].getInt();
        // Only exactly 1 counts as pressed; 0.5 gives 0. Sliders ignore this state and read the
        // same argument again as a number.
        const int state = message.arguments[3].getFloat() == 1.0f ? 1 : 0;

        if (address == "/pad")
        {
            if (index < (uint32_t) numPads)
                setInputValueAt (firstPadInput + (int) index, state);
        }
        else if (address == "/button")
        {
            if (index < (uint32_t) numButtons)
                setInputValueAt (firstButtonInput + (int) index, state);
        }
        else if (address == "/slider")
        {
            // Sliders are counted on their own channel, 1, before the index and value are checked.
            rateIndicator.countEvent (1);

            if (index < (uint32_t) numSliders && finiteFloat (message, 3, value))
                setInputValueAt (firstSliderInput + (int) index, value);
        }
    }
}

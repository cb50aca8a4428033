/*
 * Turns the readings of one chosen micro:bit board into orientation, direction, button, drum hit
 * and pin inputs. Motion, button and pin readings carry a board id and are dropped unless isChosen
 * matches it. When the tree names no board, a timer waits for a connected one and stores its id.
 * That id is shared between the tree handlers and the reading handlers under a spin lock, while
 * connection events end in updateConnectionState on the message thread.
 */
#include "inputdevices/Microbit.h"
#include "devices/DeviceFamily.h"
#include "devices/ThreadJobs.h"

#include "core/InputType.h"
#include "devices/DeviceManager.h"
#include "inputdevices/MicrobitIds.h"

#include <cmath>

// Splits pitch into three bands with gaps between them. In a gap, at 0.33 for example, the result
// is -1 and accelerometerReceived leaves the direction inputs alone, so a hand held near a border
// does not make them flicker. Values outside 0 to 1 also give -1.
int getMicrobitDirectionBand (float pitch) noexcept
{
    if (pitch >= 0.0f && pitch < 0.28333333f)
        return 0;

    if (pitch >= 0.38333336f && pitch < 0.6166667f)
        return 1;

    // This border is a double; the others are floats.
    if ((double) pitch >= 0.7166666872799397 && pitch <= 1.0f)
        return 2;

    return -1;
}

Microbit::Microbit (const juce::ValueTree& state)
    : Device (MicrobitIds::deviceType, "Microbit")
    , manager (MicrobitManager::getInstance())
{
    addProperty (MicrobitIds::ConnectedMicrobitId, juce::String());
    addProperty (MicrobitIds::MicrobitModel, 1);
    addProperty (MicrobitIds::Colour, "ffcc06c4");

    createInputs();
    addOutput (MicrobitIds::SetForwards, "Set Forwards", 0);
    giveOutputEditors();

    setTree (state);

    // These streams measure how often packets arrive: accelerometer readings count for the first,
    // headings for the second.
    orientationStream = connectionAnalyser.addStream ("Orientation", expectedRate);
    magnetometerStream = connectionAnalyser.addStream ("Magnetometer", expectedRate);
    connectionAnalyser.start();
}

Microbit::~Microbit()
{
    // Stops the timer while the object is still whole, so that no callback meets members already
    // destroyed.
    stopTimer();
}

const DeviceFamily& Microbit::getFamily()
{
    static const DeviceFamily description = []
    {
        DeviceFamily family;
        family.type = MicrobitIds::deviceType;
        family.listName = "Microbit";
        family.make = DeviceFamily::factoryOf<Microbit>();
        family.kinds = {DeviceFamily::Kind{10}};
        return family;
    }();
    return description;
}

void Microbit::registerDeviceType()
{
    DeviceFamilies::registerFactory (getFamily());
}

void Microbit::createInputs()
{
    const auto movement = toInt (InputType::movement);
    const auto qualifier = toInt (InputType::qualifier);
    const auto event = toInt (InputType::event);

    const int orientation = addInputSet ("Orientation");
    const int buttons = addInputSet ("Buttons");
    const int drumHits = addInputSet ("Drum Hits");
    const int direction = addInputSet ("Direction");
    const int pins = addInputSet ("Pins (Digital)");

    addInput (MicrobitIds::Pitch, {}, movement, orientation);
    addInput (MicrobitIds::Roll, {}, movement, orientation);
    addInput (MicrobitIds::Yaw, {}, movement, orientation);
    addInput (MicrobitIds::ButtonA, "Button A", qualifier, buttons);
    addInput (MicrobitIds::ButtonB, "Button B", qualifier, buttons);
    addInput (MicrobitIds::ButtonALongPress, "Button A Long Press", event, buttons);
    addInput (MicrobitIds::ButtonBLongPress, "Button B Long Press", event, buttons);
    addInput (MicrobitIds::DrumHit, "Drum Hit", event, drumHits);
    addInput (MicrobitIds::Down, "Down", qualifier, direction);
    addInput (MicrobitIds::Forwards, "Forwards", qualifier, direction);
    addInput (MicrobitIds::Up, "Up", qualifier, direction);
    addQualifierSetInput (MicrobitIds::CurrentDirection, "Current Direction");

    // The input's id comes from the slot and the pin number with its suffix goes only into the
    // description, so the label can change without touching stored mappings.
    for (int slot = 0; slot < MicrobitIds::numPinSlots; ++slot)
    {
        const int pin = MicrobitIds::pinOfSlot (slot);
        juce::String suffix;

        if (pin == 3 || pin == 4 || pin == 6 || pin == 7 || pin == 10)
            suffix = " [v1]";
        else if (pin == 5 || pin == 11)
            suffix = " [X]";
        else if (pin == 19 || pin == 20)
            suffix = " [v2]";

        addInput (MicrobitIds::pinInput (slot), "Digital Pin " + juce::String (pin) + suffix, qualifier, pins);
    }
}

//==============================================================================
void Microbit::rebuildFromTree()
{
    {
        // The text is converted before the lock is taken, to keep the time short in which a
        // reading handler may spin. The inner block frees the lock before updateConnectionState
        // takes it again; a juce::SpinLock is not re-entrant, so holding it there would hang.
        const auto id = getProperty (MicrobitIds::ConnectedMicrobitId).toString().toStdString();
        const juce::SpinLock::ScopedLockType lock (connectedIdLock);
        connectedId = id;
    }

    model = (int) getProperty (MicrobitIds::MicrobitModel);

    // Without a stored id the timer looks for a board; with one, only the connection state has to
    // be worked out.
    if (getProperty (MicrobitIds::ConnectedMicrobitId).toString().isEmpty())
        startTimer (autoSelectIntervalMs);
    else
        updateConnectionState();
}

void Microbit::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != getTree())
        return;

    if (property == MicrobitIds::ConnectedMicrobitId)
    {
        const auto id = getProperty (property).toString().toStdString();
        {
            const juce::SpinLock::ScopedLockType lock (connectedIdLock);
            connectedId = id;
        }
        updateConnectionState();
    }
    else if (property == MicrobitIds::MicrobitModel)
    {
        model = (int) getProperty (property);
    }
}

void Microbit::updateConnectionState()
{
    std::string id;
    {
        // Copies the id so that the manager is asked without the lock held.
        const juce::SpinLock::ScopedLockType lock (connectedIdLock);
        id = connectedId;
    }

    int state = notConnected;

    // Connected is tested before available, so a board that is both counts as connected. Without a
    // manager the state stays notConnected.
    if (manager != nullptr && manager->isConnected (id))
        state = connected;
    else if (manager != nullptr && manager->isAvailable (id))
        state = knownNotConnected;

    connectionState = state;
}

void Microbit::timerCallback()
{
    // A board chosen meanwhile (in the inspector) is kept: the search ends.
    if (getProperty (MicrobitIds::ConnectedMicrobitId).toString().isNotEmpty())
    {
        stopTimer();
        return;
    }

    // The timer keeps running, so the search goes on until a board is connected.
    if (manager == nullptr || manager->getNumConnectedMicrobits() == 0)
        return;

    // Takes the first board in the manager's list. Storing the id in the tree lets
    // valueTreePropertyChanged copy it to connectedId and update the state.
    setProperty (MicrobitIds::ConnectedMicrobitId, manager->getConnectedMicrobits()[0]);
    stopTimer();
    sendChangeMessage();
}

void Microbit::setForwards()
{
    // Makes the latest heading the zero point; headingReceived subtracts it, so yaw then settles
    // towards 0.5.
    forwardHeading = currentHeading.load();
}

bool Microbit::isReceivingOrientation() const
{
    return orientationStream != nullptr && orientationStream->getRate() > 0.0f;
}

void Microbit::sendOutput (const juce::Identifier& outputId, juce::var, float)
{
    // The value sent is ignored: sending 0 sets the forward heading too.
    if (outputId == MicrobitIds::SetForwards)
        setForwards();
}

//==============================================================================
bool Microbit::isChosen (const std::string& id) const noexcept
{
    // The message thread may replace the id while a reading is being compared, hence the lock.
    const juce::SpinLock::ScopedLockType lock (connectedIdLock);
    return id.size() == connectedId.size() && id.compare (connectedId) == 0;
}

float Microbit::smooth (float smoothed, float target) noexcept
{
    // Moves part of the way to the target on each call. A factor of 0.9, for example, would take
    // 0.5 to 0.55 for a target of 1. A larger factor is steadier but slower to follow.
    return smoothed * smoothing + target * (1.0f - smoothing);
}

void Microbit::updateConnectionStateOnMessageThread()
{
    // The state is a juce::Value that views listen to: it changes only on the message thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        updateConnectionState();
        return;
    }

    // The device may be gone by the time the job runs. The weak pointer does not keep it alive,
    // and a failed lock simply drops the update.
    ThreadJobs::postToMessageThread (
        [weak = weak_from_this()]
        {
            if (auto device = weak.lock())
                static_cast<Microbit&> (*device).updateConnectionState();
        });
}

void Microbit::microbitDiscovered (const std::string&)
{
    // The id is not needed: updateConnectionState asks the manager about the chosen board,
    // whichever board caused the event.
    updateConnectionStateOnMessageThread();
}

void Microbit::microbitConnected (const std::string&)
{
    updateConnectionStateOnMessageThread();
}

void Microbit::microbitDisconnected (const std::string&)
{
    updateConnectionStateOnMessageThread();
}

void Microbit::modelReceived (const std::string&, int newModel)
{
    model = newModel;
}

void Microbit::accelerometerReceived (const std::string& id, int x, int y, int z)
{
    if (!isChosen (id))
        return;

    orientationStream->packetReceived();

    const float fx = (float) x;
    // Only growth of x counts towards a drum hit: from 200 to 700 the rise is 500, and back to 600
    // it is 0.
    const float rise = juce::jmax (0.0f, fx - lastX);
    lastX = fx;
    lastY = (float) y;
    lastZ = (float) z;

    if (const float peak = drumHitDetector.process (rise); peak != 0.0f)
        setInputValueAt (drumHitInput, juce::jmin (1.0f, peak / fullStrengthRise));

    // Maps -1024 to 1024 onto 0 to 1, so 0 gives 0.5 and 512 gives 0.75; larger readings are held
    // at the ends before smoothing.
    rollSmoothed = smooth (rollSmoothed, (juce::jlimit (-1.0f, 1.0f, fx / 1024.0f) + 1.0f) * 0.5f);
    setInputValueAt (rollInput, rollSmoothed);

    pitchSmoothed = smooth (pitchSmoothed, (juce::jlimit (-1.0f, 1.0f, (float) y / 1024.0f) + 1.0f) * 0.5f);
    setInputValueAt (pitchInput, pitchSmoothed);

    // Uses the smoothed pitch, so a single jolt is less likely to change the direction.
    const int band = getMicrobitDirectionBand (pitchSmoothed);

    if (band >= 0)
    {
        setInputValueAt (downInput, band == 0 ? 1 : 0);
        setInputValueAt (forwardsInput, band == 1 ? 1 : 0);
        setInputValueAt (upInput, band == 2 ? 1 : 0);
        setInputValueAt (currentDirectionInput, band);
    }
}

void Microbit::buttonReceived (const std::string& id, int button, int state)
{
    if (!isChosen (id) || (button != 0 && button != 1))
        return;

    // State 2 is a long press and also counts as held: it sets the button to 1 and fires the long
    // press event as well.
    setInputValueAt (button == 0 ? buttonAInput : buttonBInput, state > 0 ? 1 : 0);

    if (state == 2)
        setInputValueAt (button == 0 ? buttonALongPressInput : buttonBLongPressInput, 1);
}

void Microbit::pinReceived (const std::string& id, int pinSlot, bool level)
{
    if (!isChosen (id))
        return;

    // A V2 board reads its pins the other way round.
    const bool value = model.load() == 2 ? !level : level;

    // The cast turns a negative slot into a very large number, so one comparison rejects both ends
    // of the range. Slots 5 and 11 are not passed on.
    if ((unsigned) pinSlot < (unsigned) MicrobitIds::numPinSlots && pinSlot != 5 && pinSlot != 11)
        setInputValueAt (firstPinInput + pinSlot, value ? 1 : 0);
}

void Microbit::headingReceived (const std::string& id, int degrees)
{
    if (!isChosen (id))
        return;

    // Kept unadjusted, because setForwards needs the board's own heading.
    currentHeading = degrees;
    // The two steps below bring the difference into -179 to 180 for headings of 0 to 359. With
    // forwards at 350, a heading of 10 gives -340, then 20, and a yaw target of about 0.556. With
    // forwards at 0, a heading of 270 gives -90 and 0.25.
    int d = degrees - forwardHeading.load();

    if (d < 0)
        d += 360;

    if (d > 180)
        d -= 360;

    yawSmoothed = smooth (yawSmoothed, (float) d / 360.0f + 0.5f);
    setInputValueAt (yawInput, yawSmoothed);
    magnetometerStream->packetReceived();
}

void Microbit::temperatureReceived (const std::string& id, int temperature)
{
    if (!isChosen (id))
        return;

    // The device has no temperature input: the framework drops the value.
    setInputValue (MicrobitIds::Temperature, temperature);
}

/*
 * A repeating timer asks the injected port functions what inputs exist and opens the new ones,
 * keeping each handle in openInputs and its name in openInputNames, which grow together and are
 * emptied in the destructor. Messages arrive on the threads of the inputs and leave as copies in a
 * job for the message thread, so these callbacks never touch the lists. The two switch channels
 * take their own path, from the settings listener into atomics that other threads can read. A list
 * of live controls lets code without a control at hand ask whether MIDI can be heard at all.
 */
#include "outputs/ZarvinMidiControl.h"
#include "devices/ThreadJobs.h"

#include "core/ProgramNotices.h"
#include "model/ArrangementManager.h"
#include "outputs/WindowsMidiPort.h"
#include "platform/MidiSequencer.h"

#include <cstring>

namespace
{
/** The controls that exist; message thread only. */
juce::Array<ZarvinMidiControl*>& liveControls()
{
    // Built at the first call, so the list exists before the first control adds itself, whatever
    // the order of static initialisation.
    static juce::Array<ZarvinMidiControl*> controls;
    return controls;
}
} // namespace

ZarvinMidiControl::InputPorts ZarvinMidiControl::systemInputPorts()
{
    return {[] { return juce::MidiInput::getAvailableDevices(); },
            [] (const juce::MidiDeviceInfo& device, ZarvinMidiControl& control) -> std::shared_ptr<void>
            {
                // A null result becomes an empty handle, which the timer reads as "not opened" and
                // tries again.
                auto input = juce::MidiInput::openDevice (device.identifier, &control);

                if (input == nullptr)
                    return {};

                input->start();
                // The deleter travels with the shared_ptr, so the timer can hold the input as void
                // and still have it stopped and deleted through its real type.
                return std::shared_ptr<juce::MidiInput> (input.release(),
                                                         [] (juce::MidiInput* opened)
                                                         {
                                                             opened->stop();
                                                             delete opened;
                                                         });
            },
            []() -> juce::String
            {
                // Listing through JUCE without a sequencer makes ALSA print an error each time.
                const int error = zarvin::platform::midiSequencerError();

                if (error == 0)
                    return {};

                return juce::String ("the ALSA sequencer (") + zarvin::platform::midiSequencerDevice +
                       ") is not there: " + juce::String (std::strerror (error));
            }};
}

const juce::StringArray& ZarvinMidiControl::getExcludedInputNames()
{
    static const juce::StringArray names{WindowsMidiPort::portName};
    return names;
}

ZarvinMidiControl::ZarvinMidiControl (InputPorts portsToUse)
    : ports (std::move (portsToUse))
    , settings (SettingsInterface::getInstance())
{
    if (settings != nullptr)
    {
        // Only keys stored in the file are applied; for the others the initial channels 1 and 2
        // stay. Going through settingChanged keeps the conversion in one place.
        for (const auto& key : {SettingsIds::SceneSwitchMidiChannel, SettingsIds::ArrangementSwitchMidiChannel})
            if (settings->getPropertiesFile().containsKey (key.toString()))
                settingChanged (key, settings->getValue (key));

        settings->addListener (this);
    }

    liveControls().add (this);
    startTimer (scanIntervalMs);
}

ZarvinMidiControl::~ZarvinMidiControl()
{
    // With the timer stopped first, no tick can open another input while the object is being taken
    // down.
    stopTimer();
    liveControls().removeFirstMatchingValue (this);

    if (settings != nullptr)
        settings->removeListener (this);

    // Dropping the handles here, in the destructor's body, stops the system's inputs while the
    // members their callbacks use still exist.
    openInputNames.clear();
    openInputs.clear();
}

bool ZarvinMidiControl::isAnyInputOpen()
{
    JUCE_ASSERT_MESSAGE_THREAD

    for (const auto* control : liveControls())
        if (!control->openInputNames.isEmpty())
            return true;

    return false;
}

void ZarvinMidiControl::timerCallback()
{
    // Calling an empty std::function would throw, so ports without these two functions turn the
    // scan off.
    if (!ports.listDevices || !ports.openDevice)
        return;

    const auto unavailability = ports.unavailable ? ports.unavailable() : juce::String();

    // Only a change is logged: a reason that lasts ten ticks gives one line, and its end gives one
    // more. The remembered text starts empty, so a system that works from the start logs nothing.
    if (unavailability != loggedUnavailability)
    {
        if (unavailability.isNotEmpty())
            ProgramNotices::log ("MIDI remote control cannot list the MIDI inputs, " + unavailability +
                                 "; it looks again every second");
        else
            ProgramNotices::log ("MIDI remote control lists the MIDI inputs again");

        loggedUnavailability = unavailability;
    }

    if (unavailability.isNotEmpty())
        return;

    for (const auto& device : ports.listDevices())
    {
        // Inputs are told apart by name, not by identifier, because messages and exclusions are
        // matched by name too.
        if (openInputNames.contains (device.name) || getExcludedInputNames().contains (device.name))
            continue;

        if (auto input = ports.openDevice (device, *this))
        {
            // The name is recorded only after a successful open; recording it earlier would keep a
            // failed input from being tried again.
            openInputs.push_back (std::move (input));
            openInputNames.add (device.name);
        }
    }
}

void ZarvinMidiControl::handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message)
{
    if (source != nullptr)
        handleIncomingMidiMessageFrom (source->getName(), message);
}

void ZarvinMidiControl::handleIncomingMidiMessageFrom (const juce::String& deviceName, const juce::MidiMessage& message)
{
    // Checked here as well as in the scan, since this method can be called directly with any name.
    if (getExcludedInputNames().contains (deviceName))
        return;

    // The job holds copies only: the control may be gone when it runs, and so may the manager.
    ThreadJobs::postToMessageThread (
        [deviceName, message]
        {
            if (auto* manager = ArrangementManager::getInstanceWithoutCreating())
                manager->assignMidiMessage (deviceName, message);
        });
}

void ZarvinMidiControl::settingChanged (const juce::Identifier& key, const juce::var& value)
{
    if (key == SettingsIds::SceneSwitchMidiChannel)
        sceneSwitchChannel = (int) value;
    else if (key == SettingsIds::ArrangementSwitchMidiChannel)
        arrangementSwitchChannel = (int) value;
}

#pragma once

#include "core/SettingsInterface.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/** Remote control by MIDI: opens every MIDI input the system lists, except
    the program's own port, and hands every message it hears to the
    arrangement manager on the message thread, which learns it as an
    arrangement's MIDI assignment or switches to the arrangement it selects.
    Also keeps the scene and arrangement switch channels of the settings.

    Threads: handleIncomingMidiMessage and handleIncomingMidiMessageFrom on
    any thread (they only post copies); everything else on the message thread. */
class ZarvinMidiControl : public juce::MidiInputCallback, public SettingsInterface::Listener, public juce::Timer
{
public:
    /** How the control reaches the MIDI inputs; tests put their own ports here. */
    struct InputPorts
    {
        std::function<juce::Array<juce::MidiDeviceInfo>()> listDevices;
        /** Opens and starts the input, delivering to the control; null when it
            cannot be opened. Releasing the handle stops and closes the input. */
        std::function<std::shared_ptr<void> (const juce::MidiDeviceInfo& device, ZarvinMidiControl& control)>
            openDevice;
        /** Why no input can be listed now; empty when they can (or not set). */
        std::function<juce::String()> unavailable;
    };

    /** The system's inputs through juce::MidiInput, while the system has a MIDI sequencer. */
    static InputPorts systemInputPorts();

    /** Reads the switch channels from the settings (when there are any) and
        follows them; opens no input before the first timer tick. */
    explicit ZarvinMidiControl (InputPorts ports = systemInputPorts());
    ~ZarvinMidiControl() override;

    static constexpr int scanIntervalMs = 1000;

    /** Opens each listed input that is neither open yet nor excluded. An
        input that fails to open is tried again at the next tick. While no
        input can be listed the tick does nothing but log why, once until it changes. */
    void timerCallback() override;

    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    /** The same for an input known by its name: posts a copy of both to the
        arrangement manager. Messages named as an excluded input are dropped. */
    void handleIncomingMidiMessageFrom (const juce::String& deviceName, const juce::MidiMessage& message);

    void settingChanged (const juce::Identifier& key, const juce::var& value) override;

    int getSceneSwitchChannel() const noexcept { return sceneSwitchChannel.load(); }
    int getArrangementSwitchChannel() const noexcept { return arrangementSwitchChannel.load(); }
    const juce::StringArray& getOpenInputNames() const noexcept { return openInputNames; }

    /** Whether any control has a MIDI input open: without one, MIDI learn hears nothing. Message thread. */
    static bool isAnyInputOpen();

    /** Inputs never opened: the program's own port, so that it does not hear its own output. */
    static const juce::StringArray& getExcludedInputNames();

private:
    const InputPorts ports;
    SettingsInterface* settings = nullptr;
    std::atomic<int> sceneSwitchChannel{1};
    std::atomic<int> arrangementSwitchChannel{2};
    std::vector<std::shared_ptr<void>> openInputs;
    juce::StringArray openInputNames;
    juce::String loggedUnavailability;

    JUCE_DECLARE_NON_COPYABLE (ZarvinMidiControl)
};

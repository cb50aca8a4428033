#pragma once

#include "app/AppServices.h"
#include "support/EngineTestHost.h"

namespace zarvin::test
{
/** Options of a whole program that keeps to itself: settings and auto-saves
    in the folder, the OSC remote control on a free port, no MIDI inputs, and
    the test's own dialog answerer left in place, temporary files below the
    folder's "tmp"; the stand-ins, when given, answer in place of the
    machine's networks, clocks and launcher. */
inline AppServices::Options isolatedServices (const juce::File& folder, EngineStandIns* standIns = nullptr)
{
    AppServices::Options options;
    options.settingsFolder = folder.getChildFile ("Zarvin");
    options.autoSaveFolder = options.settingsFolder.getChildFile ("AutoSave");
    options.oscControlPort = 0;
    options.midiInputs = {[] { return juce::Array<juce::MidiDeviceInfo>(); },
                          [] (const juce::MidiDeviceInfo&, ZarvinMidiControl&) { return std::shared_ptr<void>(); },
                          [] { return juce::String(); }};
    options.showDialogWindows = false;
    const auto temporaryFiles = folder.getChildFile ("tmp");
    temporaryFiles.createDirectory();
    options.temporaryFilesBase = temporaryFiles.getFullPathName().toStdString();
    options.standIns = standIns;
    return options;
}
} // namespace zarvin::test

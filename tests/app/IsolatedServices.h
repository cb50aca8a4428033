#pragma once

#include "app/AppServices.h"

namespace zarvin::test
{
/** Options of a whole program that keeps to itself: settings and auto-saves
    in the folder, the OSC remote control on a free port, no MIDI inputs, and
    the test's own dialog answerer left in place, temporary files below the
    folder's "tmp". */
inline AppServices::Options isolatedServices (const juce::File& folder)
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
    return options;
}
} // namespace zarvin::test

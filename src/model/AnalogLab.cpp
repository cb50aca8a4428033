/*
 * Works with the MIDI settings of an external instrument program: finds it, reads its preferences,
 * exports a MIDI config to a file of its own and installs such a file back. Everything is a free
 * function without shared state, so each call reads the disk afresh. Preferences and config files
 * share one reader and one writer. Failure is reported by an invalid tree, an empty string or
 * false, and launch() shows a notice when the program is absent.
 */
#include "model/AnalogLab.h"

#include "core/DialogService.h"
#include "core/EngineHost.h"
#include "core/XmlReader.h"
#include "model/PresetIds.h"
#include "platform/FileOpener.h"
#include "platform/SystemFolders.h"

namespace AnalogLab
{
namespace
{
// 16 MiB. Config files are held to it as well, since they go through the same readTree().
constexpr juce::int64 largestPreferencesFile = 16 * 1024 * 1024;

// A missing file gives an invalid tree. Such a tree has no type, so the hasType() checks of the
// callers turn it away.
juce::ValueTree readTree (const juce::File& file)
{
    if (!file.existsAsFile())
        return {};

    XmlReader::Limits limits;
    limits.maxBytes = largestPreferencesFile;
    return XmlReader::readTree (file, limits).tree;
}

// Writes to a temporary file beside the target and swaps it in only after the write has succeeded,
// so a failed write leaves the old file as it was. An invalid tree has no XML and returns false
// before the disk is touched.
bool writeTree (const juce::ValueTree& tree, const juce::File& file)
{
    const auto xml = tree.createXml();

    if (xml == nullptr || !file.getParentDirectory().createDirectory())
        return false;

    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    return xml->writeTo (temporary.getFile()) && temporary.overwriteTargetFileWithTemporary();
}
} // namespace

juce::File programFile()
{
    return zarvin::platform::SystemFolders::get()
        .programFiles.getChildFile ("Arturia")
        .getChildFile ("Analog Lab V")
        .getChildFile ("Analog Lab V.exe");
}

juce::File midiPreferencesFile()
{
    return zarvin::platform::SystemFolders::get()
        .programData.getChildFile ("Arturia")
        .getChildFile ("Analog Lab V")
        .getChildFile ("tmp")
        .getChildFile ("plugin.prefmidi.xml");
}

// Goes only by the program file in its standard folder; a copy installed elsewhere counts as not
// installed.
bool isInstalled()
{
    return programFile().existsAsFile();
}

juce::ValueTree loadPreferences()
{
    return readTree (midiPreferencesFile());
}

juce::ValueTree loadMidiConfig (const juce::File& configFile)
{
    return readTree (configFile);
}

// Looks at direct children only and compares names exactly, including upper and lower case. Unlike
// getMidiConfigs() it does not check the root's type, so installMidiConfig() does that beforehand.
bool hasMidiConfigNamed (const juce::ValueTree& preferences, const juce::String& name)
{
    for (const auto& child : preferences)
        if (child.hasType (PresetIds::midiconfig) && child.getProperty (PresetIds::name).toString() == name)
            return true;

    return false;
}

// The entries share their data with the preferences tree: changing a property of one changes it
// there too. They keep the order of the file.
juce::Array<juce::ValueTree> getMidiConfigs (const juce::ValueTree& preferences)
{
    juce::Array<juce::ValueTree> configs;

    if (preferences.hasType (PresetIds::rootnode))
        for (const auto& child : preferences)
            if (child.hasType (PresetIds::midiconfig))
                configs.add (child);

    return configs;
}

juce::String makeConfigFileName (const juce::String& ownName, const juce::String& customName, const juce::Time& time)
{
    // A custom name of nothing but spaces counts as none, and the config's own name is used.
    const auto custom = customName.trim();
    const auto bracket = custom.isNotEmpty() ? "[" + custom + "] - " : "[" + ownName + "] -";
    // The time stops at the minute, so the same name exported twice within a minute gives the same
    // file name.
    return "Arturia Midi Config - " + bracket + time.formatted ("%Y-%m-%d-%H-%M") + ".xml";
}

// Returns the full path of the written file, or an empty string for a wrong tree type, no folder,
// a refused name or a failed write.
juce::String writeMidiConfig (const juce::ValueTree& config, const juce::String& customName, const juce::File& folder)
{
    if (!config.hasType (PresetIds::midiconfig) || folder == juce::File())
        return {};

    const auto name =
        makeConfigFileName (config.getProperty (PresetIds::name).toString(), customName, juce::Time::getCurrentTime());

    // A custom name is typed by the user: it must not lead out of the folder.
    if (name.containsAnyOf ("/\\") || name.containsChar (0))
        return {};

    const auto file = folder.getChildFile (name);
    return writeTree (config, file) ? file.getFullPathName() : juce::String();
}

// Gets back the name that makeConfigFileName() put in brackets: a file name containing "[Live]"
// gives "Live". The first closing bracket after the opening one ends the name, so "[A]B]" gives
// "A". Without a pair of brackets the result is empty.
juce::String configNameFromFileName (const juce::String& fileName)
{
    const int open = fileName.indexOfChar ('[');

    if (open < 0)
        return {};

    const int close = fileName.indexOfChar (open + 1, ']');
    return close < 0 ? juce::String() : fileName.substring (open + 1, close);
}

bool installMidiConfig (const juce::File& configFile, const juce::String& name)
{
    if (!isInstalled())
        return false;

    auto preferences = loadPreferences();

    // Stops here when the preferences are missing or of another type, so that such a file is not
    // replaced by a new one.
    if (!preferences.hasType (PresetIds::rootnode))
        return false;

    // A config already present under this name is kept as it is, and the given file is not even
    // read.
    if (!hasMidiConfigNamed (preferences, name))
    {
        auto config = loadMidiConfig (configFile);

        if (config.hasType (PresetIds::midiconfig))
        {
            // Takes the requested name in place of the one in the file, because both the check
            // above and the default entry below go by name.
            config.setProperty (PresetIds::name, name, nullptr);
            preferences.appendChild (config, nullptr);
        }
    }

    auto defaultConfig = preferences.getChildWithName (PresetIds::defaultmidiconfig);

    // The default is chosen by name alone. If the preferences have no such entry, none is added.
    if (defaultConfig.isValid())
        defaultConfig.setProperty (PresetIds::name, name, nullptr);

    return writeTree (preferences, midiPreferencesFile());
}

void launch()
{
    const auto program = programFile();

    if (program.existsAsFile())
    {
        zarvin::platform::FileOpener::startProgram (program.getFullPathName().toStdString(), {},
                                                    EngineHost::get().getProgramLauncher());
        // Leaves here after starting the program, so the notice below is shown only when the
        // program file does not exist.
        return;
    }

    DialogService::showNotice ("Analog Lab V Not Installed",
                               "You do not have Analog Lab V. Please install this before trying to load this preset. "
                               "Did you know Arturia Analog Lab V Intro comes for free when you buy Zarvin?",
                               DialogService::Icon::NoIcon);
}
} // namespace AnalogLab

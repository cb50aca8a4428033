#include "core/SettingsInterface.h"

namespace
{
SettingsInterface* currentInstance = nullptr;

juce::PropertiesFile::Options makeOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Zarvin";
    options.filenameSuffix = "settings";
    options.folderName = "Zarvin";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = SettingsInterface::saveDelayMs;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}
} // namespace

SettingsInterface::SettingsInterface (const juce::File& folder)
{
    file = std::make_unique<juce::PropertiesFile> (folder.getChildFile ("Zarvin.settings"), makeOptions());
    registerDefaults();
    applyDefaults();
    restoreRecentFiles();
}

SettingsInterface::~SettingsInterface()
{
    if (currentInstance == this)
        currentInstance = nullptr;

    setValue (SettingsIds::RecentFiles, recentFiles.joinIntoString ("\n"));
    file.reset(); // writes a pending change
}

juce::File SettingsInterface::getDefaultFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Zarvin");
}

SettingsInterface* SettingsInterface::getInstance() noexcept
{
    return currentInstance;
}

void SettingsInterface::setInstance (SettingsInterface* settings) noexcept
{
    currentInstance = settings;
}

void SettingsInterface::registerDefaults()
{
    defaults.set (SettingsIds::RecentFiles, juce::String());
    defaults.set (SettingsIds::ShowWelcomeWindowOnStartup, true);
    defaults.set (SettingsIds::SceneSwitchMidiChannel, 1);
    defaults.set (SettingsIds::ArrangementSwitchMidiChannel, 2);
    defaults.set (SettingsIds::AgreedToEULA, false);
    defaults.set (SettingsIds::UserFeedbackEmail, juce::String());
    defaults.set (SettingsIds::UserFeedbackName, juce::String());
    defaults.set (SettingsIds::NgimuConfigRouterName, juce::String());
    defaults.set (SettingsIds::EnableXsensSuitDevice, false);
    defaults.set (SettingsIds::EnableOstrelDevice, false);
    defaults.set (SettingsIds::EnableMyoDevice, false);
    defaults.set (SettingsIds::MappingOutputInitialContent, 0);
    defaults.set (SettingsIds::SceneNotesFontSize, 14);
    defaults.set (SettingsIds::NgimuGloveRouterRegion, 2);
    defaults.set (SettingsIds::NgimuGloveEnableMagnetometer, true);
}

void SettingsInterface::applyDefaults()
{
    for (const auto& entry : defaults)
        if (!file->containsKey (entry.name.toString()))
            file->setValue (entry.name.toString(), entry.value);
}

void SettingsInterface::restoreRecentFiles()
{
    recentFiles.clear();
    const auto lines = juce::StringArray::fromLines (file->getValue (SettingsIds::RecentFiles.toString()));

    for (int i = 0; i < lines.size() && i < maxRecentFiles; ++i)
        if (lines[i].isNotEmpty())
            recentFiles.addIfNotAlreadyThere (lines[i]);

    for (int i = recentFiles.size(); --i >= 0;)
        if (!juce::File::isAbsolutePath (recentFiles[i]) || !juce::File (recentFiles[i]).exists())
            recentFiles.remove (i);
}

void SettingsInterface::addRecentFile (const juce::File& recentFile)
{
    recentFiles.removeString (recentFile.getFullPathName());
    recentFiles.insert (0, recentFile.getFullPathName());
    recentFiles.removeRange (maxRecentFiles, recentFiles.size());
}

void SettingsInterface::setValue (const juce::Identifier& key, const juce::var& value)
{
    file->setValue (key.toString(), value);

    // A listener may remove itself (or others) during its call.
    for (int i = listeners.size(); --i >= 0;)
    {
        if (i >= listeners.size())
            continue;

        listeners.getUnchecked (i)->settingChanged (key, value);
    }
}

int SettingsInterface::getValue (const juce::Identifier& key) const
{
    return file->getIntValue (key.toString(), -1);
}

void SettingsInterface::setTreeValue (const juce::Identifier& key, const juce::ValueTree& tree)
{
    juce::String text;

    if (tree.isValid())
        if (auto xml = tree.createXml())
            text = xml->toString();

    file->setValue (key.toString(), text);
}

juce::ValueTree SettingsInterface::getTreeValue (const juce::Identifier& key) const
{
    const auto text = file->getValue (key.toString());

    if (text.isEmpty())
        return {};

    if (auto xml = juce::parseXML (text))
        return juce::ValueTree::fromXml (*xml);

    return {};
}

void SettingsInterface::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void SettingsInterface::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/** Keys of the per-user settings file; the texts are stored and must not change. */
namespace SettingsIds
{
inline const juce::Identifier RecentFiles{"RecentFiles"};
inline const juce::Identifier ShowWelcomeWindowOnStartup{"ShowWelcomeWindowOnStartup"};
inline const juce::Identifier SceneSwitchMidiChannel{"SceneSwitchMidiChannel"};
inline const juce::Identifier ArrangementSwitchMidiChannel{"ArrangementSwitchMidiChannel"};
inline const juce::Identifier AgreedToEULA{"AgreedToEULA"};
inline const juce::Identifier UserFeedbackEmail{"UserFeedbackEmail"};
inline const juce::Identifier UserFeedbackName{"UserFeedbackName"};
inline const juce::Identifier NgimuConfigRouterName{"NgimuConfigRouterName"};
inline const juce::Identifier EnableXsensSuitDevice{"EnableXsensSuitDevice"};
inline const juce::Identifier EnableOstrelDevice{"EnableOstrelDevice"};
inline const juce::Identifier EnableMyoDevice{"EnableMyoDevice"};
inline const juce::Identifier MappingOutputInitialContent{"MappingOutputInitialContent"};
inline const juce::Identifier SceneNotesFontSize{"SceneNotesFontSize"};
inline const juce::Identifier NgimuGloveRouterRegion{"NgimuGloveRouterRegion"};
inline const juce::Identifier NgimuGloveEnableMagnetometer{"NgimuGloveEnableMagnetometer"};
inline const juce::Identifier SidebarState{"SidebarState"};
inline const juce::Identifier OscDestinationList{"OscDestinationList"};
} // namespace SettingsIds

/** The per-user settings: one XML properties file "Zarvin.settings" in the
    folder "Zarvin" of the user's application-data folder, defaults written
    into it when missing, change listeners, whole trees kept in one setting,
    and the recently opened project files. Message thread only. */
class SettingsInterface
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void settingChanged (const juce::Identifier& key, const juce::var& newValue) = 0;
    };

    static constexpr int saveDelayMs = 3000;
    static constexpr int maxRecentFiles = 10;

    /** Uses the settings file in the given folder; by default the application's
        folder (getDefaultFolder). */
    explicit SettingsInterface (const juce::File& folder = getDefaultFolder());
    ~SettingsInterface();

    /** The folder "Zarvin" in the user's application-data folder. */
    static juce::File getDefaultFolder();

    /** The application's one instance, once its owner has registered it. */
    static SettingsInterface* getInstance() noexcept;
    static void setInstance (SettingsInterface* settings) noexcept;

    /** Stores the value, then tells every listener, the last registered first. */
    void setValue (const juce::Identifier& key, const juce::var& value);

    /** The key read as an integer; -1 when absent. */
    int getValue (const juce::Identifier& key) const;

    /** Stores the tree as XML text (an invalid tree as an empty text); listeners are not told. */
    void setTreeValue (const juce::Identifier& key, const juce::ValueTree& tree);

    /** The stored XML text as a tree; invalid when absent, empty or unparsable. */
    juce::ValueTree getTreeValue (const juce::Identifier& key) const;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** The properties file, for reads by key through its own getters. */
    juce::PropertiesFile& getPropertiesFile() noexcept { return *file; }

    /** Full paths of the recently opened project files, most recent first. */
    const juce::StringArray& getRecentFiles() const noexcept { return recentFiles; }
    /** Puts the file at the front of the recent files (once), keeping at most maxRecentFiles. */
    void addRecentFile (const juce::File& file);
    const juce::NamedValueSet& getDefaults() const noexcept { return defaults; }

private:
    void registerDefaults();
    void applyDefaults();
    void restoreRecentFiles();

    std::unique_ptr<juce::PropertiesFile> file;
    juce::NamedValueSet defaults;
    juce::Array<Listener*> listeners;
    juce::StringArray recentFiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsInterface)
};

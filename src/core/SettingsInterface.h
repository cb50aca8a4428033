#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <map>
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
/** Project files (full paths, one a line) the user allowed, or refused, to
    open their associated files by themselves in Perform Mode. */
inline const juce::Identifier AutoLoadAllowedProjects{"AutoLoadAllowedProjects"};
inline const juce::Identifier AutoLoadRefusedProjects{"AutoLoadRefusedProjects"};

/** The scheme and host of the maker's web service; absent unless the user or a
    test sets it, when the program's built-in address is used. */
inline const juce::Identifier WebServiceAddress{"WebServiceAddress"};
} // namespace SettingsIds

/** The per-user settings: one XML properties file "Zarvin.settings" in the
    folder "Zarvin" of the user's application-data folder, defaults written
    into it when missing, change listeners, whole trees kept in one setting,
    and the recently opened project files.

    The file is JUCE's XML properties document ("PROPERTIES" holding one
    "VALUE" per key, the text in "val", a tree as a child element). A value
    set through setValue (preferences, the recent files, the feedback form's
    name) is written at once; trees (setTreeValue: the sidebar's layout, the
    OSC destinations, which change in bursts while the user drags) and other
    writes saveDelayMs after the last change of a burst; what is pending when
    the settings go, then. Every write goes through replaceFileAtomically: a
    temporary file beside it, flushed to the disk and renamed over it, so a
    killed or failed write leaves the last good file. The program reads and
    writes the file itself rather than through juce::PropertiesFile: that
    class parses every value as XML when it saves, and some texts a user can
    type make JUCE's XML reader loop for ever. Only values stored as trees
    become child elements, and the file is checked before it is parsed.

    Message thread only. */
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

    /** Larger settings files are not read (they start from the defaults). */
    static constexpr juce::int64 maxFileSize = 4 * 1024 * 1024;

    /** Uses the settings file in the given folder; by default the application's
        folder (getDefaultFolder). */
    explicit SettingsInterface (const juce::File& folder = getDefaultFolder());
    ~SettingsInterface();

    /** The folder "Zarvin" in the user's application-data folder. */
    static juce::File getDefaultFolder();

    /** The settings file, "Zarvin.settings" in the folder given at construction. */
    juce::File getFile() const;

    /** The application's one instance, once its owner has registered it. */
    static SettingsInterface* getInstance() noexcept;
    static void setInstance (SettingsInterface* settings) noexcept;

    /** Stores the value and writes the file, then tells every listener, the
        last registered first. */
    void setValue (const juce::Identifier& key, const juce::var& value);

    /** The key read as an integer; -1 when absent. */
    int getValue (const juce::Identifier& key) const;

    /** Stores the tree as XML text (an invalid tree as an empty text); listeners are not told. */
    void setTreeValue (const juce::Identifier& key, const juce::ValueTree& tree);

    /** The stored XML text as a tree; invalid when absent, empty or unparsable. */
    juce::ValueTree getTreeValue (const juce::Identifier& key) const;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** The stored values, for reads by key through their own getters (text,
        int, bool). Writes made here are saved like any other. */
    juce::PropertySet& getPropertiesFile() noexcept;
    const juce::PropertySet& getPropertiesFile() const noexcept;

    /** Whether a change waits to be written. */
    bool needsToBeSaved() const noexcept;

    /** Writes the file now when a change waits; false when that write failed
        (the change then still waits). */
    bool saveIfNeeded();

    /** Full paths of the recently opened project files, most recent first. */
    const juce::StringArray& getRecentFiles() const noexcept { return recentFiles; }
    /** Puts the file at the front of the recent files (once), keeping at most
        maxRecentFiles, and stores them (setValue). */
    void addRecentFile (const juce::File& file);
    const juce::NamedValueSet& getDefaults() const noexcept { return defaults; }

private:
    class Store;

    void registerDefaults();
    void applyDefaults();
    void restoreRecentFiles();

    std::unique_ptr<Store> file;
    juce::NamedValueSet defaults;
    juce::Array<Listener*> listeners;
    juce::StringArray recentFiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsInterface)
};

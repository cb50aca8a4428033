#pragma once

#include "core/DialogService.h"
#include "core/PropertyOwner.h"
#include "model/PresetFiles.h"

#include <atomic>
#include <functional>
#include <memory>
#include <unordered_map>

/** Scenes of a project packed with the devices they use, attached files and
    descriptive data (name, creator, description, tags, requirements), so a
    performer can load them into whatever project is open. Bound to one
    "PRESET" node; a "*.preset" file is that tree written as XML.

    Always owned through std::shared_ptr: a load that waits for its devices
    or its attachments keeps only a weak pointer, so letting go of the last
    owner skips the rest of the load. Loading first checks all attachments
    together against one limit, then unpacks them on a thread of its own
    while a progress window offers Cancel; only then does anything in the
    project change (a damaged, too large or cancelled attachment leaves the
    project as it was and nothing in the temporary folder). Files are opened
    and other programs started only when the user agrees.

    Message thread only. */
class Preset : public PropertyOwner, public std::enable_shared_from_this<Preset>
{
public:
    ~Preset() override;

    static std::shared_ptr<Preset> createShared (const juce::ValueTree& presetTree);
    static std::shared_ptr<Preset> createEmpty();

    /** Called once at the end of every successful load. */
    std::function<void()> onLoaded;

    //==============================================================================
    juce::String getName() const;
    juce::String getCreator() const;
    juce::String getDescription() const;
    /** Sorted ignoring case. */
    juce::StringArray getTags() const;
    juce::StringArray getRequirements() const;
    /** The display names of the devices' kinds, each once ("NAME-ERROR" for an unknown kind). */
    juce::StringArray getDeviceNames() const;
    juce::String getFilePath() const { return filePath; }
    bool isUserPreset() const noexcept { return userPreset; }

    /** False when an attachment is meant for another operating system. */
    static bool isSupportedOnThisSystem (const juce::ValueTree& presetTree);

    //==============================================================================
    // All tree changes without undo.

    /** Trimmed; a preset of one scene also gives the scene the name. */
    void setName (const juce::String& name);
    void setCreator (const juce::String& text);
    void setDescription (const juce::String& text);
    /** Appends one "TAG" per comma-separated token (trimmed, lower case; quotes group). */
    void setTags (const juce::String& text);
    /** The same for "REQUIREMENT" nodes, keeping the case. */
    void setRequirements (const juce::String& text);
    void setFilePath (const juce::String& path) { filePath = path; }
    void markAsUserPreset() noexcept { userPreset = true; }
    /** Deletes the file of a user preset; a core preset's file is never deleted. */
    void deletePresetFile();

    //==============================================================================
    /** Adds a copy of a project scene and the running devices its inputs use. */
    void addScene (const juce::ValueTree& sceneNode);

    /** Stamps the date, encodes the attachments (full paths; an attached
        folder needs its launch file in launchFiles, keyed by the folder's
        file identifier) and writes the file where the user chooses. True
        when it was written. */
    bool save (const juce::StringArray& attachmentPaths,
               const std::unordered_map<juce::uint64, juce::String>& launchFiles);

    /** Starts a load: the attachments are unpacked (off the message thread
        when there are any), devices matched or made, the scenes appended to
        the current arrangement once the devices are there (at most two waits
        of 200 ms), then the attachments are offered for opening. A load
        started while another one unpacks is ignored. */
    void load();

    /** True while a load's attachments are being unpacked. */
    bool isUnpacking() const noexcept { return installer != nullptr; }

    /** The limits every load checks the attachments against. */
    void setLimits (const PresetFiles::Limits& newLimits) { limits = newLimits; }

    //==============================================================================
    // The steps of a load, in order; public so each can be checked on its own.

    /** Unpacks every attachment into a new load folder on the calling
        thread; false (and no folder) when one is refused. */
    bool installAttachments (juce::String& error);
    juce::Array<int> setUpDevices();
    void finishLoading (juce::Array<int> deviceIds);
    void addScenesToArrangement();
    /** Offers the unpacked files for opening and starts the instrument program for a MIDI configuration. */
    void openAttachments();

    /** The folder of the last load's attachments; a default File before. */
    juce::File getLoadFolder() const { return loadFolder; }
    int getLoadAttempts() const noexcept { return loadAttempts; }

    /** A time in the form the preset files store ("5 Mar 2021 2:07:09pm"). */
    static juce::String formatDate (const juce::Time& time);

protected:
    void rebuildFromTree() override {}

private:
    Preset();

    struct Attachment;
    struct Installation;
    class Installer;
    std::vector<Attachment> collectAttachments() const;
    static Installation install (const std::vector<Attachment>& attachments, const juce::File& folder,
                                 const PresetFiles::Limits& limits, const PresetFiles::Progress* progress,
                                 std::atomic<juce::int64>* totalBytes = nullptr);
    void adopt (Installation installation);
    void installerFinished();

    PresetFiles::Limits limits;
    std::unique_ptr<Installer> installer;
    bool cancelRequested = false;
    std::unique_ptr<DialogService::ProgressWindow> progressWindow;

    juce::StringArray unusedList;
    int loadAttempts = 0;
    bool userPreset = false;
    juce::String filePath;

    /** What installAttachments found to open once the scenes are in. */
    struct Opening
    {
        juce::File file;
        bool isMidiConfig = false;
        juce::String midiConfigName;
    };
    juce::File loadFolder;
    std::vector<Opening> toOpen;

    JUCE_DECLARE_NON_COPYABLE (Preset)
};

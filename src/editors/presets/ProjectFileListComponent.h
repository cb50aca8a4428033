#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <unordered_map>

/** The preset builder's attachment list: files and folders dropped on it are
    attached to the preset when it is saved. A dropped folder asks for the file
    inside it to open when the preset is loaded; a dropped MIDI preferences
    file of the instrument program ("plugin.prefmidi.xml") is replaced by one
    configuration picked from it, written to a file of its own that the list
    deletes when it goes. Message thread. */
class ProjectFileListComponent : public juce::ListBox, public juce::ListBoxModel, public juce::FileDragAndDropTarget
{
public:
    ProjectFileListComponent();
    ~ProjectFileListComponent() override;

    /** Called with the path of each MIDI configuration file the list adds. */
    std::function<void (const juce::String& path)> onMidiConfigAdded;

    /** Picks a configuration from a preferences file and returns the written
        file's path, or empty; by default the instrument program's chooser window. */
    using MidiConfigExtractor = std::function<juce::String (const juce::File& preferencesFile)>;
    void setMidiConfigExtractor (MidiConfigExtractor extractor) { midiConfigExtractor = std::move (extractor); }

    const juce::StringArray& getAttachmentPaths() const noexcept { return attachmentPaths; }
    const std::unordered_map<juce::uint64, juce::String>& getLaunchFiles() const noexcept { return launchFiles; }

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void deleteKeyPressed (int lastRowSelected) override;
    void paintOverChildren (juce::Graphics& g) override;

private:
    juce::StringArray attachmentPaths;
    std::unordered_map<juce::uint64, juce::String> launchFiles;
    juce::StringArray temporaryFiles;
    MidiConfigExtractor midiConfigExtractor;

    JUCE_DECLARE_NON_COPYABLE (ProjectFileListComponent)
};

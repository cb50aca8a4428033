/*
 * A list box that is its own model and collects dropped paths. filesDropped() sorts them into
 * plain attachments, folders with a launch file, and preferences files that are swapped for an
 * extracted configuration. Extracted files are also recorded in temporaryFiles and last as long as
 * the list, so saving has to happen before it is destroyed.
 */
#include "editors/presets/ProjectFileListComponent.h"

#include "core/DialogService.h"
#include "editors/presets/MidiConfigChooser.h"

ProjectFileListComponent::ProjectFileListComponent()
    : juce::ListBox ({}, nullptr)
{
    setModel (this);
}

ProjectFileListComponent::~ProjectFileListComponent()
{
    // Covers extracted files whose row was removed as well, since deleteKeyPressed() leaves this
    // record alone.
    for (const auto& path : temporaryFiles)
        if (juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
            juce::File (path).deleteFile();

    // The model part of this object is destroyed before the ListBox part, which must not keep a
    // pointer to it.
    setModel (nullptr);
}

bool ProjectFileListComponent::isInterestedInFileDrag (const juce::StringArray&)
{
    return true;
}

void ProjectFileListComponent::filesDropped (const juce::StringArray& files, int, int)
{
    for (const auto& path : files)
    {
        attachmentPaths.add (path);
        // A path that is not absolute becomes an empty File, which fails both tests below, so it
        // is listed without further handling.
        const juce::File file (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());

        // An identifier of 0 means none could be obtained, so it cannot serve as a key in
        // launchFiles.
        if (file.isDirectory() && file.getFileIdentifier() != 0)
        {
            DialogService::showNotice ("Provide Launch File For Directory",
                                       "You have given a directory as one of the associated files. After clicking Ok, "
                                       "you will be asked to specify which file should be launched when the preset "
                                       "is loaded",
                                       DialogService::Icon::NoIcon);

            // If the dialog is cancelled, the folder stays attached without a launch file.
            const auto chosen = DialogService::chooseFileToOpen (
                "Please select the file that should be loaded within the folder", file, "*");

            // Only a file inside the folder can be opened from the unpacked copy.
            if (chosen.isAChildOf (file))
                launchFiles[(juce::uint64) file.getFileIdentifier()] = chosen.getRelativePathFrom (file);
        }
        else if (file.existsAsFile() && file.getFileName() == "plugin.prefmidi.xml")
        {
            const auto written = midiConfigExtractor ? midiConfigExtractor (file) : MidiConfigChooser::choose (file);
            // Removed before the result is checked, so the preferences file itself is not attached
            // in either case.
            attachmentPaths.removeString (path);

            // A dismissed chooser attaches nothing.
            if (written.isEmpty())
                continue;

            attachmentPaths.add (written);
            temporaryFiles.add (written);

            if (onMidiConfigAdded)
                onMidiConfigAdded (written);
        }
    }

    // The list box has to be told whenever the number of rows changes.
    updateContent();
    repaint();
}

int ProjectFileListComponent::getNumRows()
{
    return attachmentPaths.size();
}

void ProjectFileListComponent::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height,
                                                 bool rowIsSelected)
{
    if (rowIsSelected)
        g.fillAll (juce::Colour (0xffadd8e6));

    const auto path = attachmentPaths[rowNumber];
    g.setColour (juce::Colours::black);
    g.drawText (path.fromLastOccurrenceOf ("/", false, false), 10, 0, width, height, juce::Justification::centredLeft,
                true);
}

void ProjectFileListComponent::deleteKeyPressed (int lastRowSelected)
{
    // Guards the index, which is -1 when no row is selected.
    if (!juce::isPositiveAndBelow (lastRowSelected, attachmentPaths.size()))
        return;

    attachmentPaths.remove (lastRowSelected);
    updateContent();
    repaint();
}

void ProjectFileListComponent::paintOverChildren (juce::Graphics& g)
{
    // The base class draws first, so the hint ends up on top.
    juce::ListBox::paintOverChildren (g);

    if (attachmentPaths.isEmpty())
    {
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.drawText ("Drag Attachments Here", getLocalBounds(), juce::Justification::centred);
    }
}

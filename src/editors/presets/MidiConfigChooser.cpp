/*
 * Reads the preferences tree, offers its MIDI configurations in a modal window and passes the
 * chosen one on to be written. The names are added in the order of configs, so the index selected
 * in the box picks the configuration directly.
 */
#include "editors/presets/MidiConfigChooser.h"

#include "core/XmlReader.h"
#include "model/AnalogLab.h"
#include "model/PresetFiles.h"
#include "model/PresetIds.h"

namespace MidiConfigChooser
{
juce::String choose (const juce::File& preferencesFile)
{
    const auto preferences = XmlReader::readTree (preferencesFile).tree;

    if (!preferences.hasType (PresetIds::rootnode))
        return {};

    const auto configs = AnalogLab::getMidiConfigs (preferences);

    juce::AlertWindow window ("Choose Analog Lab MIDI Config",
                              "Please choose the MIDI config file to use for this Analog Lab preset",
                              juce::MessageBoxIconType::NoIcon);
    juce::StringArray names;

    for (const auto& config : configs)
        names.add (config.getProperty (PresetIds::name).toString());

    window.addComboBox ("MIDI Config", names);
    window.addTextBlock ("Optional: if you would like to give the MIDI config a custom name, please enter it in the "
                         "box below, otherwise the existing name will be used");
    window.addTextEditor ("Rename", {});
    window.addButton ("OK", 1);
    // Blocks until the window closes. The window is a local object, so its combo box and text
    // editor can still be read afterwards.
    window.runModalLoop();

    const int index = window.getComboBoxComponent ("MIDI Config")->getSelectedItemIndex();

    // With no configurations the box has no selection and the index is -1, which ends here with an
    // empty path.
    if (!juce::isPositiveAndBelow (index, configs.size()))
        return {};

    return AnalogLab::writeMidiConfig (configs[index], window.getTextEditorContents ("Rename"),
                                       PresetFiles::getTemporaryFolder());
}
} // namespace MidiConfigChooser

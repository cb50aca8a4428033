/*
 * Shows devices, their input sets and the inputs of a set as three linked lists. A change in one
 * list's model arrives as a change message and refills the lists to its right, so data flows from
 * device row to input set row to inputs. A listener on the device list node refreshes the same
 * lists when devices are edited, added or removed. A double-click packs the selected input as a
 * drag description and gives it to the inspector page on show.
 */
#include "editors/devices/DeviceInputSelectorComponent.h"

#include "core/HelpText.h"
#include "devices/Device.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "editors/inputs/MappingInputPropertiesComponent.h"
#include "ui/PropertiesContainerComponent.h"
#include "ui/ZarvinLookAndFeel.h"

namespace
{
constexpr int listHelp = 22;
} // namespace

//==============================================================================
DeviceInputSelectorComponent::DeviceInputSelectorComponent()
    : devicesNode (DeviceListBoxModel::getDeviceListNode())
{
    deviceList.setModel (&deviceModel);
    inputSetList.setModel (&inputSetModel);
    inputList.setModel (&inputModel);

    // ValueTree listeners belong to the ValueTree object they were added to, so the node is kept
    // as a member and not fetched afresh for each use.
    devicesNode.addListener (this);
    deviceModel.addChangeListener (this);
    inputSetModel.addChangeListener (this);
    inputModel.onDoubleClick = [this] (int) { addChosenInputToShownMappingInput(); };

    for (auto* list : {&deviceList, &inputSetList, &inputList})
    {
        list->setColour (juce::ListBox::backgroundColourId, findColour (ZarvinLookAndFeel::grey1ColourId));
        list->setColour (juce::ListBox::textColourId, juce::Colours::white);
        list->setTooltip (HelpText::getText (listHelp));
        addAndMakeVisible (*list);
    }
}

DeviceInputSelectorComponent::~DeviceInputSelectorComponent()
{
    // The models are declared after the list boxes and so are destroyed before them; detaching
    // them here keeps the lists from holding pointers to dead models.
    devicesNode.removeListener (this);
    deviceModel.removeChangeListener (this);
    inputSetModel.removeChangeListener (this);
    deviceList.setModel (nullptr);
    inputSetList.setModel (nullptr);
    inputList.setModel (nullptr);
}

bool DeviceInputSelectorComponent::isDeviceInputDescription (const juce::var& description)
{
    // The array test comes first, so size and element 0 are read only from an array. A
    // five-element array starting with "DeviceInput" passes; one of four elements does not.
    return description.isArray() && description.size() == 5 && description[0].toString() == "DeviceInput";
}

void DeviceInputSelectorComponent::addChosenInputToShownMappingInput()
{
    auto* host = InspectorContainerComponent::getInstanceWithoutCreating();
    auto shown = host != nullptr ? host->getCurrentInspector() : nullptr;
    // The cast gives null both when no inspector is shown and when it is another kind of page, and
    // the double-click then does nothing.
    auto* page = dynamic_cast<MappingInputInspectorComponent*> (shown.get());
    const auto description = inputModel.describeSelectedInput();

    if (page != nullptr && isDeviceInputDescription (description))
        page->addDeviceInput (juce::DragAndDropTarget::SourceDetails (description, &inputList, {}));
}

void DeviceInputSelectorComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void DeviceInputSelectorComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    deviceList.setBounds (0, 0, w / 3, h);
    inputSetList.setBounds (w / 3, 0, w / 3, h);
    // The last column takes the rounding remainder: at width 100 the columns are 33, 33 and 34
    // wide, starting at 0, 33 and 66.
    inputList.setBounds (2 * (w / 3), 0, w - 2 * (w / 3), h);
}

void DeviceInputSelectorComponent::refreshInputSets()
{
    if (auto device = DeviceListBoxModel::getDeviceOfRow (deviceModel.selectedRow))
        inputSetModel.setDevice (*device);
    else
        inputSetModel.clear();

    // A ListBox rereads its row count only in updateContent, so this must follow the model change.
    // The repaint redraws rows whose text changed while their number did not.
    inputSetList.updateContent();
    inputSetList.repaint();
}

void DeviceInputSelectorComponent::refreshInputs()
{
    auto device = DeviceListBoxModel::getDeviceOfRow (deviceModel.selectedRow);

    if (device == nullptr || inputSetModel.selectedRow < 0)
        return;

    inputModel.setInputSet (*device, inputSetModel.selectedRow);
    inputList.updateContent();
    repaint();
}

void DeviceInputSelectorComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &deviceModel)
    {
        // The order matters: refreshInputs reads the selected row of the input set model, which
        // has to hold the new device's sets by then.
        refreshInputSets();
        refreshInputs();
    }
    else if (source == &inputSetModel)
    {
        refreshInputs();
    }
}

void DeviceInputSelectorComponent::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    // This also runs for properties of nodes below the device list node, such as a device's name,
    // hence the refresh of all three columns.
    deviceList.updateContent();
    repaint();
    refreshInputSets();
    refreshInputs();
}

void DeviceInputSelectorComponent::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)
{
    deviceList.updateContent();
    repaint();
    refreshInputSets();
}

void DeviceInputSelectorComponent::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int)
{
    deviceList.updateContent();
    repaint();
    // Which child went is not examined: both dependent models are emptied, so neither goes on
    // listing content of a removed device.
    inputSetModel.clear();
    inputSetList.updateContent();
    inputModel.clear();
    inputList.updateContent();
    repaint();
    resized();
}

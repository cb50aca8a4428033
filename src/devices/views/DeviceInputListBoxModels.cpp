/*
 * Feeds three list boxes that narrow a choice from device to input set to input. Device rows are
 * read from the device manager's tree at each call, while set names and input rows are copies,
 * refilled through setDevice and setInputSet. Each model records the chosen row in selectedRow;
 * the first two then broadcast a change, the third calls its std::function hooks. The input model
 * turns its stored device id, set index and row into a drag description, looking the device up
 * again because it keeps no pointer to it.
 */
#include "devices/views/DeviceInputListBoxModels.h"

#include "core/HelpText.h"
#include "core/InputType.h"
#include "devices/Device.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "devices/views/DeviceComponent.h"
#include "ui/Icons.h"
#include "ui/ZarvinLookAndFeel.h"

namespace
{
constexpr int listHelp = 22;
constexpr int rowIcon = 20;
const juce::Colour selectedText{0xffffa500};

/** The row background and text colour shared by the three columns. */
void paintRowBackground (juce::Graphics& g, bool selected, int width, int height)
{
    if (selected)
    {
        g.setColour (juce::Colours::grey.darker (0.4f));
        g.fillRect (0, 0, width, height);
    }

    g.setColour (selected ? selectedText : juce::Colours::white);
}

/** A device or input-set row: text from x 5, icon 20 at the right edge. */
void paintNamedRow (juce::Graphics& g, const juce::String& text, int width, int height, bool selected)
{
    paintRowBackground (g, selected, width, height);
    g.drawText (text, 5, 0, juce::jmax (width - 5, 0), height, juce::Justification::centredLeft, false);

    auto icon = Icons::get (rowIcon);
    // In a row 200 wide and 24 high, side is 14 and the icon is fitted into the square at x 186, y
    // 5. The text area also reaches the right edge, so a long name runs beneath the icon.
    const float side = (float) juce::jmax (height - 10, 0);

    if (!icon.isEmpty() && side > 0.0f)
    {
        icon.applyTransform (icon.getTransformToScaleToFit ({(float) width - side, 5.0f, side, side}, true));
        g.fillPath (icon);
    }
}
} // namespace

//==============================================================================
std::shared_ptr<Device> DeviceListBoxModel::getDeviceOfRow (int row)
{
    // getChild answers an out-of-range row with an invalid node, which ends in null, so callers
    // need not check the row first.
    const auto node = getDeviceListNode().getChild (row);
    return node.isValid()
               ? DeviceComponent::findLiveDevice ((int) node.getProperty (DeviceIds::DeviceUniqueId, 0), node)
               : nullptr;
}

juce::ValueTree DeviceListBoxModel::getDeviceListNode()
{
    // Looking at the list must not create a manager. Without one the tree is invalid and has no
    // children, so getNumRows gives 0.
    auto* manager = DeviceManager::getInstanceWithoutCreating();
    return manager != nullptr ? manager->getState() : juce::ValueTree();
}

int DeviceListBoxModel::getNumRows()
{
    return getDeviceListNode().getNumChildren();
}

void DeviceListBoxModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    auto device = getDeviceOfRow (row);
    // A node without a live device still gets its background and icon, only without text, so the
    // rows stay in line with the nodes.
    paintNamedRow (g, device != nullptr ? device->getTree()[DeviceIds::UserDeviceName].toString() : juce::String(),
                   width, height, selected);
}

void DeviceListBoxModel::selectedRowsChanged (int lastRowSelected)
{
    // Stored before the broadcast because the change message carries no row: listeners run later,
    // from the message loop, and have to read selectedRow.
    selectedRow = lastRowSelected;
    sendChangeMessage();
}

juce::String DeviceListBoxModel::getTooltipForRow (int)
{
    return HelpText::getText (listHelp);
}

//==============================================================================
void InputSetListBoxModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    paintNamedRow (g, setNames[row], width, height, selected);
}

void InputSetListBoxModel::selectedRowsChanged (int lastRowSelected)
{
    selectedRow = lastRowSelected;
    sendChangeMessage();
}

juce::String InputSetListBoxModel::getTooltipForRow (int)
{
    return HelpText::getText (listHelp);
}

void InputSetListBoxModel::setDevice (Device& device)
{
    // The names are a snapshot, so a set added or renamed later shows only after another call.
    setNames.clear();

    for (int i = 0; i < device.getNumInputSets(); ++i)
        setNames.add (device.getInputSetName (i));
}

void InputSetListBoxModel::clear()
{
    selectedRow = -1;
    setNames.clear();
}

//==============================================================================
void InputListBoxModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // The vector's operator[] checks nothing, so a row number from a longer, earlier list has to
    // stop here.
    if (!juce::isPositiveAndBelow (row, (int) rows.size()))
        return;

    const auto& item = rows[(size_t) row];
    paintRowBackground (g, selected, width, height);
    const auto textColour = selected ? selectedText : juce::Colours::white;

    // A Qualifier Set row keeps the context's default colour for its bar.
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();

    // paintRowBackground left the text colour active, so each branch sets a bar colour, and the
    // text colour is put back before the text is drawn.
    if (item.type == toInt (InputType::movement))
        g.setColour (lookAndFeel.findColour (ZarvinLookAndFeel::accent1ColourId));
    else if (item.type == toInt (InputType::qualifier))
        g.setColour (lookAndFeel.findColour (ZarvinLookAndFeel::accent2ColourId));
    else if (item.type == toInt (InputType::event))
        g.setColour (lookAndFeel.findColour (ZarvinLookAndFeel::accent3ColourId));
    else
        g.setColour (juce::Colours::black);

    g.fillRect (0, 1, 2, juce::jmax (height - 2, 0));
    g.setColour (textColour);
    g.drawText (item.text, 7, 0, juce::jmax (width - 7, 0), height, juce::Justification::centredLeft, false);
}

void InputListBoxModel::selectedRowsChanged (int lastRowSelected)
{
    selectedRow = lastRowSelected;

    if (onSelectionChanged)
        onSelectionChanged (lastRowSelected);
}

void InputListBoxModel::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    // Selecting first means selectedRow is set and onSelectionChanged has run before onDoubleClick
    // is called.
    selectedRowsChanged (row);

    if (onDoubleClick)
        onDoubleClick (row);
}

void InputListBoxModel::deleteKeyPressed (int lastRowSelected)
{
    if (onDeleteKey)
        onDeleteKey (lastRowSelected);
}

juce::String InputListBoxModel::getTooltipForRow (int)
{
    return HelpText::getText (listHelp);
}

void InputListBoxModel::setInputSet (Device& device, int setIndex)
{
    deviceUniqueId = device.getDeviceUniqueId();

    if (setIndex != inputSetIndex)
    {
        inputSetIndex = setIndex;

        if (onSelectionChanged)
            onSelectionChanged (setIndex);
    }

    // Rebuilt even when the set index is unchanged, since the device may be another one. An index
    // past the last set leaves the list empty.
    rows.clear();

    if (setIndex < device.getNumInputSets())
        for (auto* input : device.getInputsInSet (setIndex))
            rows.push_back ({input->getDisplayText(), (int) input->type});
}

void InputListBoxModel::clear()
{
    rows.clear();
}

juce::var InputListBoxModel::describeSelectedInput() const
{
    auto* manager = DeviceManager::getInstanceWithoutCreating();

    // Void, unlike an empty array, keeps a juce::ListBox from starting a drag.
    if (manager == nullptr || deviceUniqueId == -1 || inputSetIndex == -1 || selectedRow == -1)
        return {};

    const auto device = manager->getDevice (deviceUniqueId);

    if (device == nullptr || device->isRemoved())
        return {};

    if (inputSetIndex >= device->getNumInputSets())
        return juce::Array<juce::var>();

    // Read from the device rather than from rows, so the row is checked against the present count:
    // with three inputs, row 3 gives void.
    const auto inputs = device->getInputsInSet (inputSetIndex);

    if (!juce::isPositiveAndBelow (selectedRow, inputs.size()))
        return {};

    const auto* input = inputs[selectedRow];
    // Keep the order: the entries have no keys and can be told apart only by position.
    return juce::Array<juce::var> (
        {"DeviceInput", device->getDeviceUniqueId(), (int) input->type, input->name, inputSetIndex});
}

juce::var InputListBoxModel::getDragSourceDescription (const juce::SparseSet<int>&)
{
    // The rows passed in are ignored; the drag describes selectedRow, which a click on a row has
    // set.
    return describeSelectedInput();
}

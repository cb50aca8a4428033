/*
 * Keeps a column of input entries in step with the children of a combination that name one device.
 * The object list filters the children by device id, makes a component for each match and reports
 * changes, which lead to a new layout and repaint. The device's name is bound to its property, so
 * a rename repaints the column. While something is dragged, highlight calls mark either single
 * entries or the column itself, and the latter is drawn as a drop slot over the children.
 */
#include "editors/inputs/DeviceInputCombinationComponent.h"

#include "core/InputType.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "editors/inputs/InputCombinationComponent.h"
#include "editors/inputs/InputCombinationPanel.h"
#include "ui/ZarvinLookAndFeel.h"

DeviceInputCombinationComponent::DeviceInputCombinationComponent (InputCombinationComponent* ownerBox,
                                                                  const juce::ValueTree& combination, int deviceId)
    : owner (ownerBox)
    , combinationTree (combination)
    , deviceUniqueId (deviceId)
    , inputs ([this] (const juce::ValueTree& child)
              { return (int) child[DeviceIds::DeviceUniqueId] == deviceUniqueId; },
              [this] (const juce::ValueTree& child)
              {
                  auto input = std::make_unique<DeviceInputComponent> (owner, child);
                  addAndMakeVisible (*input);
                  return input;
              })
{
    // The box's selection must not keep entries that went.
    inputs.onRemoved = [this] (const juce::ValueTree&, DeviceInputComponent* input, int)
    {
        if (owner != nullptr)
            owner->selectedInputs.deselect (input);
    };
    inputs.onChanged = [this]
    {
        resized();
        repaint();
    };
    // The callbacks above must be set before this first fill. The name listener is added after it,
    // so binding the name here does not call back into valueChanged.
    rebuildInputs();
    deviceName.addListener (this);
}

DeviceInputCombinationComponent::~DeviceInputCombinationComponent()
{
    deviceName.removeListener (this);
}

void DeviceInputCombinationComponent::rebuildInputs()
{
    // The owner's selection refers to entries by pointer, so they are deselected while they still
    // exist, before setNode makes the entries again.
    if (owner != nullptr)
        for (auto* input : inputs)
            owner->selectedInputs.deselect (input);

    if (auto* manager = DeviceManager::getInstanceWithoutCreating())
    {
        auto device = manager->getDeviceTree (deviceUniqueId);

        // Listeners stay registered on a Value when it is pointed elsewhere, so later rebuilds
        // need not add this one again. If the device is missing, the old binding stays, and paint
        // draws no name while the manager has no such device.
        if (device.isValid())
            deviceName.referTo (device.getPropertyAsValue (DeviceIds::UserDeviceName, nullptr));
    }

    inputs.setNode (combinationTree);
}

void DeviceInputCombinationComponent::valueChanged (juce::Value&)
{
    repaint();
    resized();
}

void DeviceInputCombinationComponent::setHighlighted (bool shouldBeHighlighted)
{
    highlighted = shouldBeHighlighted;
    repaint();
}

void DeviceInputCombinationComponent::highlightInputsReplacedBy (int draggedDeviceUniqueId, int inputType, int inputSet)
{
    // A dragged movement replaces movements and events of any device. An event replaces movements
    // of any device, and events of its own device and set. A qualifier replaces qualifiers of its
    // own device and set. For example, an event of device 7, set 0, marks a movement in the column
    // of device 9 but leaves that column's events alone.
    const bool ownColumn = draggedDeviceUniqueId == deviceUniqueId;
    bool any = false;

    switch (inputType)
    {
        case toInt (InputType::movement):
            for (auto* input : inputs)
            {
                // The call stands left of the || on purpose: the other way round, short-circuiting
                // would skip the remaining inputs once one was marked.
                any = input->highlightIfType (toInt (InputType::movement)) || any;
                any = input->highlightIfType (toInt (InputType::event)) || any;
            }
            break;

        case toInt (InputType::event):
            for (auto* input : inputs)
            {
                any = input->highlightIfType (toInt (InputType::movement)) || any;
                any = input->highlightIfSameSet (draggedDeviceUniqueId, inputSet, toInt (InputType::event)) || any;
            }
            break;

        case toInt (InputType::qualifier):
            if (ownColumn)
                for (auto* input : inputs)
                    any = input->highlightIfSameSet (draggedDeviceUniqueId, inputSet, toInt (InputType::qualifier)) ||
                          any;
            break;

        // Another input type marks no entry, so the dragged device's own column ends up with the
        // drop slot.
        default:
            break;
    }

    // The slot means "added here", so it is shown only in the dragged device's column and only
    // when no entry there is marked. Marks from an earlier call count as well, because the
    // highlight functions return the current mark.
    if (!ownColumn || any)
        return;

    setHighlighted (true);
}

void DeviceInputCombinationComponent::clearInputHighlights()
{
    // The column's own highlight is separate and stays as it is; setHighlighted (false) clears
    // that.
    for (auto* input : inputs)
        input->setHighlighted (false);
}

void DeviceInputCombinationComponent::resized()
{
    auto area = getLocalBounds();
    // The top 60 pixels hold what paint draws: 40 for the icon and 20 for the name. After a gap of
    // 5, entries follow every 23 pixels, at y 65, 88, 111 and so on. Entries that no longer fit
    // shrink, down to height 0.
    area.removeFromTop (juce::jmin (area.getHeight(), 60));
    area.removeFromTop (juce::jmin (area.getHeight(), 5));

    for (auto* input : inputs)
    {
        input->setBounds (area.removeFromTop (juce::jmin (area.getHeight(), 20)));
        area.removeFromTop (juce::jmin (area.getHeight(), 3));
    }
}

void DeviceInputCombinationComponent::paint (juce::Graphics& g)
{
    auto* manager = DeviceManager::getInstanceWithoutCreating();
    const auto device = manager != nullptr ? manager->getDevice (deviceUniqueId) : nullptr;

    if (device == nullptr)
        return;

    const int w = getWidth(), h = getHeight();
    // The icon shrinks with a low column, and the name gets what is left, up to 20 pixels: at
    // height 50 the icon takes 40 and the name 10.
    const int s = juce::jmin (h, 40);
    auto icon = device->getIconPath();

    if (!icon.isEmpty() && s > 0)
    {
        icon.applyTransform (icon.getTransformToScaleToFit (juce::Rectangle<int> ((w - s) / 2, 0, s, s).toFloat(), true,
                                                            juce::Justification::centred));
        g.setColour (juce::Colour (0xff000000));
        g.fillPath (icon);
    }

    g.setColour (juce::Colour (0xffffffff));
    g.setFont (ZarvinLookAndFeel::getStrongFont());
    g.drawFittedText (deviceName.toString(), 0, s, w, juce::jmin (h - s, 20), juce::Justification::centred, 1);
}

void DeviceInputCombinationComponent::paintOverChildren (juce::Graphics& g)
{
    // The slot is placed relative to the last entry, so an empty column shows none.
    if (!highlighted || inputs.isEmpty())
        return;

    const auto last = inputs[inputs.size() - 1]->getBounds();
    // With a single 20-pixel entry at y 65 the slot starts at y 90, which is 5 pixels below the
    // entry, inset by 1 pixel on either side.
    drawDropSlot (g, juce::Rectangle<int> (last.getX() + 1, last.getY() + 25, juce::jmax (last.getWidth() - 2, 0),
                                           last.getHeight())
                         .toFloat());
}

/*
 * Implements the shared behaviour of a device tile on top of the device's ValueTree node. Name box
 * and mute button are bound directly to node properties, so edits travel through the tree without
 * the device being touched. The tile listens to the whole device list: a change of the current
 * device repaints every tile and makes the newly current one show its inspector. Code that needs
 * the device itself goes through findLiveDevice(), and actions that may delete the tile are
 * followed by a check that it still exists.
 */
#include "devices/views/DeviceComponent.h"

#include "devices/Device.h"
#include "devices/DeviceFamily.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "devices/views/DeviceRemovalWatcher.h"
#include "ui/PropertiesComponent.h"
#include "ui/PropertiesContainerComponent.h"
#include "ui/ZarvinLookAndFeel.h"

#include <algorithm>
#include <vector>

namespace
{
const juce::Colour selectedOutline{0xffffa500};

/** The families devices convert to, by their convert item. The menu is the
    same for every kind of device, the kind it already is included. */
std::vector<const DeviceFamily*> convertTargets()
{
    std::vector<const DeviceFamily*> targets;

    // Only positive items are offered, since a PopupMenu reports 0 when it is dismissed without a
    // choice.
    for (const auto* family : DeviceFamilies::all())
        if (family->convertItem > 0)
            targets.push_back (family);

    std::sort (targets.begin(), targets.end(),
               [] (const auto* a, const auto* b) { return a->convertItem < b->convertItem; });
    return targets;
}
} // namespace

DeviceComponent::DeviceComponent (Device& device)
    : deviceUniqueId (device.getDeviceUniqueId())
    , deviceNode (device.getTree())
{
    // Without a manager the list stays an invalid tree and the tile hears of no changes.
    if (auto* manager = DeviceManager::getInstanceWithoutCreating())
        deviceList = manager->getState();

    // A ValueTree listener also hears changes in child nodes, so this one registration covers the
    // list and every device in it.
    deviceList.addListener (this);

    setTooltip ("Device Id: " + deviceNode[DeviceIds::DeviceUniqueId].toString());

    // The box edits the node's property itself; the null undo manager means a rename cannot be
    // undone.
    nameBox.getTextValue().referTo (deviceNode.getPropertyAsValue (DeviceIds::UserDeviceName, nullptr));
    nameBox.setColour (juce::Label::backgroundColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x12));
    nameBox.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0xff555555));
    nameBox.setMinimumHorizontalScale (1.0f);
    // One click starts editing, and losing focus keeps the typed text.
    nameBox.setEditable (true, false, false);
    nameBox.setFont (juce::Font (12.0f));
    addAndMakeVisible (nameBox);

    muteButton.getToggleStateValue().referTo (deviceNode.getPropertyAsValue (DeviceIds::Mute, nullptr));
    addAndMakeVisible (muteButton);
}

DeviceComponent::~DeviceComponent()
{
    deviceList.removeListener (this);
    // Pointing both controls at fresh values unties them from the device's node before they are
    // destroyed.
    nameBox.getTextValue().referTo (juce::Value());
    muteButton.getToggleStateValue().referTo (juce::Value());
}

std::shared_ptr<Device> DeviceComponent::getDevice() const
{
    return findLiveDevice (deviceUniqueId, deviceNode);
}

std::shared_ptr<Device> DeviceComponent::findLiveDevice (int deviceUniqueId, const juce::ValueTree& deviceNode)
{
    auto* manager = DeviceManager::getInstanceWithoutCreating();

    if (manager == nullptr)
        return {};

    auto device = manager->getDevice (deviceUniqueId);

    // The id alone is not enough: ValueTree compares by shared node, not by content, so a device
    // that has the same id but is bound to another node is refused.
    if (device == nullptr || device->isRemoved() || device->getTree() != deviceNode)
        return {};

    return device;
}

juce::Rectangle<int> DeviceComponent::layoutHeader()
{
    const int width = getWidth();
    const int height = getHeight();
    // Every size is limited by the space there is, so a tiny tile gets no negative bounds. At 240
    // x 100 the name box gets min (234, 200) = 200 pixels from x = 3, the button is 20 square at x
    // = 217, and the area returned is 75 high from y = 25. At a height of 12 the row shrinks to 7
    // and that area to 0.
    const int top = juce::jmin (headerTop, height);
    const int rowHeight = juce::jlimit (0, headerHeight, height - top);
    const int usable = juce::jmax (0, width - 2 * sideMargin);

    nameBox.setBounds (sideMargin, top, juce::jmin (usable, (int) (width / 1.2)), rowHeight);

    const int buttonSize = juce::jmin (headerHeight, usable, rowHeight);
    muteButton.setBounds (width - sideMargin - buttonSize, top, buttonSize, buttonSize);

    return {0, headerTop + headerHeight, width, juce::jmax (0, height - headerTop - headerHeight)};
}

void DeviceComponent::mouseDown (const juce::MouseEvent& event)
{
    // Selecting changes the device list, and listeners may delete this tile in response; no member
    // may be used afterwards until this pointer has been tested.
    juce::Component::SafePointer<DeviceComponent> self (this);

    if (auto* manager = DeviceManager::getInstanceWithoutCreating())
        manager->selectDevice (deviceNode);

    if (self == nullptr)
        return;

    // The parent is repainted, not just this tile, because the previously selected tile has to
    // lose its outline too.
    if (auto* parent = getParentComponent())
        parent->repaint();

    if (!event.mods.isPopupMenu())
        return;

    auto device = getDevice();

    if (device == nullptr)
        return;

    // The menu converts this tile's device: it closes when the device leaves
    // the list, and a choice that arrives after that converts nothing.
    auto watcher = std::make_shared<DeviceRemovalWatcher> (*device, [] { juce::PopupMenu::dismissAllActiveMenus(); });
    // Drops this function's reference before the menu opens; the callback carries only the id and
    // the watcher, which its shared_ptr keeps alive as long as the callback.
    device.reset();

    juce::PopupMenu menu;
    menu.addSubMenu ("Convert To...", makeConvertMenu());

    // The id is copied: the conversion reloads the project and may delete this tile.
    const int id = deviceUniqueId;

    // Shown without a modal loop of its own: a menu run inside the click that
    // opened it gets no mouse or key input on Linux.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                        [self, watcher, id] (int choice)
                        {
                            // A dismissed menu reports 0, which matches no family, so the target
                            // is empty and nothing is converted.
                            const auto target = getConvertTarget (choice);

                            if (target.isEmpty() || self == nullptr || watcher->isDeviceGone())
                                return;

                            if (auto* manager = DeviceManager::getInstanceWithoutCreating())
                                manager->convertDevice (id, target);
                        });
}

juce::PopupMenu DeviceComponent::makeConvertMenu()
{
    juce::PopupMenu menu;

    for (const auto* family : convertTargets())
        menu.addItem (family->convertItem, family->convertName);

    return menu;
}

juce::String DeviceComponent::getConvertTarget (int menuItemId)
{
    // Searches the same list that fills the menu, so an item and its target cannot drift apart; an
    // unknown id gives an empty string.
    for (const auto* family : convertTargets())
        if (family->convertItem == menuItemId)
            return family->type.toString();

    return {};
}

void DeviceComponent::paintOverChildren (juce::Graphics& g)
{
    // Drawn after the children so that they cannot cover the outline. The current device is asked
    // for at each paint and not cached.
    auto* manager = DeviceManager::getInstanceWithoutCreating();
    const bool current = manager != nullptr && manager->isCurrentDevice (deviceNode);
    g.setColour (current ? selectedOutline : findColour (ZarvinLookAndFeel::grey2ColourId));
    g.drawRect (getLocalBounds(), 1);
}

void DeviceComponent::handleCommandMessage (int commandId)
{
    // Command messages arrive through the message queue, so the inspector opens after the code
    // that posted 0 has returned.
    if (commandId == 0)
        showOwnInspector();
}

namespace
{
// Holds just a Value on the node's name property, so the name can still be shown and edited when
// no device stands behind the node.
class PlaceholderInspector : public InspectorComponent
{
public:
    explicit PlaceholderInspector (juce::ValueTree node)
        : name (node.getPropertyAsValue (DeviceIds::UserDeviceName, nullptr))
    {
        setNameValue (name, "Device Name");
    }

    void resizeHeader (juce::Rectangle<int>) override {}

private:
    juce::Value name;
};
} // namespace

InspectorComponent* DeviceComponent::createPlaceholderInspector()
{
    return new PlaceholderInspector (deviceNode);
}

void DeviceComponent::devicePropertyChanged (juce::ValueTree&, const juce::Identifier&) {}

void DeviceComponent::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // The current device is a property of the list node itself, so the same property on another
    // node is not taken for a selection.
    if (property == DeviceIds::CurrentDevice && node == deviceList)
    {
        if (auto* manager = DeviceManager::getInstanceWithoutCreating();
            manager != nullptr && manager->isCurrentDevice (deviceNode))
            showOwnInspector();

        // Runs in every tile, whether selected or not, so the one that was current drops its
        // outline.
        repaint();
    }

    // Derived tiles are told of every change, including the selection change handled above, and
    // must filter by node and property themselves.
    devicePropertyChanged (node, property);
}

void DeviceComponent::showOwnInspector()
{
    if (auto* container = InspectorContainerComponent::getInstance())
        container->showInspectorFor (this);
}

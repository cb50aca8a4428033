/*
 * Draws one input reference of a combination and lets the user select, invert or reassign it. The
 * tree node holds just the device id, input id, type and inverted flag; text and input set are
 * looked up in the running device each time they are needed, so a missing device shows up as an
 * error text without any stored state. Menus run asynchronously and may outlive the component, so
 * their callbacks hold guarded pointers and copies. Reassigning ends with change messages on the
 * combination, and these may delete the component.
 */
#include "editors/inputs/DeviceInputComponent.h"

#include "core/DialogService.h"
#include "core/InputType.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "editors/inputs/InputCombinationComponent.h"
#include "model/ArrangementManager.h"
#include "ui/ZarvinLookAndFeel.h"

namespace
{
int deviceIdOf (const juce::ValueTree& identifier)
{
    return (int) identifier[DeviceIds::DeviceUniqueId];
}

/** The running device input an identifier names; null when either is gone. */
const DeviceInput* findInput (const juce::ValueTree& identifier, std::shared_ptr<Device>& device)
{
    // The device is handed back through the caller's shared_ptr, which keeps it alive while the
    // returned raw pointer is in use. Callers therefore declare that pointer outside the scope in
    // which they use the input.
    auto* manager = DeviceManager::getInstanceWithoutCreating();
    device = manager != nullptr ? manager->getDevice (deviceIdOf (identifier)) : nullptr;

    if (device == nullptr)
        return nullptr;

    const auto inputId = identifier[ModelIds::InputId].toString();

    if (inputId.isEmpty())
        return nullptr;

    const int index = device->getInputIndex (inputId);
    // An index outside 0 to getNumInputs() - 1, such as a negative one for an unknown id, gives
    // null and never reaches getInput.
    return index >= 0 && index < device->getNumInputs() ? device->getInput (index) : nullptr;
}
} // namespace

DeviceInputComponent::DeviceInputComponent (InputCombinationComponent* ownerBox, const juce::ValueTree& identifier)
    : owner (ownerBox)
    , identifierTree (identifier)
{
}

void DeviceInputComponent::setHighlighted (bool shouldBeHighlighted)
{
    highlighted = shouldBeHighlighted;
    repaint();
}

bool DeviceInputComponent::highlightIfType (int inputType)
{
    // The type comes from the tree, so this also works for an input whose device is missing.
    if ((int) identifierTree[ModelIds::InputType] == inputType)
        setHighlighted (true);

    // This is the current mark and not the result of the comparison: an input marked earlier
    // returns true even when the type differs.
    return highlighted;
}

bool DeviceInputComponent::highlightIfSameSet (int deviceUniqueId, int inputSet, int inputType)
{
    // The cheap id comparison comes first and avoids looking up the device for inputs of other
    // columns.
    if (deviceIdOf (identifierTree) != deviceUniqueId)
        return highlighted;

    std::shared_ptr<Device> device;

    if (const auto* input = findInput (identifierTree, device))
        if ((int) input->type == inputType && (int) input->inputSetIndex == inputSet)
            setHighlighted (true);

    return highlighted;
}

juce::String DeviceInputComponent::getDisplayText() const
{
    std::shared_ptr<Device> device;

    if (const auto* input = findInput (identifierTree, device))
        return input->getDisplayText();

    return "Error: " + identifierTree[ModelIds::InputId].toString();
}

juce::String DeviceInputComponent::getShownText() const
{
    const auto text = getDisplayText();
    // The error text is left without "Not ", so an inverted input with a missing device still
    // reads "Error: ...". An absent Inverted property reads as false.
    return (bool) identifierTree[ModelIds::Inverted] && !text.startsWith ("Error") ? "Not " + text : text;
}

void DeviceInputComponent::paint (juce::Graphics& g)
{
    // This colour first fills the whole lozenge. The grey body is then drawn from x 2.5 to 101,
    // leaving a strip of the colour at the left edge.
    switch ((int) identifierTree[ModelIds::InputType])
    {
        case toInt (InputType::movement):
            g.setColour (findColour (ZarvinLookAndFeel::pinkColourId));
            break;
        case toInt (InputType::event):
            g.setColour (findColour (ZarvinLookAndFeel::blueColourId));
            break;
        case toInt (InputType::qualifier):
            g.setColour (findColour (ZarvinLookAndFeel::tealColourId));
            break;
        default:
            // A qualifier-set input can reach a combination through a drop on the canvas.
            g.setColour (findColour (ZarvinLookAndFeel::grey5ColourId));
            break;
    }

    g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f);

    g.setColour (findColour (highlighted ? ZarvinLookAndFeel::grey4ColourId : ZarvinLookAndFeel::grey3ColourId));
    g.fillRoundedRectangle (2.5f, 0.0f, 98.5f, 20.0f, 6.0f);

    g.setColour (highlighted ? findColour (ZarvinLookAndFeel::grey3ColourId) : juce::Colour (0xff000000));
    g.setFont (12.0f);
    g.drawFittedText (getShownText(), getLocalBounds(), juce::Justification::centred, 1);
}

void DeviceInputComponent::mouseDown (const juce::MouseEvent& e)
{
    // Selection happens for any mouse button and before a menu opens, so a right click also
    // selects the entry it acts on. The owner is told whether Shift was held.
    if (owner != nullptr)
        owner->selectDeviceInput (this, e.mods.isShiftDown());

    if (!e.mods.isRightButtonDown())
        return;

    auto* manager = DeviceManager::getInstanceWithoutCreating();

    // The choice depends on the device alone: if the device is present but lacks the input, the
    // invert menu is still the one requested.
    if (manager != nullptr && manager->getDeviceTree (deviceIdOf (identifierTree)).isValid())
        showInvertMenu();
    else
        showAssignMenu();
}

void DeviceInputComponent::showInvertMenu()
{
    // Only qualifiers can be inverted, so a right click on another type opens no menu.
    if ((int) identifierTree[ModelIds::InputType] != toInt (InputType::qualifier))
        return;

    juce::PopupMenu menu;
    menu.addItem (1, "Invert");
    // The callback holds its own ValueTree, which refers to the same node. The inversion therefore
    // takes effect even if this component has been deleted while the menu was open; only the
    // repaint needs the component.
    menu.showMenuAsync (juce::PopupMenu::Options(),
                        [safeThis = juce::Component::SafePointer<DeviceInputComponent> (this),
                         identifier = identifierTree] (int result) mutable
                        {
                            if (result != 1)
                                return;

                            // A node without the property reads as not inverted, so the first use
                            // writes true and the next one false.
                            identifier.setProperty (ModelIds::Inverted, !(bool) identifier[ModelIds::Inverted],
                                                    nullptr);

                            if (safeThis != nullptr)
                                safeThis->repaint();
                        });
}

void DeviceInputComponent::showAssignMenu()
{
    auto* manager = DeviceManager::getInstance();
    const auto inputId = identifierTree[ModelIds::InputId].toString();
    juce::PopupMenu menu;

    if (manager->getNumDevices() == 0)
        menu.addSectionHeader ("No Devices To Assign To");
    else
        menu.addSectionHeader ("Assign To...");

    // Maps menu item ids to device ids: item n stands for element n - 1. Holding ids and not list
    // positions keeps the choice correct if the device list is reordered while the menu is open.
    juce::Array<int> deviceIds;

    for (int i = 0; i < manager->getNumDevices(); ++i)
    {
        const auto device = manager->getDeviceAt (i);

        if (device == nullptr)
            continue;

        // The id is added before the item, so the array size is the item's number, starting at 1.
        // Skipped devices leave no hole: with devices 7, null and 9, item 2 is device 9.
        deviceIds.add (device->getDeviceUniqueId());
        menu.addItem (deviceIds.size(), device->getTree()[DeviceIds::UserDeviceName].toString(),
                      inputId.isNotEmpty() && device->hasInput (inputId), false);
    }

    menu.showMenuAsync (juce::PopupMenu::Options(),
                        [safeThis = juce::Component::SafePointer<DeviceInputComponent> (this), deviceIds] (int result)
                        {
                            // A result of 0 means the menu was dismissed. The component must still
                            // exist here because assignTo is run on it.
                            if (safeThis != nullptr && result > 0 && result <= deviceIds.size())
                                safeThis->assignTo (deviceIds[result - 1]);
                        });
}

void DeviceInputComponent::assignTo (int newDeviceUniqueId)
{
    // The rebuild announced at the end deletes this component: work on copies.
    auto identifier = identifierTree;
    // Read before the property is overwritten, because the old id is needed below to find the
    // other references.
    const int oldDeviceUniqueId = deviceIdOf (identifier);
    identifier.setProperty (DeviceIds::DeviceUniqueId, newDeviceUniqueId, nullptr);

    if (auto* arrangements = ArrangementManager::getInstanceWithoutCreating())
    {
        // This input already names the new device, so it is not counted: if three inputs named the
        // missing device, the question says 2.
        const int others = arrangements->countDeviceReferences (oldDeviceUniqueId);

        if (others > 0)
        {
            const DialogService::Question question{
                "Update Other Inputs",
                "There are " + juce::String (others) +
                    " other broken inputs in the project that came from the same missing device, assign these to "
                    "this new device also?",
                {"OK", "Cancel"},
                DialogService::Icon::NoIcon};

            // Any other answer leaves the remaining references alone, but this input stays
            // assigned to the new device.
            if (DialogService::askQuestion (question) == 1)
            {
                arrangements->replaceDeviceReferences (oldDeviceUniqueId, newDeviceUniqueId);
                // The node four levels up is told, so that views beyond this combination can
                // follow the bulk change. getParent of an invalid tree is again invalid, so a node
                // with fewer ancestors ends at the check below.
                auto scene = identifier.getParent().getParent().getParent().getParent();

                if (scene.isValid())
                    scene.sendPropertyChangeMessage (ModelIds::SCENE);
            }
        }
    }

    auto combination = identifier.getParent();

    // The message changes no property; it only makes listeners rebuild. It comes last because
    // members of this component may no longer be used after it.
    if (combination.hasType (ModelIds::INPUTCOMBINATION))
        combination.sendPropertyChangeMessage (ModelIds::INPUTCOMBINATION);
}

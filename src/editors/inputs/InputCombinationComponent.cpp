/*
 * Shows the inputs of a combination node as one column per device and edits that node through
 * drops and the Backspace key. Edits go to the tree first; the tree listener then calls
 * rebuildEntries, which throws away the columns and makes new ones. The selection holds plain
 * pointers to components inside those columns, so it has to be emptied before the columns go.
 * Drags travel as a five-element array that is checked before use, and during a drag two flags
 * steer the hint text and the outline of a free slot.
 */
#include "editors/inputs/InputCombinationComponent.h"

#include "core/DialogService.h"
#include "core/HelpText.h"
#include "core/InputType.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "editors/inputs/InputCombinationPanel.h"
#include "model/InputCombination.h"

#include <algorithm>
#include <limits>

namespace
{
// Looks the device up without bringing the manager into being. Without a manager the result is an
// invalid tree, whose properties read as void.
juce::ValueTree deviceTreeOf (int deviceUniqueId)
{
    auto* manager = DeviceManager::getInstanceWithoutCreating();
    return manager != nullptr ? manager->getDeviceTree (deviceUniqueId) : juce::ValueTree();
}

/** The column order: device types in descending order (missing devices, with
    no type, last), and within one type a left glove before a right one. Hands
    are compared as keys so that the order is a strict weak ordering. */
struct ColumnKey
{
    explicit ColumnKey (int deviceUniqueId)
    {
        const auto device = deviceTreeOf (deviceUniqueId);
        type = device[DeviceIds::DeviceType].toString();
        // A device without the property gets the largest int and so sorts behind those of its type
        // that have one.
        hand = device.hasProperty ("Hand") ? (int) device["Hand"] : std::numeric_limits<int>::max();
    }

    bool operator<(const ColumnKey& other) const
    {
        // The comparison is turned round for descending order: type "B" comes before "A", and the
        // empty type of a missing device comes last.
        if (type != other.type)
            return type.compare (other.type) > 0;

        return hand < other.hand;
    }

    juce::String type;
    int hand;
};
} // namespace

// The order in which types are added here is also the order in which getRefusalMessage lists them.
InputCombinationComponent::InputCombinationComponent (bool allowEvent, bool allowQualifier, bool allowMovement)
{
    if (allowEvent)
        allowedInputTypes.add (toInt (InputType::event));
    if (allowQualifier)
        allowedInputTypes.add (toInt (InputType::qualifier));
    if (allowMovement)
        allowedInputTypes.add (toInt (InputType::movement));

    setTooltip (HelpText::getText (44));
    setWantsKeyboardFocus (true);
}

InputCombinationComponent::~InputCombinationComponent()
{
    combinationTree.removeListener (this);
    selectedInputs.deselectAll();
}

// Listening is moved from the old node to the new one. Swapping the handle reports no child or
// property change, so the rebuild is started by hand.
void InputCombinationComponent::setCombinationTree (const juce::ValueTree& combination)
{
    combinationTree.removeListener (this);
    combinationTree = combination;
    combinationTree.addListener (this);
    rebuildEntries();
}

int InputCombinationComponent::getWantedWidth() const noexcept
{
    // Each column counts 100 plus a gap of 5, and the margins add 10: two columns need 220 and get
    // the minimum of 250, three need 325.
    return juce::jmax (250, 105 * (int) entries.size() + 10);
}

void InputCombinationComponent::rebuildEntries()
{
    // Must come before the columns are released, as the set points to components inside them.
    selectedInputs.deselectAll();

    // The columns are held by shared pointers, so clearing the vector need not destroy them; they
    // are detached from this component explicitly.
    for (auto& entry : entries)
        removeChildComponent (entry.get());

    entries.clear();

    if (combinationTree.isValid())
    {
        juce::Array<int> deviceIds;

        // Several inputs of one device share a column. The ids keep the order of first appearance,
        // which the stable sort preserves for equal keys.
        for (const auto& child : combinationTree)
            deviceIds.addIfNotAlreadyThere ((int) child[DeviceIds::DeviceUniqueId]);

        // Keys are made once per device, so sorting needs no repeated device lookups.
        std::vector<std::pair<ColumnKey, int>> keyed;

        for (int id : deviceIds)
            keyed.emplace_back (ColumnKey (id), id);

        std::stable_sort (keyed.begin(), keyed.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

        for (const auto& [key, id] : keyed)
        {
            auto entry = std::make_shared<DeviceInputCombinationComponent> (this, combinationTree, id);
            addAndMakeVisible (*entry);
            entries.push_back (std::move (entry));
        }
    }

    setBounds (getX(), getY(), getWantedWidth(), getHeight());
    repaint();
    // setBounds lays out only when the size changes. Going from one column to two keeps the width
    // at 250, and the new columns would have no bounds without this call.
    resized();
}

void InputCombinationComponent::addDeviceInput (int deviceUniqueId, const juce::Identifier& inputName, int inputType)
{
    const auto device = deviceTreeOf (deviceUniqueId);

    // An unknown device is ignored without a notice, even when the type would be refused as well.
    if (!device.isValid())
        return;

    if (allowedInputTypes.contains (inputType))
    {
        InputCombination::addInput (combinationTree, deviceUniqueId, device[DeviceIds::DeviceType].toString(),
                                    inputName.toString(), inputType);
        return;
    }

    DialogService::showNotice ("Zarvin", getRefusalMessage(), DialogService::Icon::NoIcon);
}

juce::String InputCombinationComponent::getRefusalMessage() const
{
    if (allowedInputTypes.size() == 1)
        return juce::String ("This input combination box only allows ") + getInputTypeName (allowedInputTypes[0]) +
               " inputs";

    // Reached with several accepted types, and also with none, in which case the list stays empty.
    juce::String message ("Please only add the following input types to this input combination box: \n\n");

    for (int type : allowedInputTypes)
        message << getInputTypeName (type) << "\n";

    return message;
}

void InputCombinationComponent::selectDeviceInput (DeviceInputComponent* input, bool addToSelection)
{
    if (selectedInputs.isSelected (input))
        selectedInputs.deselect (input);
    else if (addToSelection)
        selectedInputs.addToSelection (input);
    else
        selectedInputs.selectOnly (input);

    // Keyboard focus is what makes a following Backspace arrive in keyPressed.
    grabKeyboardFocus();
    repaint();
}

void InputCombinationComponent::mouseDown (const juce::MouseEvent&)
{
    selectedInputs.deselectAll();
    repaint();
}

bool InputCombinationComponent::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Returning false leaves the key unhandled, so JUCE can offer it to the parent component.
    if (key.getKeyCode() != juce::KeyPress::backspaceKey || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    // Take the nodes first: removing one rebuilds nothing, but keep the set stable anyway.
    juce::Array<juce::ValueTree> doomed;

    for (auto* input : selectedInputs)
        doomed.add (input->getTree());

    // Removing an INPUTIDENTIFIER child calls valueTreeChildRemoved, which rebuilds the columns
    // and empties selectedInputs. The loop therefore walks the collected nodes and not the
    // selection.
    for (auto& identifier : doomed)
        combinationTree.removeChild (identifier, nullptr);

    rebuildEntries();
    return true;
}

// Columns start below a strip of 10 and a gap of 5, the strip in which InputCombinationPanel
// places its lamps. A height of 100 puts them at y = 20 with a height of 75. Across, each takes up
// to 100 and then a gap of 5; when the width runs out the remaining columns shrink to zero.
void InputCombinationComponent::resized()
{
    const int u = juce::jmax (getHeight() - 10, 0);
    const int s = juce::jmin (u, 10);
    const int g = juce::jmin (u - s, 5);
    int remaining = juce::jmax (getWidth() - 10, 0);
    int x = 5;

    for (auto& entry : entries)
    {
        const int w = juce::jmin (remaining, 100);
        entry->setBounds (x, 5 + s + g, w, u - s - g);
        remaining -= w;
        const int gap = juce::jmin (remaining, 5);
        remaining -= gap;
        x += w + gap;
    }
}

void InputCombinationComponent::paint (juce::Graphics& g)
{
    if (!entries.empty() || dragIsOver)
        return;

    g.setColour (juce::Colour (0xffd3d3d3));
    g.setFont (12.0f);
    g.drawFittedText ("Drop device inputs here", getLocalBounds(), juce::Justification::centred, 1);
}

void InputCombinationComponent::paintOverChildren (juce::Graphics& g)
{
    // Painted over the children so that columns cannot cover it. The slot lies where the next
    // column would go: 105 to the right of the last one, a column width plus its gap.
    if (showNewDeviceSlot)
    {
        if (entries.empty())
            drawDropSlot (g, juce::Rectangle<int> (5, 5, juce::jmin (juce::jmax (getWidth() - 10, 0), 100),
                                                   juce::jmax (getHeight() - 10, 0))
                                 .toFloat());
        else
            drawDropSlot (g, entries.back()->getBounds().translated (105, 0).toFloat());
    }

    g.setColour (juce::Colour (0xffd3d3d3));

    // The inputs are nested inside the columns, so their bounds are converted to the coordinates
    // of this component before drawing.
    for (auto* input : selectedInputs)
        g.drawRoundedRectangle (getLocalArea (input, input->getLocalBounds()).toFloat(), 6.0f, 1.0f);
}

//==============================================================================
bool InputCombinationComponent::isDeviceInputDescription (const juce::var& description)
{
    // The elements are the tag, the device id, the input type, the input name and the input set.
    // The size is tested before the elements are read.
    return description.isArray() && description.size() == 5 && description[0].toString() == "DeviceInput";
}

bool InputCombinationComponent::isInterestedInDragSource (const SourceDetails& details)
{
    // Only the form is checked. A type that is not accepted may still be dropped, so that
    // addDeviceInput can explain the refusal.
    return isDeviceInputDescription (details.description);
}

void InputCombinationComponent::itemDragEnter (const SourceDetails& details)
{
    if (!isDeviceInputDescription (details.description))
        return;

    dragIsOver = true;
    showNewDeviceSlot = false;

    const auto& d = details.description;
    const int id = (int) d[1], type = (int) d[2], inputSet = (int) d[4];
    bool deviceHasColumn = false;

    for (auto& entry : entries)
    {
        entry->highlightInputsReplacedBy (id, type, inputSet);
        deviceHasColumn = deviceHasColumn || entry->getDeviceUniqueId() == id;
    }

    // A device that already has a column gets the new input there, so the outline appears only for
    // a device not yet shown.
    showNewDeviceSlot = !deviceHasColumn;
    repaint();
}

void InputCombinationComponent::itemDragExit (const SourceDetails&)
{
    dragIsOver = false;
    showNewDeviceSlot = false;

    for (auto& entry : entries)
    {
        entry->setHighlighted (false);
        entry->clearInputHighlights();
    }

    repaint();
}

// Also reached from InputCombinationPanel::addDeviceInput without a drag before it, so nothing
// here relies on itemDragEnter having run.
void InputCombinationComponent::itemDropped (const SourceDetails& details)
{
    const auto& d = details.description;

    if (!isDeviceInputDescription (d))
        return;

    dragIsOver = false;
    showNewDeviceSlot = false;

    // An input without a name names nothing a device has.
    if (d[3].toString().isNotEmpty())
        addDeviceInput ((int) d[1], juce::Identifier (d[3].toString()), (int) d[2]);

    // Runs even when nothing was added, for example after a refusal, and replaces the columns that
    // were highlighted during the drag.
    rebuildEntries();
}

//==============================================================================
void InputCombinationComponent::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // The property name is compared with the identifier of the node type itself, so changes to
    // other properties of the combination do not rebuild.
    if (node == combinationTree && property == ModelIds::INPUTCOMBINATION)
        rebuildEntries();
}

void InputCombinationComponent::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (child.hasType (ModelIds::INPUTIDENTIFIER))
        rebuildEntries();
}

void InputCombinationComponent::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    // An input removed elsewhere (undo, another editor) must not stay on show.
    if (child.hasType (ModelIds::INPUTIDENTIFIER))
        rebuildEntries();
}

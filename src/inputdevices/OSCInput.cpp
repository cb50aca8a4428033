/*
 * Turns a stored OSC input definition into settings the receive thread can use, and incoming
 * arguments into device input values. An OSCInput mirrors its node in plain fields:
 * rebuildFromTree fills them all, valueTreePropertyChanged follows single edits. getSettings
 * copies the fields into an OSCInputSettings, whose deliver runs for each matching message. The
 * two sides share one atomic, the latest raw value, which deliver writes and the range commands
 * read.
 */
#include "inputdevices/OSCInput.h"

#include "core/InputType.h"
#include "devices/Device.h"
#include "devices/OscArgument.h"
#include "inputdevices/OscInterfaceIds.h"

#include <cmath>

namespace
{
const juce::String defaultInputSet{"OSC Inputs"};

bool isBlank (const juce::String& text)
{
    return text.isEmpty() || text.containsOnly (" ");
}
} // namespace

//==============================================================================
float OSCInputSettings::rawValue (const OscArgument& argument) noexcept
{
    switch (argument.getType())
    {
        case 'f':
            return argument.getFloat();
        case 'i':
            // A float holds whole numbers exactly up to 16777216; larger integers are rounded.
            return (float) argument.getInt();
        default:
            return 0.0f;
    }
}

void OSCInputSettings::deliver (Device& device, const OscArgument& argument) const noexcept
{
    const float raw = rawValue (argument);

    switch (inputType)
    {
        case toInt (InputType::event):
            device.setInputValue (identifier, raw);
            break;

        case toInt (InputType::qualifier):
            device.setInputValue (identifier, raw > 0.0f ? 1 : 0);
            break;

        case toInt (InputType::movement):
            // The value is kept before the range is applied, because the range commands need the
            // number as it was sent. Only movement inputs update it.
            latestValue->store (raw);
            device.setInputValue (identifier, range.map (raw));
            break;

        case toInt (InputType::qualifierSet):
        {
            // Truncated toward zero; a value no int can hold selects no item.
            const int k = std::isfinite (raw) && std::abs (raw) < 2.0e9f ? (int) raw : -1;

            // Every item is written each time, so the item chosen before falls back to 0. With
            // three items, a raw 1.9 becomes k = 1: the second item gets 1, the first and third
            // get 0. A k of 3 or more clears them all.
            for (int j = 0; j < itemIdentifiers.size(); ++j)
                device.setInputValue (itemIdentifiers.getReference (j), k == j ? 1 : 0);

            // The set's own input carries the position itself, counted from 0, even when no item
            // has that position.
            device.setInputValue (identifier, k);
            break;
        }

        default:
            break;
    }
}

//==============================================================================
OSCInput::OSCInput (const juce::ValueTree& node)
    : PropertyOwner (OscInterfaceIds::OSCINPUT)
    , latestValue (std::make_shared<std::atomic<float>> (0.0f))
{
    addProperty (OscInterfaceIds::AddressPattern, "/address");
    addProperty (OscInterfaceIds::Argument, 0);
    addProperty (OscInterfaceIds::InputType, toInt (InputType::movement));
    addProperty (OscInterfaceIds::InputName, juce::String());
    addProperty (OscInterfaceIds::InputSet, defaultInputSet);
    addProperty (OscInterfaceIds::InputMinValue, 0.0);
    addProperty (OscInterfaceIds::InputMaxValue, 1.0);
    addProperty (OscInterfaceIds::QualifierSetItemNames, "Item 1, Item 2, Item 3");
    // Made by a function because each input needs an identifier of its own, unlike the fixed
    // defaults above.
    addPropertyMadeWhenMissing (OscInterfaceIds::Identifier, [] { return juce::var (createIdentifier()); });
    // Comes last, when the defaults and the latest value that the binding relies on are in place.
    setTree (node);
}

OSCInput::~OSCInput() = default;

juce::String OSCInput::createIdentifier()
{
    // juce::Uuid is random with the version-4 bits set; its text has no dashes.
    return "OSC_" + juce::Uuid().toString();
}

juce::StringArray OSCInput::splitItemNames (const juce::String& text)
{
    // Walks the text once, with a flag that flips at each double quote. The text Kick,"Snare,
    // low",,Hat gives three items: Kick, "Snare, low" with its quotes, and Hat. After a quote that
    // is never closed, the rest of the text is one item.
    juce::StringArray items;
    juce::String current;
    bool quoted = false;

    const auto finishItem = [&]
    {
        // An empty item takes no position, so in A,,B the item B has index 1 and answers to the
        // raw value 1.
        if (current.isNotEmpty() && items.size() < maxItems)
            items.add (current);
        current.clear();
    };

    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c == ',' && !quoted)
        {
            finishItem();
            continue;
        }

        if (c == '"')
            quoted = !quoted;
        current << juce::String::charToString (c);
    }

    // The last item has no comma after it to finish it.
    finishItem();
    return items;
}

juce::StringArray OSCInput::getQualifierSetItemNames() const
{
    return splitItemNames (qualifierSetItemNames);
}

juce::String OSCInput::getInputSetName() const
{
    // A Qualifier Set forms an input set of its own, named after the input, so the stored InputSet
    // counts only for the other types.
    if (inputType != toInt (InputType::qualifierSet))
        return inputSet;

    if (inputName.isNotEmpty())
        return inputName;

    // The end of the identifier tells several unnamed sets apart.
    return "Unnamed Set [" + getProperty (OscInterfaceIds::Identifier).toString().getLastCharacters (6) + "]";
}

OSCInputSettings OSCInput::getSettings() const
{
    OSCInputSettings settings;
    settings.identifier = inputIdentifier;
    settings.address = addressPattern.toStdString();
    settings.argumentIndex = argumentIndex;
    settings.inputType = inputType;
    settings.description = isBlank (inputName) ? addressPattern : inputName;
    settings.inputSetName = getInputSetName();
    settings.range = inputRange;
    // Copies the pointer, not the number: settings handed out earlier still write to the value
    // this input reads.
    settings.latestValue = latestValue;

    if (inputType == toInt (InputType::qualifierSet))
    {
        // Names and identifiers come from the same split text, so index k means the same item in
        // both lists.
        settings.itemNames = getQualifierSetItemNames();
        settings.itemIdentifiers = itemIdentifiers;
    }

    return settings;
}

//==============================================================================
void OSCInput::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // Only the input's own node counts; the fields below mirror nothing else.
    if (node != getTree())
        return;

    // The fields must follow each edit, since getSettings reads them and not the node. The two
    // SetInput... properties are commands: their own value is ignored, and the latest raw value
    // goes through setProperty, so that the range end is stored in the node as well.
    const auto value = node[property];

    if (property == OscInterfaceIds::AddressPattern)
        addressPattern = value.toString();
    else if (property == OscInterfaceIds::InputName)
        inputName = value.toString();
    else if (property == OscInterfaceIds::InputSet)
        inputSet = value.toString();
    else if (property == OscInterfaceIds::Argument)
        argumentIndex = (int) value;
    else if (property == OscInterfaceIds::InputType)
        inputType = (int) value;
    else if (property == OscInterfaceIds::QualifierSetItemNames)
        qualifierSetItemNames = value.toString();
    else if (property == OscInterfaceIds::InputMinValue)
        inputRange.setInputMinimum ((float) (double) value);
    else if (property == OscInterfaceIds::InputMaxValue)
        inputRange.setInputMaximum ((float) (double) value);
    else if (property == OscInterfaceIds::SetInputMinValueToLatestValue)
        setProperty (OscInterfaceIds::InputMinValue, (double) latestValue->load());
    else if (property == OscInterfaceIds::SetInputMaxValueToLatestValue)
        setProperty (OscInterfaceIds::InputMaxValue, (double) latestValue->load());

    // Both properties decide how many item identifiers exist, and the fields they set must be up
    // to date before the list is made again.
    if (property == OscInterfaceIds::QualifierSetItemNames || property == OscInterfaceIds::InputType)
        refreshItemIdentifiers();
}

void OSCInput::rebuildFromTree()
{
    // A stored identifier never changes, since mappings refer to it; only an
    // empty one, which nothing can refer to, is replaced.
    if (getProperty (OscInterfaceIds::Identifier).toString().isEmpty())
        setProperty (OscInterfaceIds::Identifier, createIdentifier());

    addressPattern = getProperty (OscInterfaceIds::AddressPattern).toString();
    // Read after the replacement above, so the identifier is never made from an empty text.
    inputIdentifier = juce::Identifier (getProperty (OscInterfaceIds::Identifier).toString());
    argumentIndex = (int) getProperty (OscInterfaceIds::Argument);
    inputName = getProperty (OscInterfaceIds::InputName).toString();
    inputSet = getProperty (OscInterfaceIds::InputSet).toString();
    inputType = (int) getProperty (OscInterfaceIds::InputType);
    qualifierSetItemNames = getProperty (OscInterfaceIds::QualifierSetItemNames).toString();
    inputRange.setInputMinimum ((float) (double) getProperty (OscInterfaceIds::InputMinValue));
    inputRange.setInputMaximum ((float) (double) getProperty (OscInterfaceIds::InputMaxValue));
    refreshItemIdentifiers();
}

void OSCInput::refreshItemIdentifiers()
{
    // Cleared before the type is checked, so an input that stops being a Qualifier Set keeps no
    // items.
    itemIdentifiers.clearQuick();

    if (inputType != toInt (InputType::qualifierSet))
        return;

    const auto base = inputIdentifier.toString() + "_";
    const int numItems = getQualifierSetItemNames().size();

    // Item identifiers count from 1 while raw values count from 0: the raw value 0 selects the
    // item ending in _1. They follow the position and not the name, so renaming an item keeps its
    // identifier.
    for (int k = 0; k < numItems; ++k)
        itemIdentifiers.add (juce::Identifier (base + juce::String (k + 1)));
}

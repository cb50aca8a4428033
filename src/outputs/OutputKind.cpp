/*
 * Holds the table that ties each output node type to its name and its maker, and answers lookups
 * from it. A kind's number is its row, so at and getNumber are each other's inverse; inserting or
 * reordering rows would change what stored numbers mean.
 */
#include "outputs/OutputKind.h"

#include "outputs/DeviceFeedbackOutputDevice.h"
#include "outputs/GlobalMuteOutputDevice.h"
#include "outputs/MidiOutputDevice.h"
#include "outputs/OscOutputDevice.h"
#include "outputs/OutputIds.h"
#include "outputs/SceneSwitchOutputDevice.h"
#include "outputs/SpeechOutputDevice.h"
#include "outputs/SystemControlOutputDevice.h"

namespace
{
// Gives each output class a plain function of the same signature, which a table row can hold.
template <typename Output>
std::shared_ptr<OutputDevice> make (const juce::ValueTree& node)
{
    return std::make_shared<Output> (node);
}

// In the stored numbering: node type, name, soloable, offered in the type list, maker.
const OutputKind kinds[] = {
    {OutputIds::MIDIOUTPUT, "MIDI", true, true, make<MidiOutputDevice>},
    {OutputIds::OSCOUTPUT, "OSC", true, true, make<OscOutputDevice>},
    {OutputIds::SCENESWITCHOUTPUT, "Scene Switch", true, true, make<SceneSwitchOutputDevice>},
    {OutputIds::DEVICEFEEDBACKOUTPUT, "Device Feedback", true, true, make<DeviceFeedbackOutputDevice>},
    {OutputIds::GLOBALMUTEOUTPUT, "Global Mute", true, true, make<GlobalMuteOutputDevice>},
    {OutputIds::SYSTEMCONTROLOUTPUT, "System Control", true, false, make<SystemControlOutputDevice>},
    {OutputIds::SPEECHOUTPUT, "Speech", true, false, make<SpeechOutputDevice>},
};
} // namespace

int OutputKind::count() noexcept
{
    return (int) std::size (kinds);
}

const OutputKind* OutputKind::at (int number) noexcept
{
    // With seven rows, 0 to 6 are valid; -1 and 7 give null.
    return juce::isPositiveAndBelow (number, count()) ? &kinds[number] : nullptr;
}

// The pointer refers to a row of the static table, so callers must not delete it.
const OutputKind* OutputKind::find (const juce::Identifier& nodeType) noexcept
{
    for (const auto& kind : kinds)
        if (kind.nodeType == nodeType)
            return &kind;

    return nullptr;
}

juce::String OutputKind::getName (int number)
{
    const auto* kind = at (number);
    return kind != nullptr ? juce::String (kind->name) : juce::String ("ERROR!");
}

juce::Identifier OutputKind::getNodeType (int number)
{
    const auto* kind = at (number);
    return kind != nullptr ? kind->nodeType : juce::Identifier();
}

int OutputKind::getNumber (const juce::Identifier& nodeType) noexcept
{
    const auto* kind = find (nodeType);
    // The subtraction works because find returns a pointer into the same array: OSCOUTPUT is in
    // the second row and gives 1.
    return kind != nullptr ? (int) (kind - kinds) : -1;
}

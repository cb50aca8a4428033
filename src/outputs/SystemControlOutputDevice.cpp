/*
 * Mirrors the node's action as an Identifier, loaded in rebuildFromTree() and refreshed when the
 * property changes. Both paths convert through toIdentifier(), so they treat an empty action
 * alike.
 */
#include "outputs/SystemControlOutputDevice.h"

#include "outputs/OutputIds.h"

namespace
{
juce::Identifier toIdentifier (const juce::var& value)
{
    const auto text = value.toString();
    // juce::Identifier does not accept an empty string, so empty text becomes the null Identifier.
    return text.isEmpty() ? juce::Identifier() : juce::Identifier (text);
}
} // namespace

SystemControlOutputDevice::SystemControlOutputDevice (const juce::ValueTree& node)
    : OutputDevice (OutputIds::SYSTEMCONTROLOUTPUT)
{
    addProperty (OutputIds::Action, OutputIds::KeynoteNextSlide.toString());
    setTree (node);
}

void SystemControlOutputDevice::rebuildFromTree()
{
    bindMuteAndSolo (getTree());
    action = toIdentifier (getProperty (OutputIds::Action));
}

void SystemControlOutputDevice::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (isOwnNode (node) && property == OutputIds::Action)
        action = toIdentifier (node.getProperty (property));
}

// Any action other than the two known ones, the null Identifier included, gets the error text.
juce::String SystemControlOutputDevice::getActionName (const juce::Identifier& action)
{
    if (action == OutputIds::KeynoteNextSlide)
        return "Keynote: Next Slide";

    if (action == OutputIds::KeynotePreviousSlide)
        return "Keynote: Previous Slide";

    return "System Control Name Error";
}

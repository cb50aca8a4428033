/*
 * Mirrors the node's text, voice and volume in plain fields for the getters. rebuildFromTree()
 * loads all three at once; a later property change updates just the field it concerns.
 * WordsPerMinute lives on the node alone.
 */
#include "outputs/SpeechOutputDevice.h"

#include "outputs/OutputIds.h"

SpeechOutputDevice::SpeechOutputDevice (const juce::ValueTree& node)
    : OutputDevice (OutputIds::SPEECHOUTPUT)
{
    addProperty (OutputIds::Text, juce::String());
    addProperty (OutputIds::Voice, "Default");
    addProperty (OutputIds::Volume, 1.0);
    addProperty (OutputIds::WordsPerMinute, 180);
    setTree (node);
}

void SpeechOutputDevice::rebuildFromTree()
{
    bindMuteAndSolo (getTree());
    text = getProperty (OutputIds::Text).toString();
    voice = getProperty (OutputIds::Voice).toString();
    volume = (float) getProperty (OutputIds::Volume);
}

void SpeechOutputDevice::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // A ValueTree listener also hears changes in child nodes, whose properties must not overwrite
    // these fields.
    if (!isOwnNode (node))
        return;

    if (property == OutputIds::Text)
        text = node.getProperty (property).toString();
    else if (property == OutputIds::Voice)
        voice = node.getProperty (property).toString();
    else if (property == OutputIds::Volume)
        volume = (float) node.getProperty (property);
}

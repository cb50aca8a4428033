/*
 * Paints an area as plain text, its name above the arrangement's name and numbered scenes, which
 * getLines() reads afresh from the tree at each paint so that no stored copy can go stale.
 */
#include "app/AreaPlaceholderComponent.h"

#include "core/ModelIds.h"
#include "ui/ZarvinLookAndFeel.h"

AreaPlaceholderComponent::AreaPlaceholderComponent (const juce::String& areaName)
{
    setName (areaName);
    setComponentID (areaName);
}

AreaPlaceholderComponent::~AreaPlaceholderComponent()
{
    arrangement.removeListener (this);
}

void AreaPlaceholderComponent::setArrangement (const juce::ValueTree& arrangementNode)
{
    // The old arrangement is let go first, so its later changes no longer reach this component.
    arrangement.removeListener (this);
    arrangement = arrangementNode;
    arrangement.addListener (this);
    repaint();
}

juce::StringArray AreaPlaceholderComponent::getLines() const
{
    juce::StringArray lines;

    if (!arrangement.isValid())
        return lines;

    lines.add (arrangement[ModelIds::Name].toString());
    // The default -1 equals no child index, so no scene is marked.
    const int current = arrangement.getProperty (ModelIds::CurrentScene, -1);

    // Both the number and the marker use the child index, counting children that are not scenes:
    // with a scene at 0, another node at 1 and the current scene at 2, the last line starts "> 3".
    for (int i = 0; i < arrangement.getNumChildren(); ++i)
        if (const auto scene = arrangement.getChild (i); scene.hasType (ModelIds::SCENE))
            lines.add ((i == current ? "> " : "   ") + juce::String (i + 1) + "  " + scene[ModelIds::Title].toString());

    return lines;
}

void AreaPlaceholderComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::backgroundColourId));
    g.setColour (findColour (ZarvinLookAndFeel::foregroundColourId));

    auto area = getLocalBounds().reduced (8, 4);
    g.setFont (ZarvinLookAndFeel::getStrongFont().withHeight (14.0f));
    g.drawText (getName(), area.removeFromTop (20), juce::Justification::centredLeft);

    g.setFont (ZarvinLookAndFeel::getLightFont().withHeight (13.0f));

    for (const auto& line : getLines())
    {
        // Lines take 18 pixels, but one is still drawn when 16 or 17 remain. A height of 100
        // leaves 92 inside the margins and 72 below the name, enough for four lines.
        if (area.getHeight() < 16)
            break;

        g.drawText (line, area.removeFromTop (18), juce::Justification::centredLeft);
    }
}

/*
 * Draws a node's box, name and selection outline straight from its tree, so a changed property
 * shows at the next paint.
 */
#include "editors/canvas/PlainNodeFace.h"

#include "core/ModelIds.h"
#include "editors/canvas/Clipboard.h"

namespace PlainNodeFace
{
juce::Colour getLabelColour (const juce::ValueTree& node)
{
    // A missing property reads as empty text and gives white. "80ff0000" gives half-transparent
    // red.
    const auto text = node[ModelIds::LabelColour].toString();
    return text.isEmpty() ? juce::Colours::white : juce::Colour (text.getHexValue32());
}

void paint (juce::Graphics& g, SelectableComponent& node, const juce::String& fallbackName)
{
    const auto& tree = node.getValueTree();
    const auto area = node.getLocalBounds().toFloat();
    const auto colour = getLabelColour (tree);

    g.setColour (colour);
    g.fillRoundedRectangle (area, 6.0f);

    const auto name = tree[ModelIds::Name].toString();
    g.setColour (colour.contrasting (1.0f));
    g.setFont (12.0f);
    g.drawText (name.isNotEmpty() ? name : fallbackName, area.reduced (12.0f, 0.0f), juce::Justification::centredLeft,
                true);

    if (Clipboard::isSelected (&node))
    {
        g.setColour (juce::Colour (0xffffa500));
        // The 2-pixel line is centred on its path, so insetting by 1 keeps it whole inside the
        // node's bounds.
        g.drawRoundedRectangle (area.reduced (1.0f), 6.0f, 2.0f);
    }
}
} // namespace PlainNodeFace

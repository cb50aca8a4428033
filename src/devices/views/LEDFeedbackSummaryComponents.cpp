/*
 * Paints compact summaries of LED outputs from their nodes: one or two colour swatches, then the
 * device's name. The helpers share a rectangle that shrinks from the left as each part is drawn.
 * Values and names are read afresh at each paint, but nothing here listens to the trees, so a
 * change shows only after a repaint from elsewhere.
 */
#include "devices/views/LEDFeedbackSummaryComponents.h"

#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "gloves/DeviceOutputValue.h"
#include "outputs/OutputIds.h"
#include "ui/ZarvinLookAndFeel.h"

namespace
{
/** Fills and outlines a swatch as wide as the area is high (or narrower) at its left. */
void paintSwatch (juce::Graphics& g, juce::Rectangle<int>& area, juce::Colour colour)
{
    // Cuts the swatch off the caller's rectangle, so whatever is drawn next starts to its right.
    // An area of 196 by 20 gives a 20 by 20 swatch and leaves 176 by 20.
    const auto swatch = area.removeFromLeft (juce::jmin (area.getWidth(), area.getHeight()));
    g.setColour (colour);
    g.fillRect (swatch);
    g.setColour (juce::Colour (0xff000000));
    g.drawRect (swatch, 1);
}

void paintDeviceName (juce::Graphics& g, juce::Rectangle<int> area, const juce::ValueTree& output)
{
    area.removeFromLeft (juce::jmin (10, area.getWidth()));
    // Limited to half the height so that a low area shrinks to nothing instead of going negative:
    // 20 becomes 12, 6 becomes 0.
    area = area.reduced (0, juce::jmin (4, area.getHeight() / 2));
    const auto* manager = DeviceManager::getInstanceWithoutCreating();
    const auto device =
        manager != nullptr ? manager->getDeviceTree ((int) output[OutputIds::DeviceUniqueId]) : juce::ValueTree();

    if (!device.isValid())
        return;

    g.setColour (juce::Colour (0xff000000));
    g.setFont (ZarvinLookAndFeel::getStrongFont());
    g.drawText (device[DeviceIds::UserDeviceName].toString(), area, juce::Justification::centredLeft, true);
}

juce::Rectangle<int> innerArea (const juce::Component& c)
{
    return juce::Rectangle<int> (2, 2, juce::jmax (0, c.getWidth() - 4), juce::jmax (0, c.getHeight() - 4));
}
} // namespace

LEDColourFeedbackSummaryComponent::LEDColourFeedbackSummaryComponent (const juce::ValueTree& node,
                                                                      std::function<juce::Colour (juce::var)> colourFn)
    : outputTree (node)
    , colourOf (std::move (colourFn))
{
    jassert (colourOf != nullptr);
}

void LEDColourFeedbackSummaryComponent::paint (juce::Graphics& g)
{
    auto area = innerArea (*this);
    // Without a colour function the default colour is transparent, which leaves just the outline.
    paintSwatch (g, area, colourOf != nullptr ? colourOf (outputTree[OutputIds::OutputValue]) : juce::Colour());
    paintDeviceName (g, area, outputTree);
}

LEDGradientFeedbackSummaryComponent::LEDGradientFeedbackSummaryComponent (const juce::ValueTree& node)
    : outputTree (node)
{
}

void LEDGradientFeedbackSummaryComponent::paint (juce::Graphics& g)
{
    juce::Colour colour1, colour2;
    float value1 = 0.0f, value2 = 0.0f;
    DeviceOutputValue::decodeColourGradient (outputTree[OutputIds::OutputValue], colour1, colour2, value1, value2);

    auto area = innerArea (*this);
    paintSwatch (g, area, colour1);
    // In a component 200 by 24 the swatches start at x 2 and x 27, and the name at x 57.
    area.removeFromLeft (juce::jmin (5, area.getWidth()));
    paintSwatch (g, area, colour2);
    paintDeviceName (g, area, outputTree);
}

/*
 * Wraps the combination box in a sideways scrolling viewport and puts a lamp over it for each
 * accepted input type. The panel keeps no combination data: nodes and dropped inputs are handed on
 * to the box. The box decides its width from its columns, the viewport supplies the height, and
 * the lamps lie in the strip that the box leaves free at its top.
 */
#include "editors/inputs/InputCombinationPanel.h"

#include "ui/ZarvinLookAndFeel.h"

void drawDropSlot (juce::Graphics& g, juce::Rectangle<float> area)
{
    juce::Path outline;
    outline.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), 6.0f, 1.0f, true, true,
                                 true, true);

    const juce::PathStrokeType stroke (0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    // Lengths alternate between drawn and open: 3 on, 5 off. The count passed below has to match
    // the number of elements.
    const float dashes[] = {3.0f, 5.0f};
    juce::Path dashed;
    stroke.createDashedStroke (dashed, outline, dashes, 2);

    g.setColour (juce::Colour (0xffffffff).withAlpha ((juce::uint8) 0x4c));
    g.strokePath (dashed, stroke);
}

//==============================================================================
InputCombinationViewport::InputCombinationViewport (bool allowEvent, bool allowQualifier, bool allowMovement)
    : box (allowEvent, allowQualifier, allowMovement)
{
    // No vertical bar and no vertical scrolling. The last flag permits sideways scrolling even
    // while the horizontal bar is not showing.
    setScrollBarsShown (false, true, false, true);
    // The box is a member, so the viewport must not take ownership and delete it.
    setViewedComponent (&box, false);
}

void InputCombinationViewport::resized()
{
    // The box is sized before the base class runs. Three columns ask for 325, more than a panel
    // width of 250, and the rest is reached by scrolling.
    box.setBounds (0, 0, box.getWantedWidth(), getHeight());
    juce::Viewport::resized();
}

//==============================================================================
InputCombinationPanel::InputCombinationPanel (bool event, bool qualifier, bool movement)
    : InspectorPanelComponent ("Inputs")
    , allowEvent (event)
    , allowQualifier (qualifier)
    , allowMovement (movement)
    , viewport (event, qualifier, movement)
{
    // Added before the lamps, which puts them above it in the drawing order.
    addAndMakeVisible (viewport);

    // The colour is read once, so a later change of the look and feel does not reach the lamp. A
    // lamp that is not shown is never added and stays invisible, which is what resizeContent
    // tests.
    const auto setUp = [this] (InputTypeIndicator& lamp, bool shown, int colourId, const char* tooltip)
    {
        lamp.colour = findColour (colourId);
        lamp.setTooltip (tooltip);

        if (shown)
            addAndMakeVisible (lamp);
    };

    setUp (eventLamp, allowEvent, ZarvinLookAndFeel::accent3ColourId, "Event inputs can be added here");
    setUp (movementLamp, allowMovement, ZarvinLookAndFeel::accent1ColourId, "Movement inputs can be added here");
    setUp (qualifierLamp, allowQualifier, ZarvinLookAndFeel::accent2ColourId, "Qualifier inputs can be added here");
}

void InputCombinationPanel::setInputCombination (const juce::ValueTree& inputCombinationTree)
{
    viewport.box.setCombinationTree (inputCombinationTree);
}

void InputCombinationPanel::addDeviceInput (const juce::DragAndDropTarget::SourceDetails& details)
{
    // Taking the route of a real drop applies the same checks of form, name, device and type.
    viewport.box.itemDropped (details);
}

void InputCombinationPanel::resizeContent (juce::Rectangle<int> area)
{
    viewport.setBounds (area);

    auto strip = area.reduced (5);
    strip = strip.removeFromTop (juce::jmin (10, strip.getHeight()));
    const int h = strip.getHeight();
    bool first = true;

    // Lamps are placed from the right edge inwards, so the event lamp is outermost. In an area
    // from x = 0 to 250 the first stands at 235 and, after a gap of 5, the next at 220. Hidden
    // lamps use no space and no gap.
    for (auto* lamp : {&eventLamp, &qualifierLamp, &movementLamp})
    {
        if (!lamp->isVisible())
            continue;

        if (!first)
            strip.removeFromRight (juce::jmin (5, strip.getWidth()));

        first = false;
        lamp->setBounds (strip.removeFromRight (juce::jmin (h, strip.getWidth())));
    }
}

/*
 * Draws a title strip over a filled content area and tells the subclass where its content goes.
 * The fill starts directly below the title at 18, while children start at 22 with the default
 * titleGap, which is counted twice.
 */
#include "ui/PropertiesPanelComponent.h"

#include "ui/ZarvinLookAndFeel.h"

InspectorPanelComponent::InspectorPanelComponent (const juce::String& title)
{
    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setColour (juce::Label::textColourId, findColour (ZarvinLookAndFeel::grey4ColourId));
    addAndMakeVisible (titleLabel);
}

void InspectorPanelComponent::paint (juce::Graphics& g)
{
    const auto titleH = juce::jmin (getHeight(), titleHeight);
    const juce::Rectangle<int> area (0, titleH, getWidth(), getHeight() - titleH);
    g.setColour (findColour (ZarvinLookAndFeel::grey1ColourId));
    g.fillRect (area);
    paintContent (g, area);
}

juce::Rectangle<int> InspectorPanelComponent::getContentArea() const
{
    auto area = getLocalBounds();
    area.removeFromTop (juce::jmin (area.getHeight(), titleHeight));
    // A panel 20 high has 2 left below the title; the gap takes them and the content height is 0.
    area.removeFromTop (juce::jmin (area.getHeight(), 2 * titleGap));
    return area;
}

void InspectorPanelComponent::resized()
{
    // Copied here, so a tooltip set later reaches the title only at the next resize.
    titleLabel.setTooltip (getTooltip());
    titleLabel.setBounds (getLocalBounds().removeFromTop (juce::jmin (getHeight(), titleHeight)));
    resizeContent (getContentArea());
}

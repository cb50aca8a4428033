/*
 * Shows a load's progress as a title over a bar. loadProgressed keeps the reported fraction and,
 * unless the last paint was too recent, has the window painted before it returns; paint draws the
 * bar from that fraction.
 */
#include "app/ProjectLoadingComponent.h"

#include "platform/views/WindowSystemEvents.h"
#include "ui/ZarvinLookAndFeel.h"

namespace
{
const juce::Colour orange{0xffffa500};
}

ProjectLoadingComponent::ProjectLoadingComponent (const juce::String& name)
    : projectName (name)
{
    setOpaque (true);
}

juce::String ProjectLoadingComponent::getText() const
{
    return projectName.isEmpty() ? juce::String ("Loading the project...") : "Loading " + projectName + "...";
}

juce::Rectangle<int> ProjectLoadingComponent::getBarArea() const
{
    const auto width = juce::jmin (400, juce::jmax (0, getWidth() - 40));
    // At most 400 wide, with 20 free on each side in a narrow window: a width of 300 gives a bar
    // of 260 at x = 20.
    return {(getWidth() - width) / 2, getHeight() / 2 + 10, width, 12};
}

void ProjectLoadingComponent::loadProgressed (double newFraction)
{
    fraction = newFraction;
    const auto now = juce::Time::getMillisecondCounter();

    // The unsigned difference stays right when the millisecond counter wraps. A finished load is
    // painted however recent the last paint, so the bar ends full.
    if (now - lastPaint < (juce::uint32) paintIntervalMs && fraction < 1.0)
        return;

    lastPaint = now;
    repaint();

    // The message loop waits for the load: paint now, or nothing shows until it ends.
    if (auto* peer = getPeer())
        zarvin::platform::WindowSystemEvents::paintNow (*peer);
}

void ProjectLoadingComponent::paint (juce::Graphics& g)
{
    // Recorded here, so it tells what was last drawn, not what was last reported.
    shownFraction = fraction;
    g.fillAll (findColour (ZarvinLookAndFeel::grey1ColourId));

    const auto bar = getBarArea();
    g.setColour (juce::Colours::white);
    g.setFont (ZarvinLookAndFeel::getStrongFont().withHeight (16.0f));
    g.drawFittedText (getText(), bar.withY (bar.getY() - 40).withHeight (24).expanded (100, 0),
                      juce::Justification::centred, 1);

    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.fillRect (bar);
    g.setColour (orange);
    g.fillRect (bar.withWidth (juce::roundToInt (bar.getWidth() * juce::jlimit (0.0, 1.0, fraction))));
}

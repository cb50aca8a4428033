#include "ui/DrumHitPanelComponent.h"

#include "core/HelpText.h"
#include "core/Icons.h"
#include "ui/ZarvinLookAndFeel.h"

namespace
{
juce::Colour levelColour (float level)
{
    return juce::Colour (0xffffa500).withBrightness (level);
}

void fillFitted (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> area)
{
    if (!path.isEmpty() && !area.isEmpty())
        g.fillPath (path, path.getTransformToScaleToFit (area, true, juce::Justification::centred));
}
} // namespace

DrumHitPanelComponent::DrumHitPanelComponent (bool show0, bool show1, bool show2, bool show3)
    : InspectorPanelComponent ("Drum Hits")
    , indicatorShown{show0, show1, show2, show3}
{
    setTooltip (HelpText::getText (20));
}

DrumHitPanelComponent::~DrumHitPanelComponent()
{
    for (int i = 0; i < 4; ++i)
        stopTimer (i);
}

void DrumHitPanelComponent::showHit (int hit)
{
    hitLevels[hit] = 1.0f;
    startTimer (hit, 50);
    repaint();
}

void DrumHitPanelComponent::handleCommandMessage (int commandId)
{
    if (juce::isPositiveAndBelow (commandId, 4))
        showHit (commandId);
}

void DrumHitPanelComponent::timerCallback (int timerId)
{
    if (!juce::isPositiveAndBelow (timerId, 4))
        return;

    hitLevels[timerId] *= 0.9f;

    if (hitLevels[timerId] < 0.1f)
    {
        hitLevels[timerId] = 0.0f;
        stopTimer (timerId);
    }

    repaint();
}

void DrumHitPanelComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto third = getHeight() / 3;

    if (third <= 0)
        return;

    const auto zone = e.y / third;

    if (zone == 0)
        showHit1();
    else if (zone == 1)
        showHit0();
}

void DrumHitPanelComponent::paintContent (juce::Graphics& g, juce::Rectangle<int> contentArea)
{
    auto area = contentArea.reduced (10);

    if (indicatorShown[0])
        paintIndicator (g, area, 0, false);

    if (indicatorShown[2])
        paintIndicator (g, area, 2, false);

    if (indicatorShown[1])
        paintIndicator (g, area, 1, true);
}

void DrumHitPanelComponent::paintIndicator (juce::Graphics& g, juce::Rectangle<int>& area, int hit, bool asGauge)
{
    const auto iconIndex = hit == 0 ? (useAlternateIcons ? Icons::drumHitAlternate : Icons::drumHit)
                                    : (useAlternateIcons ? Icons::wristFlickAlternate : Icons::wristFlick);
    const auto extra = hit == 0 ? 0 : (useAlternateIcons ? 10 : 0);
    const auto& icon = Icons::get (iconIndex);
    const auto iconBounds = icon.getBounds();
    const auto colour = levelColour (hitLevels[hit]);

    area.removeFromTop (juce::jmin (area.getHeight(), 8));

    const auto iconHeight =
        iconBounds.getWidth() > 0.0f
            ? (int) (iconBounds.getHeight() / iconBounds.getWidth() * (float) area.getWidth()) + 2 * extra
            : 0;
    const auto iconArea = area.removeFromTop (juce::jmin (area.getHeight(), iconHeight));
    g.setColour (juce::Colour (0xff000000));
    fillFitted (g, icon, iconArea.toFloat());

    if (!asGauge)
    {
        area.removeFromTop (juce::jmin (area.getHeight(), 8));
        const auto bar = area.removeFromTop (juce::jmin (area.getHeight(), 10));
        g.setColour (colour);
        fillFitted (g, Icons::get (Icons::levelBar), bar.toFloat());
        return;
    }

    // Inset (left, top, right, bottom) of the gauge around the icon's right edge.
    const int inset[4] = {0, 10, 0, useAlternateIcons ? 0 : -8};
    const auto s = juce::jmin (area.getWidth(), 25);
    const juce::Rectangle<int> gauge (area.getX() + area.getWidth() - s + inset[2] - inset[0],
                                      iconArea.getY() + inset[3] - inset[1], s + 2 * inset[0],
                                      iconArea.getHeight() + 2 * inset[1]);
    g.setColour (findColour (ZarvinLookAndFeel::grey1ColourId));
    fillFitted (g, Icons::get (Icons::gauge), gauge.toFloat());
    g.setColour (colour);
    fillFitted (g, Icons::get (Icons::gauge), gauge.reduced (1).toFloat());
}

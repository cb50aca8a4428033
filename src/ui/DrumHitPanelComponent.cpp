/*
 * Shows movement hits as icons with level bars or a gauge that light up and fade. showHit sets a
 * hit's level to full and starts the timer whose id is the hit's index; each tick lowers that
 * level and repaints. Painting and getIconArea both take their rectangles from layOutIndicators,
 * so the two agree. Levels and timers are to be touched on the message thread, where posted
 * commands arrive through handleCommandMessage.
 */
#include "ui/DrumHitPanelComponent.h"

#include "core/HelpText.h"
#include "ui/Icons.h"
#include "ui/ZarvinLookAndFeel.h"

namespace
{
juce::Colour levelColour (float level)
{
    // Level 1 is full orange and level 0 is black, the colour of the icons.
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
    // The index is not checked here: callers pass 0 to 3. A new hit during a fade starts again
    // from full.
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

    // A fade takes 22 ticks, about 1.1 s: 0.9 to the power 21 is still 0.109, to the power 22 it
    // is 0.098.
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

    // Below 3 px of height a third is 0, and the division that follows would fail.
    if (third <= 0)
        return;

    const auto zone = e.y / third;

    if (zone == 0)
        showHit1();
    else if (zone == 1)
        showHit0();
}

int DrumHitPanelComponent::getIconIndex (int hit) const
{
    // Hits other than 0 take the wrist flick's shapes, so hit 2 shares them with hit 1.
    return hit == 0 ? (useAlternateIcons ? Icons::drumHitAlternate : Icons::drumHit)
                    : (useAlternateIcons ? Icons::wristFlickAlternate : Icons::wristFlick);
}

int DrumHitPanelComponent::getGaugeInset (bool below) const
{
    // The gauge reaches 10 px past its icon, both ways; over the normal icons it sits 8 px higher.
    if (below)
        return useAlternateIcons ? 10 : 2;

    return useAlternateIcons ? 10 : 18;
}

std::array<DrumHitPanelComponent::Place, 3>
DrumHitPanelComponent::layOutIndicators (juce::Rectangle<int> contentArea) const
{
    // Top to bottom: the drum hit and the slap with level bars, the wrist flick with its gauge.
    constexpr int order[] = {0, 2, 1};
    constexpr int gap = 8, barHeight = 10;
    // The margin is 10 px, less when the content is under 20 px wide or high.
    auto area =
        contentArea.reduced (juce::jmin (10, contentArea.getWidth() / 2), juce::jmin (10, contentArea.getHeight() / 2));
    // The gauge reaches past its icon: it keeps clear of the bar above and the panel's bottom.
    const auto spaceAbove = [this] (int hit) { return hit == 1 ? juce::jmax (gap, getGaugeInset (false)) : gap; };
    std::array<float, 3> natural{};
    float iconsHeight = 0.0f;
    int fixedHeight = 0;

    for (const auto hit : order)
    {
        if (!indicatorShown[hit])
            continue;

        const auto iconBounds = Icons::get (getIconIndex (hit)).getBounds();
        const auto extra = hit != 0 && useAlternateIcons ? 10 : 0;
        // The height that keeps the icon's proportions at full width: a 40 x 20 shape in an 80 px
        // wide area wants 40 px. A shape without width wants none, which avoids dividing by zero.
        natural[(size_t) hit] =
            iconBounds.getWidth() > 0.0f
                ? iconBounds.getHeight() / iconBounds.getWidth() * (float) area.getWidth() + (float) (2 * extra)
                : 0.0f;
        iconsHeight += natural[(size_t) hit];
        // These parts are not scaled. With all three normal icons shown they come to 26 + 26 + 20
        // = 72 px. The second pass must take the same amounts.
        fixedHeight += spaceAbove (hit) + (hit == 1 ? getGaugeInset (true) : gap + barHeight);
    }

    // A short panel draws the icons smaller rather than cutting off the last ones.
    const auto scale =
        iconsHeight > 0.0f ? juce::jlimit (0.0f, 1.0f, (float) (area.getHeight() - fixedHeight) / iconsHeight) : 1.0f;
    std::array<Place, 3> places;

    for (const auto hit : order)
    {
        if (!indicatorShown[hit])
            continue;

        auto& place = places[(size_t) hit];
        area.removeFromTop (juce::jmin (area.getHeight(), spaceAbove (hit)));
        place.icon = area.removeFromTop (juce::jmin (area.getHeight(), (int) (natural[(size_t) hit] * scale)));

        if (hit != 1)
        {
            area.removeFromTop (juce::jmin (area.getHeight(), gap));
            place.bar = area.removeFromTop (juce::jmin (area.getHeight(), barHeight));
        }
        else
        {
            area.removeFromTop (juce::jmin (area.getHeight(), getGaugeInset (true)));
        }
    }

    // Indicators that are not shown keep their empty rectangles.
    return places;
}

juce::Rectangle<int> DrumHitPanelComponent::getIconArea (juce::Rectangle<int> contentArea, int hit) const
{
    return juce::isPositiveAndBelow (hit, 3) ? layOutIndicators (contentArea)[(size_t) hit].icon
                                             : juce::Rectangle<int>();
}

void DrumHitPanelComponent::paintContent (juce::Graphics& g, juce::Rectangle<int> contentArea)
{
    const auto places = layOutIndicators (contentArea);
    // The same side margin as in layOutIndicators, so that the gauge ends at the icon area's right
    // edge.
    const auto width = contentArea.reduced (juce::jmin (10, contentArea.getWidth() / 2), 0).getWidth();

    for (const auto hit : {0, 2, 1})
        if (indicatorShown[hit])
            paintIndicator (g, places[(size_t) hit], hit, hit == 1, width);
}

void DrumHitPanelComponent::paintIndicator (juce::Graphics& g, const Place& place, int hit, bool asGauge, int areaWidth)
{
    const auto colour = levelColour (hitLevels[hit]);
    const auto& iconArea = place.icon;
    g.setColour (juce::Colour (0xff000000));
    fillFitted (g, Icons::get (getIconIndex (hit)), iconArea.toFloat());

    if (!asGauge)
    {
        g.setColour (colour);
        fillFitted (g, Icons::get (Icons::levelBar), place.bar.toFloat());
        return;
    }

    const auto s = juce::jmin (areaWidth, 25);
    const auto top = getGaugeInset (false), bottom = getGaugeInset (true);
    // Up to 25 px wide at the right: an area 80 px wide puts it 55 px from the icon's left edge.
    // It leaves the icon's rectangle above and below by the insets the layout has kept free.
    const juce::Rectangle<int> gauge (iconArea.getX() + areaWidth - s, iconArea.getY() - top, s,
                                      iconArea.getHeight() + top + bottom);
    g.setColour (findColour (ZarvinLookAndFeel::grey1ColourId));
    fillFitted (g, Icons::get (Icons::gauge), gauge.toFloat());
    g.setColour (colour);
    // Drawn 1 px smaller on each side over the grey one, which leaves a grey rim around the level
    // colour.
    fillFitted (g, Icons::get (Icons::gauge), gauge.reduced (1).toFloat());
}

/*
 * Draws a battery meter from two stored values, a level and a charging flag. The setters store and
 * repaint; paint takes the bar from getLevelBarBounds, then lays the outline and the bolt over it.
 * Both methods work out the same margin m and body width f, so a change to one must be made in the
 * other.
 */
#include "ui/BatteryMeterComponent.h"

#include "ui/Icons.h"

namespace
{
juce::String levelTooltip (float level)
{
    return juce::String (level * 100.0f, 1) + "%";
}
} // namespace

BatteryMeterComponent::BatteryMeterComponent()
{
    // setLevel returns early for 0, the starting level, so the first tooltip has to be set here.
    setTooltip (levelTooltip (0.0f));
}

void BatteryMeterComponent::setLevel (float newLevel)
{
    if (newLevel == level)
        return;

    level = juce::jlimit (0.0f, 1.0f, newLevel);
    setTooltip (levelTooltip (level));
    repaint();
}

void BatteryMeterComponent::setCharging (bool isCharging)
{
    charging = isCharging;
    repaint();
}

juce::Rectangle<float> BatteryMeterComponent::getLevelBarBounds() const
{
    const auto w = getWidth();
    const auto h = (float) getHeight();
    const auto m = juce::roundToInt (0.05f * (float) w);
    const auto f = juce::jmax (0, w - 2 * m);
    // The left 8 % and the right 12 % of the body are left to the outline and its terminal.
    const auto left = (int) (0.08f * (float) f);
    const auto room = f - left;
    // At 100 x 50 px, m is 5, f 90, left 7 and room 83; 10 px stay free on the right, so level 0.5
    // gives a bar 36.5 px wide from x = 12.
    const auto barWidth = juce::jmax (0.0f, (float) (room - juce::jmin (room, (int) (0.12f * (float) f))) * level);
    return {(float) (m + left), 0.1f * h, barWidth, 0.8f * h};
}

void BatteryMeterComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto m = juce::roundToInt (0.05f * (float) w);
    const auto f = juce::jmax (0, w - 2 * m);
    const auto rx = juce::roundToInt (0.2f * (float) w);
    const auto ry = juce::roundToInt (0.2f * (float) h);

    g.setColour (juce::Colour (0xffffa500));
    g.fillRoundedRectangle (getLevelBarBounds(), 2.0f);

    const auto& outline = Icons::get (Icons::battery);
    const auto& bounds = outline.getBounds();
    g.setColour (juce::Colour (0xff000000));

    // Three corners of the path's bounds go to the body's corners, which stretches the outline to
    // fit without keeping its proportions.
    if (!outline.isEmpty() && f > 0 && h > 0)
        g.fillPath (outline, juce::AffineTransform::fromTargetPoints (
                                 bounds.getTopLeft(), juce::Point<float> ((float) m, 0.0f), bounds.getTopRight(),
                                 juce::Point<float> ((float) (m + f), 0.0f), bounds.getBottomLeft(),
                                 juce::Point<float> ((float) m, (float) h)));

    if (charging)
    {
        const auto& bolt = Icons::get (Icons::charging);
        const juce::Rectangle<float> area ((float) (m + rx), (float) ry, (float) (f - 2 * rx), (float) (h - 2 * ry));

        if (!bolt.isEmpty() && !area.isEmpty())
            g.fillPath (bolt, bolt.getTransformToScaleToFit (area, true, juce::Justification::centred));
    }
}

void BatteryMeterComponent::mouseUp (const juce::MouseEvent& e)
{
    // JUCE still reports the released button as down in a mouse-up event.
    if (e.mods.isRightButtonDown() && onRightClick)
        onRightClick (e);
}

/*
 * Draws yaw and pitch as square markers on bars and roll as a marker on an arc, with captions and
 * a direction text. The panel's setters write into the child components: yaw and pitch are limited
 * to 0 to 1 and repainted at once. Roll is just stored, and the dial runs a 100 ms timer of its
 * own. Layout works by cutting strips off the content area, so the order of the cuts decides the
 * positions.
 */
#include "ui/OrientationPanelComponent.h"

#include "core/HelpText.h"
#include "ui/Icons.h"
#include "ui/ZarvinLookAndFeel.h"

#include <cmath>

namespace
{
const juce::Colour orange (0xffffa500);
constexpr float arcHalfAngle = 2.0944f; // 120 degrees each side of up

void takeTop (juce::Rectangle<int>& area, int amount)
{
    area.removeFromTop (juce::jmin (area.getHeight(), amount));
}
} // namespace

// The marker is a square as thick as the bar, centred on the value. In a vertical bar y grows
// downwards, hence 1 - value: at 0.75 in a bar 10 wide and 100 high it covers y 20 to 30. At 0 and
// 1 half of it lies beyond the end.
juce::Rectangle<float> OrientationSlider::getMarkerBounds() const
{
    const auto w = getWidth();
    const auto h = getHeight();

    if (vertical)
        return {0.0f, (1.0f - value) * (float) h - (float) (w / 2), (float) w, (float) w};

    return {value * (float) w - (float) (h / 2), 0.0f, (float) h, (float) h};
}

void OrientationSlider::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
    g.setColour (orange);
    g.fillRect (getMarkerBounds());
}

RollSlider::RollSlider()
{
    startTimer (100);
}

RollSlider::~RollSlider()
{
    // Stopped first, so no timer callback can reach a dial that is being destroyed.
    stopTimer();
}

// The largest centred square keeps the ring round: bounds of 200 by 100 give a square of side 100
// at x = 50.
juce::Rectangle<float> RollSlider::getDialSquare() const
{
    const auto side = juce::jmin (getWidth(), getHeight());
    return juce::Rectangle<int> ((getWidth() - side) / 2, (getHeight() - side) / 2, side, side).toFloat();
}

// Maps 0 to 1 onto the ends of the ring, in radians clockwise from up: 0 gives -2.094, 0.5 gives 0
// and 1 gives 2.094.
double RollSlider::markerAngle (float v)
{
    return ((double) v * juce::MathConstants<double>::twoPi - juce::MathConstants<double>::pi) / 1.5;
}

void RollSlider::paint (juce::Graphics& g)
{
    // setRoll passes NaN through, unlike the yaw and pitch setters, so an unknown roll leaves the
    // dial blank.
    if (std::isnan (value))
        return;

    const auto square = getDialSquare();

    juce::Path ring;
    ring.addPieSegment (square, -arcHalfAngle, arcHalfAngle, 0.7f);
    g.setColour (juce::Colour (0xff000000));
    g.fillPath (ring);

    const auto angle = (float) markerAngle (value);
    juce::Path marker;
    // The marker spans 0.24 radians, about 14 degrees, and has the ring's inner proportion of 0.7,
    // so both are equally thick.
    marker.addPieSegment (square, angle - 0.12f, angle + 0.12f, 0.7f);
    g.setColour (orange);
    g.fillPath (marker);
}

OrientationPanelComponent::OrientationPanelComponent (bool showButton)
    : InspectorPanelComponent ("Orientation")
    , showSetForwardsButton (showButton)
{
    setTooltip (HelpText::getText (90));
    pitchBar.vertical = true;

    yawBar.setTooltip (HelpText::getText (129));
    pitchBar.setTooltip (HelpText::getText (101));
    rollDial.setTooltip (HelpText::getText (112));

    setForwardsButton.setIcon (Icons::get (Icons::setForwards), 2);
    setForwardsButton.setTooltip (HelpText::getText (115));

    const auto tint = findColour (ZarvinLookAndFeel::whiteTint3ColourId);
    const auto configure = [tint] (juce::Label& label, const juce::String& text, int helpId)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (juce::Font (12.0f));
        label.setColour (juce::Label::textColourId, tint);
        label.setTooltip (HelpText::getText (helpId));
    };

    configure (yawLabel, "Yaw", 129);
    configure (pitchLabel, "Pitch", 101);
    configure (rollLabel, "Roll", 112);
    rollLabel.setJustificationType (juce::Justification::centred);

    directionLabel.setColour (juce::Label::textColourId, tint.brighter());
    directionLabel.setJustificationType (juce::Justification::centredRight);
    directionLabel.setTooltip (HelpText::getText (6));

    for (auto* child : std::initializer_list<juce::Component*>{&yawBar, &pitchBar, &rollDial, &yawLabel, &pitchLabel,
                                                               &rollLabel, &directionLabel})
        addAndMakeVisible (child);

    // The button is configured in either case, but without this call it is no child of the panel
    // and stays unseen.
    if (showSetForwardsButton)
        addAndMakeVisible (setForwardsButton);
}

void OrientationPanelComponent::setYaw (float v)
{
    // NaN would pass through jlimit, as its comparisons are all false; returning here keeps the
    // last good position.
    if (std::isnan (v))
        return;

    yawBar.value = juce::jlimit (0.0f, 1.0f, v);
    yawBar.repaint();
}

void OrientationPanelComponent::setPitch (float v)
{
    if (std::isnan (v))
        return;

    pitchBar.value = juce::jlimit (0.0f, 1.0f, v);
    pitchBar.repaint();
}

void OrientationPanelComponent::setRoll (float v)
{
    rollDial.value = v;
}

void OrientationPanelComponent::setDirection (int index)
{
    static const char* const names[] = {"Forwards", "Backwards", "Left", "Right", "Up", "Down"};

    // An index outside 0 to 5 leaves the previous direction on show.
    if (juce::isPositiveAndBelow (index, 6))
        directionLabel.setText (names[index], juce::dontSendNotification);
}

void OrientationPanelComponent::resizeContent (juce::Rectangle<int> contentArea)
{
    auto area = contentArea.reduced (5);

    auto labels = area.removeFromTop (juce::jmin (area.getHeight(), 10));
    yawLabel.setBounds (labels.removeFromLeft (labels.getWidth() / 2));
    // removeFromLeft has already cut off the yaw half, so what remains is the right half.
    directionLabel.setBounds (labels);

    takeTop (area, 8);
    yawBar.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), 10)));
    takeTop (area, 5);

    // The dial and the pitch bar both derive from this remainder; the dial's inset of 25 leaves
    // room for the bar at the right and the roll caption below.
    const auto lower = area;
    auto dial = lower.reduced (25);
    takeTop (dial, 40);
    rollDial.setBounds (dial);
    rollLabel.setBounds (dial.getX(), dial.getBottom(), dial.getWidth(), 20);

    // Placed relative to the yaw bar, so the bar's bounds must be set first.
    if (showSetForwardsButton)
        setForwardsButton.setBounds (yawBar.getX() + yawBar.getWidth() / 2 - 9, yawBar.getBottom() + 8, 22, 22);

    // Keeps the rightmost 10 pixels: a width of 200 is trimmed by 190, and one below 10 is used
    // whole.
    const auto pitch = lower.withTrimmedLeft (juce::jmax (0, lower.getWidth() - 10));
    pitchBar.setBounds (pitch);

    // The label turns about its own centre and reads upwards, just left of the pitch bar.
    pitchLabel.setBounds (pitch.getX() - 40, pitch.getY() + 10, 60, 20);
    // The pivot is the centre of the 60 by 20 box: x - 40 + 30 and y + 10 + 10. After the quarter
    // turn the text covers x - 20 to x, ending at the bar's left edge.
    pitchLabel.setTransform (juce::AffineTransform::rotation (
        -juce::MathConstants<float>::halfPi, (float) (pitch.getX() - 10), (float) (pitch.getY() + 20)));
}

/*
 * Keeps a glove's tile current from two sources. A 100 ms timer runs refresh(), which polls the
 * family's readGlove() for direction, posture, LED colour and packet rate, while battery notices
 * arrive through deviceStatusChanged(). Button clicks go straight to the family's virtual
 * handlers. resized() divides the tile from its edges inwards, and paint() and getLedDotBounds()
 * must reserve the same margins, or the LED dot drifts off the hand.
 */
#include "gloves/views/GloveTileComponent.h"

#include "core/HelpText.h"
#include "devices/DeviceIds.h"
#include "devices/DirectionNames.h"
#include "gloves/NgimuGloveIds.h"
#include "ui/Icons.h"
#include "ui/ZarvinLookAndFeel.h"

namespace
{
constexpr int setForwardsIcon = 23;
constexpr int setForwardsHelp = 115;

/** The display text of the glove's input with that name; empty when it has none. */
juce::String inputText (Device& device, const juce::String& inputName)
{
    const int index = device.getInputIndex (inputName);

    // A null input gives the empty text, which refresh() takes as a reason to leave the label
    // alone.
    if (auto* input = device.getInput (index))
        return input->getDisplayText();

    return {};
}
} // namespace

GloveTileComponent::GloveTileComponent (Device& glove, const Look& tileLook, juce::Value& connectionState)
    : DeviceComponent (glove)
    , look (tileLook)
    , statusRegistration (glove, *this)
{
    for (auto* label : {&postureLabel, &directionLabel})
    {
        label->setJustificationType (juce::Justification::centred);
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        label->setColour (juce::Label::backgroundColourId, findColour (ZarvinLookAndFeel::blackTintColourId));
        addAndMakeVisible (*label);
    }

    postureLabel.setText ("Fist", juce::dontSendNotification);

    setForwardsButton.setIcon (Icons::get (setForwardsIcon), 2);
    setForwardsButton.setTooltip (HelpText::getText (setForwardsHelp));
    setForwardsButton.onClick = [this] { setForwardsClicked(); };
    addAndMakeVisible (setForwardsButton);

    addAndMakeVisible (batteryMeter);

    connectionButton.getConnectionStateValue().referTo (connectionState);
    connectionButton.onClick = [this] { connectionButtonClicked(); };
    addAndMakeVisible (connectionButton);

    // The first tick comes from the message loop, after the family's constructor has finished, so
    // refresh() can call the pure virtual readGlove().
    startTimer (timerIntervalMs);
}

GloveTileComponent::~GloveTileComponent()
{
    // No tick may reach refresh() while the tile is being taken down, as the family's readGlove()
    // is already gone by then.
    stopTimer();
    // Pointing the button at a fresh value detaches it from the glove's shared connection state.
    connectionButton.getConnectionStateValue().referTo (juce::Value());
}

bool GloveTileComponent::showsRightHand() const
{
    // A node without the Hand property reads as 0, so the tile shows a left hand.
    return (int) getDeviceNode()[NgimuGloveIds::Hand] == 1;
}

void GloveTileComponent::refresh()
{
    // Holding the pointer for the whole call keeps the glove alive while its input texts are read
    // below.
    auto device = getDevice();
    const auto readings = device != nullptr ? readGlove() : std::nullopt;

    // Without readings the tile keeps what it last showed.
    if (!readings.has_value())
        return;

    // A direction outside the name table, such as -1, or an input without text leaves the previous
    // direction on the label.
    if (juce::isPositiveAndBelow (readings->direction, (int) directionNames.size()))
        if (auto text = inputText (*device, directionNames[(size_t) readings->direction]); text.isNotEmpty())
            directionLabel.setText (text, juce::dontSendNotification);

    // Postures count from 0 but their inputs from 1: posture 0 takes its text from "Posture1".
    // Only -1 means that there is none.
    if (readings->posture == -1)
        postureLabel.setText ("No Posture", juce::dontSendNotification);
    else if (auto text = inputText (*device, "Posture" + juce::String (readings->posture + 1)); text.isNotEmpty())
        postureLabel.setText (text, juce::dontSendNotification);

    // With a full rate of 100, a total rate of 50 gives 0.5. The ratio isn't capped here, so a
    // faster glove gives more than 1.
    connectionButton.setConnectionQuality (readings->totalRate / look.fullQualityRate);

    // Comparing first means an unchanged colour asks for no repaint of the tile, ten times a
    // second.
    if (const juce::Colour colour (readings->ledColour); colour != ledColour)
    {
        ledColour = colour;
        repaint();
    }
}

void GloveTileComponent::deviceStatusChanged (int, const juce::Identifier& status, const juce::var& value)
{
    if (status == DeviceIds::BatteryPercentage)
        batteryMeter.setLevel ((float) value);
    else if (status == DeviceIds::BatteryIsCharging)
        batteryMeter.setCharging ((bool) value);
    else
        otherStatusChanged (status, value);
}

void GloveTileComponent::resized()
{
    auto content = layoutHeader();

    // Each cut here and below is capped at what is left, so a very small tile yields empty
    // rectangles instead of negative ones.
    auto row = content.removeFromBottom (juce::jmin (content.getHeight(), 20));
    postureLabel.setBounds (row.removeFromLeft (row.getWidth() / 2));
    directionLabel.setBounds (row);

    auto rest = content.reduced (juce::jmin (1, content.getWidth() / 2), juce::jmin (1, content.getHeight() / 2));
    auto column = rest.removeFromRight (juce::jmin (36, rest.getWidth()));
    connectionButton.setBounds (column.removeFromTop (juce::jmin (36, column.getHeight())));
    column.removeFromTop (juce::jmin (2, column.getHeight()));
    batteryMeter.setBounds (column.removeFromTop (juce::jmin (15, column.getHeight())));

    // The tile's layout has no place of its own for the set-forwards button: it
    // sits under the battery meter when the column has room for it.
    column.removeFromTop (juce::jmin (4, column.getHeight()));
    // The cuts above take 36 + 2 + 15 + 4 = 57 pixels. A column 67 high and 36 wide leaves a side
    // of 10, placed (36 - 10) / 2 = 13 from its left; at a height of 57 or less the side is 0 and
    // the button vanishes.
    const int side = juce::jmin (20, column.getWidth(), column.getHeight());
    setForwardsButton.setBounds (column.getX() + (column.getWidth() - side) / 2, column.getY(), side, side);
}

juce::Rectangle<int> GloveTileComponent::getLedDotBounds() const
{
    // The 44 and 64 match paint(). A tile of 144 by 164 gives halves of 50 and 50, so an offset of
    // {17, 10} puts the dot at (67, 60). The outline's own origin of (12, 32) isn't added; the
    // offsets have to allow for it.
    const int halfWidth = juce::jmax (getWidth() - 44, 0) / 2;
    const int halfHeight = juce::jmax (getHeight() - 64, 0) / 2;
    const auto offset = showsRightHand() ? look.rightLedOffset : look.leftLedOffset;
    return {halfWidth + offset.x, halfHeight + offset.y, 12, 12};
}

void GloveTileComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::grey1ColourId));

    const float width = (float) juce::jmax (getWidth() - 44, 0);
    const float height = (float) juce::jmax (getHeight() - 64, 0);
    // This is a copy, because the transform below changes the path in place.
    auto hand = Icons::get (showsRightHand() ? look.rightHandIcon : look.leftHandIcon);

    if (!hand.isEmpty())
    {
        hand.applyTransform (hand.getTransformToScaleToFit ({12.0f, 32.0f, width, height}, true));
        g.setColour (juce::Colours::black);
        g.fillPath (hand);
    }

    // Drawn last so that the dot lies on top of the black hand.
    g.setColour (ledColour);
    g.fillEllipse (getLedDotBounds().toFloat());
}

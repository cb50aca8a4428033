/*
 * Draws the board with its pressed buttons and active pins lit, and lets a click on the LEDs step
 * through a palette. Input callbacks set flags that paintContent reads. A click doesn't set the
 * drawn colour itself: it writes the device's Colour property, and the tree listener then updates
 * the colour and repaints, so changes made elsewhere follow the same path. Painting and click
 * testing use the same fitting helpers, which keeps the clickable area on the drawn LEDs.
 */
#include "inputdevices/views/MicrobitPanelComponent.h"

#include "inputdevices/Microbit.h"
#include "ui/Icons.h"

#include <cmath>

namespace
{
// The size of the coordinate space in which the pin and button pads are given. mapOntoBoard
// divides by it, so the pads follow the board at any scale.
constexpr float boardWidth = 454.0f;
constexpr float boardHeight = 357.0f;
// The LED matrix's side, in board heights: inside the board's frame, in its middle.
constexpr float ledSide = 0.62f;

// On a board drawn at (10, 20) with half the size, 227 by 178.5, the pad (20, 283, 35, 35) lands
// at (20, 161.5) and is 17.5 wide and high.
juce::Rectangle<float> mapOntoBoard (juce::Rectangle<float> pad, juce::Rectangle<float> board)
{
    return {board.getX() + pad.getX() / boardWidth * board.getWidth(),
            board.getY() + pad.getY() / boardHeight * board.getHeight(), pad.getWidth() / boardWidth * board.getWidth(),
            pad.getHeight() / boardHeight * board.getHeight()};
}

/** Where the LED matrix goes on the board drawn in board. */
juce::Rectangle<float> getLedArea (juce::Rectangle<float> board)
{
    return board.withSizeKeepingCentre (board.getHeight() * ledSide, board.getHeight() * ledSide);
}

/** The icon fitted into area, proportions kept, centred; its bounds in bounds. */
juce::Path fitted (int icon, juce::Rectangle<float> area, juce::Rectangle<float>& bounds)
{
    auto path = Icons::get (icon);

    if (!path.isEmpty() && !area.isEmpty())
        path.applyTransform (path.getTransformToScaleToFit (area, true));

    // Measured after scaling, because keeping the proportions can leave part of the area unused.
    // Pads placed by the area instead would miss the drawing.
    bounds = path.getBounds();
    return path;
}
} // namespace

MicrobitPanelComponent::MicrobitPanelComponent (Microbit& device)
    : InspectorPanelComponent ("Microbit")
    , DeviceInputMessageThreadReceiver (device)
    , deviceNode (device.getTree())
{
    // JUCE ties a listener to the particular ValueTree object it was added to, so this must be the
    // member and not a temporary copy from the device.
    deviceNode.addListener (this);
    // The listener reports later changes only, so the stored colour is read once here.
    setColourText (deviceNode[MicrobitIds::Colour].toString());

    listenToInput (MicrobitIds::ButtonA);
    listenToInput (MicrobitIds::ButtonB);
    for (int slot = 0; slot < MicrobitIds::numPinSlots; ++slot)
        listenToInput (MicrobitIds::pinInput (slot));

    startListening();
}

MicrobitPanelComponent::~MicrobitPanelComponent()
{
    deviceNode.removeListener (this);
}

// Opaque colours in the order in which clicks step through them.
const std::array<juce::uint32, 7>& MicrobitPanelComponent::getPalette()
{
    static const std::array<juce::uint32, 7> palette{0xffcc06c4, 0xff7c01e9, 0xff0561ee, 0xff08ae35,
                                                     0xffeff106, 0xffda710c, 0xffe30404};
    return palette;
}

// The index is the pin slot, so the order must match MicrobitIds::pinInput. The first three are
// squares that paintContent fills as circles. The others are strips whose lower edge, 315 + 42 =
// 357, is the board's own.
const std::array<juce::Rectangle<float>, MicrobitIds::numPinSlots>& MicrobitPanelComponent::getPinPads()
{
    static const std::array<juce::Rectangle<float>, MicrobitIds::numPinSlots> pads{{
        {20.0f, 283.0f, 35.0f, 35.0f},  {109.0f, 283.0f, 35.0f, 35.0f}, {210.0f, 283.0f, 35.0f, 35.0f},
        {0.0f, 315.0f, 10.9f, 42.0f},   {61.0f, 315.0f, 8.0f, 42.0f},   {71.69f, 315.0f, 8.0f, 42.0f},
        {82.37f, 315.0f, 8.0f, 42.0f},  {93.06f, 315.0f, 8.0f, 42.0f},  {151.0f, 315.0f, 8.0f, 42.0f},
        {161.79f, 315.0f, 8.0f, 42.0f}, {172.38f, 315.0f, 8.0f, 42.0f}, {183.28f, 315.0f, 8.0f, 42.0f},
        {194.02f, 315.0f, 8.0f, 42.0f}, {251.03f, 315.0f, 8.0f, 42.0f}, {261.83f, 315.0f, 8.0f, 42.0f},
        {272.61f, 315.0f, 8.0f, 42.0f}, {283.32f, 315.0f, 8.0f, 42.0f}, {294.15f, 315.0f, 8.0f, 42.0f},
        {352.08f, 315.0f, 8.0f, 42.0f},
    }};
    return pads;
}

juce::Rectangle<float> MicrobitPanelComponent::getButtonPad (int button)
{
    return button == 0 ? juce::Rectangle<float> (38.0f, 165.0f, 27.0f, 27.0f)
                       : juce::Rectangle<float> (389.0f, 165.0f, 27.0f, 27.0f);
}

// Compares the cosines of the hues, so hues just below 1 and just above 0 count as close, as they
// are on the colour wheel. Pure green has hue 1/3 and cosine -0.5; entry 3, at about -0.72, is
// nearest. Black, white and greys have hue 0 in JUCE and give entry 6. A palette colour has
// distance 0 to itself, so it finds its own entry again.
int MicrobitPanelComponent::nearestPaletteIndex (juce::Colour colour)
{
    const double twoPi = juce::MathConstants<double>::twoPi;
    const double target = std::cos (twoPi * (double) colour.getHue());
    int best = 0;
    double bestDistance = std::numeric_limits<double>::max();

    for (int i = 0; i < (int) getPalette().size(); ++i)
    {
        const double d =
            std::abs (std::cos (twoPi * (double) juce::Colour (getPalette()[(size_t) i]).getHue()) - target);

        if (d < bestDistance)
        {
            bestDistance = d;
            best = i;
        }
    }

    return best;
}

// Expects eight hex digits with alpha first, such as "ff08ae35"; with six digits alpha would be 0
// and the LEDs invisible. The palette index is worked out again so that the next click carries on
// from the colour now shown, whoever set it.
void MicrobitPanelComponent::setColourText (const juce::String& text)
{
    ledColour = (juce::uint32) text.getHexValue32();
    paletteIndex = nearestPaletteIndex (juce::Colour (ledColour));
    repaint();
}

void MicrobitPanelComponent::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == deviceNode && property == MicrobitIds::Colour)
        setColourText (tree[property].toString());
}

void MicrobitPanelComponent::qualifierInputChanged (const juce::String& inputId, int state)
{
    const bool on = state != 0;

    if (inputId == MicrobitIds::ButtonA.toString())
        buttonA = on;
    else if (inputId == MicrobitIds::ButtonB.toString())
        buttonB = on;
    else
    {
        // Ends the search at the first matching slot. An id that is neither a button nor a pin
        // leaves before the repaint, since nothing has changed.
        bool found = false;

        for (int slot = 0; slot < MicrobitIds::numPinSlots && !found; ++slot)
        {
            if (inputId == MicrobitIds::pinInput (slot).toString())
            {
                pins[(size_t) slot] = on;
                found = true;
            }
        }

        if (!found)
            return;
    }

    repaint();
}

// Repeats the fit that paintContent uses. The two must stay alike, or clicks would be tested
// against a board other than the one drawn.
juce::Rectangle<float> MicrobitPanelComponent::getBoardBounds() const
{
    juce::Rectangle<float> board;
    fitted (Icons::microbitButtons, getContentArea().reduced (5).toFloat(), board);
    return board;
}

juce::Rectangle<float> MicrobitPanelComponent::getLedBounds() const
{
    juce::Rectangle<float> leds;
    fitted (Icons::microbitLeds, getLedArea (getBoardBounds()), leds);
    return leds;
}

juce::Rectangle<int> MicrobitPanelComponent::getLedClickArea() const
{
    // Rounds outwards to whole pixels, so a partly covered edge pixel still counts as a hit.
    return getLedBounds().getSmallestIntegerContainer();
}

void MicrobitPanelComponent::mouseDown (const juce::MouseEvent& event)
{
    // Converts the position to this panel's coordinates, in which the LED area is given, in case
    // the event came from another component.
    const auto position = event.getEventRelativeTo (this).getPosition();

    if (!getLedClickArea().contains (position))
        return;

    // After entry 6 comes entry 0. Writing the property calls valueTreePropertyChanged, which sets
    // the drawn colour and repaints. Entry 1 is stored as "ff7c01e9", the form that setColourText
    // reads back. No undo step is made.
    paletteIndex = (paletteIndex + 1) % (int) getPalette().size();
    deviceNode.setProperty (MicrobitIds::Colour, juce::String::toHexString ((int) getPalette()[(size_t) paletteIndex]),
                            nullptr);
}

// Fills the black board first, because the lit pads and the LEDs go on top of it. Pads that are
// off are not drawn and stay black. Each pad is placed by the fitted bounds, not by the content
// area.
void MicrobitPanelComponent::paintContent (juce::Graphics& g, juce::Rectangle<int>)
{
    juce::Rectangle<float> board;
    const auto outline = fitted (Icons::microbitButtons, getContentArea().reduced (5).toFloat(), board);
    g.setColour (juce::Colour (0xff000000));
    g.fillPath (outline);

    g.setColour (juce::Colour (0xffffa500));

    for (int slot = 0; slot < MicrobitIds::numPinSlots; ++slot)
    {
        if (!pins[(size_t) slot])
            continue;

        const auto pad = mapOntoBoard (getPinPads()[(size_t) slot], board);

        if (slot < 3)
            g.fillEllipse (pad);
        else
            g.fillRect (pad);
    }

    if (buttonA)
        g.fillEllipse (mapOntoBoard (getButtonPad (0), board));

    if (buttonB)
        g.fillEllipse (mapOntoBoard (getButtonPad (1), board));

    juce::Rectangle<float> ledBounds;
    const auto leds = fitted (Icons::microbitLeds, getLedArea (board), ledBounds);
    g.setColour (juce::Colour (ledColour));
    g.fillPath (leds);
}

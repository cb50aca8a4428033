/*
 * Paints a button whose look follows a bindable state value, a connection quality and two timers.
 * A change of the value reaches valueChanged, which runs the spinner timer in state 3 only; the
 * flash timer counts down on its own and draws over whichever state is showing. The timers and
 * setters only change fields and ask for a repaint, and paintButton reads everything afresh.
 */
#include "ui/ConnectionStateButton.h"

#include "ui/Icons.h"
#include "ui/ZarvinLookAndFeel.h"

namespace
{
const juce::Colour orange (0xffffa500);
const juce::Colour red (0xffff0000);
const juce::Colour darkGrey (0xff555555);

juce::String qualityTooltip (float quality)
{
    return "Connection Quality: " + juce::String (quality * 100.0f, 1) + "%";
}

void fillIcon (juce::Graphics& g, int index, juce::Rectangle<float> area)
{
    const auto& icon = Icons::get (index);

    if (!icon.isEmpty())
        g.fillPath (icon, icon.getTransformToScaleToFit (area, true, juce::Justification::centred));
}
} // namespace

ConnectionStateButton::ConnectionStateButton()
    : juce::Button ("ConnectionStateButton")
{
    value = 0;
    // Looked up once and kept: a later change of the look and feel reaches the mask only through
    // setMaskColour.
    maskColour = findColour (ZarvinLookAndFeel::grey1ColourId);
    // setConnectionQuality ignores a quality equal to the starting 0, so the first tooltip is set
    // here.
    setTooltip (qualityTooltip (0.0f));
    // Added after the initial 0 is stored, so that this assignment causes no callback.
    value.addListener (this);
}

ConnectionStateButton::~ConnectionStateButton()
{
    stopTimer (flashTimer);
    stopTimer (spinnerTimer);
    value.removeListener (this);
}

void ConnectionStateButton::setConnectionQuality (float newQuality)
{
    if (newQuality == quality)
        return;

    // Capped above only: a negative quality is kept and simply shows no disc.
    quality = juce::jmin (1.0f, newQuality);
    setTooltip (qualityTooltip (quality));
    repaint();
}

void ConnectionStateButton::setMaskColour (juce::Colour colour)
{
    maskColour = colour;
    repaint();
}

void ConnectionStateButton::flash()
{
    // paintButton draws the outline on odd counts, 7, 5, 3 and 1. Calling this during a flash
    // starts the countdown again.
    flashCount = 7;
    startTimer (flashTimer, 300);
}

void ConnectionStateButton::timerCallback (int timerId)
{
    if (timerId == flashTimer)
    {
        // Seven ticks take the count from 7 to 0 and the eighth stops the timer. That last
        // decrement leaves -1, which the limit below turns back into 0.
        if (flashCount-- == 0)
            stopTimer (flashTimer);

        flashCount = juce::jmax (0, flashCount);
    }
    else if (timerId == spinnerTimer)
    {
        spinnerStep = (spinnerStep + 1) % 8;
    }

    repaint();
}

void ConnectionStateButton::valueChanged (juce::Value&)
{
    if ((int) value.getValue() == 3)
        startTimer (spinnerTimer, 50);
    else
        stopTimer (spinnerTimer);

    repaint();
}

void ConnectionStateButton::paintButton (juce::Graphics& g, bool isHighlighted, bool)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto lit = [isHighlighted] (juce::Colour c) { return isHighlighted ? c.brighter() : c; };

    switch ((int) value.getValue())
    {
        case 0:
            g.setColour (lit (red));
            fillIcon (g, Icons::disconnected, {8.0f, 8.0f, w - 16.0f, h - 16.0f});
            break;

        case 1:
        {
            // With a quality of 0.1 or less there is hardly a disc to brighten, so the background
            // shows the highlight instead.
            g.fillAll (isHighlighted && quality <= 0.1f ? darkGrey : juce::Colour (0xff000000));
            // At 40 x 40 px and quality 0.5 the disc is 24 px across, centred at (20, 28).
            const auto discW = w * quality * 1.2f;
            const auto discH = h * quality * 1.2f;
            g.setColour (lit (orange));
            g.fillEllipse (0.5f * w - discW * 0.5f, 0.7f * h - discH * 0.5f, discW, discH);
            g.setColour (maskColour);
            // Painted after the disc, since it has to cover the parts outside the signal shape;
            // its area reaches 1 px past each edge.
            fillIcon (g, Icons::connectedQualityMask, {-1.0f, -1.0f, w + 2.0f, h + 2.0f});
            break;
        }

        case 2:
            g.setColour (quality > 0.0f ? lit (orange) : (isHighlighted ? darkGrey : juce::Colour (0xff000000)));
            fillIcon (g, Icons::connectionState2, {0.0f, 0.0f, w - 3.0f, h - 3.0f});
            break;

        case 3:
        {
            const auto centre = getLocalBounds().getCentre().toFloat();
            const auto halfW = w * 0.5f;
            const auto halfH = h * 0.5f;

            // Spoke 0 points left and the following ones go clockwise. The black spoke moves on
            // every 50 ms, a full turn in 400 ms.
            for (int i = 0; i < 8; ++i)
            {
                const auto angle = juce::MathConstants<float>::pi * 0.25f * (float) i;
                const auto c = std::cos (angle);
                const auto s = std::sin (angle);
                const juce::Line<float> spoke (
                    (float) (int) (centre.x - c * 0.35f * halfW), (float) (int) (centre.y - s * 0.35f * halfH),
                    (float) (int) (centre.x - c * 0.6f * halfW), (float) (int) (centre.y - s * 0.6f * halfH));
                g.setColour (i == spinnerStep ? juce::Colour (0xff000000) : orange);
                g.drawLine (spoke, 1.5f);
            }
            break;
        }

        case 4:
            g.setColour (lit (orange));
            fillIcon (g, Icons::available, {8.0f, 8.0f, w - 16.0f, h - 16.0f});
            break;

        default:
            break;
    }

    if (flashCount > 0 && flashCount % 2 == 1)
    {
        g.setColour (red);
        g.drawRect (getLocalBounds(), 1);
    }
}

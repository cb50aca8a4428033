/*
 * Shows one of three views in an inspector panel: bars drawn from stored joint values, or a camera
 * picture fetched from the device while painting. New values come in through setFlexValue, which
 * just stores them; the 100 ms timer does the redrawing, so several updates between two ticks cost
 * one repaint. A click changes the view number that paintContent reads. The panel keeps the
 * device's id and node rather than a pointer, and looks the device up again for each picture.
 */
#include "inputdevices/views/LeapMotionFlexPanel.h"

#include "core/HelpText.h"
#include "devices/views/DeviceComponent.h"
#include "inputdevices/LeapMotion.h"

LeapMotionFlexPanel::LeapMotionFlexPanel (int deviceUniqueIdToUse, const juce::ValueTree& node)
    : InspectorPanelComponent ("Flex")
    , deviceUniqueId (deviceUniqueIdToUse)
    , deviceNode (node)
{
    setTooltip (HelpText::getText (57));
    startTimer (100);
}

LeapMotionFlexPanel::~LeapMotionFlexPanel()
{
    stopTimer();
}

void LeapMotionFlexPanel::setFlexValue (int index, float value)
{
    // An index outside 0 to 13 is ignored. The value is stored as it comes; getBarBounds limits it
    // to 0 to 1 when the bar is drawn.
    if (juce::isPositiveAndBelow (index, numFlexValues))
        flexValues[(size_t) index] = value;
}

void LeapMotionFlexPanel::mouseDown (const juce::MouseEvent& event)
{
    if (event.eventComponent == this)
        viewMode = (viewMode + 1) % 3;
}

// Walks from the left edge to bar k, adding up widths and gaps. In a 250 by 110 area at the
// origin, bar 2 starts at x = 46: 8, plus 10 + 4 for bar 0, plus 10 + 14 for bar 1. At value 1 its
// top is 15 + 22 = 37 and its height 68. In a narrow area, remaining runs down to 0, so later bars
// get no width instead of overflowing.
juce::Rectangle<int> LeapMotionFlexPanel::getBarBounds (int k, juce::Rectangle<int> c) const
{
    if (!juce::isPositiveAndBelow (k, numFlexValues))
        return {};

    const juce::Rectangle<int> a (c.getX() + 5, c.getY() + 5, juce::jmax (0, c.getWidth() - 10),
                                  juce::jmax (0, c.getHeight() - 10));
    const int t = juce::jmin (a.getHeight(), 10);
    const int barAreaTop = a.getY() + t;
    const int barAreaHeight = a.getHeight() - t;
    const int bottom = a.getBottom();

    int x = a.getX() + juce::jmin (a.getWidth(), 3);
    int remaining = a.getWidth() - juce::jmin (a.getWidth(), 3);

    // There is no end condition: the check on k above is what guarantees that the loop returns.
    // The wide gaps after bars 1, 4, 7 and 10 separate the fingers, the first having two joints
    // and the others three.
    for (int i = 0;; ++i)
    {
        const int barWidth = juce::jmin (remaining, 10);
        remaining -= barWidth;

        if (i == k)
        {
            // The bar rises from the bottom of the bar area: nothing at 0, three quarters of it at 1.
            const float v = juce::jlimit (0.0f, 1.0f, flexValues[(size_t) k]);
            const int top = barAreaTop + (int) ((float) barAreaHeight * (1.0f - 0.75f * v));
            return {x, top, barWidth, juce::jmax (0, bottom - top)};
        }

        x += barWidth;
        const int gap = juce::jmin (remaining, (i == 1 || i == 4 || i == 7 || i == 10) ? 14 : 4);
        remaining -= gap;
        x += gap;
    }
}

void LeapMotionFlexPanel::paintContent (juce::Graphics& g, juce::Rectangle<int> c)
{
    const juce::Rectangle<int> a (c.getX() + 5, c.getY() + 5, juce::jmax (0, c.getWidth() - 10),
                                  juce::jmax (0, c.getHeight() - 10));

    if (viewMode == flexBars)
    {
        g.setColour (juce::Colour (0xffffa500));

        for (int k = 0; k < numFlexValues; ++k)
            g.fillRect (getBarBounds (k, c));

        return;
    }

    const int imageIndex = viewMode == camera1 ? 0 : 1;
    drawCameraImage (g, imageIndex, a);

    g.setColour (juce::Colour (0xffffffff));
    g.setFont (12.0f);
    g.drawText (viewMode == camera1 ? "Camera 1" : "Camera 2", a.getX() + 10, a.getY() + 10, a.getWidth() - 5, 12,
                juce::Justification::centredLeft);
}

void LeapMotionFlexPanel::drawCameraImage (juce::Graphics& g, int imageIndex, juce::Rectangle<int> a)
{
    const auto device = DeviceComponent::findLive<LeapMotion> (deviceUniqueId, deviceNode);

    if (device == nullptr)
        return;

    // Frame 0 is the controller's most recent one, so the picture is as fresh as the last repaint.
    const auto frame = device->getController().frame (0);
    const auto picture = frame.images()[imageIndex];

    if (!picture.isValid() || picture.width() <= 0 || picture.height() <= 0)
        return;

    juce::Image image (juce::Image::RGB, picture.width(), picture.height(), true);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    const auto* data = picture.data();
    size_t offset = 0;

    for (int i = 0; i < picture.height(); ++i)
    {
        for (int j = 0; j < picture.width(); ++j)
        {
            // The first byte of each pixel serves as red, green and blue, which gives a grey
            // picture; the offset then skips the pixel's other bytes.
            const auto d = data[offset];
            pixels.setPixelColour (j, i, juce::Colour (d, d, d));
            offset += (size_t) picture.bytesPerPixel();
        }
    }

    g.drawImage (image, juce::Rectangle<int> (a.getX() + 2, a.getY() + 2, juce::jmax (0, a.getWidth() - 4),
                                              juce::jmax (0, a.getHeight() - 4))
                            .toFloat());
}

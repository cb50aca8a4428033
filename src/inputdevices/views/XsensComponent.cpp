/*
 * Shows the motion suit as a tile and turns clicks on its connection button into handshakes. The
 * constructor's reference to the suit is used only during construction; the click, the timer and
 * createInspector() look the device up again by id and node and cope with finding none. The
 * connection state reaches the button through a shared value, while the quality is polled by the
 * timer.
 */
#include "inputdevices/views/XsensComponent.h"

#include "devices/views/DeviceIcons.h"
#include "inputdevices/XsensController.h"
#include "inputdevices/views/XsensPropertiesComponent.h"
#include "ui/Icons.h"
#include "ui/ZarvinLookAndFeel.h"

DeviceViews XsensComponent::getFamilyViews()
{
    DeviceViews views;
    views.makeTile = DeviceViews::tileOf<XsensController, XsensComponent>();
    views.icon = DeviceIcons::fixed (Icons::xsensSuit);
    return views;
}

XsensComponent::XsensComponent (XsensController& suit)
    : DeviceComponent (suit)
{
    addAndMakeVisible (connectionButton);
    // The button's value now shares the suit's state, so state changes need no code here.
    connectionButton.getConnectionStateValue().referTo (suit.getConnectionState());
    connectionButton.setMaskColour (findColour (ZarvinLookAndFeel::grey1ColourId));
    // Looks the suit up at the moment of the click, because the suit passed to the constructor may
    // be gone by then.
    connectionButton.onClick = [this]
    {
        if (auto suitNow = findLive<XsensController> (getDeviceUniqueId(), getDeviceNode()))
            suitNow->startHandshake();
    };
    startTimer (qualityIntervalMs);
}

XsensComponent::~XsensComponent()
{
    stopTimer();
}

// Creates a new page on each call and keeps no pointer to it. When the suit cannot be found, the
// placeholder page takes its place.
InspectorComponent* XsensComponent::createInspector()
{
    if (auto suit = findLive<XsensController> (getDeviceUniqueId(), getDeviceNode()))
        return new XsensInspectorComponent (*suit);

    return createPlaceholderInspector();
}

void XsensComponent::timerCallback()
{
    auto suit = findLive<XsensController> (getDeviceUniqueId(), getDeviceNode());
    if (suit == nullptr)
        return;

    // Without a first stream the button keeps the last quality it was given. A rate of 25 frames a
    // second gives 0.5; rates above 50 are passed on as more than 1.
    if (auto stream = suit->getConnectionAnalyser().getStream (0))
        connectionButton.setConnectionQuality (stream->getRate() / fullQualityRate);
}

// Takes fixed bands off the height and fits the icon into the rest, resting on its lower edge. A
// tile of 160 by 200 has 194 usable, less 50 and 40 leaves 104, so the icon gets 13, 53, 134, 104.
// At a width of 100 only 74 is free: the icon is 74 high and starts at 83, still ending at 157. In
// a tile 60 high nothing is left and the area is empty.
juce::Rectangle<int> XsensComponent::iconArea (int width, int height)
{
    const int a = juce::jmax (0, height - 6);
    const int top = juce::jmin (50, a);
    const int b = a - top;
    const int middle = juce::jmin (40, b);
    const int rest = juce::jmax (0, b - middle);
    const int w = juce::jmax (0, juce::jmax (0, width - 6) - 20);
    const int side = juce::jmin (rest, w);
    return {13, top + 3 + rest - side, w, side};
}

void XsensComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::grey1ColourId));

    const auto area = iconArea (getWidth(), getHeight()).toFloat();
    // A copy of the path, so the transform below does not alter the icon for other users.
    auto icon = Icons::get (Icons::xsensSuit);
    if (area.isEmpty() || icon.isEmpty())
        return;

    icon.applyTransform (icon.getTransformToScaleToFit (area, true, juce::Justification::centred));
    g.setColour (juce::Colours::black);
    g.fillPath (icon);
}

void XsensComponent::resized()
{
    // The header is laid out first because the button goes into the area left over. The button
    // keeps its width of 36 but gets lower when there is little height: 20 leaves it 19 high.
    const auto content = layoutHeader();
    connectionButton.setBounds (content.getRight() - 36, content.getY() + 1, 36,
                                juce::jmax (0, juce::jmin (36, content.getHeight() - 1)));
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A read-only summary of an LED colour feedback output, shown on the canvas:
    a swatch of the stored colour and the device's user name. It only paints. */
class LEDColourFeedbackSummaryComponent : public juce::Component
{
public:
    LEDColourFeedbackSummaryComponent (const juce::ValueTree& outputNode,
                                       std::function<juce::Colour (juce::var)> colourOf);

    void paint (juce::Graphics&) override;

private:
    juce::ValueTree outputTree;
    std::function<juce::Colour (juce::var)> colourOf;
};

/** The same for a gradient: swatches of both colours and the device's name. */
class LEDGradientFeedbackSummaryComponent : public juce::Component
{
public:
    explicit LEDGradientFeedbackSummaryComponent (const juce::ValueTree& outputNode);

    void paint (juce::Graphics&) override;

private:
    juce::ValueTree outputTree;
};

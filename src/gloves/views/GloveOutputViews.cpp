// The feedback-output editors and summaries of both glove families.

#include "devices/views/ColourDeviceOutputComponents.h"
#include "devices/views/LEDFeedbackSummaryComponents.h"
#include "gloves/DeviceOutputValue.h"
#include "gloves/NgimuGlove.h"
#include "gloves/NgimuGloveIds.h"
#include "gloves/XoscGlove.h"
#include "gloves/XoscGloveIds.h"
#include "outputs/OutputIds.h"
#include "ui/Labels.h"

namespace
{
juce::Colour colourOfHexText (juce::var value)
{
    return juce::Colour ((juce::uint32) value.toString().getHexValue32());
}

juce::Colour colourOfColourWithParameter (juce::var value)
{
    juce::Colour colour;
    float parameter = 0.0f;
    DeviceOutputValue::decodeColourWithParameter (value, colour, parameter);
    return colour;
}

juce::Component* makeLabel (const juce::String& text)
{
    auto* label = new RegularLabel();
    label->setText (text, juce::dontSendNotification);
    return label;
}

/** The summaries both families share; null for an output they do not show this way. */
juce::Component* createLedSummary (const juce::Identifier& id, const juce::ValueTree& node)
{
    if (id == NgimuGloveIds::LEDColourGradient)
        return new LEDGradientFeedbackSummaryComponent (node);
    if (id == NgimuGloveIds::LEDColour)
        return new LEDColourFeedbackSummaryComponent (node, colourOfHexText);
    if (id == NgimuGloveIds::SetForwards)
        return makeLabel ("Set Forwards");
    return nullptr;
}
} // namespace

//==============================================================================
void NgimuGlove::giveOutputEditors()
{
    juce::StringArray patterns;

    for (const auto& pattern : vibrationPatterns)
        patterns.add (pattern.name);

    for (int i = 0; i < getNumOutputs(); ++i)
    {
        auto* output = getOutput (i);
        const auto& id = output->outputId;

        if (id == NgimuGloveIds::LEDColour)
            output->setComponent (new ColourSelectorDeviceOutputComponent());
        else if (id == NgimuGloveIds::LEDColourWithRamp)
            output->setComponent (new ColourSelectorWithParameterDeviceOutputComponent ("Fade Time (s)", 0.25, 5.0));
        else if (id == NgimuGloveIds::LEDColourFlash)
            output->setComponent (new ColourSelectorWithParameterDeviceOutputComponent ("Rate (Hz)", 0.1, 5.0));
        else if (id == NgimuGloveIds::LEDColourBlink)
            output->setComponent (new ColourSelectorWithParameterDeviceOutputComponent ("Time (s)", 0.1, 5.0));
        else if (id == NgimuGloveIds::LEDColourGradient)
            output->setComponent (new ColourGradientDeviceOutputComponent());
        else if (id == NgimuGloveIds::VibrationMotor)
            output->setComponent (new MultipleChoiceMenuDeviceOutputComponent (patterns, "Vibration"));
        else if (id == NgimuGloveIds::SetForwards)
            output->setComponent (new EmptyDeviceOutputComponent());
    }
}

juce::Component* NgimuGlove::createOutputComponent (const juce::Identifier& id, const juce::ValueTree& node)
{
    if (id == NgimuGloveIds::LEDColourWithRamp || id == NgimuGloveIds::LEDColourFlash ||
        id == NgimuGloveIds::LEDColourBlink)
        return new LEDColourFeedbackSummaryComponent (node, colourOfColourWithParameter);

    if (id == NgimuGloveIds::VibrationMotor)
    {
        const int index = (int) node[OutputIds::OutputValue];
        return makeLabel (index >= 0 && index < numVibrationPatterns
                              ? "Vibration: " + juce::String (vibrationPatterns[index].name)
                              : juce::String ("Vibration"));
    }

    return createLedSummary (id, node);
}

//==============================================================================
void XoscGlove::giveOutputEditors()
{
    for (int i = 0; i < getNumOutputs(); ++i)
    {
        auto* output = getOutput (i);
        const auto& id = output->outputId;

        if (id == XoscGloveIds::LEDColour)
            output->setComponent (new ColourSelectorDeviceOutputComponent());
        else if (id == XoscGloveIds::LEDColourGradient)
            output->setComponent (new ColourGradientDeviceOutputComponent());
        else if (id == XoscGloveIds::VibrationMotor)
            output->setComponent (new MultipleChoiceMenuDeviceOutputComponent ({"Once", "Twice", "Thrice"}, "Vibrate"));
        else if (id == XoscGloveIds::SetForwards)
            output->setComponent (new EmptyDeviceOutputComponent());
    }
}

juce::Component* XoscGlove::createOutputComponent (const juce::Identifier& id, const juce::ValueTree& node)
{
    if (id == XoscGloveIds::VibrationMotor)
        return makeLabel ("Vibration: x" + juce::String ((int) node[OutputIds::OutputValue] + 1));

    return createLedSummary (id, node);
}

// The feedback-output editors and summaries of both glove families.

#include "gloves/views/GloveOutputViews.h"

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
    // The text is read as hex digits in the order alpha, red, green, blue: "ffff0000" is opaque
    // red. Six digits leave the alpha at 0, and empty text gives transparent black.
    return juce::Colour ((juce::uint32) value.toString().getHexValue32());
}

juce::Colour colourOfColourWithParameter (juce::var value)
{
    // The decoder hands out both parts of the value, but a summary shows just the colour, so the
    // parameter is dropped. Both variables start from defined values.
    juce::Colour colour;
    float parameter = 0.0f;
    DeviceOutputValue::decodeColourWithParameter (value, colour, parameter);
    return colour;
}

juce::Component* makeLabel (const juce::String& text)
{
    // Nothing here keeps the pointer: whoever receives the summary must take ownership of it.
    auto* label = new RegularLabel();
    label->setText (text, juce::dontSendNotification);
    return label;
}

/** The summaries both families share; null for an output they do not show this way. */
juce::Component* createLedSummary (const juce::Identifier& id, const juce::ValueTree& node)
{
    // Identifiers compare by their text, so these tests also match the x-OSC glove's ids as long
    // as both families spell them alike. Renaming an id in one family would make its summary come
    // back null.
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
void GloveOutputViews::giveNgimuGloveEditors (Device& glove)
{
    // The names keep the order of the table, because makeNgimuGloveSummary reads the stored value
    // as an index into that same table.
    juce::StringArray patterns;

    for (const auto& pattern : NgimuGlove::vibrationPatterns)
        patterns.add (pattern.name);

    // The outputs are matched by id, not by position, so their order in the device does not
    // matter. An output with an id not named below keeps the component it has.
    for (int i = 0; i < glove.getNumOutputs(); ++i)
    {
        auto* output = glove.getOutput (i);
        const auto& id = output->outputId;

        if (id == NgimuGloveIds::LEDColour)
            output->setComponent (std::make_shared<ColourSelectorDeviceOutputComponent>());
        else if (id == NgimuGloveIds::LEDColourWithRamp)
            output->setComponent (
                std::make_shared<ColourSelectorWithParameterDeviceOutputComponent> ("Fade Time (s)", 0.25, 5.0));
        else if (id == NgimuGloveIds::LEDColourFlash)
            output->setComponent (
                std::make_shared<ColourSelectorWithParameterDeviceOutputComponent> ("Rate (Hz)", 0.1, 5.0));
        else if (id == NgimuGloveIds::LEDColourBlink)
            output->setComponent (
                std::make_shared<ColourSelectorWithParameterDeviceOutputComponent> ("Time (s)", 0.1, 5.0));
        else if (id == NgimuGloveIds::LEDColourGradient)
            output->setComponent (std::make_shared<ColourGradientDeviceOutputComponent>());
        else if (id == NgimuGloveIds::VibrationMotor)
            output->setComponent (std::make_shared<MultipleChoiceMenuDeviceOutputComponent> (patterns, "Vibration"));
        else if (id == NgimuGloveIds::SetForwards)
            output->setComponent (std::make_shared<EmptyDeviceOutputComponent>());
    }
}

juce::Component* GloveOutputViews::makeNgimuGloveSummary (Device&, const juce::Identifier& id,
                                                          const juce::ValueTree& node)
{
    // These three store a number along with the colour, so the plain hex reader used by
    // createLedSummary does not fit them and they must be caught before it.
    if (id == NgimuGloveIds::LEDColourWithRamp || id == NgimuGloveIds::LEDColourFlash ||
        id == NgimuGloveIds::LEDColourBlink)
        return new LEDColourFeedbackSummaryComponent (node, colourOfColourWithParameter);

    if (id == NgimuGloveIds::VibrationMotor)
    {
        // A node without the property converts to 0, so it shows the first pattern's name.
        const int index = (int) node[OutputIds::OutputValue];
        // The index comes from stored data, so it is checked before the table is read; outside the
        // table the label is just "Vibration".
        return makeLabel (index >= 0 && index < NgimuGlove::numVibrationPatterns
                              ? "Vibration: " + juce::String (NgimuGlove::vibrationPatterns[index].name)
                              : juce::String ("Vibration"));
    }

    return createLedSummary (id, node);
}

//==============================================================================
void GloveOutputViews::giveXoscGloveEditors (Device& glove)
{
    for (int i = 0; i < glove.getNumOutputs(); ++i)
    {
        auto* output = glove.getOutput (i);
        const auto& id = output->outputId;

        // The choices "Once", "Twice" and "Thrice" must stay in this order: makeXoscGloveSummary
        // takes the stored value as the choice's index and adds one to get the number of pulses.
        if (id == XoscGloveIds::LEDColour)
            output->setComponent (std::make_shared<ColourSelectorDeviceOutputComponent>());
        else if (id == XoscGloveIds::LEDColourGradient)
            output->setComponent (std::make_shared<ColourGradientDeviceOutputComponent>());
        else if (id == XoscGloveIds::VibrationMotor)
            output->setComponent (std::make_shared<MultipleChoiceMenuDeviceOutputComponent> (
                juce::StringArray{"Once", "Twice", "Thrice"}, "Vibrate"));
        else if (id == XoscGloveIds::SetForwards)
            output->setComponent (std::make_shared<EmptyDeviceOutputComponent>());
    }
}

juce::Component* GloveOutputViews::makeXoscGloveSummary (Device&, const juce::Identifier& id,
                                                         const juce::ValueTree& node)
{
    // The stored value counts from 0, so 2 reads "Vibration: x3" and a node without a value reads
    // "Vibration: x1".
    if (id == XoscGloveIds::VibrationMotor)
        return makeLabel ("Vibration: x" + juce::String ((int) node[OutputIds::OutputValue] + 1));

    // Ids that the shared function does not know either give null, which the caller must expect.
    return createLedSummary (id, node);
}

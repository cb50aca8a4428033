/*
 * Builds a one-line white label and hands it to a JUCE call-out box that points at a component.
 */
#include "ui/CallOutMessage.h"

std::unique_ptr<juce::Label> createCallOutMessageLabel (const juce::String& text)
{
    auto label = std::make_unique<juce::Label> (juce::String(), text);
    const juce::Font font (12.0f);
    label->setFont (font);
    label->setColour (juce::Label::textColourId, juce::Colours::white);
    label->setJustificationType (juce::Justification::centred);
    // The width is cut to whole pixels before and after scaling: 53.6 gives 53, then 63.
    label->setSize ((int) ((float) (int) font.getStringWidthFloat (text) * 1.2f), 20);
    return label;
}

void showCallOutMessage (juce::Component& target, const juce::String& text)
{
    // Without a parent the box sits on the desktop, hence the screen coordinates.
    auto& callOut =
        juce::CallOutBox::launchAsynchronously (createCallOutMessageLabel (text), target.getScreenBounds(), nullptr);
    callOut.setArrowSize (10.0f);
}

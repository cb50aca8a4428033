// The phone's feedback-output editors and the summaries the canvas shows.

#include "inputdevices/views/PhoneOutputViews.h"

#include "devices/views/ColourDeviceOutputComponents.h"
#include "devices/views/DeviceOutputComponent.h"
#include "devices/views/LEDFeedbackSummaryComponents.h"
#include "inputdevices/PhoneController.h"
#include "inputdevices/PhoneIds.h"
#include "outputs/OutputIds.h"
#include "ui/Labels.h"

namespace
{
// Nothing here keeps the pointer, so the new label belongs to whoever receives it.
juce::Component* makeLabel (const juce::String& text)
{
    auto* label = new RegularLabel();
    label->setText (text, juce::dontSendNotification);
    return label;
}
} // namespace

// Picks an editor by output id; an output with another id is left as it is. Each output gets a new
// component, so no editor is shared between outputs.
void PhoneOutputViews::giveEditors (Device& phone)
{
    for (int i = 0; i < phone.getNumOutputs(); ++i)
    {
        auto* output = phone.getOutput (i);
        const auto& id = output->outputId;

        if (id == PhoneIds::Vibrate)
            output->setComponent (std::make_shared<MultipleChoiceMenuDeviceOutputComponent> (
                PhoneController::vibrationChoices, "Vibrate"));
        else if (id == PhoneIds::FeedbackColour)
            output->setComponent (std::make_shared<ColourSelectorDeviceOutputComponent>());
        else if (id == PhoneIds::SetForwards)
            output->setComponent (std::make_shared<EmptyDeviceOutputComponent>());
    }
}

// The caller takes ownership of the component returned, and must accept null for an id that has no
// summary.
juce::Component* PhoneOutputViews::makeSummary (Device&, const juce::Identifier& id, const juce::ValueTree& node)
{
    const auto& vibrationChoices = PhoneController::vibrationChoices;

    if (id == PhoneIds::Vibrate)
    {
        // The value is an index into vibrationChoices. A missing property converts to 0 and so
        // reads as the first choice; an index outside the list gets the general text.
        const int choice = (int) node[OutputIds::OutputValue];
        return makeLabel (juce::isPositiveAndBelow (choice, vibrationChoices.size())
                              ? "Vibration: " + vibrationChoices[choice]
                              : juce::String ("Vekta Vibration"));
    }

    // The colour is stored as ARGB hex text: "ffff0000" becomes opaque red, while "ff0000" would
    // have alpha 0 and be invisible.
    if (id == PhoneIds::FeedbackColour)
        return new LEDColourFeedbackSummaryComponent (
            node, [] (juce::var value) { return juce::Colour ((juce::uint32) value.toString().getHexValue32()); });

    if (id == PhoneIds::SetForwards)
        return makeLabel ("Set Forwards");

    return nullptr;
}

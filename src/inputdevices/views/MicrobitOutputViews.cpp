// The micro:bit's feedback-output editor and summary.

#include "inputdevices/views/MicrobitOutputViews.h"

#include "devices/views/DeviceOutputComponent.h"
#include "inputdevices/Microbit.h"
#include "inputdevices/MicrobitIds.h"
#include "ui/Labels.h"

// Gives the output an empty editor, as it has no settings to show; a device without this output is
// left alone.
void MicrobitOutputViews::giveEditors (Device& microbit)
{
    if (auto* output = microbit.findOutput (MicrobitIds::SetForwards))
        output->setComponent (std::make_shared<EmptyDeviceOutputComponent>());
}

// Any other output gets null. Nothing here keeps the new label, so the caller must take ownership.
juce::Component* MicrobitOutputViews::makeSummary (Device&, const juce::Identifier& outputId, const juce::ValueTree&)
{
    if (outputId != MicrobitIds::SetForwards)
        return nullptr;

    auto* label = new RegularLabel();
    label->setText ("Set Forwards", juce::dontSendNotification);
    return label;
}

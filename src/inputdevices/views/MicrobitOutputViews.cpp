// The micro:bit's feedback-output editor and summary.

#include "devices/views/DeviceOutputComponent.h"
#include "inputdevices/Microbit.h"
#include "inputdevices/MicrobitIds.h"
#include "ui/Labels.h"

void Microbit::giveOutputEditors()
{
    if (auto* output = findOutput (MicrobitIds::SetForwards))
        output->setComponent (new EmptyDeviceOutputComponent());
}

juce::Component* Microbit::createOutputComponent (const juce::Identifier& outputId, const juce::ValueTree&)
{
    if (outputId != MicrobitIds::SetForwards)
        return nullptr;

    auto* label = new RegularLabel();
    label->setText ("Set Forwards", juce::dontSendNotification);
    return label;
}

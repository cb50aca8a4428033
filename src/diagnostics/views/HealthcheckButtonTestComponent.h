#pragma once

#include "devices/DeviceInputMessageThreadReceiver.h"
#include "diagnostics/views/HealthcheckWidgets.h"
#include "ui/IconButton.h"

class NgimuGloveHealthcheckComponent;

namespace Healthcheck
{
/** Page 3 of the health check: waits for the glove's push button. The indicator lights
    while the button is held; the first press while the page is shown counts, and the
    wizard moves on half a second later. */
class ButtonTestComponent : public juce::Component, private DeviceInputMessageThreadReceiver
{
public:
    ButtonTestComponent (NgimuGloveHealthcheckComponent* owner, Device* glove);
    ~ButtonTestComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleCommandMessage (int commandId) override;

    IconButton& getIndicator() noexcept { return indicator; }
    juce::Button& getNoResponseButton() noexcept { return noResponseButton; }
    bool isDetected() const noexcept { return detected; }

private:
    void movementInputChanged (const juce::String&, float) override {}
    void eventInputTriggered (const juce::String&, float) override {}
    void qualifierInputChanged (const juce::String& inputId, int state) override;

    NgimuGloveHealthcheckComponent* const owner;
    bool active = false;
    bool detected = false;
    Title title{"Button"};
    Prompt prompt{"Press the button on your glove..."};
    IconButton indicator;
    PushButton noResponseButton{"(No Response From Button)"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonTestComponent)
};
} // namespace Healthcheck

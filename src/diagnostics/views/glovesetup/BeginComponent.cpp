/*
 * Start step of the glove set-up: a centred prompt and an OK button that lets the project's gloves
 * go, covers the window and starts the scan, in that order.
 */
#include "diagnostics/views/glovesetup/BeginComponent.h"

#include "diagnostics/views/glovesetup/NgimuConfigurationComponent.h"

namespace ConfigScreens
{

BeginComponent::BeginComponent (NgimuConfigurationComponent* wizardToUse)
    : Page (wizardToUse)
{
    label.setText ("Switch on the glove(s) you want to configure and connect via USB", juce::dontSendNotification);
    makeWhite (label);
    label.setJustificationType (juce::Justification::centred);
    okButton.setButtonText ("OK");
    okButton.onClick = [this]
    {
        // Comes before the scan; the wizard notes which gloves were connected here, so that it can
        // connect them again at the end.
        wizard->disconnectProjectGloves();
        wizard->showScanning (true);
        wizard->startScan();
    };
    addAndMakeVisible (label);
    addAndMakeVisible (okButton);
}

void BeginComponent::resized()
{
    const auto area = getLayoutArea();
    const auto top = juce::jmin (area.getHeight() / 2 - 40, area.getHeight());
    label.setBounds (area.getX(), area.getY() + top, area.getWidth(), 20);
    okButton.setBounds (area.getCentreX() - 40, label.getBottom() + 20, 80, 20);
}

} // namespace ConfigScreens

/*
 * Shows fixed instructions for going from USB to a wireless connection, laid out from the top of
 * the page as a title strip with the text below it.
 */
#include "diagnostics/views/glovesetup/ConnectionTipsComponent.h"

namespace ConfigScreens
{

ConnectionTipsComponent::ConnectionTipsComponent (NgimuConfigurationComponent* wizardToUse)
    : Page (wizardToUse)
{
    // On the pages' dark grey, in white, like the other pages' texts.
    title.setText ("How to connect your glove(s) to Zarvin wirelessly?", juce::dontSendNotification);
    makeWhite (title);
    makeWhite (text);
    text.setText (
        "1. Disconnect the USB cable(s) between the computer and glove(s) \n2. Connect your computer's Wi-Fi or Wired "
        "Connection to the same network you configured the glove(s) to \n3. Make sure the white light on your "
        "glove(s) is solid \n4. Add a Orbek Glove device in Zarvin or click the Wi-Fi button on an existing Orbek "
        "Glove "
        "device to establish the connection \n\nIf you want to connect your glove(s) to Zarvin via USB, just leave the "
        "USB cable connected",
        juce::dontSendNotification);
    finishButton.setButtonText ("Finish");
    finishButton.onClick = [this] { closeDialog(); };

    addAndMakeVisible (title);
    addAndMakeVisible (text);
    addAndMakeVisible (finishButton);
}

void ConnectionTipsComponent::resized()
{
    auto area = getLayoutArea();
    // Each removeFromTop shortens area, so the text begins where the title ends. The jmin keeps a
    // strip within the height that is left: an area 60 high gives the title 30 and the text the
    // other 30.
    title.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), 30)));
    text.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), 100)));
}

} // namespace ConfigScreens

/*
 * Shows the licence terms and turns the user's choice into a modal result. showIfNotAgreed skips
 * the window when the settings already hold the agreement; otherwise runWindow blocks until a
 * button handler, Escape or the close button ends the dialog. The handlers reach that dialog
 * through closeDialog.
 */
#include "app/EndUserLicenseAgreementComponent.h"

#include "core/MissingHook.h"
#include "core/SettingsInterface.h"
#include "ui/ZarvinLookAndFeel.h"

#include <ZarvinBinaryData.h>

const juce::String EndUserLicenseAgreementComponent::windowTitle{"Zarvin - License"};

// The settings are not owned and must outlive the component. The fallback instance can be null as
// well, which is why the Agree handler tests the pointer again.
EndUserLicenseAgreementComponent::EndUserLicenseAgreementComponent (SettingsInterface* settingsToUse)
    : settings (settingsToUse != nullptr ? settingsToUse : SettingsInterface::getInstance())
{
    textBox.setReadOnly (true);
    textBox.setMultiLine (true, true);
    textBox.setScrollbarsShown (true);
    textBox.setCaretVisible (false);
    textBox.setBufferedToImage (true);
    textBox.setText (getAgreementText(), juce::dontSendNotification);
    addAndMakeVisible (textBox);

    agreeButton.setButtonText ("Agree");
    agreeButton.onClick = [this]
    {
        // Stored before the dialog ends. Without settings the window still closes with 1, but the
        // agreement is not remembered.
        if (settings != nullptr)
            settings->setValue (SettingsIds::AgreedToEULA, true);
        else
            reportMissingHook ("the settings of the agreement window");

        closeDialog (1);
    };
    addAndMakeVisible (agreeButton);

    quitButton.setButtonText ("Quit");
    quitButton.onClick = [this] { closeDialog (0); };
    addAndMakeVisible (quitButton);

    heading.setText ("Welcome to Zarvin", juce::dontSendNotification);
    heading.setFont (juce::Font (14.0f, juce::Font::bold));
    heading.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (heading);

    subHeading.setText ("Zarvin is free software under the GNU GPL, version 3 or later. Its terms in short:",
                        juce::dontSendNotification);
    subHeading.setFont (juce::Font (14.0f));
    subHeading.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (subHeading);

    // Comes last because it triggers resized(), which lays out the children added above.
    setSize (defaultWidth, defaultHeight);
}

EndUserLicenseAgreementComponent::~EndUserLicenseAgreementComponent() = default;

juce::String EndUserLicenseAgreementComponent::getAgreementText()
{
    // The size is passed along with the data, so the text need not end in a zero byte.
    return juce::String::fromUTF8 (ZarvinBinaryData::LicenceTerms_txt, ZarvinBinaryData::LicenceTerms_txtSize);
}

void EndUserLicenseAgreementComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::grey1ColourId));
}

void EndUserLicenseAgreementComponent::resized()
{
    // At the default 660 by 470 the margins leave 600 by 410. The button row takes 30, the
    // headings with their gaps 70, and the gap under the text 20, so the text box gets 600 by 290.
    auto area = getLocalBounds().reduced (30);
    auto buttons = area.removeFromBottom (30);

    heading.setBounds (area.removeFromTop (20));
    area.removeFromTop (10);
    subHeading.setBounds (area.removeFromTop (20));
    area.removeFromTop (20);
    textBox.setBounds (area.withTrimmedBottom (20));

    agreeButton.setBounds (buttons.removeFromRight (80));
    quitButton.setBounds (buttons.removeFromLeft (80));
}

void EndUserLicenseAgreementComponent::closeDialog (int result)
{
    // Does nothing when the component is not inside a dialog window.
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (result);
}

bool EndUserLicenseAgreementComponent::showIfNotAgreed (SettingsInterface& settingsToUse)
{
    // A missing entry counts as not agreed, so a first start shows the window.
    if (settingsToUse.getPropertiesFile().getBoolValue (SettingsIds::AgreedToEULA.toString(), false))
        return true;

    return runWindow (settingsToUse) == 1;
}

int EndUserLicenseAgreementComponent::runWindow (SettingsInterface& settingsToUse)
{
    juce::DialogWindow::LaunchOptions options;
    // The launch options take ownership, and the dialog window deletes the component with itself.
    options.content.setOwned (new EndUserLicenseAgreementComponent (&settingsToUse));
    options.dialogTitle = windowTitle;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;

    return options.runModal();
}

#pragma once

#include "ui/Labels.h"
#include "ui/ZarvinTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SettingsInterface;

/** The content of the start-up window in which the user accepts the
    program's licence terms: a heading, one line of explanation, a summary of
    the GNU GPL (version 3 or later) under which Zarvin is distributed and
    where to read it in full, in a scrolling read-only text box, and "Agree"
    and "Quit".
    "Agree" stores AgreedToEULA = true in the settings and ends the enclosing
    dialog with 1; "Quit" ends it with 0 and stores nothing. Message thread. */
class EndUserLicenseAgreementComponent final : public juce::Component
{
public:
    static constexpr int defaultWidth = 660;
    static constexpr int defaultHeight = 470;

    /** The settings that remember the agreement; the application's by default. */
    explicit EndUserLicenseAgreementComponent (SettingsInterface* settings = nullptr);
    ~EndUserLicenseAgreementComponent() override;

    /** The title of the window that shows this component. */
    static const juce::String windowTitle;

    /** Shows the agreement in a modal dialog window unless the settings say it
        was accepted. True when it is accepted (now or earlier); false when the
        window was closed with "Quit", its close button or Escape. */
    static bool showIfNotAgreed (SettingsInterface& settings);

    /** Shows the agreement in its modal dialog window and returns the window's
        result: 1 for "Agree", 0 for "Quit", the close button or Escape. */
    static int runWindow (SettingsInterface& settings);

    /** The summary of the licence terms, a resource of the program. */
    static juce::String getAgreementText();

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TextEditor& getTextBox() noexcept { return textBox; }
    juce::TextButton& getAgreeButton() noexcept { return agreeButton; }
    juce::TextButton& getQuitButton() noexcept { return quitButton; }
    juce::Label& getHeading() noexcept { return heading; }
    juce::Label& getSubHeading() noexcept { return subHeading; }

private:
    void closeDialog (int result);

    SettingsInterface* settings;
    juce::TextEditor textBox;
    ZarvinTextButton agreeButton;
    ZarvinTextButton quitButton;
    BoldLabel heading;
    LightLabel subHeading;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EndUserLicenseAgreementComponent)
};

/*
 * Reports what a USB scan found and offers the next step. The wizard calls setFoundGloves when a
 * scan ends; that sets the text and the glovesFound flag, and the layout then decides from the
 * flag whether Continue is shown and where Scan Again goes.
 */
#include "diagnostics/views/glovesetup/GloveScanResultsComponent.h"

#include "diagnostics/views/glovesetup/NgimuConfigurationComponent.h"
#include "ui/ZarvinLookAndFeel.h"

namespace ConfigScreens
{
namespace
{
const char* const noGlovesText =
    "Error: No glove(s) found. Make sure the glove(s) are switched on and connected by USB";
}

GloveScanResultsComponent::GloveScanResultsComponent (NgimuConfigurationComponent* wizardToUse)
    : Page (wizardToUse)
{
    text.setMultiLine (true);
    text.setReadOnly (true);
    text.setJustification (juce::Justification::centred);
    text.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    text.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    text.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    text.setFont (ZarvinLookAndFeel::getStrongFont());
    text.setText (noGlovesText, false);

    continueButton.setButtonText ("Continue");
    continueButton.onClick = [this] { wizard->showPage (NgimuConfigurationComponent::connectionTypePage); };
    scanAgainButton.setButtonText ("Scan Again");
    scanAgainButton.onClick = [this]
    {
        // Same order as on the start page: the cover goes up first, and finishScan takes it off
        // when it shows this page again.
        wizard->showScanning (true);
        wizard->startScan();
    };

    addAndMakeVisible (text);
    addAndMakeVisible (continueButton);
    addAndMakeVisible (scanAgainButton);
}

void GloveScanResultsComponent::setFoundGloves (const juce::StringArray& names)
{
    glovesFound = !names.isEmpty();

    if (glovesFound)
    {
        // Two gloves give "glove(s) found: 2", an empty line, then one name per line.
        juce::String list = "glove(s) found: " + juce::String (names.size()) + "\n\n";

        for (const auto& name : names)
            list << name << "\n";

        text.setText (list, false);
    }
    else
    {
        text.setText (noGlovesText, false);
    }

    // Called directly because new results do not change the page's size, so JUCE would not lay it
    // out by itself, and the buttons depend on glovesFound.
    resized();
}

void GloveScanResultsComponent::resized()
{
    const auto area = getLayoutArea();
    const auto top = juce::jmin (area.getHeight(), area.getHeight() / 2 - 75);
    const auto rest = area.getHeight() - top;
    text.setBounds (area.getX(), area.getY() + top, area.getWidth(), juce::jmin (rest, 100));

    const auto rowY = text.getBottom() + 10;
    const auto middle = area.getCentreX();
    continueButton.setVisible (glovesFound);

    if (glovesFound)
    {
        const auto half = area.getWidth() / 2;
        // Scan Again shrinks when the left half is too narrow for 80 px and the gap of 10: an area
        // 160 wide has a half of 80, so the button gets 70 and starts at the area's left edge.
        // From a half of 90 it keeps its 80.
        const auto width = half < 90 ? juce::jmax (half - 10, 0) : 80;
        scanAgainButton.setBounds (middle - 10 - width, rowY, width, 20);
        continueButton.setBounds (middle + 10, rowY, 80, 20);
    }
    else
    {
        // Alone in the row, the button is centred: 40 is half its width.
        scanAgainButton.setBounds (middle - 40, rowY, 80, 20);
    }
}

} // namespace ConfigScreens

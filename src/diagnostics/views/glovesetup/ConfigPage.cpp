/*
 * Base behaviour the wizard's pages inherit: background fill, a padded layout area, white labels
 * and leaving the dialog.
 */
#include "diagnostics/views/glovesetup/ConfigPage.h"

#include "ui/ZarvinLookAndFeel.h"

namespace ConfigScreens
{

Page::Page (NgimuConfigurationComponent* wizardToUse)
    : wizard (wizardToUse)
{
}

void Page::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::grey1ColourId));
}

juce::Rectangle<int> Page::getLayoutArea() const
{
    // A page 800 wide gets an area 700 wide; one 80 wide gets 0, not -20.
    return {50, 50, juce::jmax (getWidth() - 100, 0), juce::jmax (getHeight() - 100, 0)};
}

void Page::makeWhite (juce::Label& label)
{
    label.setColour (juce::Label::textColourId, juce::Colours::white);
}

void Page::closeDialog()
{
    // Does nothing while the page sits in no DialogWindow.
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (0);
}

} // namespace ConfigScreens

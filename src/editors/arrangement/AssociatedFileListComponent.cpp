/*
 * Condenses an arrangement's associated files into one line of text and opens the full list as a
 * dialog on a double click. The line is fixed at construction, so later changes to the list reach
 * it only through a new component.
 */
#include "editors/arrangement/AssociatedFileListComponent.h"

#include "editors/arrangement/AssociatedFilesViewerComponent.h"
#include "model/AssociatedFiles.h"
#include "ui/ZarvinLookAndFeel.h"

AssociatedFileListComponent::AssociatedFileListComponent (const juce::ValueTree& arrangement)
    : arrangementTree (arrangement)
{
    // The label fills the component, so it lets clicks through; otherwise the double click would
    // end at the label.
    summaryLabel.setInterceptsMouseClicks (false, false);
    summaryLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    summaryLabel.setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
    summaryLabel.setText (summaryOf (AssociatedFiles::get (arrangementTree)), juce::dontSendNotification);
    addAndMakeVisible (summaryLabel);
}

AssociatedFileListComponent::~AssociatedFileListComponent()
{
    delete openDialog.getComponent();
}

juce::String AssociatedFileListComponent::summaryOf (const juce::StringArray& files)
{
    if (files.isEmpty())
        return {};

    const auto first = AssociatedFileComponent::nameOf (files[0]);

    if (files.size() == 1)
        return first;

    const auto others = files.size() - 1;
    return first + " (+" + juce::String (others) + (others == 1 ? " other)" : " others)");
}

void AssociatedFileListComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    // The pointer turns null once the dialog is gone, so the delete does nothing then, and at most
    // one dialog stays open.
    delete openDialog.getComponent();
    openDialog =
        AssociatedFilesViewerComponent::launchDialog (arrangementTree, findColour (ZarvinLookAndFeel::grey1ColourId));
}

void AssociatedFileListComponent::resized()
{
    summaryLabel.setBounds (getLocalBounds());
}

/*
 * Shows a hint until setPreset() receives its first preset, then a column of headings and values.
 * The showingPreset flag ties the methods together: while it is false the children stay hidden,
 * resized() does nothing and paint() draws the hint. The flag is never cleared, so later presets
 * only replace the texts.
 */
#include "editors/presets/PresetSummaryComponent.h"

#include "model/Preset.h"
#include "ui/ZarvinLookAndFeel.h"

PresetSummaryComponent::PresetSummaryComponent()
{
    title.setFont (juce::Font (26.0f));
    title.setColour (juce::Label::textColourId, juce::Colours::white);

    const std::pair<RegularLabel*, const char*> headings[] = {{&creatorHeading, "Creator:"},
                                                              {&devicesHeading, "Devices:"},
                                                              {&requirementsHeading, "Requirements:"},
                                                              {&descriptionHeading, "Description:"}};

    for (const auto& [label, text] : headings)
    {
        label->setText (text, juce::dontSendNotification);
        label->setFont (juce::Font (12.0f, juce::Font::italic));
        label->setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.4f));
    }

    // Dark text would not read on the dark pane.
    for (auto* value : {&creator, &devices, &requirements})
        value->setColour (juce::Label::textColourId, juce::Colours::white);

    description.setReadOnly (true);
    description.setMultiLine (true);
    description.setFont (juce::Font (12.0f));
    description.setColour (juce::TextEditor::backgroundColourId, findColour (ZarvinLookAndFeel::grey1ColourId));
    description.setColour (juce::TextEditor::textColourId, juce::Colours::white);

    // addChildComponent() leaves the children invisible, so that the hint has the pane to itself
    // until setPreset() shows them.
    for (auto* child : std::initializer_list<juce::Component*>{&title, &creatorHeading, &creator, &devicesHeading,
                                                               &devices, &requirementsHeading, &requirements,
                                                               &descriptionHeading, &description})
        addChildComponent (child);
}

void PresetSummaryComponent::setPreset (std::shared_ptr<Preset> preset)
{
    if (preset == nullptr)
        return;

    // Must be set before the resized() call below, which would otherwise return without placing
    // anything.
    showingPreset = true;
    title.setText (preset->getName(), juce::dontSendNotification);
    creator.setText (preset->getCreator(), juce::dontSendNotification);
    devices.setText (preset->getDeviceNames().joinIntoString (", "), juce::dontSendNotification);

    // An empty list is shown as "None", so that the heading does not stand above a blank line.
    const auto needs = preset->getRequirements();
    requirements.setText (needs.isEmpty() ? juce::String ("None") : needs.joinIntoString (", "),
                          juce::dontSendNotification);
    // The false argument keeps the editor from sending a change notification.
    description.setText (preset->getDescription(), false);

    for (auto* child : getChildren())
        child->setVisible (true);

    repaint();
    // Called directly because the pane's own size has not changed, and earlier calls returned
    // before giving the children any bounds.
    resized();
}

void PresetSummaryComponent::paint (juce::Graphics& g)
{
    ZarvinLookAndFeel::fillPanelBackground (*this, g, getLocalBounds());

    if (!showingPreset)
    {
        g.setColour (juce::Colours::white);
        g.drawText ("Select a preset", getLocalBounds(), juce::Justification::centred);
    }
}

void PresetSummaryComponent::resized()
{
    if (!showingPreset)
        return;

    auto area = getLocalBounds().reduced (10);
    const int width = area.getWidth();

    // Cuts a row off the top of what remains. In a pane that is too short the later rows shrink to
    // zero height instead of running past the bottom.
    const auto take = [&] (int height)
    {
        auto row = area.removeFromTop (juce::jmin (height, area.getHeight()));
        return row;
    };

    title.setBounds (take (30).withWidth (width));
    take (15);

    const std::pair<RegularLabel*, RegularLabel*> sections[] = {
        {&creatorHeading, &creator}, {&devicesHeading, &devices}, {&requirementsHeading, &requirements}};

    // Each section takes 12 + 20 + 10 = 42. With 45 for the title and its gap, the three sections
    // end 171 below the top of the reduced area.
    for (const auto& [heading, value] : sections)
    {
        heading->setBounds (take (12));
        value->setBounds (take (20).withTrimmedLeft (2));
        take (10);
    }

    descriptionHeading.setBounds (take (12));
    // The description takes all the height that remains, so it is the part that grows and shrinks
    // with the pane.
    description.setBounds (area.withTrimmedLeft (2));
}

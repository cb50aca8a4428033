/*
 * Builds and lays out the frame that inspector pages share: a header row with icon, name box and
 * optional mute and solo buttons, above a strip of panels. The set, show and add calls change
 * bindings, flags and children but assign no positions. resized() does that, cutting the header
 * off the top and passing the rest to the panels, so a page changed after it was sized has to be
 * laid out again.
 */
#include "ui/PropertiesComponent.h"

#include "ui/DrumHitPanelComponent.h"
#include "ui/OrientationPanelComponent.h"
#include "ui/ZarvinLookAndFeel.h"

InspectorComponent::InspectorComponent()
{
    // The light style changes the backgrounds only, so the white text of the default dark style is
    // replaced here by black.
    nameBox.setLightStyle();
    nameBox.setColour (juce::Label::textColourId, juce::Colour (0xff000000));
    nameBox.setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xff000000));
    addAndMakeVisible (nameBox);

    iconButton.setTransparentBackground (true);
    // Decoration only: with both flags false, clicks pass through to the page.
    iconButton.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (iconButton);

    muteButton.setColour (juce::TextButton::buttonColourId, findColour (ZarvinLookAndFeel::blackTintColourId));
    soloButton.setColour (juce::TextButton::buttonColourId, findColour (ZarvinLookAndFeel::blackTintColourId));
}

bool InspectorComponent::shouldShowPanel (std::shared_ptr<InspectorPanelComponent>)
{
    return true;
}

void InspectorComponent::setNameValue (juce::Value& name, const juce::String& tooltip)
{
    // The box and the caller share one Value, so an edit reaches the item and outside changes show
    // in the box.
    nameBox.getTextValue().referTo (name);
    nameBox.setTooltip (tooltip);
}

void InspectorComponent::setIcon (const juce::Path& icon)
{
    iconButton.setIcon (icon, 0);
}

void InspectorComponent::showMuteButton (juce::Value& mute)
{
    muteButton.getToggleStateValue().referTo (mute);
    addAndMakeVisible (muteButton);
    // layOutHeader() reserves the slot by this flag; the button gets its bounds at the next
    // resized().
    muteButtonShown = true;
}

void InspectorComponent::showSoloButton (juce::Value& solo)
{
    soloButton.getToggleStateValue().referTo (solo);
    showSoloButton();
}

void InspectorComponent::showSoloButton()
{
    addAndMakeVisible (soloButton);
    soloButtonShown = true;
}

std::shared_ptr<OrientationPanelComponent> InspectorComponent::addOrientationPanel (bool showSetForwardsButton)
{
    return addPanel<OrientationPanelComponent> (showSetForwardsButton);
}

std::shared_ptr<DrumHitPanelComponent> InspectorComponent::addDrumHitPanel()
{
    return addPanel<DrumHitPanelComponent> (true, true, true, false);
}

void InspectorComponent::paint (juce::Graphics& g)
{
    g.setColour (findColour (ZarvinLookAndFeel::grey6ColourId));
    g.fillRect (margin, margin, juce::jmax (getWidth() - 2 * margin, 0),
                juce::jmin (juce::jmax (getHeight() - 2 * margin, 0), headerHeight));
}

void InspectorComponent::resized()
{
    // Every removal below is clipped to what is left, so no size goes negative.
    auto work = juce::Rectangle<int> (margin, margin, juce::jmax (getWidth() - 2 * margin, 0),
                                      juce::jmax (getHeight() - 2 * margin, 0));
    const auto header = work.removeFromTop (juce::jmin (headerHeight, work.getHeight()));
    layOutHeader (header);
    layOutPanels (work);
}

void InspectorComponent::layOutHeader (juce::Rectangle<int> header)
{
    auto inner = header.reduced (1);
    // Each call narrows inner, so the order of calls sets the positions. With a header 394 wide,
    // inner starts at 392 x 22; the left side uses 2 + 22 + 3 + 220 + 3 = 250, mute 25 and solo
    // 23, which leaves 94 for resizeHeader().
    const auto take = [&inner] (int width, bool fromLeft)
    {
        const auto w = juce::jmin (width, inner.getWidth());
        return fromLeft ? inner.removeFromLeft (w) : inner.removeFromRight (w);
    };

    take (2, true);
    iconButton.setBounds (take (inner.getHeight(), true));
    take (3, true);
    nameBox.setBounds (take (nameSlotWidth, true).reduced (1));
    take (3, true);

    const auto buttonBounds = [] (juce::Rectangle<int> slot) { return slot.withTrimmedTop (1).withTrimmedBottom (1); };

    if (muteButtonShown)
    {
        take (2, false);
        muteButton.setBounds (buttonBounds (take (20, false)));
        take (3, false);
    }

    if (soloButtonShown)
    {
        soloButton.setBounds (buttonBounds (take (20, false)));
        take (3, false);
    }

    resizeHeader (inner);
}

void InspectorComponent::layOutPanels (juce::Rectangle<int> body)
{
    // No scrolling or wrapping: once the width runs out, later panels get width 0.
    for (const auto& panel : panels)
    {
        if (!shouldShowPanel (panel))
        {
            // The skip also leaves out the gap, so the next panel closes up.
            panel->setVisible (false);
            continue;
        }

        panel->setVisible (true);
        // In a body 310 wide, three panels asking for 150 get 150, 150 and 0: the gaps use 6 and
        // then the last 4.
        panel->setBounds (body.removeFromLeft (juce::jmin (body.getWidth(), panel->getPanelWidth())));
        body.removeFromLeft (juce::jmin (body.getWidth(), panelGap));
    }
}

/*
 * Offers two ways to connect the gloves, each as a row of icon button, title and description. The
 * choice is stored in the wizard's connectionType, which later decides the messages each glove is
 * sent. The glove network needs no more input, so its button starts the writing at once. The
 * router network needs a name and key, so its button leads to the details page, where the writing
 * is started instead.
 */
#include "diagnostics/views/glovesetup/ConnectionTypeSelectionComponent.h"

#include "diagnostics/views/glovesetup/NetworkDetailsComponent.h"
#include "diagnostics/views/glovesetup/NgimuConfigurationComponent.h"
#include "ui/Icons.h"

namespace ConfigScreens
{
namespace
{
// Gives both rows the same look, so that they differ in icon and wording alone. The labels are set
// white here directly, as makeWhite is a protected member of Page and out of reach for a free
// function.
void setUpChoice (IconButton& button, int icon, juce::Label& title, const char* titleText, juce::Label& text,
                  const char* description)
{
    button.setIcon (Icons::get (icon), 0);
    button.setTransparentBackground (true);
    button.setIconColours (juce::Colours::white, juce::Colours::white, juce::Colour (0xffffa500));
    title.setText (titleText, juce::dontSendNotification);
    // White: the bold label's own black would not read on the page's dark grey.
    title.setColour (juce::Label::textColourId, juce::Colours::white);
    title.setJustificationType (juce::Justification::centredLeft);
    text.setText (description, juce::dontSendNotification);
    text.setColour (juce::Label::textColourId, juce::Colours::white);
    text.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    text.setJustificationType (juce::Justification::topLeft);
}
} // namespace

ConnectionTypeSelectionComponent::ConnectionTypeSelectionComponent (NgimuConfigurationComponent* wizardToUse)
    : Page (wizardToUse)
{
    title.setText ("Choose which wireless network you want your glove(s) to connect to", juce::dontSendNotification);
    makeWhite (title);
    title.setJustificationType (juce::Justification::centred);

    setUpChoice (
        gloveNetworkButton, Icons::ngimuGlove, gloveNetworkTitle, "Glove Network", gloveNetworkText,
        "This process sets up your gloves to connect directly to your \ncomputer without the need of a router. "
        "One of your gloves will \nbroadcast a network that you can connect your computer to.");
    setUpChoice (routerNetworkButton, Icons::connectionType, routerNetworkTitle, "Router Network", routerNetworkText,
                 "This process sets up your gloves to connect to a 2.4Ghz or 5Ghz Wi-Fi Network broadcasted by a "
                 "third party router (advised for live performances)");

    gloveNetworkButton.onClick = [this]
    {
        // Set before applyDefaultSettings, which copies connectionType into its write plan at
        // once; a later change would not reach that pass.
        wizard->connectionType = NgimuConfigurationComponent::gloveNetwork;
        wizard->applyDefaultSettings();
    };
    routerNetworkButton.onClick = [this]
    {
        // The details page is switched to name and key before it is shown. The cast gives null if
        // the page is missing or of another type, and then the switch is skipped.
        if (auto* details = dynamic_cast<NetworkDetailsComponent*> (
                wizard->getPage (NgimuConfigurationComponent::networkDetailsPage)))
            details->setRouterMode();

        wizard->connectionType = NgimuConfigurationComponent::routerNetwork;
        wizard->showPage (NgimuConfigurationComponent::networkDetailsPage);
    };

    for (auto* child :
         std::initializer_list<juce::Component*>{&title, &gloveNetworkButton, &gloveNetworkTitle, &gloveNetworkText,
                                                 &routerNetworkButton, &routerNetworkTitle, &routerNetworkText})
        addAndMakeVisible (child);
}

void ConnectionTypeSelectionComponent::resized()
{
    auto area = getLayoutArea();
    title.setBounds (area.getX(), area.getY(), area.getWidth(), 20);

    // Places one row from its top edge: the button 50 in from the left, the title level with its
    // top and the description 10 below the title. textWidth stops at 0 when the area ends left of
    // the text.
    const auto layOutRow =
        [&area] (int top, IconButton& button, juce::Label& rowTitle, juce::Label& text, int textHeight)
    {
        button.setBounds (area.getX() + 50, top, 100, 100);
        const auto textX = button.getRight() + 10;
        const auto textWidth = juce::jmax (area.getRight() - textX, 0);
        rowTitle.setBounds (textX, top, textWidth, 20);
        text.setBounds (textX, rowTitle.getBottom() + 10, textWidth, textHeight);
    };

    const auto gloveRow = title.getBottom() + 50;
    layOutRow (gloveRow, gloveNetworkButton, gloveNetworkTitle, gloveNetworkText, 100);
    // The glove button's height of 100 plus a gap of 20: with the title ending at 70, the rows
    // start at 120 and 240.
    const auto routerRow = gloveRow + 100 + 20;
    // The height left beside the button after the title (20) and the gap (10), so this description
    // ends level with the button's lower edge.
    layOutRow (routerRow, routerNetworkButton, routerNetworkTitle, routerNetworkText, 100 - 20 - 10);
}

} // namespace ConfigScreens

/*
 * Takes the network name and key from the user and passes them to the wizard. The name also goes
 * to the settings, and each layout puts the stored name back in its field. The key goes to the
 * wizard alone. The page starts with the name field; setRouterMode adds the key field, and
 * Configure hands both values over before it starts the writing.
 */
#include "diagnostics/views/glovesetup/NetworkDetailsComponent.h"

#include "core/SettingsInterface.h"
#include "diagnostics/views/glovesetup/NgimuConfigurationComponent.h"

namespace ConfigScreens
{
namespace
{
void setUpField (juce::TextEditor& field, const char* emptyText)
{
    field.setMultiLine (false);
    field.setFont (juce::Font (25.0f));
    field.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    field.setColour (juce::TextEditor::outlineColourId, juce::Colours::white);
    field.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::white);
    field.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    field.setTextToShowWhenEmpty (emptyText, juce::Colour (0xffd3d3d3));
}

// Empty when there is no settings object, which leaves the field showing its hint text.
juce::String storedRouterName()
{
    if (auto* settings = SettingsInterface::getInstance())
        return settings->getPropertiesFile().getValue (SettingsIds::NgimuConfigRouterName.toString());

    return {};
}
} // namespace

NetworkDetailsComponent::NetworkDetailsComponent (NgimuConfigurationComponent* wizardToUse)
    : Page (wizardToUse)
{
    title.setText ("Name your Glove network", juce::dontSendNotification);
    makeWhite (title);
    title.setJustificationType (juce::Justification::centred);

    setUpField (nameField, "Network Name (SSID)");
    setUpField (keyField, "Password");
    keyField.setPasswordCharacter ((juce::juce_wchar) 0x2022);
    nameField.onFocusLost = [this] { storeName(); };
    keyField.onFocusLost = [this] { takeKey(); };

    configureButton.setButtonText ("Configure");
    // Both fields are read again here, so the pass does not depend on a focus change having handed
    // over the latest text. This has to come before applyDefaultSettings, which copies the name
    // and key into its plan.
    configureButton.onClick = [this]
    {
        storeName();
        takeKey();
        wizard->applyDefaultSettings();
    };

    addAndMakeVisible (title);
    addAndMakeVisible (nameField);
    // Added hidden; setRouterMode makes it visible.
    addChildComponent (keyField);
    addAndMakeVisible (configureButton);
}

void NetworkDetailsComponent::setRouterMode()
{
    mode = 2;
    title.setText ("Type in the name and password for your router's network", juce::dontSendNotification);
    keyField.setVisible (true);
    // The size is unchanged, so the layout is run by hand to place the key field and move the
    // button down.
    resized();
}

void NetworkDetailsComponent::storeName()
{
    const auto name = nameField.getText();

    if (auto* settings = SettingsInterface::getInstance())
        settings->setValue (SettingsIds::NgimuConfigRouterName, name);

    wizard->routerSsid = name;
}

void NetworkDetailsComponent::takeKey()
{
    auto key = keyField.getText();

    // The key lives in the wizard only; its earlier copy is overwritten first.
    wipeText (wizard->routerKey);
    // Assigned after the wipe, not before: copies of a juce::String share their characters, so a
    // wipe after this line would zero the new key too.
    wizard->routerKey = key;
}

void NetworkDetailsComponent::clearKey()
{
    keyField.clear();
}

void NetworkDetailsComponent::resized()
{
    nameField.setText (storedRouterName(), false);

    const auto area = getLayoutArea();
    const auto top = juce::jmin (area.getHeight(), area.getHeight() / 2 - 40);
    title.setBounds (area.getX(), area.getY() + top, area.getWidth(), 20);

    const auto fieldX = area.getCentreX() - 150;
    nameField.setBounds (fieldX, title.getBottom() + 20, 300, 30);
    auto bottom = nameField.getBottom();

    if (mode == 2)
    {
        // With the name field ending at 250, the key field spans 260 to 290 and the button starts
        // at 310; without a key field the button starts at 270.
        keyField.setBounds (fieldX, bottom + 10, 300, 30);
        bottom = keyField.getBottom();
    }

    // 110 from the left of a field 300 wide centres a button of 80.
    configureButton.setBounds (fieldX + 110, bottom + 20, 80, 20);
}

} // namespace ConfigScreens

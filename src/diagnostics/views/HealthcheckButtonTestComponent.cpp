/*
 * Shows the state of the glove's button live and reports the outcome of the button test to the
 * wizard. The page listens from construction to destruction, but a glove value can complete the
 * test only after a non-zero command has made the page active. The other way out is the
 * no-response button, which records a failure and moves on at once.
 */
#include "diagnostics/views/HealthcheckButtonTestComponent.h"

#include "diagnostics/views/NgimuGloveHealthcheckComponent.h"
#include "ui/Icons.h"

namespace Healthcheck
{
// The glove is dereferenced for the base class, so it must not be null.
ButtonTestComponent::ButtonTestComponent (NgimuGloveHealthcheckComponent* wizard, Device* glove)
    : DeviceInputMessageThreadReceiver (*glove)
    , owner (wizard)
{
    addAndMakeVisible (title);
    addAndMakeVisible (prompt);

    indicator.setIcon (Icons::get (Icons::gloveButton), 2);
    indicator.setIconColours (juce::Colours::white, juce::Colour (0xffffa500));
    indicator.setTransparentBackground (true);
    // The indicator only displays the glove's state; a mouse click must not toggle it.
    indicator.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (indicator);

    noResponseButton.onClick = [this]
    {
        owner->setButtonResult (false);
        owner->showPage (NgimuGloveHealthcheckComponent::motorPage);
    };
    addAndMakeVisible (noResponseButton);

    // Button values reach the page from the start, so the indicator follows the glove.
    listenToInput ("ButtonDown");
    startListening();
}

ButtonTestComponent::~ButtonTestComponent()
{
    stopListening();
}

void ButtonTestComponent::handleCommandMessage (int commandId)
{
    active = commandId != 0;
}

void ButtonTestComponent::qualifierInputChanged (const juce::String& inputId, int state)
{
    if (inputId != "ButtonDown")
        return;

    // Updated before the check below, so the indicator keeps following the glove while the page is
    // inactive or already done.
    indicator.setToggleState (state != 0, juce::dontSendNotification);

    if (detected || !active)
        return;

    // Set before the delay starts, so values arriving within the 500 ms cannot schedule a second
    // page change.
    detected = true;
    owner->setButtonResult (true);

    // The page may be deleted before the delay ends; the SafePointer then reads as null and
    // nothing happens.
    juce::Component::SafePointer<ButtonTestComponent> self (this);
    juce::Timer::callAfterDelay (500,
                                 [self]
                                 {
                                     if (self != nullptr)
                                         self->owner->showPage (NgimuGloveHealthcheckComponent::motorPage);
                                 });
}

void ButtonTestComponent::paint (juce::Graphics& g)
{
    paintPageBackground (*this, g);
}

void ButtonTestComponent::resized()
{
    const int w = getWidth();
    Column column (w, getHeight(), 80);
    title.setBounds (column.take (50, w - 100, (int) titleFontHeight));
    column.gap (60);
    prompt.setBounds (column.take (0, w, 30));
    column.gap (80);
    indicator.setBounds (column.takeCentred (100, 100));
    column.gap (60);
    noResponseButton.setBounds (column.takeCentred (150, 30));
}
} // namespace Healthcheck

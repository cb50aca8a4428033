/*
 * Pulses the motor repeatedly and records whether the user felt it. The page has two states: 0
 * shows the prompt and the begin button, 1 shows the question with its yes and no buttons while a
 * timer repeats the pulse. The layout code also sets visibility from the state, so a state change
 * must be followed by resized.
 */
#include "diagnostics/views/HealthcheckVibrationMotorTestComponent.h"

#include "diagnostics/views/NgimuGloveHealthcheckComponent.h"
#include "gloves/NgimuGlove.h"
#include "ui/Icons.h"
#include "ui/ZarvinLookAndFeel.h"

namespace Healthcheck
{
VibrationMotorTestComponent::VibrationMotorTestComponent (NgimuGloveHealthcheckComponent* wizard,
                                                          Device* gloveUnderTest)
    : owner (wizard)
    , glove (gloveUnderTest)
    , icon (&Icons::get (Icons::vibration), juce::Colours::white)
{
    question.setFont (ZarvinLookAndFeel::getStrongFont().withHeight (promptFontHeight));

    beginButton.onClick = [this]
    {
        startTimer (1000);
        state = 1;
        // The timer first fires after a full second, so the first pulse is sent directly.
        pulse();
        resized();
    };
    noButton.onClick = [this] { finish (false); };
    yesButton.onClick = [this] { finish (true); };

    for (auto* c : std::initializer_list<juce::Component*>{&title, &icon, &prompt, &question, &beginButton, &noButton,
                                                           &yesButton})
        addChildComponent (c);

    resized();
}

VibrationMotorTestComponent::~VibrationMotorTestComponent()
{
    stopTimer();
}

void VibrationMotorTestComponent::timerCallback()
{
    pulse();
}

void VibrationMotorTestComponent::pulse()
{
    // A null glove or another kind of device gets no pulse, and the page still works.
    if (auto* ngimuGlove = dynamic_cast<NgimuGlove*> (glove))
        ngimuGlove->sendHaptic (pulsePattern);
}

// The timer stops first, so no more pulses follow once the user has answered.
void VibrationMotorTestComponent::finish (bool felt)
{
    stopTimer();
    owner->setMotorResult (felt);
    owner->showPage (NgimuGloveHealthcheckComponent::savePage);
}

void VibrationMotorTestComponent::paint (juce::Graphics& g)
{
    paintPageBackground (*this, g);
}

void VibrationMotorTestComponent::resized()
{
    const int w = getWidth();
    Column column (w, getHeight(), 80);
    title.setBounds (column.take (50, w - 100, (int) titleFontHeight));
    column.gap (80);
    icon.setBounds (column.takeCentred (100, 100));
    column.gap (80);
    const auto textRow = column.take (0, w, 30);
    column.gap (30);
    const auto buttonRow = column.take (0, w, 30);

    // Both texts may share one row, as the state shows only one of them.
    prompt.setBounds (textRow);
    question.setBounds (textRow);
    beginButton.setBounds (buttonRow.withSizeKeepingCentre (100, 30));
    // Each button is centred in one half of a 400 px block: at width 800 they start at 250 and
    // 450.
    noButton.setBounds ((w - 400) / 2 + 50, buttonRow.getY(), 100, 30);
    yesButton.setBounds ((w - 400) / 2 + 250, buttonRow.getY(), 100, 30);

    title.setVisible (true);
    icon.setVisible (true);
    prompt.setVisible (state == 0);
    beginButton.setVisible (state == 0);
    question.setVisible (state == 1);
    noButton.setVisible (state == 1);
    yesButton.setVisible (state == 1);
}
} // namespace Healthcheck

/*
 * Declares the wizard's opening page, which collects an optional name and passes it on with the
 * choice of a timed or untimed capture.
 */
#pragma once

#include "diagnostics/views/HealthcheckWidgets.h"
#include "ui/TextBox.h"

// A forward declaration is enough here, since the header only holds a pointer to the wizard.
class NgimuGloveHealthcheckComponent;

namespace Healthcheck
{
/** Page 0 of the health check: what it does, the tester's name and the two ways to start. */
class BeginComponent : public juce::Component
{
public:
    explicit BeginComponent (NgimuGloveHealthcheckComponent* owner);

    void paint (juce::Graphics& g) override;
    void resized() override;

    static const char* const introduction;

    TextBox& getNameField() noexcept { return nameField; }
    juce::TextEditor& getIntroduction() noexcept { return introductionText; }
    juce::Button& getBeginWithTimerButton() noexcept { return beginWithTimer; }
    juce::Button& getBeginWithoutTimerButton() noexcept { return beginWithoutTimer; }

private:
    // Both buttons end up here; they differ only in the flag.
    void begin (bool withTimer);

    // Not owned. It is used without a null check when a button is clicked, so it must be valid by
    // then.
    NgimuGloveHealthcheckComponent* const owner;
    Title title{"Glove Health Check"};
    Icon icon;
    juce::TextEditor introductionText;
    LightLabel nameLabel;
    TextBox nameField;
    PushButton beginWithTimer{"Begin (with Timer)"};
    PushButton beginWithoutTimer{"Begin (without Timer)"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BeginComponent)
};
} // namespace Healthcheck

#pragma once

#include "diagnostics/views/HealthcheckWidgets.h"

#include <array>
#include <memory>
#include <vector>

class Device;
class NgimuGloveHealthcheckComponent;

namespace Healthcheck
{
/** Page 2 of the health check: the LED shows six colours in a random order and the user
    says which colour each one looked like. The page judges nothing. */
class LEDTestComponent : public juce::Component
{
public:
    static constexpr int numColours = 6;
    /** Red, green, blue, yellow, magenta, white: the swatches' order. */
    static const std::array<juce::Colour, numColours> baseColours;
    static const juce::Colour noColour;
    static const juce::Colour otherColour;

    LEDTestComponent (NgimuGloveHealthcheckComponent* owner, Device* glove);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleCommandMessage (int commandId) override;

    const std::vector<juce::Colour>& getExpected() const noexcept { return expected; }
    const std::vector<juce::Colour>& getAnswers() const noexcept { return answers; }
    LEDColourButton& getSwatch (int index) { return *swatches[(size_t) index]; }
    juce::Button& getNoColourButton() noexcept { return noColourButton; }
    juce::Button& getOtherColourButton() noexcept { return otherColourButton; }

    /** The user's answer for the colour shown now. */
    void answer (juce::Colour colour);

private:
    void showOnLed (juce::Colour colour);

    NgimuGloveHealthcheckComponent* const owner;
    Device* const glove;
    std::vector<juce::Colour> expected;
    std::vector<juce::Colour> answers;
    size_t answerIndex = 0;
    double progress = 0.0;
    Title title{"LED"};
    Prompt prompt{"What colour is the LED?"};
    std::array<std::unique_ptr<LEDColourButton>, numColours> swatches;
    juce::TextButton noColourButton{"No Colour"};
    juce::TextButton otherColourButton{"Other Colour"};
    juce::ProgressBar progressBar{progress};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LEDTestComponent)
};
} // namespace Healthcheck

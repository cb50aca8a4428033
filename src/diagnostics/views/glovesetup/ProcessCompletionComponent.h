#pragma once

#include "diagnostics/views/glovesetup/ConfigPage.h"
#include "ui/Labels.h"
#include "ui/ZarvinTextButton.h"

namespace ConfigScreens
{

/** The set-up wizard's result page: on success the network to join and how to
    connect, with "Ok" closing the wizard; on failure the error and "Restart". */
class ProcessCompletionComponent : public Page
{
public:
    explicit ProcessCompletionComponent (NgimuConfigurationComponent* wizard);

    void resized() override;

    void setResult (bool success, const juce::String& message, const juce::String& ssid);
    bool isSuccess() const noexcept { return success; }

    /** The rainbow over the instructions, 275 x 138 px. */
    static juce::Image makeRainbowPicture();

    RegularLabel title;
    ZarvinTextButton button;
    juce::TextEditor instructions;
    juce::ImageComponent picture;

private:
    bool success = false;
    static constexpr float fontHeight = 14.0f;
};

} // namespace ConfigScreens

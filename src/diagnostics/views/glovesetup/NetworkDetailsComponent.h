#pragma once

#include "diagnostics/views/glovesetup/ConfigPage.h"
#include "ui/Labels.h"
#include "ui/ZarvinTextButton.h"

namespace ConfigScreens
{

/** The set-up wizard's page for the router's network name and key. The name is
    remembered in the settings for next time; the key is handed to the wizard only
    and the field shows bullets. */
class NetworkDetailsComponent : public Page
{
public:
    explicit NetworkDetailsComponent (NgimuConfigurationComponent* wizard);

    void resized() override;

    /** Switches to the router's name and key (from then on). */
    void setRouterMode();
    bool isRouterMode() const noexcept { return mode == 2; }

    /** Replaces the key field's text with nothing. */
    void clearKey();

    RegularLabel title;
    juce::TextEditor nameField, keyField;
    ZarvinTextButton configureButton;

private:
    void storeName();
    void takeKey();

    int mode = 1;
};

} // namespace ConfigScreens

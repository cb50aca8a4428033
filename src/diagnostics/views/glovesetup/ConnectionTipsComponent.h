#pragma once

#include "diagnostics/views/glovesetup/ConfigPage.h"
#include "ui/Labels.h"
#include "ui/ZarvinTextButton.h"

namespace ConfigScreens
{

/** Tips on connecting the configured gloves wirelessly. Registered with the wizard;
    no step of it leads here. */
class ConnectionTipsComponent : public Page
{
public:
    explicit ConnectionTipsComponent (NgimuConfigurationComponent* wizard);

    void resized() override;

    BoldLabel title;
    LightLabel text;
    ZarvinTextButton finishButton;
};

} // namespace ConfigScreens

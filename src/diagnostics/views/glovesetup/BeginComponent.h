#pragma once

#include "diagnostics/views/glovesetup/ConfigPage.h"
#include "ui/Labels.h"
#include "ui/ZarvinTextButton.h"

namespace ConfigScreens
{

/** The set-up wizard's start page: asks for the gloves to be switched on and
    plugged in; "OK" starts the scan. */
class BeginComponent : public Page
{
public:
    explicit BeginComponent (NgimuConfigurationComponent* wizard);

    void resized() override;

    RegularLabel label;
    ZarvinTextButton okButton;
};

} // namespace ConfigScreens

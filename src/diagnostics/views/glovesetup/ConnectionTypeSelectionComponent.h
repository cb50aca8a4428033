#pragma once

#include "diagnostics/views/glovesetup/ConfigPage.h"
#include "ui/IconButton.h"
#include "ui/Labels.h"

namespace ConfigScreens
{

/** The set-up wizard's choice of network: a network one glove broadcasts, or a router's. */
class ConnectionTypeSelectionComponent : public Page
{
public:
    explicit ConnectionTypeSelectionComponent (NgimuConfigurationComponent* wizard);

    void resized() override;

    RegularLabel title;
    IconButton gloveNetworkButton, routerNetworkButton;
    BoldLabel gloveNetworkTitle, routerNetworkTitle;
    LightLabel gloveNetworkText, routerNetworkText;
};

} // namespace ConfigScreens

/*
 * Keeps the shared editor of one feedback output and falls back to the views' default when it is
 * asked for.
 */
#include "devices/DeviceOutputDescription.h"

#include "core/EngineHost.h"
#include "devices/DeviceViews.h"

void DeviceOutputDescription::setComponent (std::shared_ptr<DeviceOutputComponent> editor)
{
    component = std::move (editor);
}

std::shared_ptr<DeviceOutputComponent> DeviceOutputDescription::getComponent()
{
    // A null result is not final: while no editor can be made, each later call asks the views
    // again.
    if (component == nullptr)
        if (const auto* views = EngineHost::get().getDeviceViews(); views != nullptr && views->makeDefaultOutputEditor)
            component = views->makeDefaultOutputEditor();

    return component;
}

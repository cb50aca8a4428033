#pragma once

#include "core/EngineHost.h"
#include "devices/DeviceViews.h"

/** Registers the views of every device family, and the editor of a feedback
    output whose family gave none. */
void registerDeviceViews (DeviceViewRegistry& registry);

/** A host that answers with the device views and nothing else: what a window
    test runs under when it makes devices without the program's services. */
class DeviceViewsHost : public EngineHost
{
public:
    DeviceViewsHost();

    const DeviceViewRegistry* getDeviceViews() const override { return &registry; }

private:
    DeviceViewRegistry registry;
};

#pragma once

#include "devices/DeviceManager.h"
#include "model/ArrangementManager.h"
#include "outputs/OutputDevice.h"

namespace zarvin::test
{
/** For suites that drive the model without the program's composition root:
    installs, as AppServices does, the device manager's reference hooks and the
    outputs' project root answered by the arrangement manager, and removes them
    when it goes. */
class ScopedArrangementHooks
{
public:
    ScopedArrangementHooks()
    {
        DeviceManager::setDeviceReferenceHooks ({&ArrangementManager::countDeviceReferencesOfInstance,
                                                 &ArrangementManager::removeDeviceReferencesOfInstance});
        OutputDevice::setProjectRootSource (&ArrangementManager::getProjectRootOfInstance);
    }

    ~ScopedArrangementHooks()
    {
        DeviceManager::setDeviceReferenceHooks ({});
        OutputDevice::setProjectRootSource ({});
    }

    ScopedArrangementHooks (const ScopedArrangementHooks&) = delete;
    ScopedArrangementHooks& operator= (const ScopedArrangementHooks&) = delete;
};
} // namespace zarvin::test

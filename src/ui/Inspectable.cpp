/*
 * On destruction, clears an inspector showing this object, without creating its container.
 */
#include "ui/Inspectable.h"

#include "ui/InspectorContainerComponent.h"

Inspectable::~Inspectable()
{
    if (auto* container = InspectorContainerComponent::getInstanceWithoutCreating())
        container->clearInspectorIfShowing (this);
}

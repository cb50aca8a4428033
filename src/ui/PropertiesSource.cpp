/*
 * Clears a dying item's page from the container, without creating a container for that alone.
 */
#include "ui/PropertiesSource.h"

#include "ui/PropertiesContainerComponent.h"

Inspectable::~Inspectable()
{
    if (auto* container = InspectorContainerComponent::getInstanceWithoutCreating())
        container->clearInspectorIfShowing (this);
}

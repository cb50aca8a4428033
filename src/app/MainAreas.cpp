#include "app/AreaPlaceholderComponent.h"
#include "app/MainArea.h"
#include "editors/canvas/ArrangementComponent.h"

namespace MainAreas
{
MainArea makeToolbar (const juce::ValueTree&)
{
    return MainArea::of (std::make_unique<AreaPlaceholderComponent> ("Toolbar"));
}

MainArea makeSidebar (const juce::ValueTree&)
{
    return MainArea::of (std::make_unique<AreaPlaceholderComponent> ("Sidebar"),
                         &AreaPlaceholderComponent::setArrangement);
}

MainArea makeArrangementArea (const juce::ValueTree&)
{
    return MainArea::of (std::make_unique<ArrangementComponent>(), &ArrangementComponent::setArrangement);
}
} // namespace MainAreas

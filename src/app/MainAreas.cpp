/*
 * Builds the views of the main component's areas and wraps each in a MainArea, which owns it. The
 * sidebar and canvas are also given a callback for arrangement changes; the toolbar is not.
 */
#include "app/MainArea.h"
#include "app/ZarvinApplication.h"
#include "editors/canvas/ArrangementComponent.h"
#include "editors/sidebar/DynamicSidebarComponent.h"
#include "editors/toolbars/ToolbarComponent.h"

namespace MainAreas
{
MainArea makeToolbar (const juce::ValueTree& projectTree)
{
    auto toolbar = std::make_unique<ToolbarComponent> (projectTree);

    // Without a running application the toolbar is still made, but follows no new-version state.
    if (auto* application = ZarvinApplication::getInstance())
        toolbar->followNewVersionAvailable (application->newVersionAvailable);

    return MainArea::of (std::move (toolbar));
}

MainArea makeSidebar (const juce::ValueTree&)
{
    // Passing the member function picks the overload of MainArea::of that fills showArrangement.
    return MainArea::of (std::make_unique<DynamicSidebarComponent>(), &DynamicSidebarComponent::setCurrentArrangement);
}

MainArea makeArrangementArea (const juce::ValueTree&)
{
    return MainArea::of (std::make_unique<ArrangementComponent>(), &ArrangementComponent::setArrangement);
}
} // namespace MainAreas

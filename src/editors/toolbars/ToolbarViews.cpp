#include "editors/toolbars/ToolbarViews.h"

#include "core/EngineHost.h"

const ToolbarViews& ToolbarViews::get()
{
    static const ToolbarViews none;
    const auto* views = EngineHost::get().getToolbarViews();
    return views != nullptr ? *views : none;
}

void ToolbarViews::enableWhileInstalled (juce::Button& button, bool isInstalled)
{
    button.setEnabled (isInstalled);
    button.setAlpha (isInstalled ? 1.0f : 0.35f);
}

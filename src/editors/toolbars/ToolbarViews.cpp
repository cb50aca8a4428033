#include "editors/toolbars/ToolbarViews.h"

namespace
{
ToolbarViews& installed()
{
    static ToolbarViews views;
    return views;
}

juce::ListenerList<ToolbarViews::Listener>& listeners()
{
    static juce::ListenerList<ToolbarViews::Listener> list;
    return list;
}
} // namespace

void ToolbarViews::install (ToolbarViews views)
{
    JUCE_ASSERT_MESSAGE_THREAD
    installed() = std::move (views);
    listeners().call ([] (Listener& l) { l.toolbarViewsChanged(); });
}

const ToolbarViews& ToolbarViews::get()
{
    return installed();
}

void ToolbarViews::addListener (Listener* listener)
{
    listeners().add (listener);
}

void ToolbarViews::removeListener (Listener* listener)
{
    listeners().remove (listener);
}

void ToolbarViews::enableWhileInstalled (juce::Button& button, bool isInstalled)
{
    button.setEnabled (isInstalled);
    button.setAlpha (isInstalled ? 1.0f : 0.35f);
}

#pragma once

#include "editors/sidebar/SidebarPanelListComponent.h"
#include "editors/sidebar/SidebarViewport.h"

/** The column at the left of the main window: the panel list in a viewport
    that scrolls with the mouse wheel. The main window hands each panel's
    content the current arrangement through getPanelList(). Message thread only. */
class DynamicSidebarComponent : public juce::Component
{
public:
    explicit DynamicSidebarComponent (SidebarPanelListComponent::ContentFactory createContent = {});
    ~DynamicSidebarComponent() override;

    SidebarPanelListComponent& getPanelList() noexcept { return *panelList; }
    SidebarViewport& getViewport() noexcept { return viewport; }

    /** Calls setCurrentArrangement on every panel's content, top first. */
    void setCurrentArrangement (const juce::ValueTree& arrangementNode);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    SidebarViewport viewport;
    std::unique_ptr<SidebarPanelListComponent> panelList;
};

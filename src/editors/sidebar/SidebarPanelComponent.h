#pragma once

#include "core/PropertyOwner.h"
#include "editors/sidebar/SidebarPanelComponentChild.h"
#include "ui/IconButton.h"

#include <memory>

/** One panel of the sidebar: a 21 px header with the content's title and an
    optional "+" button, the content, and a bottom edge that resizes the panel
    (never below 100 px). Bound to one "SIDEBARPANEL" node whose "Height" it
    keeps. Dragging the header hands the panel to the panel list for
    reordering. Message thread only. */
class SidebarPanelComponent : public juce::Component, public PropertyOwner
{
public:
    static constexpr int minimumHeight = 100;
    static constexpr int width = 350;

    SidebarPanelComponent (juce::ValueTree panelNode, const juce::String& name, SidebarPanelComponentChild* content,
                           int defaultHeight, bool withAddButton);
    ~SidebarPanelComponent() override;

    SidebarPanelComponentChild* getContent() const noexcept { return content.get(); }
    juce::Button* getAddButton() noexcept { return addButton.isVisible() ? &addButton : nullptr; }
    juce::Rectangle<int> getHeaderArea() const;

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDrag (const juce::MouseEvent&) override;

    /** The description of a panel's drag. */
    static const juce::String dragDescription;

protected:
    void rebuildFromTree() override;

private:
    IconButton addButton;
    std::unique_ptr<SidebarPanelComponentChild> content;
    juce::ComponentBoundsConstrainer constrainer;
    juce::ResizableEdgeComponent bottomEdge{this, &constrainer, juce::ResizableEdgeComponent::bottomEdge};

    JUCE_DECLARE_NON_COPYABLE (SidebarPanelComponent)
};

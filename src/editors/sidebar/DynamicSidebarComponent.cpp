#include "editors/sidebar/DynamicSidebarComponent.h"

#include "ui/ZarvinLookAndFeel.h"

DynamicSidebarComponent::DynamicSidebarComponent (SidebarPanelListComponent::ContentFactory createContent)
    : panelList (std::make_unique<SidebarPanelListComponent> (std::move (createContent)))
{
    viewport.setViewedComponent (panelList.get(), false);
    addAndMakeVisible (viewport);
    viewport.setScrollBarsShown (false, false, true, false);
}

DynamicSidebarComponent::~DynamicSidebarComponent()
{
    // The list goes first (saving the layout); the viewport never owned it.
    panelList.reset();
}

void DynamicSidebarComponent::setCurrentArrangement (const juce::ValueTree& arrangementNode)
{
    auto node = arrangementNode;

    for (int i = 0; i < panelList->getNumPanels(); ++i)
        if (auto* content = panelList->getPanel (i)->getContent())
            content->setCurrentArrangement (node);
}

void DynamicSidebarComponent::paint (juce::Graphics& g)
{
    // Between and below the panels: the main window's background, wherever the sidebar is shown.
    g.fillAll (findColour (ZarvinLookAndFeel::accent4ColourId));
}

void DynamicSidebarComponent::resized()
{
    panelList->resized();
    viewport.setBounds (getLocalBounds());
}

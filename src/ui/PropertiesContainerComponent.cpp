/*
 * Swaps inspector pages in and out, keeping the page and its item in step: both are set when a
 * page is shown and both dropped when it is cleared. The item is a bare pointer, compared but not
 * owned, so a dying item has to be cleared from here.
 */
#include "ui/PropertiesContainerComponent.h"

#include "ui/ZarvinLookAndFeel.h"

JUCE_IMPLEMENT_SINGLETON (InspectorContainerComponent)

InspectorContainerComponent::~InspectorContainerComponent()
{
    // The child is detached before its owning pointer releases it, and the singleton pointer is
    // cleared last.
    removeAllChildren();
    currentInspector.reset();
    currentItem = nullptr;
    clearSingletonInstance();
}

void InspectorContainerComponent::showInspectorFor (Inspectable* item)
{
    jassert (item != nullptr);

    if (item == nullptr || item == currentItem)
        return;

    currentItem = item;

    if (currentInspector != nullptr)
    {
        currentInspector->setVisible (false);
        removeChildComponent (currentInspector.get());
    }

    // The old page is released only now, so it briefly exists together with the new one.
    std::shared_ptr<InspectorComponent> page (item->createInspector());
    currentInspector = page;

    addAndMakeVisible (*page);
    // The container's own size has not changed, so JUCE would not call this; the page needs its
    // bounds before inspectorShown().
    resized();
    page->inspectorShown();
}

void InspectorContainerComponent::clearInspector()
{
    if (currentInspector != nullptr)
    {
        removeChildComponent (currentInspector.get());
        currentInspector.reset();
    }

    currentItem = nullptr;
    resized();
}

void InspectorContainerComponent::clearInspectorIfShowing (Inspectable* item)
{
    if (item == currentItem)
        clearInspector();
}

void InspectorContainerComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::grey2ColourId));
}

void InspectorContainerComponent::resized()
{
    if (currentInspector != nullptr)
        currentInspector->setBounds (getLocalBounds());
}

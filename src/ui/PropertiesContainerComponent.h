#pragma once

#include "ui/PropertiesComponent.h"
#include "ui/PropertiesSource.h"

/** The one program-wide host of the inspector page on screen, which it owns. It is a JUCE
    singleton deleted with JUCE's other DeletedAtShutdown objects, so the page it holds never
    outlives the framework at program end. Message thread only. */
class InspectorContainerComponent : public juce::Component, private juce::DeletedAtShutdown
{
public:
    ~InspectorContainerComponent() override;

    /** Shows the item's page; nothing happens when that item's page is already shown. */
    void showInspectorFor (Inspectable* item);
    /** Takes the page off screen and releases it. */
    void clearInspector();
    void clearInspectorIfShowing (Inspectable* item);
    bool isShowing (const Inspectable* item) const noexcept { return item == currentItem; }
    /** The page on screen (empty when none); cast it to the page class you expect. */
    std::shared_ptr<InspectorComponent> getCurrentInspector() const { return currentInspector; }

    void paint (juce::Graphics&) override;
    void resized() override;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED (InspectorContainerComponent, true)

private:
    InspectorContainerComponent() = default;

    std::shared_ptr<InspectorComponent> currentInspector;
    Inspectable* currentItem = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InspectorContainerComponent)
};

#pragma once

#include "editors/inputs/InputCombinationComponent.h"
#include "ui/PropertiesPanelComponent.h"

/** The dashed outline of a free slot in an input combination box. */
void drawDropSlot (juce::Graphics&, juce::Rectangle<float> area);

/** A small round lamp in the colour of an input type the box accepts. */
class InputTypeIndicator : public juce::Component, public juce::SettableTooltipClient
{
public:
    InputTypeIndicator() = default;

    void paint (juce::Graphics& g) override
    {
        g.setColour (colour);
        g.fillEllipse (getLocalBounds().toFloat());
    }

    juce::Colour colour;
};

/** Scrolls the drop box sideways; the box is as wide as its columns ask. */
class InputCombinationViewport : public juce::Viewport
{
public:
    InputCombinationViewport (bool allowEvent, bool allowQualifier, bool allowMovement);

    void resized() override;

    InputCombinationComponent box;
};

/** The "Inputs" panel of an inspector: the editor of one input combination
    (the device inputs that act together), with lamps for the input types it
    accepts. Message thread only. */
class InputCombinationPanel : public InspectorPanelComponent
{
public:
    InputCombinationPanel (bool allowEvent, bool allowQualifier, bool allowMovement);

    /** Shows that "INPUTCOMBINATION" node (an invalid one shows the empty box). */
    void setInputCombination (const juce::ValueTree& inputCombinationTree);

    /** Adds the input of a "DeviceInput" description, as a drop does. */
    void addDeviceInput (const juce::DragAndDropTarget::SourceDetails& details);

    InputCombinationComponent& getBox() noexcept { return viewport.box; }

    void paintContent (juce::Graphics&, juce::Rectangle<int>) override {}
    void resizeContent (juce::Rectangle<int> area) override;
    int getPanelWidth() override { return 250; }

    const bool allowEvent, allowQualifier, allowMovement;
    InputCombinationViewport viewport;
    InputTypeIndicator eventLamp, movementLamp, qualifierLamp;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputCombinationPanel)
};

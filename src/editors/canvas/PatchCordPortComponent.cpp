/*
 * Paints a port's bar and routes the mouse around it. The bar hands its events to the mapping
 * input node that encloses it, while the hot zone lights the port through its owner and sends
 * drags and releases to the canvas it lies on. A cord drag therefore runs from the zone's
 * mouseDrag to the canvas's mouseUp.
 */
#include "editors/canvas/PatchCordPortComponent.h"

#include "core/HelpText.h"
#include "editors/canvas/SceneComponent.h"
#include "editors/inputs/MappingInputComponent.h"

namespace
{
const juce::Colour highlightColour{0xffffa500};

constexpr int portHelpText = 100;
} // namespace

//==============================================================================
PatchCordPortComponent::PatchCordPortComponent()
{
    setTooltip (HelpText::getText (portHelpText));
}

void PatchCordPortComponent::setHighlighted (bool shouldBeHighlighted)
{
    highlighted = shouldBeHighlighted;
    repaint();
}

void PatchCordPortComponent::paint (juce::Graphics& g)
{
    g.fillAll (highlighted ? highlightColour : colour);
}

void PatchCordPortComponent::mouseDown (const juce::MouseEvent& e)
{
    // The event goes on unconverted, so its position and eventComponent still refer to this port,
    // not to the node.
    if (auto* node = findParentComponentOfClass<MappingInputComponent>())
        node->mouseDown (e);
}

void PatchCordPortComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* node = findParentComponentOfClass<MappingInputComponent>())
        node->mouseDrag (e);
}

void PatchCordPortComponent::mouseUp (const juce::MouseEvent& e)
{
    if (auto* node = findParentComponentOfClass<MappingInputComponent>())
        node->mouseUp (e);
}

//==============================================================================
PortHighlightComponent::PortHighlightComponent (MappingInputComponent& ownerNode, const juce::ValueTree& input,
                                                int portNumber)
    : owner (ownerNode)
    , inputTree (input)
    , port (portNumber)
{
}

void PortHighlightComponent::mouseEnter (const juce::MouseEvent&)
{
    owner.setPortHighlighted (port, true);
}

void PortHighlightComponent::mouseExit (const juce::MouseEvent&)
{
    owner.setPortHighlighted (port, false);
}

void PortHighlightComponent::mouseDrag (const juce::MouseEvent& e)
{
    // The canvas must be the direct parent; a zone that is on no canvas ignores the drag.
    if (auto* canvas = dynamic_cast<SceneComponent*> (getParentComponent()))
        canvas->dragPatchCord (e, inputTree, port);
}

void PortHighlightComponent::mouseUp (const juce::MouseEvent& e)
{
    // Ends the cord drag; the canvas converts the release point to its own coordinates.
    if (auto* canvas = dynamic_cast<SceneComponent*> (getParentComponent()))
        canvas->mouseUp (e);
}

#include "editors/outputs/MappingOutputComponent.h"

#include "core/ModelIds.h"
#include "editors/canvas/PlainNodeFace.h"
#include "editors/canvas/SceneComponent.h"

MappingOutputComponent::MappingOutputComponent (const juce::ValueTree& node)
    : tree (node)
{
    setWantsKeyboardFocus (true);
    inputPort.colour = juce::Colour (0xff000000);
    addAndMakeVisible (inputPort);
    uniqueId = (juce::int64) tree[ModelIds::UniqueId];
    tree.addListener (this);
}

MappingOutputComponent::~MappingOutputComponent()
{
    tree.removeListener (this);
}

void MappingOutputComponent::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier&)
{
    if (node == tree)
    {
        uniqueId = (juce::int64) tree[ModelIds::UniqueId];
        repaint();
    }
}

void MappingOutputComponent::paint (juce::Graphics& g)
{
    PlainNodeFace::paint (g, *this, "Mapping Output");
}

void MappingOutputComponent::resized()
{
    inputPort.setBounds (0, getHeight() / 2 - 5, juce::jmin (getWidth(), 4), 11);
}

void MappingOutputComponent::mouseDown (const juce::MouseEvent& e)
{
    updateSelection (e);
}

void MappingOutputComponent::mouseDrag (const juce::MouseEvent& e)
{
    auto* canvas = findParentComponentOfClass<SceneComponent>();

    if (canvas != nullptr && e.eventComponent != &inputPort && !canvas->isDragAndDropActive() &&
        e.mouseWasDraggedSinceMouseDown())
        canvas->startDragging ("MappingOutputComponent", this);
}

void MappingOutputComponent::mouseUp (const juce::MouseEvent& e)
{
    if (auto* canvas = findParentComponentOfClass<SceneComponent>())
        canvas->mouseUp (e);
}

#include "editors/canvas/InstrumentComponent.h"

#include "core/ModelIds.h"
#include "editors/canvas/PlainNodeFace.h"

InstrumentComponent::InstrumentComponent (const juce::ValueTree& node)
    : tree (node)
{
    setWantsKeyboardFocus (true);
    tree.addListener (this);
}

InstrumentComponent::~InstrumentComponent()
{
    tree.removeListener (this);
}

void InstrumentComponent::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier&)
{
    if (node == tree)
        repaint();
}

void InstrumentComponent::paint (juce::Graphics& g)
{
    PlainNodeFace::paint (g, *this, tree[ModelIds::Type].toString());
}

void InstrumentComponent::mouseDown (const juce::MouseEvent& e)
{
    updateSelection (e);
}

#include "editors/inputs/MappingInputComponent.h"

#include "core/ModelIds.h"
#include "editors/canvas/PlainNodeFace.h"
#include "editors/canvas/SceneComponent.h"

MappingInputComponent::MappingInputComponent (const juce::ValueTree& node)
    : mainPortHighlight (*this, node, 0)
    , altPortHighlight (*this, node, 1)
    , tree (node)
{
    setWantsKeyboardFocus (true);
    addAndMakeVisible (mainPort);
    addAndMakeVisible (altPort);
    refreshFromTree();
    tree.addListener (this);
}

MappingInputComponent::~MappingInputComponent()
{
    tree.removeListener (this);
}

void MappingInputComponent::refreshFromTree()
{
    uniqueId = (juce::int64) tree[ModelIds::UniqueId];
    toggleMode = (int) tree[ModelIds::ToggleMode];
    type = tree.hasProperty (ModelIds::Type) ? (int) tree[ModelIds::Type] : 1;

    const auto colour = PlainNodeFace::getLabelColour (tree);
    mainPort.colour = altPort.colour =
        colour == juce::Colour (0xffffffff) ? juce::Colour (0xff000000) : juce::Colour (0xffffffff);
    resized();
    repaint();
}

void MappingInputComponent::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (node != tree)
        return;

    refreshFromTree();

    // The canvas lays out the port highlights from the port layout.
    if ((property == ModelIds::ToggleMode || property == ModelIds::Type) && getParentComponent() != nullptr)
    {
        getParentComponent()->resized();
        getParentComponent()->repaint();
    }
}

PatchCordPortComponent* MappingInputComponent::getPort (int port) noexcept
{
    return port == 0 ? &mainPort : port == 1 ? &altPort : nullptr;
}

PortHighlightComponent* MappingInputComponent::getPortHighlight (int port) noexcept
{
    return port == 0 ? &mainPortHighlight : port == 1 ? &altPortHighlight : nullptr;
}

juce::Array<MappingOutputComponent*>* MappingInputComponent::getLinks (int port) noexcept
{
    return port == 0 ? &mainLinks : port == 1 ? &altLinks : nullptr;
}

juce::Point<int> MappingInputComponent::getPortAnchor (int port)
{
    const auto* p = getPort (port);
    return p != nullptr ? p->getPosition() + juce::Point<int> (4, 5) : juce::Point<int>();
}

void MappingInputComponent::addLink (int port, MappingOutputComponent* output)
{
    if (auto* links = getLinks (port))
        links->addIfNotAlreadyThere (output);
}

void MappingInputComponent::removeLink (int port, MappingOutputComponent* output)
{
    if (auto* links = getLinks (port))
        links->removeFirstMatchingValue (output);
}

void MappingInputComponent::setPortHighlighted (int port, bool highlighted)
{
    if (auto* p = getPort (port))
        p->setHighlighted (highlighted);
}

void MappingInputComponent::paint (juce::Graphics& g)
{
    PlainNodeFace::paint (g, *this, "Mapping Input");
}

void MappingInputComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    altPort.setVisible (showsAltPort());

    if (showsAltPort())
    {
        mainPort.setBounds (w - 4, h / 4 - 5, 4, 11);
        altPort.setBounds (w - 4, 3 * h / 4 - 5, 4, 11);
    }
    else
    {
        mainPort.setBounds (w - 4, h / 2 - 5, 4, 11);
    }
}

void MappingInputComponent::mouseDown (const juce::MouseEvent& e)
{
    updateSelection (e);

    if (auto* canvas = findParentComponentOfClass<SceneComponent>();
        canvas != nullptr && e.mods.isAltDown() && !e.mods.isPopupMenu())
        canvas->isolateMappingInput (*this);
}

void MappingInputComponent::mouseDrag (const juce::MouseEvent& e)
{
    auto* canvas = findParentComponentOfClass<SceneComponent>();

    if (canvas == nullptr || e.eventComponent == &mainPort)
        return;

    if (e.eventComponent == &altPort)
        canvas->dragPatchCord (e, tree, 1);
    else if (!canvas->isDragAndDropActive() && e.mouseWasDraggedSinceMouseDown())
        canvas->startDragging ("MappingInputComponent", this);
}

void MappingInputComponent::mouseUp (const juce::MouseEvent& e)
{
    if (auto* canvas = findParentComponentOfClass<SceneComponent>())
    {
        if (e.mods.isAltDown())
            canvas->setNodeAlpha (1.0f);

        canvas->mouseUp (e);
    }
}

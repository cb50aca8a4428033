/*
 * Draws the patch cords of a scene and turns clicks and drags into selecting, removing and adding
 * them. The links live on the input components as lists of outputs; linkAll, addCord and
 * removeCord change them to match the cord nodes and mark the layout stale. The next paint
 * rebuilds the paths, then finds the cord nearest the last click, so a selection is known only
 * after painting. Removing and connecting write to the scene tree, not to the links, which follow
 * when addCord or removeCord is called.
 */
#include "editors/canvas/PatchCordLayer.h"

#include "core/GlobalUndoManager.h"
#include "core/ModelIds.h"
#include "model/Scene.h"
#include "ui/ZarvinLookAndFeel.h"

#include <unordered_map>

namespace
{
const juce::Colour orange{0xffffa500};

constexpr int cordPickDistance = 10;

template <typename List>
auto* findByUniqueId (const List& nodes, juce::int64 id)
{
    for (auto* node : nodes)
        if (node != nullptr && node->uniqueId == id)
            return node;

    // A bare nullptr would give auto* no type to deduce, so the null is cast to the element's
    // pointer type.
    return decltype (*nodes.begin()) (nullptr);
}
} // namespace

PatchCordLayer::PatchCordLayer (juce::Component& canvasToPaint, const juce::ValueTree& sceneNode,
                                const TreeObjectList<MappingInputComponent>& inputs,
                                const TreeObjectList<MappingOutputComponent>& outputs)
    : canvas (canvasToPaint)
    , sceneTree (sceneNode)
    , inputNodes (inputs)
    , outputNodes (outputs)
{
}

//==============================================================================
void PatchCordLayer::linkAll()
{
    // One look-up table per pass, so linking n cords costs n steps, not n * nodes.
    std::unordered_map<juce::int64, MappingInputComponent*> inputs;
    std::unordered_map<juce::int64, MappingOutputComponent*> outputs;

    for (auto* input : inputNodes)
        if (input != nullptr)
            inputs.emplace (input->uniqueId, input); // the first of equal ids, as a search finds it

    for (auto* output : outputNodes)
        if (output != nullptr)
            outputs.emplace (output->uniqueId, output);

    // Adds links without clearing earlier ones, and skips a cord when either end has no component.
    for (const auto& cord : sceneTree.getChildWithName (ModelIds::CONNECTEDNODELIST))
    {
        const auto input = inputs.find ((juce::int64) cord[ModelIds::MappingInputUniqueId]);
        const auto output = outputs.find ((juce::int64) cord[ModelIds::MappingOutputUniqueId]);

        if (input != inputs.end() && output != outputs.end())
            input->second->addLink ((int) cord[ModelIds::MappingInputPortNumber], output->second);
    }

    laidOut = false;
}

std::pair<MappingInputComponent*, MappingOutputComponent*> PatchCordLayer::endsOf (const juce::ValueTree& cord) const
{
    auto* input = findByUniqueId (inputNodes, (juce::int64) cord[ModelIds::MappingInputUniqueId]);
    auto* output = findByUniqueId (outputNodes, (juce::int64) cord[ModelIds::MappingOutputUniqueId]);

    // Gives both ends or neither, so addCord and removeCord need to test only the input.
    if (input == nullptr || output == nullptr)
        return {};

    return {input, output};
}

void PatchCordLayer::addCord (const juce::ValueTree& cord)
{
    if (const auto [input, output] = endsOf (cord); input != nullptr)
        input->addLink ((int) cord[ModelIds::MappingInputPortNumber], output);

    laidOut = false;
}

// The ends come from the cord's own ids, so this also works after the cord has left the tree.
void PatchCordLayer::removeCord (const juce::ValueTree& cord)
{
    if (const auto [input, output] = endsOf (cord); input != nullptr)
        input->removeLink ((int) cord[ModelIds::MappingInputPortNumber], output);

    laidOut = false;
}

// Has to run before the output is deleted, or the inputs' lists would keep pointers to it.
void PatchCordLayer::unlinkOutput (MappingOutputComponent* output)
{
    for (auto* input : inputNodes)
    {
        input->mainLinks.removeAllInstancesOf (output);
        input->altLinks.removeAllInstancesOf (output);
    }
}

void PatchCordLayer::forgetInput (MappingInputComponent* input)
{
    if (selectedInput == input)
        selectedInput = nullptr;
}

void PatchCordLayer::reset() noexcept
{
    selected = false;
    selectedInput = nullptr;
}

//==============================================================================
void PatchCordLayer::clickedAt (juce::Point<float> position) noexcept
{
    // Only noted here: picking needs laid-out paths, so it waits for the next paint, which this
    // does not ask for itself.
    lastClick = position;
    picked = false;
}

void PatchCordLayer::removeSelected()
{
    // The pointer is compared with the list before it is used, in case the component has gone
    // since the pick.
    if (selectedInput == nullptr || inputNodes.indexOf (selectedInput) < 0)
        return;

    const auto* links = selectedInput->getLinks (selectedPort);

    if (links == nullptr || !juce::isPositiveAndBelow (selectedIndex, links->size()))
        return;

    const auto inputId = selectedInput->uniqueId;
    const auto outputId = (*links)[selectedIndex]->uniqueId;
    auto cords = sceneTree.getChildWithName (ModelIds::CONNECTEDNODELIST);
    // Collected first, because removing children while walking the list would shift them under the
    // loop.
    juce::Array<juce::ValueTree> doomed;

    for (const auto& cord : cords)
        if ((juce::int64) cord[ModelIds::MappingInputUniqueId] == inputId &&
            (juce::int64) cord[ModelIds::MappingOutputUniqueId] == outputId &&
            (int) cord[ModelIds::MappingInputPortNumber] == selectedPort)
            doomed.add (cord);

    auto* undo = getGlobalUndoManager();

    if (!doomed.isEmpty())
        undo->beginNewTransaction ("Remove Patch Cord");

    for (const auto& cord : doomed)
        cords.removeChild (cord, undo);
}

void PatchCordLayer::drag (const juce::MouseEvent& e, const juce::ValueTree& inputNode, int port)
{
    dragEnd = e.getEventRelativeTo (&canvas).getPosition();

    // The first call of a gesture fixes the start, input and port; later calls only move the end.
    if (!dragActive)
    {
        // The bounds are in the parent's coordinates, hence the conversion from the parent. The
        // cord starts at the centre: x 100 and width 11 give 105.
        const auto bounds = canvas.getLocalArea (e.eventComponent->getParentComponent(), e.eventComponent->getBounds());
        dragStart = {bounds.getX() + bounds.getWidth() / 2, bounds.getY() + bounds.getHeight() / 2};
        dragInput = inputNode;
        dragActive = true;
        dragPort = port;
    }

    canvas.repaint();
}

bool PatchCordLayer::isDragInputInScene() const
{
    // Tree equality means the same node, not equal content, so the list of a copied scene does not
    // match.
    return dragInput.isValid() && dragInput.getParent() == sceneTree.getChildWithName (ModelIds::MAPPINGINPUTLIST);
}

void PatchCordLayer::endDrag (juce::Point<int> release)
{
    // Cleared before the early return, so that an abandoned cord is no longer painted.
    dragActive = false;
    bool begun = false;

    // The input may have gone while the cord was dragged (an undo, another
    // view); a cord from it is never made.
    if (!isDragInputInScene())
    {
        dragInput = {};
        return;
    }

    const auto inputId = (juce::int64) dragInput[ModelIds::UniqueId];

    for (auto* output : outputNodes)
    {
        // The port's position is relative to its output, so the sum is in canvas coordinates. With
        // the port at (100, 50) a release hits for x 80 to 123 and y 30 to 80.
        const auto port = output->getPosition() + output->inputPort.getPosition();

        if (release.x >= port.x - 20 && release.x < port.x + 24 && release.y >= port.y - 20 && release.y < port.y + 31)
        {
            // One release is one gesture: every output it reaches joins one transaction.
            if (!begun)
                getGlobalUndoManager()->beginNewTransaction ("Add Connection");

            begun = true;
            Scene::connect (sceneTree, inputId, (juce::int64) output->getValueTree()[ModelIds::UniqueId], dragPort,
                            getGlobalUndoManager());
        }
    }

    dragInput = {};
}

//==============================================================================
juce::Path PatchCordLayer::makeCordPath (juce::Point<float> start, juce::Point<float> end)
{
    // Both control points lie halfway across at the height of their own end, so the cord leaves
    // and arrives level: (0, 0) to (100, 40) bends at (50, 0) and (50, 40).
    const auto middle = start.x + (end.x - start.x) / 2.0f;
    juce::Path path;
    path.startNewSubPath (start);
    path.cubicTo ({middle, start.y}, {middle, end.y}, end);
    return path;
}

void PatchCordLayer::strokeCord (juce::Graphics& g, const juce::Path& path, float thickness)
{
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// Fills paths and layouts side by side: entry i of one describes entry i of the other, which pick
// and paint rely on.
void PatchCordLayer::layOut()
{
    paths.clearQuick();
    layouts.clear();

    for (auto* input : inputNodes)
    {
        for (int port = 0; port < 2; ++port)
        {
            // Port 1 is shown only with a toggleMode above 0 and a type other than 1; otherwise
            // its links are kept but get no path, so they cannot be picked.
            if (port == 1 && !(input->toggleMode > 0 && input->type != 1))
                continue;

            const auto& links = *input->getLinks (port);
            const auto start = (input->getPosition() + input->getPortAnchor (port)).toFloat();

            for (int k = 0; k < links.size(); ++k)
            {
                const auto* output = links[k];
                const auto end = (output->getPosition() + output->getPortAnchor()).toFloat();
                paths.add (makeCordPath (start, end));
                // Widened by the thickest stroke: a straight cord's own bounds have no height.
                const auto bounds = paths.getReference (paths.size() - 1).getBounds().expanded (2.0f);
                layouts.push_back ({input, port, k, bounds});
            }
        }
    }

    laidOut = true;
    picked = false;
}

void PatchCordLayer::pick()
{
    // The cord nearest the click; one farther than the pick distance is never
    // selected, so only cords whose bounds come that close are measured.
    int best = 100000;
    pickedCord = -1;

    for (int i = 0; i < paths.size(); ++i)
    {
        const auto& layout = layouts[(size_t) i];

        if (!layout.bounds.expanded ((float) cordPickDistance).contains (lastClick))
            continue;

        juce::Point<float> nearest;
        paths.getReference (i).getNearestPoint (lastClick, nearest, juce::AffineTransform(), 0.6f);
        const auto distance = nearest.getDistanceFrom (lastClick);

        if (distance < (float) best)
        {
            best = (int) distance;
            pickedCord = i;
            pickedDistance = distance;
        }
    }

    if (pickedCord >= 0)
    {
        // Kept as input, port and link index, which removeSelected can look up again; the path
        // index lasts only until the next layout.
        const auto& layout = layouts[(size_t) pickedCord];
        selectedInput = layout.input;
        selectedIndex = layout.link;
        selectedPort = layout.port;
    }

    picked = true;
}

void PatchCordLayer::paintDraggedCord (juce::Graphics& g) const
{
    if (dragActive && dragEnd.y != dragStart.y)
    {
        g.setColour (orange);
        strokeCord (g, makeCordPath (dragStart.toFloat(), dragEnd.toFloat()), 2.0f);
    }
}

void PatchCordLayer::paint (juce::Graphics& g, juce::Rectangle<int> clip)
{
    // The one nearest the last click on the canvas, within 10 px, is selected.
    if (!laidOut)
        layOut();

    // Runs after layOut, which discards the earlier pick and supplies the paths measured here.
    if (!picked)
        pick();

    // The limit is exclusive: 9.9 pixels selects, 10 does not.
    const int chosen = pickedCord >= 0 && pickedDistance < (float) cordPickDistance ? pickedCord : -1;
    selected = chosen >= 0;
    const auto cordColour = canvas.findColour (ZarvinLookAndFeel::grey6ColourId);
    const auto reach = clip.toFloat();

    for (int i = 0; i < paths.size(); ++i)
    {
        const auto& layout = layouts[(size_t) i];

        // The bounds already include half of the thickest stroke, 4 / 2 = 2 pixels, so a cord
        // whose edge alone reaches into the clip is still drawn.
        if (!layout.bounds.intersects (reach))
            continue;

        g.setColour ((i == chosen ? orange : cordColour).withMultipliedAlpha (layout.input->cordAlpha));
        strokeCord (g, paths.getReference (i), i == chosen ? 4.0f : 2.0f);
    }
}

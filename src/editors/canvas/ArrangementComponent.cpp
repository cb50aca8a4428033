/*
 * Shows one scene of an arrangement at a time in a scrolling viewport. sceneComponents keeps a
 * canvas for each scene node, and resized() is where the choice is made: it reads the current
 * scene's index, puts that canvas in the viewport and hides the others. A changed set of scenes, a
 * new current scene and a new size therefore all lead to resized().
 */
#include "editors/canvas/ArrangementComponent.h"
#include "devices/ThreadJobs.h"

#include "core/LoadProgress.h"
#include "core/ModelIds.h"
#include "ui/PropertiesContainerComponent.h"
#include "ui/ZarvinLookAndFeel.h"

ArrangementComponent::ArrangementComponent()
    : sceneComponents ([] (const juce::ValueTree& child) { return child.hasType (ModelIds::SCENE); },
                       [this] (const juce::ValueTree& child)
                       {
                           // Only the shown scene's canvas makes its nodes: a switch builds one, not all.
                           auto canvas = std::make_unique<SceneComponent> (child, false);
                           // The canvas is added hidden; resized() shows it if its scene is the
                           // current one.
                           addChildComponent (*canvas);
                           LoadProgress::stepPast (child);
                           return canvas;
                       })
{
    sceneComponents.onChanged = [this] { resized(); };

    hintLabel.setText ("Add a scene using the \"+\" button at the top of the Scenes panel in the sidebar",
                       juce::dontSendNotification);
    hintLabel.setColour (juce::Label::textColourId, findColour (ZarvinLookAndFeel::grey5ColourId));
    hintLabel.setFont (juce::Font (13.0f));
    addAndMakeVisible (hintLabel);
    addAndMakeVisible (viewport);
    viewport.setScrollBarsShown (true, false, true, false);
    // Listening to nested children too lets mouseDrag() see drags that begin on something inside a
    // canvas.
    addMouseListener (this, true);
}

ArrangementComponent::~ArrangementComponent()
{
    arrangementTree.removeListener (this);
    removeMouseListener (this);
    // The viewport lets go of the canvas without deleting it, here and in resized(), because it
    // does not own it.
    viewport.setViewedComponent (nullptr, false);
}

void ArrangementComponent::setArrangement (const juce::ValueTree& arrangementNode)
{
    arrangementTree.removeListener (this);
    // The member takes the new node before setNode() runs, since resized(), the callback for
    // changes, reads it.
    arrangementTree = arrangementNode;
    arrangementTree.addListener (this);
    sceneComponents.setNode (arrangementTree);
}

SceneComponent* ArrangementComponent::getCurrentSceneComponent() const
{
    return dynamic_cast<SceneComponent*> (viewport.getViewedComponent());
}

void ArrangementComponent::paint (juce::Graphics& g)
{
    ZarvinLookAndFeel::fillPanelBackground (*this, g, getLocalBounds());
}

void ArrangementComponent::resized()
{
    if (!arrangementTree.isValid() || arrangementTree.getNumChildren() == 0)
    {
        hintLabel.setVisible (true);
        hintLabel.setBounds (220, 190, getWidth(), 50);
        return;
    }

    hintLabel.setVisible (false);
    // An absent property reads as 0, the first scene. An index without a canvas gives null and
    // empties the viewport.
    const int current = arrangementTree[ModelIds::CurrentScene];
    auto* shown = sceneComponents[current];

    if (shown == nullptr)
        viewport.setViewedComponent (nullptr, false);

    for (auto* canvas : sceneComponents)
    {
        if (canvas == shown)
        {
            viewport.setViewedComponent (canvas, false);
            canvas->setVisible (true);
            canvas->setBounds (0, 0, getWidth(), getHeight());
            viewport.setBounds (getLocalBounds());
        }
        else
        {
            canvas->setVisible (false);
        }
    }
}

void ArrangementComponent::mouseDrag (const juce::MouseEvent& e)
{
    // The event may come from a nested child, so its position is converted first. Within 30 pixels
    // of an edge the view scrolls by at most 5 pixels per call.
    const auto position = e.getEventRelativeTo (this).getPosition();
    viewport.autoScroll (position.x, position.y, 30, 5);
}

void ArrangementComponent::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // The listener also hears of changes in nodes below the arrangement, which are ignored here.
    if (node != arrangementTree || property != ModelIds::CurrentScene)
        return;

    // The switch runs later from the message queue, by which time this component may be gone,
    // hence the guarded pointer.
    ThreadJobs::postToMessageThread (
        [safe = juce::Component::SafePointer<ArrangementComponent> (this)]
        {
            if (safe != nullptr)
            {
                InspectorContainerComponent::getInstance()->clearInspector();
                safe->resized();
            }
        });
}

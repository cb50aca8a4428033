#pragma once

#include "core/TreeObjectList.h"
#include "editors/canvas/SceneComponent.h"
#include "ui/Labels.h"

/** The central area of the main window: one scene canvas per scene of the
    current arrangement, the current scene's shown in a vertically scrolling
    viewport, or a hint when the arrangement has no scene. A canvas makes its
    nodes when its scene is first shown. Drags anywhere
    inside scroll the canvas near the viewport's edges. Message thread only. */
class ArrangementComponent : public juce::Component, private juce::ValueTree::Listener
{
public:
    ArrangementComponent();
    ~ArrangementComponent() override;

    /** Follows another "ARRANGEMENT" node; every canvas is made anew. */
    void setArrangement (const juce::ValueTree& arrangementNode);
    const juce::ValueTree& getArrangement() const noexcept { return arrangementTree; }

    int getNumSceneComponents() const { return sceneComponents.size(); }
    SceneComponent* getSceneComponent (int index) const { return sceneComponents[index]; }
    /** The canvas on show; null when none. */
    SceneComponent* getCurrentSceneComponent() const;

    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Label& getHintLabel() noexcept { return hintLabel; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    juce::ValueTree arrangementTree;
    TreeObjectList<SceneComponent> sceneComponents;
    RegularLabel hintLabel;
    // Declared last: it goes before the canvases it shows.
    juce::Viewport viewport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrangementComponent)
};

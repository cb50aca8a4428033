#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MappingInputComponent;

/** The small coloured bar of a patch-cord port: a mapping input node has one
    or two, a mapping output node one. Mouse events on a mapping input's port
    go to that node; those on a mapping output's port go nowhere. */
class PatchCordPortComponent : public juce::Component, public juce::SettableTooltipClient
{
public:
    PatchCordPortComponent();

    void setHighlighted (bool shouldBeHighlighted);
    bool isHighlighted() const noexcept { return highlighted; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Set by the owning node. */
    juce::Colour colour{0xffffffff};

private:
    bool highlighted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchCordPortComponent)
};

/** The invisible hot zone over one port of a mapping input: lights the port
    while the mouse is over it and starts a patch cord when dragged. The node
    makes it; the canvas makes it its own child so it lies above the nodes. */
class PortHighlightComponent : public juce::Component
{
public:
    PortHighlightComponent (MappingInputComponent& owner, const juce::ValueTree& inputTree, int port);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    int getPort() const noexcept { return port; }

private:
    MappingInputComponent& owner;
    juce::ValueTree inputTree;
    const int port;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PortHighlightComponent)
};

#pragma once

#include "editors/canvas/PatchCordPortComponent.h"
#include "editors/canvas/SelectableComponent.h"

class MappingOutputComponent;

/** The node of one mapping input on the scene canvas: its name and its output
    ports (one, or two for an event mapping in Toggle or Gate mode), with the
    lists of mapping output nodes its ports are patched to, which only the
    canvas changes. Message thread only. */
class MappingInputComponent : public SelectableComponent, private juce::ValueTree::Listener
{
public:
    explicit MappingInputComponent (const juce::ValueTree& node);
    ~MappingInputComponent() override;

    juce::ValueTree& getValueTree() override { return tree; }

    /** Lights or darkens port 0 or 1; other numbers do nothing. */
    void setPortHighlighted (int port, bool highlighted);

    /** Two ports: an event mapping (Type not 1) in Toggle or Gate mode. */
    bool showsAltPort() const noexcept { return toggleMode != 0 && type != 1; }

    PatchCordPortComponent* getPort (int port) noexcept;
    PortHighlightComponent* getPortHighlight (int port) noexcept;
    /** The links of port 0 or 1; null for other numbers. */
    juce::Array<MappingOutputComponent*>* getLinks (int port) noexcept;

    /** Where a cord leaves port 0 or 1, relative to the node. */
    juce::Point<int> getPortAnchor (int port);

    /** Appends unless the output is already linked to that port. */
    void addLink (int port, MappingOutputComponent* output);
    /** Removes the output's first occurrence from that port's list. */
    void removeLink (int port, MappingOutputComponent* output);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // Copies of the node's properties, kept up to date.
    juce::int64 uniqueId = 0;
    int toggleMode = 0;
    int type = 1;

    juce::Array<MappingOutputComponent*> mainLinks, altLinks;
    PatchCordPortComponent mainPort, altPort;
    PortHighlightComponent mainPortHighlight, altPortHighlight;

    /** The opacity of this input's cords. */
    float cordAlpha = 1.0f;

private:
    void refreshFromTree();
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    juce::ValueTree tree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappingInputComponent)
};

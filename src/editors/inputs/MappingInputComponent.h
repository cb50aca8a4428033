#pragma once

#include "editors/canvas/NameLabel.h"
#include "editors/canvas/PatchCordPortComponent.h"
#include "editors/canvas/SelectableComponent.h"
#include "editors/inputs/InputIndicatorComponent.h"
#include "ui/IconComponent.h"
#include "ui/PropertiesSource.h"

class MappingOutputComponent;

/** The node of one mapping input on the scene canvas: its name, an icon that
    tells an event mapping from a movement mapping, its output ports (one, or
    two for an event mapping in Toggle or Gate mode) each with an activity
    lamp, the label colour as a gradient, the selection outline and a red
    outline while its input combination is not valid. A click selects it and
    shows its inspector page, a right click opens its menu, a double-click on
    the name edits it. The lists of mapping output nodes its ports are patched
    to are changed only by the canvas. Message thread only. */
class MappingInputComponent : public SelectableComponent,
                              public Inspectable,
                              public juce::SettableTooltipClient,
                              private juce::Label::Listener,
                              private juce::ValueTree::Listener
{
public:
    explicit MappingInputComponent (const juce::ValueTree& node);
    ~MappingInputComponent() override;

    juce::ValueTree& getValueTree() override { return tree; }

    /** Clears the signal history, makes this mapping input the current one
        (the one whose live values the page shows) and makes its page. */
    InspectorComponent* createInspector() override;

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

    /** Whether the red outline shows: the combination's "Valid" is not true. */
    bool showsInvalidOutline() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // Copies of the node's properties, kept up to date.
    juce::int64 uniqueId = 0;
    int toggleMode = 0;
    int type = 1;
    juce::Colour labelColour{0xffffffff};

    juce::Array<MappingOutputComponent*> mainLinks, altLinks;
    PortHighlightComponent mainPortHighlight, altPortHighlight;
    NameLabel nameLabel;
    PatchCordPortComponent mainPort, altPort;
    InputIndicatorComponent mainIndicator, altIndicator;
    IconComponent typeIcon;

    /** The opacity of this input's cords. */
    float cordAlpha = 1.0f;

    /** The icon slots of an event and of a movement mapping. */
    static constexpr int eventIconSlot = 78;
    static constexpr int movementIconSlot = 79;

private:
    void refreshFromTree();
    void updateColours();
    void updateIcon();
    void showMenu();

    void labelTextChanged (juce::Label*) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;

    juce::ValueTree tree;
    int shownIconSlot = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappingInputComponent)
};

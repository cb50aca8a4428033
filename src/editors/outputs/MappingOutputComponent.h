#pragma once

#include "core/TreeObjectList.h"
#include "editors/canvas/NameLabel.h"
#include "editors/canvas/PatchCordPortComponent.h"
#include "editors/canvas/SelectableComponent.h"
#include "editors/outputs/OutputOverviewComponent.h"
#include "ui/IconButton.h"
#include "ui/IconComponent.h"
#include "ui/PropertiesSource.h"

#include <vector>

/** The node of one mapping output on the scene canvas. It shows at a glance
    what the mapping output sends: with one output the icon of its kind and a
    one-line text (or the summary a device hands out for a feedback output),
    with several the icons of their kinds, the expand button and the name,
    with none "Empty Mapping Output". It carries the input port, mute and
    solo, a badge for initialisers and exit messages, the label colour as a
    gradient, the selection outline and a red outline while a feedback output
    has lost its device. A click selects it and shows its inspector page, a
    right click opens its menu, Ctrl+Shift+double-click sends its value once.

    The rows of its outputs (overviews), which the canvas shows below it, are
    made only while "ViewIsExpanded" is true and are not its children. Message
    thread only. */
class MappingOutputComponent : public SelectableComponent, public Inspectable, private juce::ValueTree::Listener
{
public:
    explicit MappingOutputComponent (const juce::ValueTree& node);
    ~MappingOutputComponent() override;

    juce::ValueTree& getValueTree() override { return tree; }
    InspectorComponent* createInspector() override;

    /** Where cords end, relative to the node. */
    juce::Point<int> getPortAnchor() const { return inputPort.getPosition() + juce::Point<int> (0, 5); }

    /** One row per output node, in child order, while the node is expanded
        (empty otherwise); the canvas places them. */
    TreeObjectList<SceneViewableOutputOverviewComponent> overviews;
    PatchCordPortComponent inputPort;
    juce::int64 uniqueId = 0;
    bool isInitialiser = false, isExitMessage = false;
    NameLabel descriptionLabel;
    // Parts most nodes never show (one output, a kind without a name beside
    // its text): null until first shown.
    std::unique_ptr<NameLabel> nameLabel, emptyLabel;
    std::unique_ptr<juce::Component> deviceOutputEditor;
    MuteButton muteButton;
    SoloButton soloButton;
    juce::Colour labelColour{0xffffffff};
    IconComponent* currentKindIcon = nullptr;
    std::vector<std::unique_ptr<IconComponent>> kindIcons; // one place per output kind
    std::unique_ptr<IconButton> expandButton;
    juce::Array<IconComponent*> shownKindIcons;

    /** The kind icon of an output node type, made on first use; null for other types. */
    IconComponent* getKindIcon (const juce::Identifier& outputType);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** The text of the badge: "i|x", "i", "x" or empty. */
    juce::String getBadgeText() const;

private:
    /** Shows the parts the tree asks for (after any change of it), then places them. */
    void update();
    /** Makes the rows when the node is expanded, and lets them go when it folds. */
    void updateRows();
    void showSingleOutput (const juce::ValueTree& output);
    void showKindIcons();
    void placeSingleOutput (int right);
    void placeOutputs (int right);
    void hideKindIcons();
    void updateLabelColour();
    void showMenu();
    /** Shows or hides a part made on first show; hiding one never made makes nothing. */
    NameLabel* showNameLabel (bool shouldShow);
    NameLabel* showEmptyLabel (bool shouldShow);
    IconButton* showExpandButton (bool shouldShow);

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    juce::ValueTree tree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappingOutputComponent)
};

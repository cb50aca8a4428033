#pragma once

#include "editors/canvas/NameLabel.h"
#include "editors/canvas/SelectableComponent.h"
#include "ui/IconButton.h"
#include "ui/NumberBox.h"
#include "ui/PropertiesSource.h"

/** The node of one instrument (chord machine or note matrix) on the scene
    canvas, in the rows along its top: icon, name, MIDI channel and port, mute
    and solo, the label colour as a gradient and the orange selection outline.
    A click selects it and shows its inspector page; a right click opens the
    node menu. Every binding writes the tree without undo. Message thread only. */
class InstrumentComponent : public SelectableComponent,
                            private juce::ValueTree::Listener,
                            public juce::SettableTooltipClient,
                            public Inspectable
{
public:
    explicit InstrumentComponent (const juce::ValueTree& node);
    ~InstrumentComponent() override;

    juce::ValueTree& getValueTree() override { return instrumentTree; }
    /** A chord machine or note matrix page; null for any other kind. */
    InspectorComponent* createInspector() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    /** "Chord Machine", "Note Matrix" or empty, by the node's "Type". */
    static juce::String getTypeText (const juce::ValueTree& instrument);

    juce::ValueTree instrumentTree;
    NameLabel nameLabel;
    juce::String typeText;
    SoloButton soloButton;
    MuteButton muteButton;
    juce::Colour nodeColour{0xffffffff};
    NameLabel channelCaption;
    IntegerNumberBox channelBox;
    NameLabel portCaption;
    NameLabel portNameLabel;

private:
    void updateFromTree();
    /** Reads "LabelColour" and gives the texts and the icon its contrasting colour. */
    void applyNodeColour();
    void showMenu();
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentComponent)
};

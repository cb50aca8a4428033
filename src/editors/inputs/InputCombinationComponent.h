#pragma once

#include "editors/inputs/DeviceInputCombinationComponent.h"

#include <memory>
#include <vector>

/** The drop box of an input combination editor: one column per device of the
    combination, sorted by device type, in which inputs are selected with the
    mouse and removed with Backspace. "DeviceInput" drags add inputs of the
    accepted types; a refused type is explained in a notice. Every change of
    the combination rebuilds the columns. No edit goes through the undo
    manager. Message thread only. */
class InputCombinationComponent : public juce::Component,
                                  public juce::DragAndDropTarget,
                                  public juce::SettableTooltipClient,
                                  private juce::ValueTree::Listener
{
public:
    InputCombinationComponent (bool allowEvent, bool allowQualifier, bool allowMovement);
    ~InputCombinationComponent() override;

    /** Listens to that "INPUTCOMBINATION" node (invalid: shows nothing) and rebuilds. */
    void setCombinationTree (const juce::ValueTree& combination);
    const juce::ValueTree& getCombinationTree() const noexcept { return combinationTree; }

    /** Adds the input when its device exists and its type is accepted; tells
        the user which types are accepted otherwise. */
    void addDeviceInput (int deviceUniqueId, const juce::Identifier& inputName, int inputType);

    /** A press on an entry: a selected entry is deselected, Shift adds to the
        selection, otherwise the entry becomes the only one selected. */
    void selectDeviceInput (DeviceInputComponent* input, bool addToSelection);

    void rebuildEntries();

    /** The message for a refused input type, naming the accepted ones. */
    juce::String getRefusalMessage() const;

    /** The width the box asks for with its current columns. */
    int getWantedWidth() const noexcept;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override {}
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    static bool isDeviceInputDescription (const juce::var& description);

    std::vector<std::shared_ptr<DeviceInputCombinationComponent>> entries;
    bool dragIsOver = false, showNewDeviceSlot = false;
    juce::Array<int> allowedInputTypes;
    juce::SelectedItemSet<DeviceInputComponent*> selectedInputs;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;

    juce::ValueTree combinationTree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputCombinationComponent)
};

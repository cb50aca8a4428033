#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class InputCombinationComponent;

/** One device input of an input combination box: a lozenge whose left edge
    shows the input's type colour and whose body names the input ("Not ..."
    for an inverted qualifier, "Error: ..." when the device or input is
    missing). A press selects it in the box; a right click inverts a qualifier
    or, when its device is gone, offers to assign it to a present device.
    No edit goes through the undo manager. Message thread only. */
class DeviceInputComponent : public juce::Component
{
public:
    DeviceInputComponent (InputCombinationComponent* owner, const juce::ValueTree& identifierTree);

    juce::ValueTree getTree() const { return identifierTree; }

    void setHighlighted (bool shouldBeHighlighted);
    bool isHighlighted() const noexcept { return highlighted; }

    /** Marks the input when it is of that type; returns the mark. */
    bool highlightIfType (int inputType);
    /** Marks the input when it belongs to that device, is of that type and
        is in that input set of the running device; returns the mark. */
    bool highlightIfSameSet (int deviceUniqueId, int inputSet, int inputType);

    /** The running input's description (or name), else "Error: " + InputId. */
    juce::String getDisplayText() const;
    /** What the lozenge shows: the display text, with "Not " for an inverted qualifier. */
    juce::String getShownText() const;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void showInvertMenu();
    void showAssignMenu();
    void assignTo (int newDeviceUniqueId);

    InputCombinationComponent* owner;
    juce::ValueTree identifierTree;
    bool highlighted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceInputComponent)
};

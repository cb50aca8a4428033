#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Base of the scene canvas items (mapping inputs, mapping outputs,
    instruments) that take part in the program-wide selection, copy and
    paste. The selection holds safe pointers to them (see Clipboard). */
class SelectableComponent : public juce::Component
{
public:
    /** The model node the item shows: "MAPPINGINPUT", "MAPPINGOUTPUT" or "INSTRUMENT". */
    virtual juce::ValueTree& getValueTree() = 0;

    /** Cuts the canvas's selection in one undo transaction. The canvas items
        implement it; an item that cannot cut does nothing. */
    virtual void cutSelection() {}
};

#pragma once

#include "ui/Labels.h"

/** The name label of every canvas node and output row: a RegularLabel that
    hands its mouse presses and drags, unchanged (the event component stays
    the label), to its parent, so that the node selects and drags as if the
    label were not there. Double-click editing stays the label's own. */
class NameLabel : public RegularLabel
{
public:
    NameLabel() = default;

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (auto* parent = getParentComponent())
            parent->mouseDown (e);
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (auto* parent = getParentComponent())
            parent->mouseDrag (e);
    }
};

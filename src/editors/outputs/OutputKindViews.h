#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <memory>

/** What the canvas node and the output rows show of one output node: the
    icon of its kind, its one-line text and, for a device feedback output,
    the small summary its device hands out. Message thread. */
namespace OutputKindViews
{
/** The icon slot of an output node type; -1 for a type without an icon. */
int getIconSlot (const juce::Identifier& outputType);

/** The node's one-line text of a single output, on a node and in a row alike. */
juce::String getText (const juce::ValueTree& outputNode);

/** Whether a device's summary may stand for the node's text, as it does for
    a device feedback output. */
bool hasDeviceSummary (const juce::ValueTree& outputNode);

/** The device's read-only summary of a feedback output (the caller owns
    it), when the node names an output identifier (not "NULL" or empty) of a
    device in the device list and the device makes one; otherwise null. The
    summary ignores the mouse. */
std::unique_ptr<juce::Component> createFeedbackSummary (const juce::ValueTree& outputNode);

/** Replaces the owner's summary child by a new one of the output (none when
    createFeedbackSummary gives none); true when there is one. */
bool replaceFeedbackSummary (juce::Component& owner, std::unique_ptr<juce::Component>& summary,
                             const juce::ValueTree& outputNode);

/** The red outline state: a "DEVICEFEEDBACKOUTPUT" whose "Valid" is false. */
bool isInvalidFeedback (const juce::ValueTree& outputNode);

/** Switches "Initialiser" or "ExitMessage" of a mapping output: off always,
    on unless the mapping output holds a scene switch (which gets a notice).
    Not undoable. */
void toggleMappingOutputFlag (juce::ValueTree mappingOutput, const juce::Identifier& flag);

/** A control of an output editor and its caption, which explain themselves
    with the same help text. */
struct HelpedControl
{
    juce::SettableTooltipClient& control;
    juce::SettableTooltipClient& caption;
    int helpText;
};

/** Gives each control and its caption the tooltip of their help text. */
void setHelpTexts (std::initializer_list<HelpedControl> controls);

/** The colour r, g, b * 5/7 (truncated), alpha kept. */
juce::Colour darker (juce::Colour colour);
/** The colour 255 - (255 - c) * 5/7 (truncated) for r, g, b, alpha kept. */
juce::Colour lighter (juce::Colour colour);
} // namespace OutputKindViews

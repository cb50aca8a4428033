#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** What the editors show of one output kind (OutputKind): the icon of its
    kind, its one-line text, its editor in the inspector's "Settings" panel
    under a caption, and how a mapping output node holding only this output
    lays it out. The views form one list; adding a kind adds one line there.
    Message thread. */
struct OutputKindView
{
    /** How a mapping output node with a single output places its text. */
    struct NodeRow
    {
        enum Layout
        {
            /** The text takes at least textWidth (more when it needs it and
                the node has room), the name beside it at most nameWidth. */
            textBesideName,
            /** The text takes the row but a margin; no name. */
            textAlone,
            /** The device's summary or else the text, at most textWidth; no name. */
            deviceSummary
        };

        Layout layout;
        int textWidth = 0;
        int nameWidth = 0;
    };

    /** The editor of the kind's nodes, made once and bound to the node shown. */
    struct Editor
    {
        const char* caption;
        std::unique_ptr<juce::Component> (*create)();
        void (*show) (juce::Component& editor, const juce::ValueTree& outputNode);
    };

    const juce::Identifier& nodeType;
    int iconSlot;
    juce::String (*getText) (const juce::ValueTree& outputNode);
    /** Null for a kind without an editor: the panel shows nothing. */
    const Editor* editor;
    NodeRow nodeRow;

    /** The views, in the order of the list. */
    static int count() noexcept;
    static const OutputKindView& get (int index) noexcept;

    /** The view of an output node type; null for a type of no kind. */
    static const OutputKindView* find (const juce::Identifier& nodeType) noexcept;
};

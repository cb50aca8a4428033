#pragma once

#include <juce_core/juce_core.h>

/** Tooltip and help texts of the views, by numeric id (0 to 130). The table is constant data,
    decoded into strings once, on the first lookup; a lookup then allocates nothing (the
    string returned shares the decoded text) and needs no lock. */
class HelpText
{
public:
    /** The text of an id, or an empty string for an id that is not in the table. */
    static juce::String getText (int id);

    /** Number of ids in the table; the ids run from 0 to getNumIds() - 1. */
    static int getNumIds() noexcept;

    HelpText() = delete;
};

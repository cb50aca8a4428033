#pragma once

#include <juce_core/juce_core.h>

/** Tooltip and help texts of the views, by numeric id (0 to 130). The table is constant data,
    so lookups need no lock, allocate nothing until the text is copied, and nothing is left
    to delete at shut-down. */
class HelpText
{
public:
    /** The text of an id, or an empty string for an id that is not in the table. */
    static juce::String getText (int id);

    /** Number of ids in the table; the ids run from 0 to getNumIds() - 1. */
    static int getNumIds() noexcept;

    HelpText() = delete;
};

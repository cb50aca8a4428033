#pragma once

#include "core/IconIndex.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The program-wide table of 95 icon shapes, each normalised into the unit square (proportions
    kept, centred). Views copy an entry or fit it into their own bounds and fill it in a colour of
    their choosing. The drawings are embedded SVG path data on a 24-unit grid; the table is built
    on first use. Message thread only. */
namespace Icons
{
/** The entry at an index; an empty path for an index outside the table. */
const juce::Path& get (int index);

/** Whether a path is one that get returned: those live as long as the
    program, so views may show them without a copy of their own. */
bool isEntry (const juce::Path& path);

/** Builds the table from its source text (lines "<index> fill|stroke <svg path data>"; '#'
    starts a comment). Entries the text does not name stay empty. Exposed for tests. */
std::vector<juce::Path> parse (const juce::String& source);
} // namespace Icons

/** The path a view shows: an entry of the icon table is referred to (thousands
    of canvas nodes show the same few icons), any other path is copied, so its
    owner may go. Message thread only. */
class IconPath
{
public:
    IconPath() = default;

    void set (const juce::Path& path);
    const juce::Path& get() const noexcept { return *shown; }

private:
    juce::Path own;
    const juce::Path* shown = &own;

    JUCE_DECLARE_NON_COPYABLE (IconPath)
};

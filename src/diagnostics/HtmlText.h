#pragma once

#include <juce_core/juce_core.h>

/** Text made safe for the HTML reports. */
namespace HtmlText
{

/** Escapes &, <, >, " and ' so that text from a glove or a user can neither end the
    element it is written into nor start markup or script of its own. */
juce::String escape (const juce::String& text);

} // namespace HtmlText

#pragma once

#include <juce_core/juce_core.h>

/** Text made safe for the HTML reports. */
namespace HtmlText
{

/** Escapes &, <, >, " and ' so that text from a glove or a user can neither end the
    element it is written into nor start markup or script of its own. */
juce::String escape (const juce::String& text);

/** A number as printf's %g writes it: six significant digits, trailing zeros dropped. */
juce::String generalNumber (double value);

/** A number inside a report's script: generalNumber, or null (a chart's "no value") when it
    is not finite, since "nan" or "inf" there would be undefined names that stop the script. */
juce::String scriptNumber (double value);

} // namespace HtmlText

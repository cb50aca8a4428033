#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** The report pages are made from text templates embedded in the program
    (resources/reports): {{name}} marks where a value goes. */
namespace ReportTemplate
{
using Values = std::vector<std::pair<juce::String, juce::String>>;

/** The embedded template of that file name as UTF-8 text, without the line
    break that ends the file; empty (and an assertion) when there is none. */
juce::String load (const juce::String& fileName);

/** The template with each {{name}} replaced by its value, in one pass: a value
    is never searched for placeholders, so text from a glove or a user that
    looks like one stays as it is. A placeholder without a value stays too.
    Values go in as given: escape text for the place it goes first. */
juce::String fill (const juce::String& templateText, const Values& values);
} // namespace ReportTemplate

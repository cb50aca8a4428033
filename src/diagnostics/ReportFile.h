#pragma once

#include <juce_core/juce_core.h>

/** How the diagnostics write the files the user asked for. */
namespace ReportFile
{

/** Writes the bytes through a temporary file beside the target and renames it over the
    target, so an interrupted write never leaves a half file under the chosen name.
    Creates the target's folder. False when anything fails. */
bool replaceWith (const juce::File& target, const void* data, size_t size);

/** The text as UTF-8 without byte-order mark, as replaceWith does. */
bool replaceWithText (const juce::File& target, const juce::String& text);

/** Local time as "03-Feb-2021 16-05-09" (English month names whatever the locale). */
juce::String formatTimeForFileName (juce::Time time);

/** Every "\n" of the text as "\r\n", the line ends the report files are written with. */
juce::String withCrLf (const juce::String& text);

/** The version the program runs as, as the reports name it. */
juce::String applicationVersion();

/** Local time as "3 Feb 2021 4:05:09pm" (English month names, 12-hour clock). */
juce::String formatClockText (juce::Time time);

} // namespace ReportFile

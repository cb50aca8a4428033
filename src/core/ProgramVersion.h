#pragma once

#include <juce_core/juce_core.h>

/** The version the program runs as: the one the application answers, every
    project records and the reports name. */
namespace ProgramVersion
{
inline const juce::String text{"1.0.8"};
} // namespace ProgramVersion

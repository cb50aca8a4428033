#pragma once

#include "model/ProjectFiles.h"

#include <juce_core/juce_core.h>

/** The program's name and version as the application answers them to the
    framework, the crash log writes them and the version check compares them. */
namespace Shell
{
inline const juce::String applicationName{"Zarvin"};
/** The version the program runs as; also the version written into every project. */
inline const juce::String& applicationVersion = ProjectFiles::currentProjectVersion;
} // namespace Shell

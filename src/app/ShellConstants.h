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
/** The licence the program is distributed under, as the About box names it. */
inline const juce::String licenceNotice{
    "Zarvin is free software, distributed under the GNU General Public License, version 3 or later, WITHOUT ANY "
    "WARRANTY. The full licence is in the file LICENSE that comes with Zarvin, and at "
    "https://www.gnu.org/licenses/gpl-3.0.html"};
} // namespace Shell

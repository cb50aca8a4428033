#pragma once

#include "gloves/NgimuGloveInfo.h"

#include <functional>
#include <vector>

class Device;

namespace NgimuGloveHelpers
{

/** Told the glove to connect to; an empty (incomplete) record for none. */
using GloveChosen = std::function<void (const GloveInfo& chosen)>;

/** The glove to connect to among those a scan offered, for the glove device
    forDevice (may be null): none gives an empty record and one is taken as it
    is, both told at once; among several the user chooses ("Scanning for
    gloves...") in a modal dialog, and onChosen is told when it closes: an
    empty record when the user closed it without a choice, or when forDevice
    left the device list meanwhile (the dialog then closes by itself).
    Message thread. */
void chooseGlove (const std::vector<GloveInfo>& gloves, const Device* forDevice, GloveChosen onChosen);

/* Among several gloves the host's chooser window asks (EngineHost::getGloveChooserWindow);
   it tells onChosen exactly once, unless the program shuts down while it is
   open. Without one, the dialog service's plain list asks. */

/** A glove as the chooser lists it: name + " - " + serial number. */
juce::String describeForChooser (const GloveInfo& glove);

} // namespace NgimuGloveHelpers

#pragma once

#include "gloves/NgimuGloveInfo.h"

#include <functional>
#include <vector>

namespace NgimuGloveHelpers
{

/** The glove to connect to among those a scan offered: none gives an empty record,
    one is taken as it is, and among several the user chooses ("Scanning for
    gloves..."). An empty (incomplete) record when the user chooses none. Message
    thread; never call it with a lock held, as the choice runs a modal loop. */
GloveInfo chooseGlove (const std::vector<GloveInfo>& gloves);

/** The window in which the user chooses among several gloves: given the gloves,
    it returns the chosen one or an empty record. Without one, the dialog
    service's plain list asks. Message thread. */
using ChooserWindow = std::function<GloveInfo (const std::vector<GloveInfo>&)>;
void setChooserWindow (ChooserWindow window);

/** A glove as the chooser lists it: name + " - " + serial number. */
juce::String describeForChooser (const GloveInfo& glove);

} // namespace NgimuGloveHelpers

#pragma once

#include "diagnostics/GloveIdentity.h"

#include <juce_core/juce_core.h>

/** The parts every report page shares: its head with the page's own stylesheet, its
    foot, the glove's card. A page loads nothing from elsewhere: it reads the same with
    the network off. */
namespace ReportAssets
{
/** The start of a report page up to its container: the head with the title "Orbek | " +
    title and the page's stylesheet, and the opening of the body and the container. */
juce::String pageHead (const juce::String& title);

/** The end of a report page: the close of its container, of the body and of the page. */
juce::String pageFoot();

/** One "<b>label:</b> value<br>" line of a report card, with its line break. The
    value goes in as given: escape text first. */
juce::String detailLine (const juce::String& label, const juce::String& value);

/** The "Glove Hardware" card of a report page: the hand, the serial number, what the
    board told of itself when all of it is known, then the further lines given (as
    given). The glove's texts are escaped. */
juce::String gloveHardwareCard (const GloveReportDetails& glove, const juce::String& furtherDetails);
} // namespace ReportAssets

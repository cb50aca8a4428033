#include "editors/sidebar/TooltipDisplayComponent.h"

#include "ui/ZarvinLookAndFeel.h"

TooltipDisplayComponent::TooltipDisplayComponent()
    : noticeTexts (ProgramNotices::getTexts())
    , follower (
          [this]
          {
              noticeTexts = ProgramNotices::getTexts();
              repaint();
          })
{
}

void TooltipDisplayComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::grey1ColourId));

    if (noticeTexts.isEmpty())
        return;

    // In the tooltips' font and margins (a tooltip covers them while it
    // shows), a little higher: the panel is often low.
    const juce::Font font (12.0f);
    g.setColour (findColour (ZarvinLookAndFeel::alertColourId));
    g.setFont (font);
    g.drawMultiLineText (noticeTexts.joinIntoString ("\n"), 10, (int) (font.getHeight() + 4.0f),
                         juce::jmax (0, getWidth() - 20), juce::Justification::left, 0.0f);
}

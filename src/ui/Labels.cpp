/*
 * Sets up the label kinds in their constructors, mostly through two shared helpers, and fits
 * FittedLabel's font to its space. A new largest font, size or text leads to fitFont. That method
 * starts from largestFont each time, so text that was shrunk grows back once there is room.
 */
#include "ui/Labels.h"

#include "ui/ZarvinLookAndFeel.h"

namespace
{
void configure (juce::Label& label, const juce::Font& font, bool neverSqueeze)
{
    label.setFont (font);
    label.setEditable (false, false, false);

    // A minimum scale of 1 forbids squeezing the text horizontally; ThinLabel passes false and
    // keeps the label's default.
    if (neverSqueeze)
        label.setMinimumHorizontalScale (1.0f);
}

void useTintedText (juce::Label& label)
{
    label.setColour (juce::Label::textColourId, label.findColour (ZarvinLookAndFeel::whiteTint3ColourId));
}
} // namespace

PanelLabel::PanelLabel()
{
    configure (*this, ZarvinLookAndFeel::getStrongFont(), true);
    useTintedText (*this);
}

RegularLabel::RegularLabel()
{
    configure (*this, ZarvinLookAndFeel::getStrongFont(), true);
}

RegularLabel* createTableCellLabel (const juce::Value& value)
{
    auto* label = new RegularLabel();
    label->setColour (juce::Label::textColourId, juce::Colours::white);
    label->setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
    label->getTextValue().referTo (value);
    // RegularLabel's constructor turned editing off, so it has to be enabled here again.
    label->setEditable (true, false, false);
    label->setWantsKeyboardFocus (true);
    return label;
}

BoldLabel::BoldLabel()
{
    configure (*this, juce::Font (12.0f, juce::Font::bold), true);
}

LightLabel::LightLabel()
{
    configure (*this, juce::Font (12.0f), true);
    useTintedText (*this);
}

ThinLabel::ThinLabel()
{
    configure (*this, ZarvinLookAndFeel::getThinFont(), false);
    useTintedText (*this);
}

void FittedLabel::setLargestFont (const juce::Font& font)
{
    largestFont = font;
    fitFont();
}

void FittedLabel::resized()
{
    juce::Label::resized();
    fitFont();
}

void FittedLabel::textWasChanged()
{
    fitFont();
}

void FittedLabel::fitFont()
{
    const auto area = getBorderSize().subtractedFrom (getLocalBounds());
    // Before the first layout the area can have no height; the lower limit of 1 keeps the font
    // height positive.
    auto font = largestFont.withHeight (juce::jmin (largestFont.getHeight(), (float) juce::jmax (1, area.getHeight())));

    // Widths grow a little faster than heights at small sizes (hinting): step down until it fits.
    for (int step = 0; step < 20 && font.getHeight() > 1.0f; ++step)
    {
        // Drawn text as wide as its space is broken onto a second line: keep it a little narrower.
        const auto space = (float) area.getWidth() - 1.0f;
        const auto width = font.getStringWidthFloat (getText());

        if (width <= space)
            break;

        // Shrink by the overshoot, but by at least 5 %, so that a near miss still makes progress.
        // At height 12, a width of 100 in a space of 80 gives 9.6, while 100 in 99 gives 11.4.
        // With no space left the height drops to 1, which ends the loop.
        font = font.withHeight (juce::jmax (1.0f, font.getHeight() * juce::jmin (0.95f, space / width)));
    }

    setFont (font);
    setMinimumHorizontalScale (1.0f);
}

InspectorToolbarTitle::InspectorToolbarTitle()
{
    setEditable (true, true, false);
    setMinimumHorizontalScale (1.0f);
    setColour (juce::Label::textColourId, juce::Colours::black);
    setColour (juce::Label::outlineColourId, juce::Colours::white);
    setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0xffffa500));
}

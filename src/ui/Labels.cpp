#include "ui/Labels.h"

#include "ui/ZarvinLookAndFeel.h"

namespace
{
void configure (juce::Label& label, const juce::Font& font, bool neverSqueeze)
{
    label.setFont (font);
    label.setEditable (false, false, false);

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

InspectorToolbarTitle::InspectorToolbarTitle()
{
    setEditable (true, true, false);
    setMinimumHorizontalScale (1.0f);
    setColour (juce::Label::textColourId, juce::Colours::black);
    setColour (juce::Label::outlineColourId, juce::Colours::white);
    setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0xffffa500));
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The standard combo box, dark (default) or light for light inspector panels. */
class ZarvinComboBox : public juce::ComboBox
{
public:
    ZarvinComboBox();

    void setDarkStyle();
    void setLightStyle();
    bool isDarkStyle() const noexcept { return isDark; }

    /** The text colour of the current style. */
    juce::Colour getStyleTextColour() const;

private:
    void applyStyle (bool dark);

    bool isDark = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvinComboBox)
};

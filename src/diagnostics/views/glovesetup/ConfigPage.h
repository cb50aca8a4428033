#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class NgimuConfigurationComponent;

namespace ConfigScreens
{

/** What the set-up wizard's pages share: the wizard they call for every step
    (it owns the pages and outlives them), the dark background, and the area
    they lay themselves out in. */
class Page : public juce::Component
{
public:
    explicit Page (NgimuConfigurationComponent* wizard);

    /** Fills the page with the look and feel's darkest grey. */
    void paint (juce::Graphics&) override;

protected:
    /** The bounds less 50 px on each side (nothing left of a side of 100 px or less). */
    juce::Rectangle<int> getLayoutArea() const;

    /** A label's white text; texts are set without notices. */
    static void makeWhite (juce::Label& label);

    /** The dialog window the wizard sits in leaves its modal state (and closes). */
    void closeDialog();

    NgimuConfigurationComponent* const wizard;
};

} // namespace ConfigScreens

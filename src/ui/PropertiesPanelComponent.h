#pragma once

#include "ui/Labels.h"

/** One panel of an inspector page: a title over a content area whose width the panel chooses.
    A tooltip set on the panel is also shown on its title. */
class InspectorPanelComponent : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit InspectorPanelComponent (const juce::String& title);

    virtual void paintContent (juce::Graphics&, juce::Rectangle<int> contentArea) = 0;
    virtual void resizeContent (juce::Rectangle<int> contentArea) = 0;
    /** The width the panel asks for in the page's strip. */
    virtual int getPanelWidth() = 0;

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int titleHeight = 18;

protected:
    /** The area below the title that resizeContent is given. */
    juce::Rectangle<int> getContentArea() const;

    RegularLabel titleLabel;
    int titleGap = 2;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InspectorPanelComponent)
};

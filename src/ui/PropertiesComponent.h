#pragma once

#include "ui/IconButton.h"
#include "ui/PropertiesPanelComponent.h"
#include "ui/TextBox.h"

#include <memory>
#include <vector>

class OrientationPanelComponent;
class DrumHitPanelComponent;

/** The base of every inspector page: a header row (icon, editable name, optional mute and solo
    buttons, then the page's own header controls) over a left-to-right strip of panels. */
class InspectorComponent : public juce::Component
{
public:
    InspectorComponent();

    /** Called once by the container right after the page is put on screen. */
    virtual void inspectorShown() {}
    /** Lays out the page's own header controls in what the base leaves free of the header row. */
    virtual void resizeHeader (juce::Rectangle<int> area) = 0;
    /** Whether a panel takes part in the current layout; hidden panels take no room. */
    virtual bool shouldShowPanel (std::shared_ptr<InspectorPanelComponent> panel);

    /** Binds the name box to the item's name and sets its tooltip. */
    void setNameValue (juce::Value& name, const juce::String& tooltip);
    void setIcon (const juce::Path& icon);
    void showMuteButton (juce::Value& mute);
    void showSoloButton (juce::Value& solo);
    void showSoloButton();
    TextBox& getNameBox() noexcept { return nameBox; }

    /** Makes a panel, adds it as a visible child and appends it to the strip. */
    template <typename T, typename... Args>
    std::shared_ptr<T> addPanel (Args&&... args)
    {
        auto panel = std::make_shared<T> (std::forward<Args> (args)...);
        addAndMakeVisible (*panel);
        panels.push_back (panel);
        return panel;
    }

    std::shared_ptr<OrientationPanelComponent> addOrientationPanel (bool showSetForwardsButton);
    std::shared_ptr<DrumHitPanelComponent> addDrumHitPanel();

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int margin = 3;
    static constexpr int headerHeight = 24;
    static constexpr int nameSlotWidth = 220;
    static constexpr int panelGap = 6;

protected:
    std::vector<std::shared_ptr<InspectorPanelComponent>> panels;
    TextBox nameBox;
    IconButton iconButton;
    bool muteButtonShown = false;
    bool soloButtonShown = false;
    MuteButton muteButton;
    SoloButton soloButton;

private:
    void layOutHeader (juce::Rectangle<int> header);
    void layOutPanels (juce::Rectangle<int> body);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InspectorComponent)
};

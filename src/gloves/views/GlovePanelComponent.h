#pragma once

#include "ui/ConnectionStateButton.h"
#include "ui/IconButton.h"
#include "ui/LedButton.h"
#include "ui/PropertiesPanelComponent.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <array>

/** The inspector's "Glove" panel of both glove families: eight flex displays
    laid on a hand outline, the LED colour (click to choose), the glove
    button's state (Ctrl + click to choose what the button does), a vibration
    test and the flex calibration. The family gives the drawing's geometry
    and what the buttons do. Message thread only. */
class GlovePanelComponent : public InspectorPanelComponent, public juce::Button::Listener, public juce::ChangeListener
{
public:
    static constexpr int numFlexDisplays = 8;

    /** Where a flex display goes, in parts of the panel's inner area, and its tilt. */
    struct FlexPlace
    {
        float fx, fy, degrees;
    };

    enum class Column
    {
        connection,
        indicator,
        vibration,
        calibrate
    };

    /** One hand's drawing. */
    struct HandLayout
    {
        std::array<FlexPlace, numFlexDisplays> flex;
        float ledFx;
        std::vector<Column> buttonColumn;
        int outlineIcon;
    };

    /** A family's drawing. The places are given on a drawing of the outline
        fitted into (x - outlineShift x w, y, 1.5 w, 1.5 h) of an inner area
        240 x 238 px; the panel scales and moves them with the outline it draws. */
    struct Layout
    {
        HandLayout left, right;
        float ledFy;
        /** The outline's left edge, in inner widths left of the inner area. */
        float outlineShift;
        bool hasConnectionButton;
        int vibrationPadding;
        int vibrationHelp; // 0 for none
    };

    GlovePanelComponent (const Layout& layout, int hand);
    ~GlovePanelComponent() override;

    /** Display i (0 Little ... 7 Thumb) shows v; out-of-range displays are ignored. */
    void setFlexValue (int i, float value);
    void setButtonState (bool isDown);
    void setLedColour (juce::Colour colour);
    void setHand (int newHand);
    int getHand() const noexcept { return hand; }

    juce::Slider& getFlexDisplay (int i) { return *flexDisplays[i]; }
    LedButton& getLedButton() noexcept { return ledButton; }
    IconButton& getVibrationButton() noexcept { return vibrationButton; }
    IconButton& getButtonIndicator() noexcept { return buttonIndicator; }
    IconButton& getCalibrateButton() noexcept { return calibrateButton; }
    ConnectionStateButton& getConnectionButton() noexcept { return connectionButton; }
    /** Where the hand outline is drawn: whole, inside the content area, left of the button column. */
    juce::Rectangle<float> getOutlineBounds() const;
    /** The colour chooser last shown for the LED; null when none is open. */
    juce::ColourSelector* getColourSelector() const noexcept { return colourSelector; }

    /** The behaviour menu of the glove button, ticked at the current behaviour. */
    static juce::PopupMenu makeBehaviourMenu (int currentBehaviour);

    void paintContent (juce::Graphics&, juce::Rectangle<int> contentArea) override;
    void resizeContent (juce::Rectangle<int> contentArea) override;
    int getPanelWidth() override { return 250; }

protected:
    virtual void ledColourChosen (juce::Colour colour) = 0;
    virtual void vibrate() = 0;
    virtual void calibrate() = 0;
    virtual int getButtonBehaviour() = 0;
    virtual void setButtonBehaviour (int behaviour) = 0;
    virtual void connectionButtonClicked() {}

private:
    const HandLayout* getHandLayout() const;
    juce::Path getOutline() const;
    juce::Rectangle<int> getInnerArea() const;
    /** From the layout's drawing to the outline drawn in this panel. */
    juce::AffineTransform getDrawingTransform() const;
    void placeFlexDisplay (int i, const FlexPlace& place, const juce::AffineTransform& toPanel);
    void showColourSelector();
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    const Layout layout;
    int hand;
    juce::OwnedArray<juce::Slider> flexDisplays;
    LedButton ledButton;
    IconButton vibrationButton;
    IconButton buttonIndicator;
    IconButton calibrateButton;
    ConnectionStateButton connectionButton;
    juce::Component::SafePointer<juce::ColourSelector> colourSelector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlovePanelComponent)
};

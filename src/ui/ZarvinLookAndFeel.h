#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The application's dark, flat look: its own palette of colour ids, new values for many framework
    colours, the embedded Roboto faces chosen by typeface style name, and flat drawing of the
    standard controls. One instance is owned by the application and installed as the default. */
class ZarvinLookAndFeel : public juce::LookAndFeel_V2
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x2340001,
        foregroundColourId = 0x2340002,
        soloColourId = 0x2340003,
        muteColourId = 0x2340004,
        alertColourId = 0x2340005,
        grey1ColourId = 0x2340006,
        grey2ColourId = 0x2340007,
        grey3ColourId = 0x2340008,
        grey4ColourId = 0x2340009,
        grey5ColourId = 0x234000a,
        grey6ColourId = 0x234000b,
        pinkColourId = 0x234000c,
        tealColourId = 0x234000d,
        blueColourId = 0x234000e,
        greenColourId = 0x234000f,
        accent1ColourId = 0x2340010,
        accent2ColourId = 0x2340011,
        accent3ColourId = 0x2340012,
        accent4ColourId = 0x2340013,
        whiteTint1ColourId = 0x2340014,
        whiteTint2ColourId = 0x2340015,
        whiteTint3ColourId = 0x2340016,
        blackTintColourId = 0x2340017
    };

    ZarvinLookAndFeel();

    /** The embedded face for the font's style, whatever family it names. Each face is made once
        and shared by every font that asks for it: the framework's typeface cache keys by family
        too, and each face it made would keep a copy of the font file and its own glyph cache. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    /** 12-unit fonts of the styles "Strong" (Roboto-Medium), "Thin" and "Light". */
    static juce::Font getStrongFont();
    static juce::Font getThinFont();
    static juce::Font getLightFont();

    /** Fills the area, less 2 px at the left and right, in the component's backgroundColourId. */
    static void fillPanelBackground (juce::Component&, juce::Graphics&, juce::Rectangle<int> area);

    /** The transport drawings of a glove reached over Wi-Fi and over USB, in the unit square.
        The USB one is the drawing the connection-state button shows for a serial connection. */
    static const juce::Path& getWifiIcon();
    static const juce::Path& getUsbIcon();

    /** Gives a text button on a light header the palette's black tint as its button colour. */
    static void setLightButtonColour (juce::Component& button);

    //==============================================================================
    bool areScrollbarButtonsVisible() override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isVertical,
                        int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool isHighlighted,
                               bool isDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&, bool isHighlighted, bool isDown) override;

    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, const juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float startAngle,
                           float endAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    void drawPropertyPanelSectionHeader (juce::Graphics&, const juce::String& name, bool isOpen, int width,
                                         int height) override;
    void drawPropertyComponentBackground (juce::Graphics&, int width, int height, juce::PropertyComponent&) override;
    void drawPropertyComponentLabel (juce::Graphics&, int width, int height, juce::PropertyComponent&) override;
    juce::Rectangle<int> getPropertyComponentContentPosition (juce::PropertyComponent&) override;

    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;
    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                int columnFlags) override;

    void drawConcertinaPanelHeader (juce::Graphics&, const juce::Rectangle<int>& area, bool isMouseOver,
                                    bool isMouseDown, juce::ConcertinaPanel&, juce::Component& panel) override;

    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                          const juce::String& textToShow) override;

    void drawStretchableLayoutResizerBar (juce::Graphics&, int w, int h, bool isVerticalBar, bool isMouseOver,
                                          bool isMouseDragging) override;

private:
    enum Face
    {
        regularFace,
        boldFace,
        italicFace,
        mediumFace,
        thinFace,
        lightFace,
        numFaces
    };

    juce::Typeface::Ptr getFace (Face);

    juce::CriticalSection facesLock;
    juce::Typeface::Ptr faces[numFaces]; // under facesLock: each made when first asked for

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvinLookAndFeel)
};

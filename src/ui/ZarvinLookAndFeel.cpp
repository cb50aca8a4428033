/*
 * Gives the application its look: the constructor fills the colour table, getTypefaceForFont()
 * turns font styles into embedded Roboto faces, and JUCE calls the draw and get overrides while it
 * paints and lays out components. Where an override looks a colour up on the component, that
 * component's own setting can replace the theme's; where it uses a constant, the component has no
 * say. Fonts carry only a style name until getFace() loads the matching face on first use, under a
 * lock.
 */
#include "ui/ZarvinLookAndFeel.h"

#include "ui/Icons.h"

#include <ZarvinBinaryData.h>

#include <utility>

namespace
{
const juce::Colour orange (0xffffa500);

juce::Font plainFont()
{
    return juce::Font (12.0f);
}

// The style is only a tag here. getTypefaceForFont() compares "Strong", "Thin" and "Light"
// exactly, so a misspelt or differently cased name falls back to the regular face.
juce::Font styledFont (const char* style)
{
    juce::Font font (12.0f);
    font.setTypefaceStyle (style);
    return font;
}
} // namespace

ZarvinLookAndFeel::ZarvinLookAndFeel()
{
    const juce::uint8 greys[] = {0x45, 0x59, 0x73, 0x8c, 0xa6, 0xbf};
    const int greyIds[] = {grey1ColourId, grey2ColourId, grey3ColourId, grey4ColourId, grey5ColourId, grey6ColourId};

    // Pairs the two arrays by position, so both need the same order and six entries.
    for (int i = 0; i < 6; ++i)
        setColour (greyIds[i], juce::Colour (greys[i], greys[i], greys[i]));

    setColour (whiteTint1ColourId, juce::Colour (0x1cffffff));
    setColour (whiteTint2ColourId, juce::Colour (0x33ffffff));
    setColour (whiteTint3ColourId, juce::Colour (0x80ffffff));
    setColour (blackTintColourId, juce::Colour (0x1c000000));

    setColour (pinkColourId, juce::Colour (0xffea299a));
    setColour (tealColourId, juce::Colour (0xff25cdbd));
    setColour (blueColourId, juce::Colour (0xff03aefb));
    setColour (greenColourId, juce::Colour (0xff26fb03));

    // These copy the values set above, so the source colours have to come first, and changing
    // pinkColourId later does not move accent1ColourId.
    setColour (accent1ColourId, findColour (pinkColourId));
    setColour (accent2ColourId, findColour (tealColourId));
    setColour (accent3ColourId, findColour (blueColourId));
    setColour (backgroundColourId, findColour (grey1ColourId));
    setColour (accent4ColourId, findColour (grey2ColourId));
    setColour (foregroundColourId, findColour (grey6ColourId));

    setColour (soloColourId, orange);
    setColour (muteColourId, juce::Colour (0xffff0000));
    setColour (alertColourId, orange);

    setColour (juce::TextButton::buttonColourId, findColour (grey5ColourId));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff87ceeb));
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xfff5f5f5));
    setColour (juce::AlertWindow::backgroundColourId, findColour (grey6ColourId));
    setColour (juce::ListBox::backgroundColourId, findColour (grey1ColourId));
    setColour (juce::ListBox::textColourId, juce::Colour (0xffffffff));
    setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xff000000));
    setColour (juce::Label::outlineWhenEditingColourId, orange);
    setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0x00000000));
    setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x80d3d3d3));
    setColour (juce::Slider::thumbColourId, orange);
    setColour (juce::Slider::rotarySliderFillColourId, orange);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00000000));
    setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffffffff));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x33ffffff));
    setColour (juce::Slider::textBoxHighlightColourId, orange);
    setColour (juce::PropertyComponent::labelTextColourId, juce::Colour (0xffffffff));
    setColour (juce::PropertyComponent::backgroundColourId, findColour (grey2ColourId));
    setColour (juce::TooltipWindow::backgroundColourId, findColour (grey1ColourId));
    setColour (juce::TooltipWindow::textColourId, findColour (grey6ColourId));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0x80ffa500));
    setColour (juce::TextEditor::shadowColourId, juce::Colour (0x00ffffff));
    setColour (juce::TableHeaderComponent::textColourId, findColour (grey6ColourId));
    setColour (juce::TableHeaderComponent::highlightColourId, findColour (whiteTint1ColourId));
}

juce::Typeface::Ptr ZarvinLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Every font of the application is drawn in Roboto, whatever family it names.
    const auto style = font.getTypefaceStyle();

    // Bold is tested first, so a style of "Bold Italic" gets the bold face; there is no face that
    // is both.
    if (style.containsWholeWordIgnoreCase ("Bold"))
        return getFace (boldFace);

    if (style.containsWholeWordIgnoreCase ("Italic") || style.containsWholeWordIgnoreCase ("Oblique"))
        return getFace (italicFace);

    if (style == "Strong")
        return getFace (mediumFace);

    if (style == "Thin")
        return getFace (thinFace);

    if (style == "Light")
        return getFace (lightFace);

    return getFace (regularFace);
}

juce::Typeface::Ptr ZarvinLookAndFeel::getFace (Face face)
{
    // Held while the face is made, so two threads asking at once cannot both create it.
    const juce::ScopedLock lock (facesLock);
    auto& made = faces[face];

    if (made == nullptr)
    {
        // Indexed by Face, so the rows must stay in the enum's order.
        static const std::pair<const char*, int> files[numFaces] = {
            {ZarvinBinaryData::RobotoRegular_ttf, ZarvinBinaryData::RobotoRegular_ttfSize},
            {ZarvinBinaryData::RobotoBold_ttf, ZarvinBinaryData::RobotoBold_ttfSize},
            {ZarvinBinaryData::RobotoItalic_ttf, ZarvinBinaryData::RobotoItalic_ttfSize},
            {ZarvinBinaryData::RobotoMedium_ttf, ZarvinBinaryData::RobotoMedium_ttfSize},
            {ZarvinBinaryData::RobotoThin_ttf, ZarvinBinaryData::RobotoThin_ttfSize},
            {ZarvinBinaryData::RobotoLight_ttf, ZarvinBinaryData::RobotoLight_ttfSize},
        };
        made = juce::Typeface::createSystemTypefaceFor (files[face].first, (size_t) files[face].second);
    }

    return made;
}

juce::Font ZarvinLookAndFeel::getStrongFont()
{
    return styledFont ("Strong");
}
juce::Font ZarvinLookAndFeel::getThinFont()
{
    return styledFont ("Thin");
}
juce::Font ZarvinLookAndFeel::getLightFont()
{
    return styledFont ("Light");
}

void ZarvinLookAndFeel::fillPanelBackground (juce::Component& component, juce::Graphics& g, juce::Rectangle<int> area)
{
    // Leaves 2 pixels bare at each side: an area 100 wide is filled for 96, and one under 4 wide
    // gets nothing.
    g.setColour (component.findColour (backgroundColourId));
    g.fillRect (area.getX() + 2, area.getY(), juce::jmax (0, area.getWidth() - 4), juce::jmax (0, area.getHeight()));
}

// Parsed once, on the first call, and kept until the program ends, so the reference stays valid.
const juce::Path& ZarvinLookAndFeel::getWifiIcon()
{
    // Three arcs over a dot, drawn like the icon table's entries.
    static const juce::Path icon = Icons::parse ("0 stroke M2 9 A14 14 0 0 1 22 9 M5.5 12.5 A9 9 0 0 1 18.5 12.5 "
                                                 "M9 16 A4.2 4.2 0 0 1 15 16\n"
                                                 "0 fill M10.5 20 A1.5 1.5 0 1 0 13.5 20 A1.5 1.5 0 1 0 10.5 20 Z")[0];
    return icon;
}

const juce::Path& ZarvinLookAndFeel::getUsbIcon()
{
    return Icons::get (Icons::connectionState2);
}

void ZarvinLookAndFeel::setLightButtonColour (juce::Component& button)
{
    // Stores the tint on the button itself, so the theme's colour for other buttons is untouched.
    button.setColour (juce::TextButton::buttonColourId, button.findColour (blackTintColourId));
}

//==============================================================================
bool ZarvinLookAndFeel::areScrollbarButtonsVisible()
{
    return false;
}

void ZarvinLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                       bool isVertical, int thumbStart, int thumbSize, bool isMouseOver,
                                       bool isMouseDown)
{
    // Only the thumb is painted, so the track shows what lies behind the bar.
    if (thumbSize <= 0)
        return;

    // A quarter of the thickness on all sides: in a vertical bar 12 wide the inset is 3, so the
    // thumb is 6 wide and 6 shorter than thumbSize.
    const auto inset = (float) (isVertical ? width : height) * 0.25f;
    const auto thumb = isVertical
                           ? juce::Rectangle<float> ((float) x + inset, (float) thumbStart + inset,
                                                     (float) width - 2.0f * inset, (float) thumbSize - 2.0f * inset)
                           : juce::Rectangle<float> ((float) thumbStart + inset, (float) y + inset,
                                                     (float) thumbSize - 2.0f * inset, (float) height - 2.0f * inset);
    const auto active = isMouseOver || isMouseDown;
    auto colour = bar.findColour (juce::ScrollBar::thumbColourId, true);

    // Doubles the opacity, capped: the theme's alpha of 128 would become 256, which wraps to 0 in
    // a uint8 and would hide the thumb.
    if (active)
        colour = colour.withAlpha ((juce::uint8) juce::jmin (255, colour.getAlpha() * 2));

    const auto corner = juce::jmin (thumb.getWidth(), thumb.getHeight()) * 0.5f;
    g.setColour (colour);
    g.fillRoundedRectangle (thumb, corner);
    g.setColour (colour.contrasting (active ? 0.2f : 0.1f));
    g.drawRoundedRectangle (thumb, corner, 1.0f);
}

namespace
{
bool isAlertButton (const juce::Button& button)
{
    // Looks at the direct parent only; a button with no parent casts to null and counts as an
    // ordinary one.
    return dynamic_cast<const juce::AlertWindow*> (button.getParentComponent()) != nullptr;
}

/** The button that Return triggers. */
bool isDefaultButton (const juce::Button& button)
{
    return button.isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey));
}
} // namespace

void ZarvinLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                              const juce::Colour& backgroundColour, bool, bool isDown)
{
    // An alert's default button is dark among its light ones, so that it shows what Return does.
    const auto fill =
        isAlertButton (button) && isDefaultButton (button) ? button.findColour (grey1ColourId) : backgroundColour;
    // JUCE has already picked the on or off colour for backgroundColour, so only pressing is
    // handled here; on ordinary buttons hovering shows in the text instead.
    g.setColour (isDown ? fill.brighter().brighter().brighter() : fill);
    g.fillRect (button.getLocalBounds());
}

juce::Font ZarvinLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return plainFont();
}

// Picks the first colour that applies: alert, then hover, then toggle state. A switched-on button
// therefore loses its "on" text colour while the mouse is over it.
void ZarvinLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool)
{
    // Alert buttons, light on a light window: black text, white on the dark default one, under the
    // mouse too, so that each reads at better than 4.5:1.
    if (isAlertButton (button))
        g.setColour (isDefaultButton (button) ? juce::Colours::white : juce::Colours::black);
    else if (isHighlighted)
        g.setColour (juce::Colour (0xffd3d3d3));
    else
        g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                                : juce::TextButton::textColourOffId));

    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);
}

void ZarvinLookAndFeel::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool, bool)
{
    const auto toggleState = button.getToggleState();
    g.fillAll (button.findColour (toggleState ? juce::DrawableButton::backgroundOnColourId
                                              : juce::DrawableButton::backgroundColourId));

    // Only the image-above-text style gets a caption: a quarter of the height, at most 16. A
    // button 40 high gives 10, one 80 high gives 16 rather than 20.
    const int textH = button.getStyle() == juce::DrawableButton::ImageAboveTextLabel
                          ? juce::jmin (16, button.proportionOfHeight (0.25f))
                          : 0;

    if (textH > 0)
    {
        g.setFont (plainFont());
        g.setColour (
            button.findColour (toggleState ? juce::DrawableButton::textColourOnId : juce::DrawableButton::textColourId)
                .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.4f));
        g.drawFittedText (button.getButtonText(), 2, button.getHeight() - textH - 1, button.getWidth() - 4, textH,
                          juce::Justification::centred, 1);
    }
}

juce::Font ZarvinLookAndFeel::getAlertWindowTitleFont()
{
    // The bold flag gives the style name "Bold", so getTypefaceForFont() picks the bold face for
    // the title.
    return juce::Font (12.0f, juce::Font::bold);
}
juce::Font ZarvinLookAndFeel::getAlertWindowMessageFont()
{
    return getStrongFont();
}
juce::Font ZarvinLookAndFeel::getAlertWindowFont()
{
    return plainFont();
}

void ZarvinLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (findColour (grey6ColourId));
}

juce::Font ZarvinLookAndFeel::getPopupMenuFont()
{
    return plainFont();
}

void ZarvinLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX,
                                      int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    g.fillAll (box.findColour (juce::ComboBox::backgroundColourId));

    g.setColour (box.findColour (isButtonDown ? juce::ComboBox::buttonColourId : juce::ComboBox::backgroundColourId));
    g.fillRect (buttonX, buttonY, buttonW, buttonH);

    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRect (0, 0, width, height, 1);

    g.setFont (plainFont());
    // A program-wide JUCE default, not state of g: at 1.0, fitted text drawn later without a scale
    // of its own is shortened with dots instead of being squeezed.
    juce::Font::setDefaultMinimumHorizontalScaleFactor (1.0f);

    // A disabled box is marked by having no arrows.
    if (box.isEnabled())
    {
        // Turns fractions of the button area into pixels: with a 20 x 20 button at (80, 0), the
        // fractions (0.5, 0.15) become (90, 3), the tip of the upper arrow.
        const auto at = [&] (float fx, float fy)
        { return juce::Point<float> ((float) buttonX + (float) buttonW * fx, (float) buttonY + (float) buttonH * fy); };

        juce::Path arrows;
        arrows.addTriangle (at (0.5f, 0.15f), at (0.2f, 0.45f), at (0.8f, 0.45f));
        arrows.addTriangle (at (0.2f, 0.55f), at (0.8f, 0.55f), at (0.5f, 0.85f));
        g.setColour (box.findColour (juce::ComboBox::arrowColourId));
        g.fillPath (arrows);
    }
}

juce::Font ZarvinLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return plainFont();
}

void ZarvinLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle style,
                                          juce::Slider& slider)
{
    LookAndFeel_V2::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

int ZarvinLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    // The thumb shrinks with a small slider: 200 x 16 gives min (100, 8, 5) + 1 = 6, and 200 x 6
    // gives 3 + 1 = 4.
    return juce::jmin (slider.getWidth() / 2, slider.getHeight() / 2, 5) + 1;
}

void ZarvinLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float startAngle, float endAngle, juce::Slider& slider)
{
    const auto radius = (float) (juce::jmin (width / 2, height / 2) - 2);
    const auto centreX = (float) x + (float) width * 0.5f;
    const auto centreY = (float) y + (float) height * 0.5f;
    // sliderPos runs from 0 to 1. With JUCE's default range of 1.2 pi to 2.8 pi, 0.5 gives 2 pi,
    // which points straight up.
    const auto angle = startAngle + sliderPos * (endAngle - startAngle);

    // The radius is half the shorter side less 2, so a 40 x 40 dial has 18 and gets the ring,
    // while a 28 x 28 one has exactly 12 and gets the small knob below.
    if (radius > 12.0f)
    {
        const juce::Rectangle<float> square (centreX - radius, centreY - radius, radius * 2.0f, radius * 2.0f);

        juce::Path range;
        range.addPieSegment (square, startAngle, endAngle, 0.7f);
        g.setColour (juce::Colour (0xff000000));
        g.fillPath (range);

        juce::Path value;
        value.addPieSegment (square, startAngle, angle, 0.7f);
        g.setColour (orange);
        g.fillPath (value);
        // The ring uses fixed colours and looks the same when disabled or hovered; only the knob
        // below reacts to those states.
        return;
    }

    if (slider.isEnabled())
        g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId)
                         .withAlpha (slider.isMouseOverOrDragging() ? 1.0f : 0.7f));
    else
        g.setColour (juce::Colour (0x80808080));

    const auto diameter = 2.0f * radius;
    // The knob is built around the origin, pointing up, so that one rotation can turn it. At
    // radius 10 the ring's centre line has radius 8 and is 2 thick, and the pointer is 10 long and
    // 4 wide.
    juce::Path outline;
    outline.addEllipse (-0.4f * diameter, -0.4f * diameter, 0.8f * diameter, 0.8f * diameter);

    juce::Path shape;
    // Turned into a filled shape so that ring and pointer go down in one fill; at 0.7 opacity two
    // fills would show a denser patch where they overlap.
    juce::PathStrokeType (0.1f * diameter).createStrokedPath (shape, outline);
    shape.addLineSegment (juce::Line<float> (0.0f, 0.0f, 0.0f, -radius), 0.2f * diameter);
    // Rotation comes before translation; the other way round the knob would swing about the
    // drawing origin instead of its own centre.
    g.fillPath (shape, juce::AffineTransform::rotation (angle).translated (centreX, centreY));
}

juce::Label* ZarvinLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = LookAndFeel_V2::createSliderTextBox (slider);
    label->setFont (plainFont());
    // These replace what V2 copied from the slider, so the text is white whatever the slider's
    // textBoxTextColourId. The slider takes ownership of the returned label.
    label->setColour (juce::Label::textColourId, juce::Colours::white);
    label->setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
    return label;
}

juce::Rectangle<int> ZarvinLookAndFeel::getTooltipBounds (const juce::String&, juce::Point<int>,
                                                          juce::Rectangle<int> parentArea)
{
    // The sidebar's info panel hosts the tooltip window, so a tooltip fills that panel.
    return parentArea;
}

void ZarvinLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int)
{
    g.fillAll (findColour (juce::TooltipWindow::backgroundColourId));
    g.setColour (juce::Colours::white);

    const auto font = plainFont();
    g.setFont (font);
    juce::Font::setDefaultMinimumHorizontalScaleFactor (1.0f);
    // The y value is a baseline, not a top edge: 12 + 10 = 22 leaves about 10 pixels above the
    // first line. Lines wrap at the width less 10 on each side, and a very narrow panel gets 0,
    // not a negative width.
    g.drawMultiLineText (text, 10, (int) (font.getHeight() + 10.0f), juce::jmax (0, width - 20),
                         juce::Justification::left, 0.0f);
}

void ZarvinLookAndFeel::drawPropertyPanelSectionHeader (juce::Graphics& g, const juce::String& name, bool isOpen,
                                                        int width, int height)
{
    // The box takes three quarters of the height, centred: a height of 24 gives a side of 18, an
    // inset of 3 and text starting at 3 * 2 + 18 + 2 = 26.
    const auto side = (float) height * 0.75f;
    const auto inset = ((float) height - side) * 0.5f;

    drawTreeviewPlusMinusBox (g, {inset, inset, side, side}, findColour (juce::ResizableWindow::backgroundColourId),
                              isOpen, false);

    const auto textX = (int) (inset * 2.0f + side + 2.0f);
    g.setColour (findColour (juce::PropertyComponent::labelTextColourId));

    juce::Font font ((float) height * 0.9f);
    font.setTypefaceStyle ("Bold");
    g.setFont (font);
    g.drawText (name, textX, 0, width - textX - 4, height, juce::Justification::centredLeft, true);
}

void ZarvinLookAndFeel::drawPropertyComponentBackground (juce::Graphics& g, int width, int height,
                                                         juce::PropertyComponent& component)
{
    g.setColour (component.findColour (juce::PropertyComponent::backgroundColourId));
    // The bottom row of pixels is left unpainted, which divides one property from the next.
    g.fillRect (0, 0, width, height - 1);
}

void ZarvinLookAndFeel::drawPropertyComponentLabel (juce::Graphics& g, int, int height,
                                                    juce::PropertyComponent& component)
{
    g.setColour (component.findColour (juce::PropertyComponent::labelTextColourId)
                     .withMultipliedAlpha (component.isEnabled() ? 1.0f : 0.6f));
    // The font stops growing at a height of 24: 20 gives 13, and 24 or more gives 15.6.
    g.setFont ((float) juce::jmin (height, 24) * 0.65f);

    const auto content = getPropertyComponentContentPosition (component);
    const auto indent = juce::jmin (component.getWidth() / 10, 10);
    g.drawFittedText (component.getName(), indent, content.getY(), content.getX() - 5, content.getHeight(),
                      juce::Justification::centredLeft, 2);
}

juce::Rectangle<int> ZarvinLookAndFeel::getPropertyComponentContentPosition (juce::PropertyComponent& component)
{
    // The editor keeps a fixed 100 pixels, 5 from the right edge: a component 300 wide puts it at
    // 195 to 295. drawPropertyComponentLabel() takes its limits from this rectangle, so a change
    // here moves the label's room too.
    return {component.getWidth() - 105, 0, 100, component.getHeight() - 1};
}

void ZarvinLookAndFeel::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header)
{
    // Transparent on purpose: the header shows its parent's background.
    g.setColour (juce::Colour (0x00ffffff));
    g.fillRect (header.getLocalBounds());

    // The argument true counts visible columns only, which is also how getColumnPosition() numbers
    // them; each column's last pixel is its divider.
    for (int i = header.getNumColumns (true); --i >= 0;)
        g.fillRect (header.getColumnPosition (i).removeFromRight (1));
}

void ZarvinLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header,
                                               const juce::String& columnName, int, int width, int height,
                                               bool isMouseOver, bool isMouseDown, int columnFlags)
{
    const auto highlight = header.findColour (juce::TableHeaderComponent::highlightColourId);

    // JUCE has moved the origin to this column and clipped to it, so fillAll covers no other. A
    // press wins over hovering, which uses five eighths of the highlight's opacity.
    if (isMouseDown)
        g.fillAll (highlight);
    else if (isMouseOver)
        g.fillAll (highlight.withMultipliedAlpha (0.625f));

    juce::Rectangle<int> area (4, 0, juce::jmax (0, width - 8), juce::jmax (0, height));

    if ((columnFlags & (juce::TableHeaderComponent::sortedForwards | juce::TableHeaderComponent::sortedBackwards)) != 0)
    {
        juce::Path arrow;
        // The tip points up for forwards and down for backwards. The size is arbitrary, as the
        // transform below scales the arrow to a box taken from the title's right end, half the
        // header's height wide.
        arrow.addTriangle (0.0f, 0.0f, 0.5f,
                           (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0 ? -0.8f : 0.8f, 1.0f, 0.0f);
        // The arrow is invisible but still takes its room from the title.
        g.setColour (juce::Colour (0x00ffffff));
        g.fillPath (arrow,
                    arrow.getTransformToScaleToFit (area.removeFromRight (height / 2).reduced (2).toFloat(), true));
    }

    g.setColour (header.findColour (juce::TableHeaderComponent::textColourId));
    g.setFont (getStrongFont());
    g.drawFittedText (columnName, area, juce::Justification::centredLeft, 1);
}

void ZarvinLookAndFeel::drawConcertinaPanelHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                   bool isMouseOver, bool, juce::ConcertinaPanel&,
                                                   juce::Component& panel)
{
    // The gradient runs from top to bottom. The uint8 cast selects the withAlpha() overload that
    // takes 0 to 255, where 0x33 is 20 percent; the float one expects 0 to 1.
    g.setGradientFill (juce::ColourGradient (
        juce::Colours::white.withAlpha (isMouseOver ? 0.4f : 0.2f), 0.0f, (float) area.getY(),
        juce::Colour (0xff555555).withAlpha ((juce::uint8) 0x33), 0.0f, (float) area.getBottom(), false));
    g.fillRect (area);

    const auto lineColour = findColour (grey4ColourId).contrasting();
    g.setColour (lineColour);
    g.fillRect (area.withHeight (1));
    g.fillRect (area.withTop (area.getBottom() - 1));

    g.setFont (juce::Font ((float) area.getHeight() * 0.6f).boldened());
    g.drawFittedText (panel.getName(), 4, 0, area.getWidth() - 6, area.getHeight(), juce::Justification::centredLeft,
                      1);
}

void ZarvinLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                         double progress, const juce::String& textToShow)
{
    const auto background = bar.findColour (juce::ProgressBar::backgroundColourId);
    const auto foreground = bar.findColour (juce::ProgressBar::foregroundColourId);

    g.fillAll (background);

    // A negative (indeterminate) progress draws no bar and no animation.
    const auto barWidth = juce::jlimit (0.0, (double) (width - 2), (double) (width - 2) * progress);
    // Inside a border of 1 pixel, a width of 102 and a progress of 0.5 fill 50 pixels; progress
    // above 1 stops at 100.
    g.setColour (foreground);
    g.fillRect (1.0f, 1.0f, (float) barWidth, (float) (height - 2));

    if (textToShow.isNotEmpty())
    {
        // The text crosses both the filled and the empty part, so its colour is chosen to stand
        // out from both.
        g.setColour (juce::Colour::contrasting (background, foreground));
        g.setFont ((float) height * 0.6f);
        g.drawText (textToShow, 0, 0, width, height, juce::Justification::centred, false);
    }
}

void ZarvinLookAndFeel::drawStretchableLayoutResizerBar (juce::Graphics& g, int, int, bool, bool isMouseOver,
                                                         bool isMouseDragging)
{
    // At rest nothing is drawn and the bar is invisible. The drag test keeps it lit when the
    // pointer slips off it in mid-drag.
    if (isMouseOver || isMouseDragging)
        g.fillAll (juce::Colour (0xb2ffffff));
}

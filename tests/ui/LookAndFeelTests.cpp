/*
 * Pins down the colours, typefaces, sizes and drawing of ZarvinLookAndFeel. Colour and typeface
 * tests compare tables of expected values with what the look and feel returns, partly through
 * plain components and fonts that reach it as the framework's default. Drawing tests call one draw
 * method on a small off-screen image and read single pixels, whose positions follow from the sizes
 * passed in. The typeface tests share the framework's process-wide typeface cache, so those that
 * resolve fonts through it clear it before they start and again when they end.
 */
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using LF = ZarvinLookAndFeel;

struct ColourCase
{
    int id;
    juce::uint32 argb;
};

// GoogleTest builds a new fixture for each test, so colours that one test sets on lf are gone in
// the next.
class LookAndFeelTest : public ::testing::Test
{
protected:
    zarvin::test::ScopedZarvinLookAndFeel scoped;
    // Refers into scoped, so scoped must stay declared first: members are initialised in
    // declaration order.
    ZarvinLookAndFeel& lf = scoped.lookAndFeel;
};

TEST_F (LookAndFeelTest, PaletteIdsHaveTheirValues)
{
    const ColourCase cases[] = {
        {LF::backgroundColourId, 0xff454545}, {LF::foregroundColourId, 0xffbfbfbf},
        {LF::soloColourId, 0xffffa500},       {LF::muteColourId, 0xffff0000},
        {LF::alertColourId, 0xffffa500},      {LF::grey1ColourId, 0xff454545},
        {LF::grey2ColourId, 0xff595959},      {LF::grey3ColourId, 0xff737373},
        {LF::grey4ColourId, 0xff8c8c8c},      {LF::grey5ColourId, 0xffa6a6a6},
        {LF::grey6ColourId, 0xffbfbfbf},      {LF::pinkColourId, 0xffea299a},
        {LF::tealColourId, 0xff25cdbd},       {LF::blueColourId, 0xff03aefb},
        {LF::greenColourId, 0xff26fb03},      {LF::accent1ColourId, 0xffea299a},
        {LF::accent2ColourId, 0xff25cdbd},    {LF::accent3ColourId, 0xff03aefb},
        {LF::accent4ColourId, 0xff595959},    {LF::whiteTint1ColourId, 0x1cffffff},
        {LF::whiteTint2ColourId, 0x33ffffff}, {LF::whiteTint3ColourId, 0x80ffffff},
        {LF::blackTintColourId, 0x1c000000},
    };

    // Catches a row that is added or dropped without a matching change to the expected count.
    EXPECT_EQ (std::size (cases), 23u);

    for (const auto& c : cases)
    {
        // The row's position gives the expected id, so rows must stay in id order: the first is
        // 0x2340001 and the 23rd, at index 22, is 0x2340017. The loop variable has to be a
        // reference into the array, since a copy would make the pointer difference meaningless.
        EXPECT_EQ (c.id, 0x2340001 + (int) (&c - cases)) << "ids run from 0x2340001 in table order";
        EXPECT_EQ (lf.findColour (c.id).getARGB(), c.argb) << std::hex << c.id;
    }
}

TEST_F (LookAndFeelTest, FrameworkColoursAreReplaced)
{
    const ColourCase cases[] = {
        {juce::TextButton::buttonColourId, 0xffa6a6a6},
        {juce::TextButton::buttonOnColourId, 0xff87ceeb},
        {juce::TextButton::textColourOffId, 0xfff5f5f5},
        {juce::AlertWindow::backgroundColourId, 0xffbfbfbf},
        {juce::ListBox::backgroundColourId, 0xff454545},
        {juce::ListBox::textColourId, 0xffffffff},
        {juce::Label::textWhenEditingColourId, 0xff000000},
        {juce::Label::outlineWhenEditingColourId, 0xffffa500},
        {juce::Label::backgroundWhenEditingColourId, 0x00000000},
        {juce::ScrollBar::thumbColourId, 0x80d3d3d3},
        {juce::Slider::thumbColourId, 0xffffa500},
        {juce::Slider::rotarySliderFillColourId, 0xffffa500},
        {juce::Slider::textBoxBackgroundColourId, 0x00000000},
        {juce::Slider::textBoxTextColourId, 0xffffffff},
        {juce::Slider::textBoxOutlineColourId, 0x33ffffff},
        {juce::Slider::textBoxHighlightColourId, 0xffffa500},
        {juce::PropertyComponent::labelTextColourId, 0xffffffff},
        {juce::PropertyComponent::backgroundColourId, 0xff595959},
        {juce::TooltipWindow::backgroundColourId, 0xff454545},
        {juce::TooltipWindow::textColourId, 0xffbfbfbf},
        {juce::TextEditor::highlightColourId, 0x80ffa500},
        {juce::TextEditor::shadowColourId, 0x00ffffff},
        {juce::TableHeaderComponent::textColourId, 0xffbfbfbf},
        {juce::TableHeaderComponent::highlightColourId, 0x1cffffff},
    };

    for (const auto& c : cases)
        EXPECT_EQ (lf.findColour (c.id).getARGB(), c.argb) << std::hex << c.id;
}

TEST_F (LookAndFeelTest, CopiedColoursDoNotFollowTheirSource)
{
    // Pink and accent 1 start with the same value, but each id holds its own colour, so changing
    // pink must leave accent 1 as it was.
    lf.setColour (LF::pinkColourId, juce::Colours::green);
    EXPECT_EQ (lf.findColour (LF::accent1ColourId).getARGB(), 0xffea299au);
}

TEST_F (LookAndFeelTest, ComponentsFindPaletteColoursAndMayOverrideThem)
{
    // This component has neither a parent nor a look and feel of its own, so its lookup ends at
    // the default one. That makes this a check that the fixture installs lf as the default, too.
    juce::Component component;
    EXPECT_EQ (component.findColour (LF::accent1ColourId).getARGB(), 0xffea299au);

    component.setColour (LF::grey1ColourId, juce::Colours::red);
    EXPECT_EQ (component.findColour (LF::grey1ColourId), juce::Colours::red);
}

struct TypefaceCase
{
    const char* style;
    const char* face;
};

TEST_F (LookAndFeelTest, TypefaceIsTheEmbeddedRobotoFaceForTheStyle)
{
    // The odd rows fix the matching rules: bold is found in any case and wins over italic, Strong
    // counts only with its capital S and selects the Medium face, and a style without a rule, even
    // Medium itself, falls back to Regular.
    const TypefaceCase cases[] = {
        {"Regular", "Regular"}, {"Bold", "Bold"},      {"bold italic", "Bold"}, {"Italic", "Italic"},
        {"Oblique", "Italic"},  {"Strong", "Medium"},  {"strong", "Regular"},   {"Thin", "Thin"},
        {"Light", "Light"},     {"Medium", "Regular"}, {"", "Regular"},
    };

    for (const auto& c : cases)
    {
        juce::Font font (12.0f);
        font.setTypefaceStyle (c.style);
        auto face = lf.getTypefaceForFont (font);
        // A null face must end the test here, because the next lines dereference it.
        ASSERT_NE (face, nullptr) << c.style;
        EXPECT_EQ (face->getName(), "Roboto") << c.style;
        EXPECT_EQ (face->getStyle(), c.face) << c.style;
    }
}

TEST_F (LookAndFeelTest, FontsOfTheDefaultLookAndFeelAreDrawnInEmbeddedRoboto)
{
    // Faces cached earlier would be returned without asking the look and feel, and the checks
    // below would then test the wrong source.
    juce::Typeface::clearTypefaceCache();

    juce::Font arial ("Arial", 12.0f, juce::Font::plain);
    EXPECT_EQ (arial.getTypefacePtr()->getName(), "Roboto");
    EXPECT_EQ (juce::Font (12.0f).getTypefacePtr()->getStyle(), "Regular");
    EXPECT_EQ (juce::Font (12.0f, juce::Font::bold).getTypefacePtr()->getStyle(), "Bold");
    EXPECT_EQ (LF::getStrongFont().getTypefacePtr()->getStyle(), "Medium");
    EXPECT_EQ (LF::getThinFont().getTypefacePtr()->getStyle(), "Thin");
    EXPECT_EQ (LF::getLightFont().getTypefacePtr()->getStyle(), "Light");
    EXPECT_FLOAT_EQ (LF::getStrongFont().getHeight(), 12.0f);

    // Roboto's own metrics, not those of a system fallback face.
    const juce::Font plain (12.0f);
    EXPECT_GT (plain.getStringWidthFloat ("Zarvin"), 0.0f);
    juce::Typeface::clearTypefaceCache();
}

TEST_F (LookAndFeelTest, FontsOfOneStyleShareOneFaceWhateverFamilyTheyName)
{
    // Each face keeps a copy of its font file and a cache of its glyphs: one per style, however
    // many families the program's fonts name and however often the framework's cache forgets.
    juce::Typeface::clearTypefaceCache();
    // Holding this pointer keeps the face alive when the cache is cleared further down. A newly
    // made face can't land at the same address, so equal pointers really mean the same object.
    const auto regular = juce::Font (12.0f).getTypefacePtr();
    EXPECT_EQ (juce::Font ("Arial", 12.0f, juce::Font::plain).getTypefacePtr(), regular);
    EXPECT_EQ (juce::Font ("Courier", 20.0f, juce::Font::plain).getTypefacePtr(), regular);
    const auto bold = juce::Font (12.0f, juce::Font::bold).getTypefacePtr();
    EXPECT_NE (bold, regular);
    EXPECT_EQ (juce::Font ("Arial", 12.0f, juce::Font::bold).getTypefacePtr(), bold);

    juce::Typeface::clearTypefaceCache();
    // The framework has just forgotten its faces, so getting the same pointer again shows that the
    // face is kept outside that cache.
    EXPECT_EQ (juce::Font (12.0f).getTypefacePtr(), regular);
    // Asks the look and feel directly, so the framework's cache can't be what makes the two
    // results equal.
    EXPECT_EQ (lf.getTypefaceForFont (LF::getStrongFont()), lf.getTypefaceForFont (LF::getStrongFont()));
    juce::Typeface::clearTypefaceCache();
}

TEST_F (LookAndFeelTest, FillPanelBackgroundNarrowsTheAreaAndUsesTheComponentsColour)
{
    juce::Component plain, tinted;
    tinted.setColour (LF::backgroundColourId, juce::Colours::red);

    const auto image = zarvin::test::renderWith (20, 10,
                                                 [&] (juce::Graphics& g)
                                                 {
                                                     // The two panels fill the upper and lower half of
                                                     // one image, so row 2 belongs to plain and row 7 to
                                                     // tinted.
                                                     LF::fillPanelBackground (plain, g, {0, 0, 20, 5});
                                                     LF::fillPanelBackground (tinted, g, {0, 5, 20, 5});
                                                 });

    // The fill is inset by 2 px on the left and right: of 20 columns, 2 to 17 are painted, while 1
    // and 18 stay transparent.
    EXPECT_EQ (image.getPixelAt (1, 2).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (2, 2).getARGB(), 0xff454545u);
    EXPECT_EQ (image.getPixelAt (17, 2).getARGB(), 0xff454545u);
    EXPECT_EQ (image.getPixelAt (18, 2).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (10, 7), juce::Colours::red);

    // An inset of 2 px on both sides leaves 3 - 4 = -1 px of width, and the fill must then draw
    // nothing at all.
    const auto narrow = zarvin::test::renderWith (3, 3,
                                                  [&] (juce::Graphics& g) {
                                                      LF::fillPanelBackground (plain, g, {0, 0, 3, 3});
                                                  });
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ (narrow.getPixelAt (x, 1).getAlpha(), 0);
}

TEST_F (LookAndFeelTest, SetLightButtonColourUsesTheBlackTint)
{
    juce::TextButton button;
    LF::setLightButtonColour (button);
    EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId).getARGB(), 0x1c000000u);
}

TEST_F (LookAndFeelTest, PressedButtonIsBrightenedThreeTimesAndFlat)
{
    juce::TextButton button;
    button.setSize (10, 10);

    const auto pressed = zarvin::test::renderWith (
        10, 10, [&] (juce::Graphics& g) { lf.drawButtonBackground (g, button, juce::Colours::black, false, true); });
    // Each default brightening in JUCE divides the distance to 255 by 1.4 and truncates the
    // result, so black goes 0, 72, 124, 161, which is 0xa1. Equal values in opposite corners show
    // that there is no gradient and no border.
    EXPECT_EQ (pressed.getPixelAt (0, 0).getARGB(), 0xffa1a1a1u);
    EXPECT_EQ (pressed.getPixelAt (9, 9).getARGB(), 0xffa1a1a1u);

    const auto hovered = zarvin::test::renderWith (
        10, 10, [&] (juce::Graphics& g) { lf.drawButtonBackground (g, button, juce::Colours::black, true, false); });
    // The two flags are highlighted and down, in that order; hovering alone leaves the base colour
    // unchanged.
    EXPECT_EQ (hovered.getPixelAt (0, 0).getARGB(), 0xff000000u);
}

TEST_F (LookAndFeelTest, ComboBoxShowsArrowsOnlyWhenEnabled)
{
    juce::ComboBox box;
    // Three distinct colours let a single pixel tell whether background, outline or arrow was
    // drawn there.
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::black);
    box.setColour (juce::ComboBox::outlineColourId, juce::Colours::blue);
    box.setColour (juce::ComboBox::arrowColourId, juce::Colours::white);
    box.setBounds (0, 0, 100, 20);

    const auto draw = [&]
    {
        return zarvin::test::renderWith (
            100, 20, [&] (juce::Graphics& g) { lf.drawComboBox (g, 100, 20, false, 80, 0, 20, 20, box); });
    };

    // The upward arrow's middle lies at (0.5, 0.35) of the button area.
    EXPECT_EQ (draw().getPixelAt (90, 7), juce::Colours::white);
    EXPECT_EQ (draw().getPixelAt (0, 10), juce::Colours::blue);

    box.setEnabled (false);
    const auto disabled = draw();
    EXPECT_EQ (disabled.getPixelAt (90, 7), juce::Colours::black);
    EXPECT_EQ (disabled.getPixelAt (0, 10), juce::Colours::blue);
    // This is a process-wide font setting: at 1.0, fitted text isn't squeezed horizontally unless
    // a call passes a scale of its own.
    EXPECT_FLOAT_EQ (juce::Font::getDefaultMinimumHorizontalScaleFactor(), 1.0f);
}

TEST_F (LookAndFeelTest, RotaryDialDrawsARingWhenLargeAndAPointerWhenSmall)
{
    juce::Slider slider;
    const auto draw = [&] (int size)
    {
        // Position 0.6 between -2.5 and 2.5 radians puts the value at -2.5 + 0.6 * 5 = 0.5,
        // measured clockwise from the top. The value arc therefore covers the top and ends shortly
        // after it.
        return zarvin::test::renderWith (size, size,
                                         [&] (juce::Graphics& g)
                                         { lf.drawRotarySlider (g, 0, 0, size, size, 0.6f, -2.5f, 2.5f, slider); });
    };

    // 30 px: radius 13, black ring with the orange value arc from the start angle.
    const auto large = draw (30);
    EXPECT_EQ (large.getPixelAt (15, 4).getARGB(), 0xffffa500u);  // top of the ring: value range
    // Seen from the centre this pixel lies at about 2.2 radians, past the value at 0.5 but before
    // the end at 2.5.
    EXPECT_EQ (large.getPixelAt (24, 21).getARGB(), 0xff000000u); // lower right: rest of the range
    EXPECT_EQ (large.getPixelAt (15, 15).getAlpha(), 0);

    // 20 px: radius 8, the small pointer drawing in the slider's fill colour.
    const auto small = draw (20);
    const auto onCircle = small.getPixelAt (3, 10);
    // The thin shape is antialiased, so the pixel is tested for being roughly orange instead of
    // for an exact colour.
    EXPECT_GT (onCircle.getAlpha(), 0);
    EXPECT_GT (onCircle.getRed(), 200);
    EXPECT_LT (onCircle.getBlue(), 60);
    // The pixel is about 10.6 px from the centre, outside the radius of 8.
    EXPECT_EQ (small.getPixelAt (17, 17).getAlpha(), 0);
}

TEST_F (LookAndFeelTest, ProgressBarWithNegativeProgressShowsOnlyItsBackground)
{
    // The bar keeps a reference to this variable, so it must be declared before the bar and
    // outlive it. The fractions drawn below come from the arguments of drawProgressBar instead.
    double progress = -1.0;
    juce::ProgressBar bar (progress);
    bar.setColour (juce::ProgressBar::backgroundColourId, juce::Colours::black);
    bar.setColour (juce::ProgressBar::foregroundColourId, juce::Colours::red);

    const auto image =
        zarvin::test::renderWith (50, 10, [&] (juce::Graphics& g) { lf.drawProgressBar (g, bar, 50, 10, -1.0, {}); });
    EXPECT_EQ (image.getPixelAt (25, 5), juce::Colours::black);

    const auto half =
        zarvin::test::renderWith (50, 10, [&] (juce::Graphics& g) { lf.drawProgressBar (g, bar, 50, 10, 0.5, {}); });
    // Half of 50 px is 25, so x = 10 lies in the filled part and x = 40 beyond it.
    EXPECT_EQ (half.getPixelAt (10, 5), juce::Colours::red);
    EXPECT_EQ (half.getPixelAt (40, 5), juce::Colours::black);
}

TEST_F (LookAndFeelTest, SizesOfSliderThumbsAndPropertyEditors)
{
    juce::Slider slider;
    slider.setSize (30, 6);
    // The radius doesn't scale with the slider: 4 is more than half of the 6 px height, while 40
    // by 40 yields only 6.
    EXPECT_EQ (lf.getSliderThumbRadius (slider), 4);
    slider.setSize (40, 40);
    EXPECT_EQ (lf.getSliderThumbRadius (slider), 6);

    juce::BooleanPropertyComponent property (juce::Value(), "Name", "On");
    property.setSize (300, 25);
    // Of 300 by 25 px the editor gets a 100 px column that ends 5 px before the right edge, and
    // the bottom row stays free.
    EXPECT_EQ (lf.getPropertyComponentContentPosition (property), juce::Rectangle<int> (195, 0, 100, 24));

    EXPECT_FALSE (lf.areScrollbarButtonsVisible());
    // The tooltip takes the whole parent area, whatever its text or the mouse position.
    EXPECT_EQ (lf.getTooltipBounds ("tip", {}, {1, 2, 300, 400}), juce::Rectangle<int> (1, 2, 300, 400));
}

// Counts the rows holding at least one pixel that differs from the background, which measures the
// height of drawn text without knowing its glyphs. The break keeps a row from counting more than
// once.
int countInkRows (const juce::Image& image, juce::Colour background)
{
    int rows = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != background)
            {
                ++rows;
                break;
            }
    return rows;
}

TEST_F (LookAndFeelTest, LongTooltipsWrapWithinTheirMargins)
{
    const auto draw = [&] (const juce::String& text)
    { return zarvin::test::renderWith (120, 100, [&] (juce::Graphics& g) { lf.drawTooltip (g, text, 120, 100); }); };
    const auto background = juce::Colour (0xff454545);

    const auto shortTip = draw ("Solo");
    const auto longTip = draw ("Solo this Mapping Output while you learn it in a third party program");
    EXPECT_EQ (shortTip.getPixelAt (0, 0), background);
    // A single line, even with descenders, can't reach twice the ink rows of the short tip, so
    // passing this means the text was wrapped.
    EXPECT_GT (countInkRows (longTip, background), 2 * countInkRows (shortTip, background));

    // Nothing is drawn in the 10 px margins.
    for (int y = 0; y < 100; ++y)
    {
        EXPECT_EQ (longTip.getPixelAt (9, y), background) << y;
        EXPECT_EQ (longTip.getPixelAt (111, y), background) << y;
    }
}

TEST_F (LookAndFeelTest, SortedColumnTitleLosesTheRoomOfItsInvisibleArrow)
{
    juce::TableHeaderComponent header;
    header.setColour (juce::TableHeaderComponent::textColourId, juce::Colours::white);
    const auto draw = [&] (int flags)
    {
        return zarvin::test::renderWith (
            60, 20,
            [&] (juce::Graphics& g)
            { lf.drawTableHeaderColumn (g, header, "A rather long column title", 1, 60, 20, false, false, flags); });
    };
    // Scans columns from the right and returns the first with any visible pixel, or -1 for an
    // empty image.
    const auto rightmostInk = [] (const juce::Image& image)
    {
        for (int x = image.getWidth(); --x >= 0;)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    return x;
        return -1;
    };

    const auto plain = draw (0);
    const auto sorted = draw (juce::TableHeaderComponent::sortedForwards);
    EXPECT_LT (rightmostInk (plain), 56);
    EXPECT_LT (rightmostInk (sorted), 46) << "the title ends before the arrow's square";
    // An empty image gives -1, which would pass the upper limit above, so this makes sure that
    // some of the title is still drawn.
    EXPECT_GT (rightmostInk (sorted), 0);
}

TEST_F (LookAndFeelTest, FontsOfTheStandardControls)
{
    juce::TextButton button;
    // A button height of 50 still gives 12, so the font doesn't grow with the button.
    EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, 50).getHeight(), 12.0f);
    EXPECT_EQ (lf.getAlertWindowTitleFont().getTypefacePtr()->getStyle(), "Bold");
    // This reads the style name the font asks for, not the face it resolves to; Strong ends up as
    // the Medium face.
    EXPECT_EQ (lf.getAlertWindowMessageFont().getTypefaceStyle(), "Strong");
    EXPECT_FLOAT_EQ (lf.getPopupMenuFont().getHeight(), 12.0f);
}
} // namespace

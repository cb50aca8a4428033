/*
 * Checks buttons, meters, dials and combo boxes through their getters, their colours and single
 * pixels of offscreen renders. Each test makes its own widgets under the shared look-and-feel
 * fixture, so no state passes between them. Clicks and changes of a bound juce::Value arrive over
 * the message loop, so tests that depend on their delivery pump it until a condition holds. The
 * flash test instead calls the timer callback itself, which makes its sequence exact.
 */
#include "UiTestSupport.h"
#include "core/HelpText.h"
#include "support/MessageLoop.h"
#include "ui/BatteryMeterComponent.h"
#include "ui/ConnectionStateButton.h"
#include "ui/IconButton.h"
#include "ui/IconComponent.h"
#include "ui/Icons.h"
#include "ui/LedButton.h"
#include "ui/RotaryDial.h"
#include "ui/ZarvinComboBox.h"
#include "ui/ZarvinTextButton.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using LF = ZarvinLookAndFeel;

using ButtonWidgetTest = zarvin::test::ZarvinLookAndFeelTest;

// getIconArea takes the pressed state as its argument, so no mouse event is needed.
TEST_F (ButtonWidgetTest, IconButtonShrinksItsIconWhilePressedOnlyWhenLargeEnough)
{
    IconButton small, large;
    small.setSize (20, 20);
    large.setSize (100, 100);

    EXPECT_EQ (small.getIconArea (false), small.getIconArea (true));
    EXPECT_EQ (large.getIconArea (false), juce::Rectangle<float> (0, 0, 100, 100));
    // A pressed icon loses 4 px at each edge of 100, which leaves 92. The 50 px button below loses
    // 2 px and keeps 46, the same 4 % per edge, while the 20 px one above does not shrink.
    EXPECT_EQ (large.getIconArea (true), juce::Rectangle<float> (4, 4, 92, 92));

    IconButton tall;
    tall.setSize (50, 50);
    tall.setIcon (Icons::get (Icons::add), 0);
    EXPECT_EQ (tall.getIconArea (true), juce::Rectangle<float> (2, 2, 46, 46));

    IconButton padded;
    padded.setIcon (Icons::get (Icons::add), 5);
    padded.setSize (8, 30);
    // Padding of 5 on both sides takes 10 from each dimension: the height goes from 30 to 20,
    // while the width would be 8 - 10 = -2 and stops at 0.
    EXPECT_EQ (padded.getIconArea (false), juce::Rectangle<float> (5, 5, 0, 20));
}

TEST_F (ButtonWidgetTest, IconButtonColoursByState)
{
    IconButton button;
    EXPECT_EQ (button.getName(), "IconButton");
    EXPECT_TRUE (button.getTriggeredOnMouseDown());
    // White at alpha 0x0f, 15 of 255, so only a faint tint over what lies behind.
    EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId).getARGB(), 0x0fffffffu);

    button.setIconColour (juce::Colour (0xff000000));
    EXPECT_EQ (button.getIconColourFor (false, false).getARGB(), 0xff000000u);
    // brighter() uses 0.4 by default and divides the distance to white by 1.4: 255 - 255 / 1.4 =
    // 72.9, cut to 72, which is 0x48. The next check shows that a pressed button gets the plain
    // colour again.
    EXPECT_EQ (button.getIconColourFor (true, false).getARGB(), 0xff484848u) << "brightened once under the mouse";
    EXPECT_EQ (button.getIconColourFor (true, true).getARGB(), 0xff000000u);

    // With two colours the second belongs to the toggled-on state, and the mouse still brightens
    // whichever one applies.
    button.setIconColours (juce::Colours::red, juce::Colours::blue);
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (button.getIconColourFor (false, false), juce::Colours::blue);
    EXPECT_EQ (button.getIconColourFor (true, false), juce::Colours::blue.brighter());

    // A third colour replaces the brightening: under the mouse it is used as it stands, even while
    // the button is on.
    button.setIconColours (juce::Colours::red, juce::Colours::blue, juce::Colours::green);
    EXPECT_EQ (button.getIconColourFor (true, false), juce::Colours::green);
    button.setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (button.getIconColourFor (false, true), juce::Colours::red);
}

TEST_F (ButtonWidgetTest, IconButtonPaintsItsStateBackgroundAndIcon)
{
    IconButton button;
    button.setIcon (Icons::get (Icons::add), 0);
    button.setIconColour (juce::Colours::black);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::white);
    button.setSize (24, 24);

    // Pixel (1, 1) lies outside the icon and shows the background; (12, 12) is the centre of the
    // 24 px button, which the icon covers.
    auto image = zarvin::test::render (button);
    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (12, 12), juce::Colours::black);

    button.setToggleState (true, juce::dontSendNotification);
    image = zarvin::test::render (button);
    // The on colour was not set by this test, so the orange is the button's own default.
    EXPECT_EQ (image.getPixelAt (1, 1).getARGB(), 0xffffa500u);

    // The button is still toggled on here, so transparency has to win over the on colour as well.
    button.setTransparentBackground (true);
    image = zarvin::test::render (button);
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);
}

TEST_F (ButtonWidgetTest, MuteAndSoloButtonsToggleInTheirColours)
{
    MuteButton mute;
    SoloButton solo;

    EXPECT_TRUE (mute.getClickingTogglesState());
    EXPECT_EQ (mute.getPadding(), 5);
    EXPECT_EQ (mute.getIcon(), Icons::get (Icons::mute));
    EXPECT_EQ (solo.getIcon(), Icons::get (Icons::solo));
    EXPECT_EQ (mute.findColour (juce::TextButton::buttonOnColourId).getARGB(), 0xffff0000u);
    EXPECT_EQ (solo.findColour (juce::TextButton::buttonOnColourId).getARGB(), 0xffffa500u);
    EXPECT_EQ (mute.getTooltip(), HelpText::getText (60));
    EXPECT_EQ (solo.getTooltip(), HelpText::getText (113));

    juce::Value muted (juce::var (false));
    // referTo makes the button's toggle state and the local value share one source, so the click
    // can be seen in muted without asking the button.
    mute.getToggleStateValue().referTo (muted);
    // triggerClick only posts the click; it takes effect once the message loop runs, hence the
    // wait below.
    mute.triggerClick();
    EXPECT_TRUE (zarvin::test::pumpUntil ([&] { return (bool) muted.getValue(); }, 2000));
}

TEST_F (ButtonWidgetTest, IconComponentFillsItsPathInItsColour)
{
    IconComponent icon;
    icon.setIcon (Icons::get (Icons::charging));
    icon.setColour (juce::Colours::green);
    icon.setSize (40, 40);
    EXPECT_EQ (zarvin::test::render (icon).getPixelAt (20, 20), juce::Colours::green);
    // The bottom left corner lies outside the path and stays transparent: the component paints no
    // background of its own.
    EXPECT_EQ (zarvin::test::render (icon).getPixelAt (1, 39).getAlpha(), 0);
}

// Thousands of canvas nodes show the same few icons: an entry of the icon
// table is shown, not copied; any other path is copied, so its owner may go.
TEST_F (ButtonWidgetTest, IconsOfTheTableAreSharedAndOtherPathsCopied)
{
    // Has to be a reference: a copy of the path would have another address, and the identity check
    // below would fail.
    const auto& mute = Icons::get (Icons::mute);
    IconButton button;
    button.setIcon (mute, 0);
    EXPECT_EQ (&button.getIcon(), &mute);

    IconComponent icon;
    icon.setIcon (Icons::get (Icons::charging));
    icon.setColour (juce::Colours::green);
    icon.setSize (40, 40);
    EXPECT_EQ (zarvin::test::render (icon).getPixelAt (20, 20), juce::Colours::green);

    {
        // Held by a pointer so that the path is destroyed at the end of this block while the
        // button and the icon component live on. Inside the block the button's path must have
        // another address but equal contents.
        auto square = std::make_unique<juce::Path>();
        square->addRectangle (0.0f, 0.0f, 1.0f, 1.0f);
        EXPECT_FALSE (Icons::isEntry (*square));
        button.setIcon (*square, 0);
        icon.setIcon (*square);
        EXPECT_NE (&button.getIcon(), square.get());
        EXPECT_EQ (button.getIcon(), *square);
    }

    // The square went: the copies still fill the whole component.
    EXPECT_EQ (zarvin::test::render (icon).getPixelAt (1, 1), juce::Colours::green);
    // Index -1 also yields an entry of the table, so its result can be shown without a copy.
    EXPECT_TRUE (Icons::isEntry (Icons::get (-1)));
}

TEST_F (ButtonWidgetTest, TextButtonsOfTheWidgetSet)
{
    ZarvinTextButton button;
    EXPECT_TRUE (button.getClickingTogglesState());
    // The off colour is white at alpha 0x1c, 28 of 255 or about 11 %; the on colour is opaque.
    EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId).getARGB(), 0x1cffffffu);
    EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId).getARGB(), 0xffffa500u);
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId), juce::Colours::white);

    LedButton led;
    led.setColour (juce::TextButton::buttonColourId, juce::Colours::blue);
    led.setSize (20, 10);
    const auto image = zarvin::test::render (led);
    EXPECT_EQ (image.getPixelAt (10, 5), juce::Colours::blue);
    // The LED's shape leaves the corner of its bounds unpainted, while the centre above has the
    // full colour.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
}

TEST_F (ButtonWidgetTest, ConnectionQualityIsCappedAndShownInTheTooltip)
{
    ConnectionStateButton button;
    EXPECT_EQ (button.getName(), "ConnectionStateButton");
    EXPECT_EQ (button.getTooltip(), "Connection Quality: 0.0%");

    // Anything above 1 is stored as 1, so the tooltip cannot pass 100 %.
    button.setConnectionQuality (1.5f);
    EXPECT_FLOAT_EQ (button.getConnectionQuality(), 1.0f);
    EXPECT_EQ (button.getTooltip(), "Connection Quality: 100.0%");

    button.setConnectionQuality (0.256f);
    EXPECT_EQ (button.getTooltip(), "Connection Quality: 25.6%");

    // Only the upper end is capped: a negative quality is kept as given.
    button.setConnectionQuality (-0.5f);
    EXPECT_FLOAT_EQ (button.getConnectionQuality(), -0.5f);
}

TEST_F (ButtonWidgetTest, ConnectingStateSpinsUntilItIsLeft)
{
    ConnectionStateButton button;
    juce::Value state (juce::var (0));
    button.getConnectionStateValue().referTo (state);

    // State 3 is the one that spins. The button hears of the change through the message loop, so
    // it may not spin yet when this line returns. The wait is an ASSERT, since waiting for spinner
    // steps is pointless if spinning never began.
    state = 3;
    ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return button.isSpinning(); }, 2000));
    // Reaching step 2 shows that the animation goes on by itself and did not just start.
    EXPECT_TRUE (zarvin::test::pumpUntil ([&] { return button.getSpinnerStep() >= 2; }, 3000));

    state = 1;
    EXPECT_TRUE (zarvin::test::pumpUntil ([&] { return !button.isSpinning(); }, 2000));
}

// The state is sampled before each tick. flash() shows the outline at once and every tick switches
// it, so eight ticks make four on and four off phases. The ninth sample shows that it then stays
// off, with the count back at 0.
TEST_F (ButtonWidgetTest, FlashOutlinesTheButtonFourTimes)
{
    ConnectionStateButton button;
    button.setSize (30, 30);
    button.getConnectionStateValue() = 5; // draws nothing but the outline

    std::vector<bool> outlined;
    // Pixel (0, 15) is on the left edge at half height, where only the outline can put red.
    const auto isOutlined = [&] { return zarvin::test::render (button).getPixelAt (0, 15) == juce::Colours::red; };

    button.flash();
    for (int tick = 0; tick < 9; ++tick)
    {
        outlined.push_back (isOutlined());
        // Called directly instead of waiting for the real timer, which cannot fire in between
        // because the message loop does not run in this loop.
        button.timerCallback (ConnectionStateButton::flashTimer);
    }

    EXPECT_EQ (outlined, (std::vector<bool>{true, false, true, false, true, false, true, false, false}));
    EXPECT_EQ (button.getFlashCount(), 0);
}

TEST_F (ButtonWidgetTest, ConnectedStateDrawsTheQualityDiscUnderTheMask)
{
    ConnectionStateButton button;
    button.setSize (40, 40);
    button.setMaskColour (juce::Colours::white);
    button.getConnectionStateValue() = 1;
    button.setConnectionQuality (1.0f);

    const auto image = zarvin::test::render (button);
    // At quality 1 the orange reaches this point; the corner check after it finds the mask colour
    // outside the signal shape.
    EXPECT_EQ (image.getPixelAt (20, 22).getARGB(), 0xffffa500u) << "inside the signal shape";
    EXPECT_EQ (image.getPixelAt (2, 38), juce::Colours::white) << "masked corner";

    // The quality is still 1 here, yet state 0 draws red in the middle and leaves the corner
    // transparent, so neither the quality disc nor the mask shows.
    button.getConnectionStateValue() = 0;
    const auto disconnected = zarvin::test::render (button);
    EXPECT_EQ (disconnected.getPixelAt (20, 20).getARGB(), 0xffff0000u);
    EXPECT_EQ (disconnected.getPixelAt (2, 2).getAlpha(), 0);
}

TEST_F (ButtonWidgetTest, BatteryLevelIsClampedAndShownInTheTooltip)
{
    BatteryMeterComponent battery;
    EXPECT_EQ (battery.getTooltip(), "0.0%");

    battery.setLevel (2.0f);
    EXPECT_FLOAT_EQ (battery.getLevel(), 1.0f);
    EXPECT_EQ (battery.getTooltip(), "100.0%");

    // Unlike the connection quality, a level below 0 shows as 0 % too.
    battery.setLevel (-1.0f);
    EXPECT_EQ (battery.getTooltip(), "0.0%");

    battery.setLevel (0.5f);
    // The bar's x is 5 + 7 = 12 and its width 0.5 * 73 = 36.5. The height of 40 loses 4 px above
    // and below, which leaves 32.
    battery.setSize (100, 40);
    // m = 5, body 90: the bar starts 7 px into the body and fills half of 90 - 7 - 10.
    EXPECT_EQ (battery.getLevelBarBounds(), juce::Rectangle<float> (12.0f, 4.0f, 36.5f, 32.0f));
}

TEST_F (ButtonWidgetTest, BatteryPaintsTheLevelAndTheBoltWhileCharging)
{
    BatteryMeterComponent battery;
    battery.setSize (100, 40);
    battery.setLevel (1.0f);
    auto image = zarvin::test::render (battery);
    EXPECT_EQ (image.getPixelAt (50, 20).getARGB(), 0xffffa500u);

    // The level stays at 1, so the change at the same pixel can only come from the bolt drawn over
    // the bar.
    battery.setCharging (true);
    image = zarvin::test::render (battery);
    EXPECT_EQ (image.getPixelAt (50, 20).getARGB(), 0xff000000u) << "the bolt covers the middle";
}

TEST_F (ButtonWidgetTest, RotaryDialHasItsTextBoxAndColours)
{
    RotaryDial dial;
    EXPECT_EQ (dial.getSliderStyle(), juce::Slider::Rotary);
    EXPECT_EQ (dial.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    // The text box size matters to layouts that reserve room for it under the dial.
    EXPECT_EQ (dial.getTextBoxWidth(), 40);
    EXPECT_EQ (dial.getTextBoxHeight(), 16);
    EXPECT_TRUE (dial.isTextBoxEditable());
    EXPECT_EQ (dial.findColour (juce::Slider::textBoxBackgroundColourId).getARGB(), 0xff454545u);
    EXPECT_EQ (dial.findColour (juce::Label::backgroundWhenEditingColourId).getARGB(), 0xffa6a6a6u);
}

TEST_F (ButtonWidgetTest, ComboBoxStyles)
{
    ZarvinComboBox box;
    EXPECT_TRUE (box.isDarkStyle());
    EXPECT_EQ (box.findColour (juce::ComboBox::outlineColourId).getARGB(), 0x1cffffffu);
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId).getARGB(), 0xffffffffu);

    // The light style swaps the white outline for black at the same alpha of 0x1c and turns the
    // text from white to black, so the box reads on a light panel.
    box.setLightStyle();
    EXPECT_FALSE (box.isDarkStyle());
    EXPECT_EQ (box.findColour (juce::ComboBox::outlineColourId).getARGB(), 0x1c000000u);
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId).getARGB(), 0xff000000u);
    EXPECT_EQ (box.findColour (juce::ComboBox::buttonColourId).getARGB(), 0xff595959u);
    EXPECT_EQ (box.findColour (juce::ComboBox::arrowColourId).getARGB(), 0xffa6a6a6u);
}
} // namespace

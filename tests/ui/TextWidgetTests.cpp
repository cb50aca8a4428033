/*
 * Tests the text widgets: labels with fixed fonts, the editable text box and its styles, the
 * integer and float boxes, and the address label. Entered text is parsed and checked against a
 * range or format. If accepted it goes to the juce::Value, and if refused the label returns to the
 * stored text. Subclasses that override showMessage() collect the refusal messages in a list, so
 * that no call-out opens during a test.
 */
#include "UiTestSupport.h"
#include "support/MessageLoop.h"
#include "ui/IPAddressLabel.h"
#include "ui/Labels.h"
#include "ui/NumberBox.h"
#include "ui/TextBox.h"

#include <gtest/gtest.h>

namespace
{
using TextWidgetTest = zarvin::test::ZarvinLookAndFeelTest;

TEST_F (TextWidgetTest, FixedLabelsHaveTheirFontsAndColours)
{
    PanelLabel panel;
    RegularLabel regular;
    BoldLabel bold;
    LightLabel light;
    ThinLabel thin;

    EXPECT_EQ (panel.getFont().getTypefaceStyle(), "Strong");
    EXPECT_EQ (regular.getFont().getTypefaceStyle(), "Strong");
    EXPECT_TRUE (bold.getFont().isBold());
    EXPECT_EQ (light.getFont().getTypefacePtr()->getStyle(), "Regular");
    EXPECT_EQ (thin.getFont().getTypefaceStyle(), "Thin");

    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (juce::Label* label : {(juce::Label*) &panel, (juce::Label*) &light, (juce::Label*) &thin})
        EXPECT_EQ (label->findColour (juce::Label::textColourId).getARGB(), 0x80ffffffu);

    for (juce::Label* label : {(juce::Label*) &panel, (juce::Label*) &regular, (juce::Label*) &bold,
                               (juce::Label*) &light, (juce::Label*) &thin})
    {
        EXPECT_FALSE (label->isEditableOnSingleClick());
        EXPECT_FALSE (label->isEditableOnDoubleClick());
    }

    // A scale of 1 forbids squeezing the text to fit, while 0 leaves the limit to JUCE's default.
    EXPECT_FLOAT_EQ (regular.getMinimumHorizontalScale(), 1.0f);
    EXPECT_FLOAT_EQ (thin.getMinimumHorizontalScale(), 0.0f);

    InspectorToolbarTitle title;
    EXPECT_TRUE (title.isEditableOnSingleClick());
    EXPECT_TRUE (title.isEditableOnDoubleClick());
    EXPECT_EQ (title.findColour (juce::Label::outlineWhenEditingColourId).getARGB(), 0xffffa500u);
}

TEST_F (TextWidgetTest, TextBoxStylesSetTheirColours)
{
    TextBox box;
    EXPECT_TRUE (box.isEditableOnSingleClick());
    EXPECT_FALSE (box.isEditableOnDoubleClick());
    EXPECT_EQ (box.findColour (juce::Label::backgroundColourId).getARGB(), 0x12ffffffu);

    // The styles are applied to the same box one after another, and each sets just some of the
    // colours. The text therefore stays white here and turns black only with the header style.
    box.setLightStyle();
    EXPECT_EQ (box.findColour (juce::Label::backgroundColourId).getARGB(), 0x26000000u);
    EXPECT_EQ (box.findColour (juce::Label::backgroundWhenEditingColourId).getARGB(), 0xffa2a2a2u);
    EXPECT_EQ (box.findColour (juce::Label::textColourId).getARGB(), 0xffffffffu) << "left as it was";

    box.setHeaderStyle();
    EXPECT_EQ (box.findColour (juce::Label::backgroundColourId).getARGB(), 0x00000000u);
    EXPECT_EQ (box.findColour (juce::Label::backgroundWhenEditingColourId).getARGB(), 0xffbfbfbfu);
    EXPECT_EQ (box.findColour (juce::Label::outlineColourId).getARGB(), 0x33000000u);
    EXPECT_EQ (box.findColour (juce::Label::textColourId).getARGB(), 0xff000000u);

    box.setDarkStyle();
    EXPECT_EQ (box.findColour (juce::Label::outlineWhenEditingColourId).getARGB(), 0xffffa500u);
}

TEST_F (TextWidgetTest, ANonEditableTextBoxShowsNoFieldAndReadsAsWellAsAnEditableOne)
{
    // On the panels' grey, in both the dark and the header style: the text stands out at least 4.5:1.
    for (const bool header : {false, true})
    {
        TextBox editable, fixed;
        fixed.setEditable (false, false, false);

        for (auto* box : {&editable, &fixed})
        {
            if (header)
                box->setHeaderStyle();
            box->setText ("MMMMMMMM", juce::dontSendNotification);
            box->setBounds (0, 0, 100, 20);
        }

        const auto behind = header ? juce::Colour (0xffbfbfbf) : juce::Colour (0xff454545);
        // Lays the rendered box over the panel's grey, because its see-through background makes
        // the contrast depend on what lies behind it.
        const auto picture = [&] (TextBox& box)
        {
            auto image = zarvin::test::renderWith (100, 20, [&] (juce::Graphics& g) { g.fillAll (behind); });
            juce::Graphics g (image);
            g.drawImageAt (zarvin::test::render (box), 0, 0);
            return image;
        };

        const auto fixedImage = picture (fixed);
        EXPECT_GE (zarvin::test::textContrastIn (fixedImage, {2, 0, 96, 20}), 4.5) << header;
        EXPECT_GE (zarvin::test::textContrastIn (picture (editable), {2, 0, 96, 20}), 4.5) << header;
        // No field: the panel shows around the text, where an editable box draws its field.
        EXPECT_EQ (fixedImage.getPixelAt (1, 1), behind) << header;
    }
}

/** A number box that records its refusal messages instead of showing them. */
template <typename Box>
class Recording : public Box
{
public:
    // Feeds text in as if it had been typed, without opening an editor. The this-> is required
    // because the base class depends on the template parameter.
    void enter (const juce::String& text) { this->textEntered (text); }
    juce::StringArray messages;

protected:
    void showMessage (const juce::String& text) override { messages.add (text); }
};

using RecordingIntegerBox = Recording<IntegerNumberBox>;
using RecordingFloatBox = Recording<FloatNumberBox>;

// One entry and its outcome: the value held afterwards and the message expected, where an empty
// message means that none was shown.
struct IntegerCase
{
    const char* entered;
    int stored;
    const char* message;
};

TEST_F (TextWidgetTest, IntegerBoxAcceptsOnlyWholeNumbersInRange)
{
    // Text that is not a whole number falls back to 5 silently, while a number outside 1 to 16
    // falls back with a message. Leading zeros are decimal, so "016" is 16, and 9999999999, too
    // large for a 32-bit int, must count as out of range rather than wrap round.
    const IntegerCase cases[] = {
        {"0", 5, "Values must be between 1 and 16"},
        {"016", 16, ""},
        {"007", 7, ""},
        {"-", 5, ""},
        {"", 5, ""},
        {"1a", 5, ""},
        {"2-", 5, ""},
        {"17", 5, "Values must be between 1 and 16"},
        {"9999999999", 5, "Values must be between 1 and 16"},
        {"16", 16, ""},
    };

    for (const auto& c : cases)
    {
        RecordingIntegerBox box;
        box.setRange (1, 16, {});
        box.value = 5;
        box.enter (c.entered);
        EXPECT_EQ ((int) box.value.getValue(), c.stored) << c.entered;
        // Checked without pumping, so the label has to be rewritten during the entry itself. This
        // is also what turns "007" into "7".
        EXPECT_EQ (box.label.getText(), juce::String (c.stored)) << c.entered;
        EXPECT_EQ (box.messages.joinIntoString ("|"), c.message) << c.entered;
    }
}

TEST_F (TextWidgetTest, IntegerBoxUsesItsOwnRangeMessage)
{
    RecordingIntegerBox box;
    box.setRange (1, 16, "MIDI channels are 1 to 16");
    box.enter ("0");
    EXPECT_EQ (box.messages, juce::StringArray ("MIDI channels are 1 to 16"));
}

TEST_F (TextWidgetTest, NumberBoxShowsValueChangesWithoutNotifying)
{
    IntegerNumberBox box;
    juce::Value model (juce::var (42));
    box.value.referTo (model);
    // Value changes reach their listeners through the message loop, so the label follows a little
    // later.
    EXPECT_TRUE (zarvin::test::pumpUntil ([&] { return box.label.getText() == "42"; }, 2000));

    model = 7;
    EXPECT_TRUE (zarvin::test::pumpUntil ([&] { return box.label.getText() == "7"; }, 2000));
}

struct FloatCase
{
    const char* entered;
    double stored;
    const char* shown;
    bool refused;
};

TEST_F (TextWidgetTest, FloatBoxReadsTheNumberAndShowsTwoDecimals)
{
    // Parsing skips leading spaces and plus signs and stops at the first character that does not
    // fit, so "1,5" gives 1. "abc" gives 0, which lies within 0 to 10 and is accepted. Empty text
    // keeps 3 without a message, -2 and 10.5 are refused with one, and the upper bound 10 itself
    // is allowed.
    const FloatCase cases[] = {
        {"+ 2.5", 2.5, "2.50", false},  {"1,5", 1.0, "1.00", false},  {"", 3.0, "3.00", false},
        {"abc", 0.0, "0.00", false},    {"-2", 3.0, "3.00", true},    {"10.5", 3.0, "3.00", true},
        {"  ++ 4", 4.0, "4.00", false}, {"10", 10.0, "10.00", false},
    };

    for (const auto& c : cases)
    {
        RecordingFloatBox box;
        box.setRange (0.0f, 10.0f, {});
        box.setValue (3.0f);
        box.enter (c.entered);
        EXPECT_DOUBLE_EQ ((double) box.value.getValue(), c.stored) << c.entered;
        EXPECT_EQ (box.label.getText(), c.shown) << c.entered;
        EXPECT_EQ (box.messages.size(), c.refused ? 1 : 0) << c.entered;
    }
}

TEST_F (TextWidgetTest, FloatRangeMessageNamesTheBounds)
{
    RecordingFloatBox box;
    box.setRange (0.5f, 2.0f, {});
    box.enter ("3");
    ASSERT_EQ (box.messages.size(), 1);
    // The upper bound goes through juce::String's own float conversion, so the test does not fix
    // how a whole number is written.
    EXPECT_EQ (box.messages[0], "Values must be between 0.5 and " + juce::String (2.0f));
}

TEST_F (TextWidgetTest, CallOutLabelIsSizedToItsText)
{
    const auto label = createCallOutMessageLabel ("Must be a valid IP address");
    // Cut to whole pixels before the factor of 1.2 is applied, and the product is cut again. A
    // text 141.7 px wide would give 141, then 169.2, then 169.
    const auto textWidth = (int) juce::Font (12.0f).getStringWidthFloat ("Must be a valid IP address");
    EXPECT_EQ (label->getWidth(), (int) ((float) textWidth * 1.2f));
    EXPECT_EQ (label->getHeight(), 20);
    EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colours::white);
}

template <typename L>
class RecordingAddressLabel : public IPAddressLabel<L>
{
public:
    juce::StringArray messages;

protected:
    void showMessage (const juce::String& text) override { messages.add (text); }
};

TEST_F (TextWidgetTest, AddressLabelRefusesMalformedAddresses)
{
    RecordingAddressLabel<TextBox> box;
    juce::Value model ("127.0.0.1");
    box.value.referTo (model);
    // Waits for the bound address to arrive, since it is the text that a refused entry must return
    // to.
    ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return box.label.getText() == "127.0.0.1"; }, 2000));
    EXPECT_TRUE (box.label.isEditableOnSingleClick());

    // Three groups are too few. The synchronous notification completes the refusal before the
    // checks, and the model never sees the bad text.
    box.label.setText ("10.0.0", juce::sendNotificationSync);
    EXPECT_EQ (box.label.getText(), "127.0.0.1");
    EXPECT_EQ (model.toString(), "127.0.0.1");
    EXPECT_EQ (box.messages, juce::StringArray ("Must be a valid IP address"));

    box.label.setText ("10.0.0.2", juce::sendNotificationSync);
    EXPECT_EQ (model.toString(), "10.0.0.2");
    // An accepted address becomes the new text to fall back on.
    EXPECT_EQ (box.lastValidText, "10.0.0.2");

    RecordingAddressLabel<RegularLabel> plain;
    // RegularLabel is not editable by itself, so the address label has to switch editing on.
    EXPECT_TRUE (plain.label.isEditableOnSingleClick());
}
} // namespace

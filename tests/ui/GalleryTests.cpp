// Renders every widget in its states, every icon, the standard controls and an inspector page
// into PNG files, for people to look at the look and feel.

#include "UiTestSupport.h"
#include "core/HelpText.h"
#include "ui/BatteryMeterComponent.h"
#include "ui/ColourPalette.h"
#include "ui/ConnectionStateButton.h"
#include "ui/DeleteComponent.h"
#include "ui/DrumHitPanelComponent.h"
#include "ui/IPAddressLabel.h"
#include "ui/IconButton.h"
#include "ui/IconComponent.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/LedButton.h"
#include "ui/MidiOutputComboBox.h"
#include "ui/NumberBox.h"
#include "ui/OrientationPanelComponent.h"
#include "ui/PropertiesContainerComponent.h"
#include "ui/RotaryDial.h"
#include "ui/TextBox.h"
#include "ui/ZarvinComboBox.h"
#include "ui/ZarvinTextButton.h"

#include "outputs/MidiOutputManager.h"

#include <gtest/gtest.h>

namespace
{
using LF = ZarvinLookAndFeel;

// ZARVIN_GALLERY_DIR is set by the build. The folder is created on first use, and an existing one
// is left as it is.
juce::File galleryFolder()
{
    auto folder = juce::File (ZARVIN_GALLERY_DIR);
    folder.createDirectory();
    return folder;
}

// Returns void because the ASSERT macros need that. A failed one leaves only this function: the
// calling test is marked as failed but runs on.
void writePng (const juce::Image& image, const juce::String& name)
{
    auto file = galleryFolder().getChildFile (name);
    // FileOutputStream appends to an existing file, so without the delete a second run would put
    // the new picture behind the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

/** How many pixels of an area have exactly this colour. */
int pixelsOf (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    // Only exact matches count, so the blended pixels along smooth edges are left out. The area
    // has to lie inside the image, since the pixel access does not clip.
    int count = 0;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    // getBottom and getRight lie one past the last pixel: an area at x 10 with width 100 covers
    // columns 10 to 109.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += pixels.getPixelColour (x, y) == colour ? 1 : 0;

    return count;
}

/** How many pixels two areas of the same size in one image differ in. */
int differingPixels (const juce::Image& image, juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    // The loops run over the size of the first area and read the second at the same offsets, so a
    // smaller second area would be read past its edge.
    jassert (a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight());
    int count = 0;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count +=
                pixels.getPixelColour (a.getX() + x, a.getY() + y) != pixels.getPixelColour (b.getX() + x, b.getY() + y)
                    ? 1
                    : 0;

    return count;
}

/** A page of the gallery: widgets in captioned rows on the panel background. */
class GalleryPage : public juce::Component
{
public:
    // The height is only a start: row and add enlarge the page as content arrives, while the width
    // stays fixed.
    explicit GalleryPage (int width) { setSize (width, 10); }

    /** Starts a new row with a caption. */
    void row (const juce::String& caption, int height)
    {
        // nextRowY moves to 12 px below the new row: the first row with height 20 gets y = 10 and
        // nextRowY = 42. Widgets start at x = 150, right of the caption column, which ends at 10 +
        // 135 = 145.
        y = nextRowY;
        x = 150;
        nextRowY = y + height + 12;
        auto* label = own (std::make_unique<PanelLabel>());
        label->setText (caption, juce::dontSendNotification);
        // At most 20 px high, so in a tall row the caption stays level with the top of the
        // widgets.
        label->setBounds (10, y, 135, juce::jmin (height, 20));
        setSize (getWidth(), nextRowY);
    }

    /** Adds a widget to the current row, with a small caption under it when given. */
    template <typename C>
    C& add (std::unique_ptr<C> component, int width, int height, const juce::String& caption = {})
    {
        // The page takes ownership, and the returned reference stays valid as long as the page
        // lives. That lets callers configure the widget after adding it.
        auto* c = own (std::move (component));
        c->setBounds (x, y, width, height);

        if (caption.isNotEmpty())
        {
            auto* label = own (std::make_unique<ThinLabel>());
            label->setText (caption, juce::dontSendNotification);
            // Narrow widgets still get a caption 60 px wide; the step to the next widget below
            // allows for it.
            label->setBounds (x, y + height, juce::jmax (width, 60), 14);
            // The caption needs 20 px under the widget, so the next row may have to move down. For
            // a widget 20 px high at y = 10 that gives max (42, 50) = 50. Taking the larger value
            // keeps the room an earlier, taller widget asked for.
            nextRowY = juce::jmax (nextRowY, y + height + 20);
            setSize (getWidth(), nextRowY);
        }

        // A captioned widget 24 px wide moves x by 60 + 12 = 72, one without a caption by 24 + 12
        // = 36.
        x += juce::jmax (width, caption.isNotEmpty() ? 60 : 0) + 12;
        return *c;
    }

    void paint (juce::Graphics& g) override { g.fillAll (findColour (LF::grey1ColourId)); }

private:
    template <typename C>
    C* own (std::unique_ptr<C> component)
    {
        // Taken before the move, which leaves component empty. addAndMakeVisible does not take
        // ownership, so the pointer has to go into owned as well.
        auto* raw = component.get();
        addAndMakeVisible (*raw);
        owned.emplace_back (std::move (component));
        return raw;
    }

    // Destroyed before the Component base of the page, so each child can still remove itself from
    // its parent.
    std::vector<std::unique_ptr<juce::Component>> owned;
    // x and y are the top left corner of the next widget in the current row. nextRowY is where the
    // following row starts, below the lowest widget or caption so far; its first value is the top
    // margin.
    int x = 0, y = 0, nextRowY = 10;
};

/** A light panel with a light-style combo box on it. */
struct LightBackdrop : juce::Component
{
    LightBackdrop()
    {
        combo.setLightStyle();
        addAndMakeVisible (combo);
    }

    // The 160 by 32 px used in the gallery leave 140 by 24 for the box, the size of the dark one
    // beside it, with a margin of the light panel around it.
    void resized() override { combo.setBounds (getLocalBounds().reduced (10, 4)); }
    void paint (juce::Graphics& g) override { g.fillAll (findColour (LF::grey6ColourId)); }

    ZarvinComboBox combo;
};

class GalleryTest : public ::testing::Test
{
protected:
    // The look and feel in scoped is already in place, since members are built before SetUp.
    // Clearing the cache makes fonts look up their typeface again under it instead of reusing one
    // found earlier.
    void SetUp() override { juce::Typeface::clearTypefaceCache(); }
    // The manager is a singleton that outlives single tests, so it is deleted once, after the last
    // test of the suite.
    static void TearDownTestSuite() { MidiOutputManager::deleteInstance(); }

    // Built anew for each test and destroyed after it, so the look and feel is in place for the
    // whole test body.
    zarvin::test::ScopedZarvinLookAndFeel scoped;
};

TEST_F (GalleryTest, TextIsDrawnInTheEmbeddedRoboto)
{
    // Takes in JUCE's plain, bold and italic default fonts next to the look and feel's own,
    // because ordinary JUCE controls ask for those. The style in the message tells which one
    // failed.
    for (const auto& font : {juce::Font (12.0f), LF::getStrongFont(), LF::getThinFont(), LF::getLightFont(),
                             juce::Font (12.0f, juce::Font::bold), juce::Font (12.0f, juce::Font::italic)})
        EXPECT_EQ (font.getTypefacePtr()->getName(), "Roboto") << font.getTypefaceStyle();
}

TEST_F (GalleryTest, Icons)
{
    constexpr int cell = 72, columns = 12;
    // Rounds up, so that a last row that is only partly filled still counts: 25 icons would need
    // (25 + 11) / 12 = 3 rows. The image is twice that high, as each icon is drawn once in black
    // and once in white.
    const auto rows = (Icons::numIcons + columns - 1) / columns;
    juce::Image image (juce::Image::ARGB, columns * cell, rows * cell * 2, true);
    juce::Graphics g (image);
    g.fillAll (scoped.lookAndFeel.findColour (LF::grey1ColourId));

    // The part of a cell an icon may fill, shared by the drawing and the ink check. Icon 13 in the
    // first half lies in column 1, row 1, so its cell starts at (72, 72); the second half starts
    // rows cells further down. The insets leave 44 by 46 px and keep a strip at the bottom free
    // for the number.
    const auto drawingArea = [&] (int half, int i)
    {
        const juce::Rectangle<int> area ((i % columns) * cell, (half * rows + i / columns) * cell, cell, cell);
        return area.reduced (14, 8).withTrimmedBottom (10);
    };

    for (int half = 0; half < 2; ++half)
        for (int i = 0; i < Icons::numIcons; ++i)
        {
            const juce::Rectangle<int> area ((i % columns) * cell, (half * rows + i / columns) * cell, cell, cell);
            // The first half sets black icons on light grey, the second white icons on dark grey.
            g.setColour (juce::Colour (half == 0 ? 0xffbfbfbf : 0xff595959));
            g.fillRect (area.reduced (2));
            g.setColour (half == 0 ? juce::Colours::black : juce::Colours::white);
            const auto& icon = Icons::get (i);

            // An empty path has no extent to scale, so its cell shows only the number.
            if (!icon.isEmpty())
                g.fillPath (icon, icon.getTransformToScaleToFit (drawingArea (half, i).toFloat(), true));

            g.setFont (LF::getStrongFont());
            // The numbers are grey in both halves, so they can never count as black or white ink.
            g.setColour (half == 0 ? juce::Colour (0xff454545) : juce::Colour (0xffbfbfbf));
            g.drawText (juce::String (i), area.reduced (4, 3), juce::Justification::bottomLeft);
        }

    // Written before the checks, so the picture is there to look at when one of them fails.
    writePng (image, "icons.png");

    // Every drawing shows in its cell in ink of its own; the two empty entries leave theirs blank.
    for (int i = 0; i < Icons::numIcons; ++i)
    {
        // Counts only pure black and pure white, which just the icons use. More than 20 such
        // pixels are asked for in each half, so an icon that is lost on one background fails even
        // if it shows on the other.
        const auto ink = pixelsOf (image, drawingArea (0, i), juce::Colours::black);
        const auto lightInk = pixelsOf (image, drawingArea (1, i), juce::Colours::white);

        if (Icons::get (i).isEmpty())
            EXPECT_EQ (ink + lightInk, 0) << i;
        else
            EXPECT_TRUE (ink > 20 && lightInk > 20) << i << ": " << ink << ", " << lightInk;
    }
}

TEST_F (GalleryTest, Widgets)
{
    GalleryPage page (980);

    page.row ("Labels", 20);
    // The empty braces give NotificationType its zero value, dontSendNotification, so filling in
    // the text triggers no listeners.
    page.add (std::make_unique<PanelLabel>(), 110, 20, "PanelLabel").setText ("Panel label", {});
    page.add (std::make_unique<RegularLabel>(), 110, 20, "RegularLabel").setText ("Regular label", {});
    page.add (std::make_unique<BoldLabel>(), 110, 20, "BoldLabel").setText ("Bold label", {});
    page.add (std::make_unique<LightLabel>(), 110, 20, "LightLabel").setText ("Light label", {});
    page.add (std::make_unique<ThinLabel>(), 110, 20, "ThinLabel").setText ("Thin label", {});
    page.add (std::make_unique<InspectorToolbarTitle>(), 130, 20, "InspectorToolbarTitle")
        .setText ("Toolbar title", {});

    page.row ("Text boxes", 22);
    page.add (std::make_unique<TextBox>(), 130, 22, "dark").setText ("Dark text box", {});
    auto& light = page.add (std::make_unique<TextBox>(), 130, 22, "light");
    light.setLightStyle();
    light.setText ("Light text box", {});
    auto& header = page.add (std::make_unique<TextBox>(), 130, 22, "header");
    header.setHeaderStyle();
    header.setText ("Header text box", {});
    auto& fixed = page.add (std::make_unique<TextBox>(), 130, 22, "not editable");
    fixed.setEditable (false);
    fixed.setText ("Fixed text box", {});
    auto& editing = page.add (std::make_unique<TextBox>(), 130, 22, "editing");
    editing.setText ("Being edited", {});
    // Opens the text editor inside the box, so that the picture shows the look during editing.
    editing.showEditor();

    page.row ("Number boxes", 22);
    page.add (std::make_unique<IntegerNumberBox>(), 60, 22, "integer").value = 16;
    page.add (std::make_unique<FloatNumberBox>(), 60, 22, "float").setValue (2.5f);
    page.add (std::make_unique<IPAddressLabel<TextBox>>(), 130, 22, "IP address").label.setText ("127.0.0.1", {});
    page.add (std::make_unique<IPAddressLabel<RegularLabel>>(), 130, 22, "IP (regular)")
        .label.setText ("192.168.1.20", {});

    page.row ("Icon buttons", 30);
    auto& plain = page.add (std::make_unique<IconButton>(), 30, 30, "plain");
    plain.setIcon (Icons::get (Icons::add), 5);
    plain.setIconColour (juce::Colours::white);
    auto& toggled = page.add (std::make_unique<IconButton>(), 30, 30, "toggled");
    toggled.setIcon (Icons::get (Icons::sceneNotes), 5);
    toggled.setToggleState (true, juce::dontSendNotification);
    auto& transparent = page.add (std::make_unique<IconButton>(), 30, 30, "transparent");
    transparent.setIcon (Icons::get (Icons::setForwards), 2);
    transparent.setTransparentBackground (true);
    transparent.setIconColour (juce::Colours::white);
    // The off and on versions are kept by reference, because the checks at the end compare them in
    // the finished picture.
    auto& muteOff = page.add (std::make_unique<MuteButton>(), 30, 30, "mute off");
    auto& muteOn = page.add (std::make_unique<MuteButton>(), 30, 30, "mute on");
    muteOn.setToggleState (true, juce::dontSendNotification);
    auto& soloOff = page.add (std::make_unique<SoloButton>(), 30, 30, "solo off");
    auto& soloOn = page.add (std::make_unique<SoloButton>(), 30, 30, "solo on");
    soloOn.setToggleState (true, juce::dontSendNotification);
    auto& icon = page.add (std::make_unique<IconComponent>(), 30, 30, "IconComponent");
    icon.setIcon (Icons::get (Icons::phone));
    icon.setColour (scoped.lookAndFeel.findColour (LF::tealColourId));
    page.add (std::make_unique<DeleteComponent>(), 30, 30, "DeleteComponent");

    page.row ("Text buttons", 24);
    auto& off = page.add (std::make_unique<ZarvinTextButton>(), 90, 24, "off");
    off.setButtonText ("Calibrate");
    auto& on = page.add (std::make_unique<ZarvinTextButton>(), 90, 24, "on");
    on.setButtonText ("Calibrate");
    on.setToggleState (true, juce::dontSendNotification);
    page.add (std::make_unique<juce::TextButton>(), 90, 24, "framework").setButtonText ("Transpose");
    auto& disabled = page.add (std::make_unique<ZarvinTextButton>(), 90, 24, "disabled");
    disabled.setButtonText ("Disabled");
    disabled.setEnabled (false);
    auto& led = page.add (std::make_unique<LedButton>(), 24, 24, "LED");
    led.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff26fb03));

    page.row ("Connection", 36);
    const std::pair<int, float> states[] = {{0, 0.0f}, {1, 0.2f}, {1, 0.6f}, {1, 1.0f},
                                            {2, 0.0f}, {2, 0.5f}, {3, 0.0f}, {4, 0.0f}};
    for (const auto& [state, quality] : states)
    {
        // Only states 1 and 2 have their quality in the caption, as in "state 1 q0.2"; the others
        // are listed with quality 0.
        auto& button = page.add (std::make_unique<ConnectionStateButton>(), 36, 36,
                                 "state " + juce::String (state) +
                                     (state == 1 || state == 2 ? " q" + juce::String (quality, 1) : juce::String()));
        button.getConnectionStateValue() = state;
        button.setConnectionQuality (quality);
    }
    auto& flashing = page.add (std::make_unique<ConnectionStateButton>(), 36, 36, "flash");
    flashing.getConnectionStateValue() = 1;
    flashing.setConnectionQuality (0.8f);
    // The page is rendered without running the message loop first, so the picture catches the
    // outline in its first phase.
    flashing.flash();

    page.row ("Battery", 20);
    // Plain pointers for the checks below; the page owns the meters and keeps them alive until the
    // test ends.
    std::vector<juce::Component*> batteries;
    for (auto level : {0.0f, 0.3f, 0.7f, 1.0f})
    {
        auto& battery =
            page.add (std::make_unique<BatteryMeterComponent>(), 44, 20, juce::String (level * 100.0f, 0) + "%");
        battery.setLevel (level);
        batteries.push_back (&battery);
    }
    auto& charging = page.add (std::make_unique<BatteryMeterComponent>(), 44, 20, "charging");
    charging.setLevel (0.5f);
    charging.setCharging (true);
    auto& big = page.add (std::make_unique<BatteryMeterComponent>(), 88, 40, "large");
    big.setLevel (0.85f);
    big.setCharging (true);

    page.row ("Dials", 76);
    for (auto size : {20, 30, 60})
    {
        // The dial needs 16 px more height for the text box under it, and at least 44 px of width
        // for the box's 40. The smallest one is therefore 44 by 36 px.
        auto& dial =
            page.add (std::make_unique<RotaryDial>(), juce::jmax (size, 44), size + 16, juce::String (size) + " px");
        // The range comes first, as a slider limits its value to the current range: JUCE's default
        // of 0 to 10 would cut 90 down to 10.
        dial.setRange (0.0, 127.0, 1.0);
        dial.setValue (90.0);
    }
    auto& disabledDial = page.add (std::make_unique<RotaryDial>(), 44, 36, "disabled");
    disabledDial.setRange (0.0, 127.0, 1.0);
    disabledDial.setValue (40.0);
    disabledDial.setEnabled (false);

    page.row ("Combo boxes", 32);
    auto& dark = page.add (std::make_unique<ZarvinComboBox>(), 140, 24, "dark");
    // Item ids start at 1, because a combo box uses 0 for nothing selected.
    dark.addItemList ({"Zarvin", "Synth"}, 1);
    dark.setSelectedId (1);
    auto& backdrop = page.add (std::make_unique<LightBackdrop>(), 160, 32, "light, on a light panel");
    backdrop.combo.addItem ("Channel 1", 1);
    backdrop.combo.setSelectedId (1);
    auto& disabledCombo = page.add (std::make_unique<ZarvinComboBox>(), 140, 24, "disabled");
    disabledCombo.addItem ("Nothing", 1);
    disabledCombo.setSelectedId (1);
    disabledCombo.setEnabled (false);

    page.row ("MIDI outputs", 24);
    // One value names the virtual port, the other an output that is not expected to be there, so
    // both looks of the box appear side by side.
    juce::Value virtualPort (juce::var ("Zarvin")), unplugged (juce::var ("Unplugged Synth"));
    page.add (std::make_unique<MidiOutputComboBox>(), 140, 24, "virtual port").bindValue (virtualPort);
    page.add (std::make_unique<MidiOutputComboBox>(), 140, 24, "missing output").bindValue (unplugged);

    page.row ("Colour palette", 96);
    // Has no caption, so the height given to the row already covers it.
    page.add (std::make_unique<ColourPalette>(), 150, 96);

    page.resized();
    // The widgets got their bounds in add, before the texts, styles and icons that were set
    // afterwards. Laying them out again brings their contents in line with those settings.
    for (auto* child : page.getChildren())
        child->resized();

    // The widgets are direct children of the page, so their bounds in the parent are also their
    // places in this picture, which the checks below rely on.
    const auto image = zarvin::test::render (page);
    writePng (image, "widgets.png");

    // A person tells each state from the other at a glance.
    const std::pair<juce::Component*, juce::Component*> pairs[] = {
        {&muteOff, &muteOn}, {&soloOff, &soloOn}, {&off, &on}, {batteries.front(), batteries.back()}};

    // Both widgets of a pair have the same size, as differingPixels requires. More than 40 changed
    // pixels are asked for, so a few stray edge pixels are not enough.
    for (const auto& [first, second] : pairs)
        EXPECT_GT (differingPixels (image, first->getBoundsInParent(), second->getBoundsInParent()), 40)
            << first->getBoundsInParent().toString();

    // A level fills more of the meter the higher it is.
    const auto fill = [&] (juce::Component* battery)
    { return pixelsOf (image, battery->getBoundsInParent(), page.findColour (LF::grey1ColourId)); };
    // fill counts the pixels still in the background colour, not those of the bar. The empty meter
    // at the front therefore has to give the larger number and the full one at the back the
    // smaller.
    EXPECT_GT (fill (batteries.front()), fill (batteries.back()));
}

TEST_F (GalleryTest, StandardControls)
{
    // The draw methods are called directly with chosen flags, so hovered and pressed looks need no
    // window or mouse. The controls made here only supply texts, colours and properties to them.
    auto& lf = scoped.lookAndFeel;
    juce::Image image (juce::Image::ARGB, 760, 380, true);
    juce::Graphics g (image);
    g.fillAll (lf.findColour (LF::grey1ColourId));

    // Each control paints into its own clipped area, as it would inside its component.
    const auto at = [&g] (int x, int y, int w, int h, auto&& paint)
    {
        // Restores origin and clip when the lambda ends; otherwise the offsets of successive calls
        // would add up and the clip would keep shrinking.
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (x, y);
        g.reduceClipRegion (0, 0, w, h);
        paint();
    };

    juce::TextButton button ("Pressed");
    button.setSize (100, 24);
    // The last two flags are mouse over and pressed. The same button is drawn at rest, pressed and
    // hovered, left to right, always with the caption "Pressed".
    at (10, 10, 100, 24,
        [&]
        {
            lf.drawButtonBackground (g, button, lf.findColour (juce::TextButton::buttonColourId), false, false);
            lf.drawButtonText (g, button, false, false);
        });
    at (120, 10, 100, 24,
        [&]
        {
            lf.drawButtonBackground (g, button, lf.findColour (juce::TextButton::buttonColourId), false, true);
            lf.drawButtonText (g, button, false, true);
        });
    at (230, 10, 100, 24,
        [&]
        {
            lf.drawButtonBackground (g, button, lf.findColour (juce::TextButton::buttonColourId), true, false);
            lf.drawButtonText (g, button, true, false);
        });

    ZarvinComboBox combo;
    combo.setSize (140, 24);
    // The arrow button's area starts at 116 and is 24 px wide, so it ends flush with the box at
    // 140. The flag before it draws the box as held down.
    at (350, 10, 140, 24, [&] { lf.drawComboBox (g, 140, 24, true, 116, 0, 24, 24, combo); });

    juce::ScrollBar vertical (true), horizontal (false);
    vertical.setSize (12, 120);
    // The numbers after the orientation are the thumb's start and length: here it covers 20 to 70
    // of the 120 px. The second bar has its thumb at 40 to 90 and is drawn as under the mouse.
    at (10, 50, 12, 120, [&] { lf.drawScrollbar (g, vertical, 0, 0, 12, 120, true, 20, 50, false, false); });
    at (30, 50, 12, 120, [&] { lf.drawScrollbar (g, vertical, 0, 0, 12, 120, true, 40, 50, true, false); });
    horizontal.setSize (120, 12);
    at (50, 50, 120, 12, [&] { lf.drawScrollbar (g, horizontal, 0, 0, 120, 12, false, 10, 60, false, false); });

    // The bar keeps a reference to this variable, so it has to be declared first and outlive the
    // bar.
    double progress = 0.4;
    juce::ProgressBar bar (progress);
    bar.setColour (juce::ProgressBar::backgroundColourId, lf.findColour (LF::grey3ColourId));
    bar.setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xffffa500));
    at (50, 80, 200, 20, [&] { lf.drawProgressBar (g, bar, 200, 20, 0.4, "40%"); });
    // JUCE takes a progress outside 0 to 1 as unknown, so -1 asks for the look of a task without a
    // measurable end.
    at (50, 110, 200, 20, [&] { lf.drawProgressBar (g, bar, 200, 20, -1.0, "Waiting"); });

    at (270, 50, 160, 80, [&] { lf.drawPopupMenuBackground (g, 160, 80); });
    // A second pass over the same area: the text has to follow the background, which would cover
    // it otherwise.
    at (270, 50, 160, 80,
        [&]
        {
            g.setColour (juce::Colours::black);
            g.setFont (lf.getPopupMenuFont());
            g.drawText ("Popup menu item", 10, 8, 140, 20, juce::Justification::centredLeft);
        });

    at (450, 50, 290, 110, [&] { lf.drawTooltip (g, HelpText::getText (20), 290, 110); });

    juce::TableHeaderComponent header;
    header.addColumn ("Name", 1, 120);
    header.addColumn ("Sorted", 2, 120);
    header.setSortColumnId (2, true);
    header.setSize (240, 24);
    // The background spans both columns and comes first; the two columns of 120 px are then drawn
    // on top of it, the second at 10 + 120 = 130.
    at (10, 190, 240, 24, [&] { lf.drawTableHeaderBackground (g, header); });
    at (10, 190, 120, 24, [&] { lf.drawTableHeaderColumn (g, header, "Name", 1, 120, 24, false, false, 0); });
    at (130, 190, 120, 24,
        [&]
        {
            // The column's look comes from the flags passed here: under the mouse, not pressed,
            // sorted forwards.
            lf.drawTableHeaderColumn (g, header, "Sorted column (hover)", 2, 120, 24, true, false,
                                      juce::TableHeaderComponent::sortedForwards);
        });

    at (10, 230, 300, 22, [&] { lf.drawPropertyPanelSectionHeader (g, "Section", true, 300, 22); });
    juce::BooleanPropertyComponent property (juce::Value (juce::var (true)), "Property", "On");
    property.setSize (300, 25);
    at (10, 256, 300, 25,
        [&]
        {
            lf.drawPropertyComponentBackground (g, 300, 25, property);
            lf.drawPropertyComponentLabel (g, 300, 25, property);
        });

    juce::ConcertinaPanel concertina;
    juce::Component panelContent;
    panelContent.setName ("Concertina header");
    at (330, 230, 300, 24,
        [&] {
            // The two flags are mouse over and pressed, so this is the header at rest and the next
            // one is the same header under the mouse.
            lf.drawConcertinaPanelHeader (g, {0, 0, 300, 24}, false, false, concertina, panelContent);
        });
    at (330, 260, 300, 24,
        [&] {
            lf.drawConcertinaPanelHeader (g, {0, 0, 300, 24}, true, false, concertina, panelContent);
        });
    // The flags say that the bar is not vertical, is under the mouse and is not being dragged.
    at (330, 300, 300, 6, [&] { lf.drawStretchableLayoutResizerBar (g, 300, 6, false, true, false); });

    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setSize (200, 20);
    slider.setValue (0.5);
    // The thumb's position is given in pixels, 100 within a track from 0 to 200, so it sits in the
    // middle whatever the slider's value is.
    at (10, 320, 200, 20,
        [&] { lf.drawLinearSlider (g, 0, 0, 200, 20, 100.0f, 0.0f, 200.0f, juce::Slider::LinearHorizontal, slider); });

    writePng (image, "standard-controls.png");

    // The pressed button looks pressed, and the slider drew its track and thumb.
    EXPECT_GT (differingPixels (image, {10, 10, 100, 24}, {120, 10, 100, 24}), 40);
    // The area has 200 * 20 = 4000 pixels, so more than 200 of them must differ from the
    // background. A slider that drew nothing would leave the full 4000.
    EXPECT_LT (pixelsOf (image, {10, 320, 200, 20}, lf.findColour (LF::grey1ColourId)), 200 * 20 - 200);
}

// An inspector page filled with fixed example values, so that its picture shows the header, the
// mute and solo buttons and the orientation and drum hit panels in use.
class ExamplePage : public InspectorComponent
{
public:
    ExamplePage()
    {
        setIcon (Icons::get (Icons::ngimuGlove));
        setNameValue (name, "Click to edit the name");
        showMuteButton (mute);
        showSoloButton (solo);
        auto orientation = addOrientationPanel (true);
        orientation->setYaw (0.3f);
        orientation->setPitch (0.7f);
        orientation->setRoll (0.65f);
        orientation->setDirection (2);
        auto drumHits = addDrumHitPanel();
        drumHits->showHit0();
        drumHits->showHit1();
        auto levels = addDrumHitPanel();
        // Calls the timer's callback by hand, so the panel's state does not depend on how much
        // time passes before the picture is taken.
        levels->timerCallback (0);
        auto macro = addPanel<DrumHitPanelComponent> (false, false, true, true);
        macro->showHit2();
        // Five ticks by hand after the hit show the panel part of the way on from it, without
        // waiting and alike in each run.
        for (int i = 0; i < 5; ++i)
            macro->timerCallback (2);
        headerButton.setButtonText ("Health Check");
        LF::setLightButtonColour (headerButton);
        // Set after setLightButtonColour, so that the caption is black on the light face; the test
        // looks for those dark pixels.
        headerButton.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
        addAndMakeVisible (headerButton);
    }

    void resizeHeader (juce::Rectangle<int> area) override
    {
        // Takes the left 110 px of the header and leaves 1 px free above and below. The area is a
        // by-value copy, so cutting it here does not affect the caller.
        headerButton.setBounds (area.removeFromLeft (110).reduced (0, 1));
    }

    // Members rather than locals of the constructor, so the page can read and change them for as
    // long as it lives.
    juce::Value name{juce::var ("Left Glove")}, mute{juce::var (true)}, solo{juce::var (false)};
    ZarvinTextButton headerButton;
};

class ExampleItem : public Inspectable
{
public:
    InspectorComponent* createInspector() override { return new ExamplePage(); }
};

TEST_F (GalleryTest, InspectorPage)
{
    // The container is a shared singleton and outlives this test, while item is a local. The
    // inspector is therefore cleared at the end, before item goes out of scope.
    auto* container = InspectorContainerComponent::getInstance();
    container->setSize (760, 300);
    ExampleItem item;
    container->showInspectorFor (&item);
    const auto image = zarvin::test::render (*container);
    writePng (image, "inspector.png");

    // The header button's dark caption is drawn on its light face.
    juce::TextButton* button = nullptr;
    // The page is made inside the container, so the test finds the button by its caption, going
    // through the children at any depth. It is a std::function because a lambda needs a named
    // variable to call itself.
    std::function<void (juce::Component&)> find = [&] (juce::Component& c)
    {
        if (auto* b = dynamic_cast<juce::TextButton*> (&c); b != nullptr && b->getButtonText() == "Health Check")
            button = b;
        for (auto* child : c.getChildren())
            find (*child);
    };
    find (*container);
    // An ASSERT, as the lines below dereference the pointer.
    ASSERT_NE (button, nullptr);
    // Converts the button's own bounds into the container's coordinates, which are those of the
    // picture, however deep the button is nested.
    const auto area = container->getLocalArea (button, button->getLocalBounds());
    int dark = 0;
    // Counts by brightness instead of exact colour, so the smoothed edges of the letters count as
    // well. The light face stays above the limit, so a caption drawn in a light colour would not
    // reach the 30 pixels asked for.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            dark += image.getPixelAt (x, y).getPerceivedBrightness() < 0.4f ? 1 : 0;
    EXPECT_GT (dark, 30);
    container->clearInspector();
}
} // namespace

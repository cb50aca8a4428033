/*
 * Shows how the wizard ended, with one flag, success, deciding between two looks. setResult stores
 * the outcome, writes the texts and then calls resized, which lays out either picture, title,
 * instructions and button, or just the title and button in the middle. The button consults the
 * same flag to close the dialog or go back to the first page.
 */
#include "diagnostics/views/glovesetup/ProcessCompletionComponent.h"

#include "diagnostics/views/glovesetup/NgimuConfigurationComponent.h"

namespace ConfigScreens
{
namespace
{
juce::Font boldFont (float height)
{
    return juce::Font (height, juce::Font::bold);
}
} // namespace

ProcessCompletionComponent::ProcessCompletionComponent (NgimuConfigurationComponent* wizardToUse)
    : Page (wizardToUse)
{
    title.setText ("...", juce::dontSendNotification);
    makeWhite (title);
    title.setJustificationType (juce::Justification::centred);
    title.setFont (boldFont (fontHeight));

    button.setButtonText ("Error");
    // The flag is read at the click, so this one handler serves both outcomes. Until setResult has
    // run it is false, and a click leads to beginPage.
    button.onClick = [this]
    {
        if (success)
            closeDialog();
        else
            wizard->showPage (NgimuConfigurationComponent::beginPage);
    };

    instructions.setMultiLine (true);
    instructions.setReadOnly (true);
    instructions.setFont (juce::Font (fontHeight));
    // The focused outline is cleared too: a read-only editor can still take the focus and would
    // then draw a frame round the text.
    instructions.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    instructions.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    instructions.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    instructions.setColour (juce::TextEditor::textColourId, juce::Colours::white);

    picture.setImage (makeRainbowPicture(), juce::RectanglePlacement::centred);

    addAndMakeVisible (title);
    addAndMakeVisible (button);
    // Added hidden; resized shows it once success is true.
    addChildComponent (instructions);
    addAndMakeVisible (picture);
}

juce::Image ProcessCompletionComponent::makeRainbowPicture()
{
    constexpr int width = 275, height = 138;
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);

    const juce::Colour bands[] = {juce::Colour (0xffe53935), juce::Colour (0xfffb8c00), juce::Colour (0xfffdd835),
                                  juce::Colour (0xff43a047), juce::Colour (0xff1e88e5), juce::Colour (0xff5e35b1),
                                  juce::Colour (0xff8e24aa)};
    // The arcs share a centre on the bottom edge, (137.5, 138). The outer radius of 134 leaves 4
    // px clear at the top and 3.5 px at each side.
    const auto centre = juce::Point<float> (width / 2.0f, (float) height);
    auto radius = (float) height - 4.0f;
    constexpr float bandWidth = 12.0f;

    for (const auto colour : bands)
    {
        juce::Path arc;
        // A stroke spreads half its width to each side of the path, hence the radius less 6: the
        // first band runs along 128 and covers 122 to 134, the last covers 50 to 62. Angles count
        // clockwise from twelve o'clock, so this range is the upper half circle.
        arc.addCentredArc (centre.x, centre.y, radius - bandWidth / 2, radius - bandWidth / 2, 0.0f,
                           -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, true);
        g.setColour (colour);
        g.strokePath (arc, juce::PathStrokeType (bandWidth));
        radius -= bandWidth;
    }

    return image;
}

void ProcessCompletionComponent::setResult (bool succeeded, const juce::String& message, const juce::String& ssid)
{
    success = succeeded;
    title.setText (message, juce::dontSendNotification);
    button.setButtonText (success ? "Ok" : "Restart");

    if (success)
    {
        // Each insertion leaves the caret after the new text, so successive calls continue from
        // one another.
        const auto append = [this] (const juce::String& text) { instructions.insertTextAtCaret (text); };
        instructions.moveCaretToEnd();
        append ("How to connect your gloves...\n\n");
        append ("1. Disconnect the USB cable between the computer and glove(s)\n");
        append ("2. Connect your computer to the following WiFi network...\n\n");

        // Font and colour apply to text inserted from now on, not to what is already there. Only
        // the network name comes out bold and orange, and both must be set back before step 3.
        instructions.setFont (boldFont (fontHeight));
        instructions.setColour (juce::TextEditor::textColourId, juce::Colour (0xffffa500));
        append (ssid + "\n\n");

        instructions.setFont (juce::Font (fontHeight));
        instructions.setColour (juce::TextEditor::textColourId, juce::Colours::white);
        append ("3. The white light on the glove(s) should turn solid when the glove is connected to the network\n");
        append ("4. Add a Orbek Glove device to Zarvin or click the Wi-Fi/USB icon on an existing device to "
                "connect\n\n");
        append ("You can also connect your gloves via the USB cables");
    }

    // The layout depends on success, and a new result alone does not change the bounds, so nothing
    // else here would trigger it.
    resized();
}

void ProcessCompletionComponent::resized()
{
    const auto area = getLocalBounds().reduced (50, 20);
    instructions.setVisible (success);

    if (success)
    {
        // At 580 x 400 the area is 480 x 360 from (50, 20): picture 20 to 70, title 90 to 110,
        // instructions 130 to 340, button 360 to 380. The picture is scaled to fit, about 100 px
        // wide at 50 px high.
        picture.setBounds (area.getX(), area.getY(), area.getWidth(), juce::jmin (area.getHeight(), 50));
        title.setBounds (area.getX(), picture.getBottom() + 20, area.getWidth(), 20);
        const auto top = title.getBottom() + 20;
        instructions.setBounds (70, top, juce::jmax (area.getWidth() - 40, 0),
                                juce::jmax (area.getBottom() - 40 - top, 0));
        button.setBounds (area.getCentreX() - 40, area.getBottom() - 20, 80, 20);
    }
    else
    {
        // In the same 360 px area top is 140, which puts the title at 160 and the button at 200.
        const auto top = juce::jmin (area.getHeight(), area.getHeight() / 2 - 40);
        title.setBounds (area.getX(), area.getY() + top, area.getWidth(), 20);
        button.setBounds (area.getCentreX() - 40, title.getBottom() + 20, 80, 20);
        picture.setBounds ({});
    }
}

} // namespace ConfigScreens

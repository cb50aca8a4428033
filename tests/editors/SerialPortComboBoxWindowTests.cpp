// The serial-port chooser in a real window under Xvfb, opened with a real click.

#include "devices/views/SerialPortComboBox.h"
#include "support/DesktopInput.h"
#include "support/MessageLoop.h"
#include "ui/UiTestSupport.h"

using namespace zarvin::test;

// The box is bound to a tree property that names a port, and the test compares its text, its
// colour and the property before and after the popup is opened and dismissed.
TEST (SerialPortComboBox, ShowsTheStoredNameInRedAndOffersNoPorts)
{
    // Declared first so that it is destroyed last, after the box and the window.
    ScopedZarvinLookAndFeel lookAndFeel;
    juce::ValueTree node ("DEVICE");
    node.setProperty ("SerialPortToUse", "/dev/ttyACM7", nullptr);

    juce::Component window;
    window.setName ("Zarvin Serial Port Test");
    // The Value refers to the node's own property, so anything the box wrote to it would show up
    // in the check of the node at the end.
    SerialPortComboBox box (node.getPropertyAsValue ("SerialPortToUse", nullptr));
    window.addAndMakeVisible (box);
    box.setBounds (10, 10, 200, 24);
    ASSERT_TRUE (DesktopInput::showWindow (window, {0, 0, 220, 120}));

    ASSERT_TRUE (pumpUntil ([&] { return box.getText() == "/dev/ttyACM7"; }));
    EXPECT_TRUE (box.isShowingStoredName());
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), juce::Colour (0xffff0000));
    EXPECT_TRUE (
        DesktopInput::saveToGallery (window, "serial-port-combo-box", juce::File (ZARVIN_GALLERY_DIR)).existsAsFile());

    // Opening offers no port; closing without a choice shows the stored name again.
    DesktopInput::click (box);
    ASSERT_TRUE (pumpUntil ([&] { return box.isPopupActive(); }));
    EXPECT_EQ (box.getNumItems(), 0);
    DesktopInput::pressKeys ({"Escape"});
    // The text is part of the condition because an empty popup must not leave the box blank.
    ASSERT_TRUE (pumpUntil ([&] { return box.isShowingStoredName() && box.getText() == "/dev/ttyACM7"; }));
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), juce::Colour (0xffff0000));
    EXPECT_EQ (node["SerialPortToUse"].toString(), "/dev/ttyACM7");
    DesktopInput::release();
    pumpFor (50);
}

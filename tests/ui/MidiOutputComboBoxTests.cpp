/*
 * Checks a combo box that shows the output name held in a juce::Value and turns its text red while
 * that name is absent from the list of outputs. Made-up lists given through listOutputNames stand
 * in for the machine's real devices. Names are followed both ways, from model to box and from box
 * to model, and a change message from MidiOutputManager must bring a stale box up to date.
 */
#include "UiTestSupport.h"
#include "outputs/MidiOutputManager.h"
#include "support/MessageLoop.h"
#include "ui/MidiOutputComboBox.h"

#include <gtest/gtest.h>

namespace
{
class MidiOutputComboBoxTest : public zarvin::test::ZarvinLookAndFeelTest
{
protected:
    // Runs once after the suite's last test, since the manager is a singleton that outlives the
    // single tests.
    static void TearDownTestSuite() { MidiOutputManager::deleteInstance(); }

    /** A box whose system list is the given names, bound to the model value. */
    void prepare (MidiOutputComboBox& box, const juce::StringArray& names)
    {
        box.listOutputNames = [names] { return names; };
        box.bindValue (model);
    }

    juce::Value model{juce::var ("Zarvin")};
};

const juce::Colour red (0xffff0000);

TEST_F (MidiOutputComboBoxTest, TheVirtualPortIsNeverMissing)
{
    MidiOutputComboBox box;
    prepare (box, {});
    box.setSize (150, 24);

    EXPECT_EQ (box.getText(), "Zarvin");
    EXPECT_FALSE (box.isNameMissing());
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), juce::Colours::white);
}

TEST_F (MidiOutputComboBoxTest, AnAbsentOutputStaysChosenInRed)
{
    MidiOutputComboBox box;
    prepare (box, {"Synth A"});
    model = "Unplugged Synth";
    // Value listeners are called asynchronously and no message loop runs here, so the checks below
    // rely on what happens synchronously up to this call.
    box.setSize (150, 24);

    EXPECT_EQ (box.getText(), "Unplugged Synth");
    EXPECT_TRUE (box.isNameMissing());
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), red);
    EXPECT_EQ (model.toString(), "Unplugged Synth");

    box.setSelectedName ("Synth A");
    EXPECT_FALSE (box.isNameMissing());
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), juce::Colours::white);
}

TEST_F (MidiOutputComboBoxTest, MissingTextIsRedInTheLightStyleToo)
{
    MidiOutputComboBox box;
    box.setLightStyle();
    box.setMissing (true);
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), red);
    box.setMissing (false);
    // Black rather than white: clearing the missing state goes back to the colour of the style in
    // use.
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), juce::Colours::black);
}

TEST_F (MidiOutputComboBoxTest, ChoosingAnItemStoresItsName)
{
    MidiOutputComboBox box;
    prepare (box, {"Synth A", "Synth B"});
    box.addItem ("Synth A", 1);
    box.addItem ("Synth B", 2);

    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (model.toString(), "Synth B");
}

TEST_F (MidiOutputComboBoxTest, AnEmptiedBoxShowsTheStoredNameAgain)
{
    MidiOutputComboBox box;
    prepare (box, {});
    box.setSize (150, 24);
    ASSERT_EQ (box.getText(), "Zarvin");

    model = "Synth C";
    box.setText ({}, juce::sendNotificationSync);
    EXPECT_EQ (box.getText(), "Synth C");
    EXPECT_TRUE (box.isNameMissing());
}

TEST_F (MidiOutputComboBoxTest, ChangesOfTheOutputListRefreshTheBox)
{
    MidiOutputComboBox box;
    juce::StringArray names;
    // Captured by reference, unlike in prepare(), so that the name added later reaches the box.
    box.listOutputNames = [&names] { return names; };
    box.bindValue (model);
    model = "Synth D";
    box.setSize (150, 24);
    ASSERT_TRUE (box.isNameMissing());

    names.add ("Synth D");
    // Change messages are delivered through the message loop, hence the pumping.
    MidiOutputManager::getInstance()->sendChangeMessage();
    EXPECT_TRUE (zarvin::test::pumpUntil ([&] { return !box.isNameMissing(); }, 2000));
}
} // namespace

/*
 * Drives the output devices made from project nodes and checks which values get through and what
 * they change. The fixture supplies a project root, a virtual MIDI port on a clock that the tests
 * control, and clean program-wide mute and solo values. A value goes through sendIfAllowed, which
 * applies the gates, or through sendValue. Effects then show up as MIDI bytes in the reader or as
 * properties on the root. Property changes may arrive through the message loop, so the tests pump
 * it before they look.
 */
#include "MidiTestSupport.h"
#include "core/ModelIds.h"
#include "outputs/GlobalMuteOutputDevice.h"
#include "outputs/MidiOutputManager.h"
#include "outputs/OscDestinationManager.h"
#include "outputs/OutputDeviceFactory.h"
#include "outputs/OutputIds.h"
#include "outputs/SpeechOutputDevice.h"
#include "outputs/SystemControlOutputDevice.h"
#include "support/EngineTestHost.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using zarvin::test::ManualClock;
using zarvin::test::PortReader;
using zarvin::test::pumpFor;
using zarvin::test::pumpUntil;

namespace
{
/** A project root, the program-wide gate state reset, and MIDI on a manual clock. */
class OutputDeviceTest : public ::testing::Test
{
protected:
    // The mute flag and solo count are static, so a value left by an earlier test would change
    // which outputs may send here. The host callback returns the root at call time, which lets a
    // test take the project away by clearing the callback.
    void SetUp() override
    {
        MidiOutputManager::getInstance()->createVirtualPort (clock);
        OutputDevice::setGlobalMuteIsOn (false);
        OutputDevice::setSoloCount (0);
        host.outputsProjectRoot = [this] { return root; };
        root.setProperty (OutputIds::GlobalMute, false, nullptr);
    }

    // The callback captures this fixture, so it goes first. The MIDI manager's port was created on
    // the fixture's clock, so the manager is deleted here, while that member still exists.
    void TearDown() override
    {
        host.outputsProjectRoot = {};
        OutputDevice::setGlobalMuteIsOn (false);
        OutputDevice::setSoloCount (0);
        MidiOutputManager::deleteInstance();
        OscDestinationManager::deleteInstance();
    }

    // Mute and Solo are written even when false, so a device built on this node finds both already
    // set.
    static juce::ValueTree midiNode (bool mute = false, bool solo = false)
    {
        juce::ValueTree node (OutputIds::MIDIOUTPUT);
        node.setProperty (OutputIds::Channel, 1, nullptr).setProperty (OutputIds::MIDINumber, 1, nullptr);
        node.setProperty (OutputIds::Mute, mute, nullptr).setProperty (OutputIds::Solo, solo, nullptr);
        return node;
    }

    /** The number of messages the port sent before a marker sent now: all
        messages are due at once and leave in the order they came. */
    size_t sentAfterFlush()
    {
        // No output in these tests sends this one-byte message, so its index in the reader's list
        // equals the number of messages before it. The loop stops at the first marker and the
        // reader keeps what it has read, so call this once per test.
        MidiOutputManager::getInstance()->sendMessage (-100, juce::MidiMessage (0xF8));
        const std::vector<uint8_t> marker{0xF8};

        // The wait runs in real time, 5000 rounds of at least 1 ms, because the port may write
        // from another thread. The manual clock does not move meanwhile.
        for (int i = 0; i < 5000; ++i)
        {
            const auto all = reader.bytes();

            for (size_t j = 0; j < all.size(); ++j)
                if (all[j] == marker)
                    return j;

            juce::Thread::sleep (1);
        }

        // The failure is recorded before 0 is returned, so a test that expects 0 messages still
        // fails on a timeout.
        ADD_FAILURE() << "the marker never left the port";
        return 0;
    }

    // The reader is built on the clock, so the clock must be declared first: members are built in
    // this order and destroyed in reverse.
    ManualClock clock;
    PortReader reader{clock};
    juce::ValueTree root{ModelIds::ZARVIN};
    zarvin::test::EngineTestHost host;
};
} // namespace

TEST_F (OutputDeviceTest, TheFactoryMakesOneOutputPerKnownType)
{
    struct Case
    {
        juce::Identifier type;
        bool made;
    };

    // The last two cases must give null: a name that belongs to nothing, and a model node type
    // that is not itself an output.
    for (const auto& c :
         {Case{OutputIds::MIDIOUTPUT, true}, Case{OutputIds::OSCOUTPUT, true},
          Case{OutputIds::DEVICEFEEDBACKOUTPUT, true}, Case{OutputIds::SCENESWITCHOUTPUT, true},
          Case{OutputIds::GLOBALMUTEOUTPUT, true}, Case{OutputIds::SPEECHOUTPUT, true},
          Case{OutputIds::SYSTEMCONTROLOUTPUT, true}, Case{"FOOOUTPUT", false}, Case{ModelIds::MAPPINGOUTPUT, false}})
    {
        juce::ValueTree node (c.type);
        const auto output = createOutputDevice (node);
        EXPECT_EQ (output != nullptr, c.made) << c.type.toString();

        if (output != nullptr)
        {
            // ValueTree equality means the same shared node, not equal contents. The output
            // therefore works on the caller's node, and the Mute and Solo properties it adds are
            // visible there.
            EXPECT_EQ (output->getTree(), node);
            EXPECT_TRUE (node.hasProperty (OutputIds::Mute));
            EXPECT_TRUE (node.hasProperty (OutputIds::Solo));
        }
    }
}

TEST_F (OutputDeviceTest, MuteAndSoloGateEveryValue)
{
    struct Case
    {
        bool mute, solo;
        int soloCount;
        bool ownerSoloed, globalMute, sends;
    };

    // A value passes when the global mute is off, the output is not muted, and either the solo
    // count is 0 or the output or its owner is soloed. Row three shows that mute wins over solo;
    // the last row shows that the global mute wins over both kinds of solo.
    const Case cases[] = {
        {false, false, 0, false, false, true},  {true, false, 0, false, false, false},
        {true, true, 2, true, false, false},    {false, true, 2, false, false, true},
        {false, false, 2, false, false, false}, {false, false, 2, true, false, true},
        {false, false, 0, false, true, false},  {false, true, 1, true, true, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.mute << c.solo << c.soloCount << c.ownerSoloed << c.globalMute);
        auto output = createOutputDevice (midiNode (c.mute, c.solo));
        // Both static values are set after the output exists, so the gate reads the numbers of
        // this case whatever creating the output did to them.
        OutputDevice::setSoloCount (c.soloCount);
        OutputDevice::setGlobalMuteIsOn (c.globalMute);
        EXPECT_EQ (output->sendIfAllowed (10.0f, c.ownerSoloed), c.sends);
    }

    // Rows one, four and six pass, hence three messages. Counting at the port shows that a refused
    // value wrote nothing, beyond what the return value says.
    const auto before = sentAfterFlush();
    EXPECT_EQ (before, 3u) << "only the outputs that passed sent MIDI";
}

TEST_F (OutputDeviceTest, ToggledMuteTakesEffectOnceTheChangeNoticeArrives)
{
    auto node = midiNode (true);
    auto output = createOutputDevice (node);
    EXPECT_FALSE (output->sendIfAllowed (1.0f, false));

    node.setProperty (OutputIds::Mute, false, nullptr);
    // isMuted follows the node only once the message loop has run, so sending straight after
    // setProperty could still meet the old mute.
    ASSERT_TRUE (pumpUntil ([&] { return !output->isMuted(); }));
    EXPECT_TRUE (output->sendIfAllowed (1.0f, false));

    node.setProperty (OutputIds::Solo, true, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return output->isSoloed(); }));
}

TEST_F (OutputDeviceTest, GlobalMuteOutputSetsAndClearsTheProjectsGlobalMute)
{
    juce::ValueTree node (OutputIds::GLOBALMUTEOUTPUT);
    node.setProperty (OutputIds::Mute, true, nullptr); // its own mute never holds it back
    auto globalMute = createOutputDevice (node);
    auto midi = createOutputDevice (midiNode());

    EXPECT_TRUE (globalMute->sendIfAllowed (127.0f, false));
    // The return value only says that the gate let the value through; the property on the root may
    // change later, from the message loop.
    ASSERT_TRUE (pumpUntil ([&] { return (bool) root.getProperty (OutputIds::GlobalMute); }));

    // With the global mute on, only the global-mute output acts.
    OutputDevice::setGlobalMuteIsOn (true);
    EXPECT_FALSE (midi->sendIfAllowed (50.0f, false));
    EXPECT_TRUE (globalMute->sendIfAllowed (0.0f, false));
    ASSERT_TRUE (pumpUntil ([&] { return !(bool) root.getProperty (OutputIds::GlobalMute); }));

    // Anything above 0 switches the mute on, even 0.01; 0 and negative values switch it off.
    globalMute->sendValue (0.01f);
    ASSERT_TRUE (pumpUntil ([&] { return (bool) root.getProperty (OutputIds::GlobalMute); }));
    globalMute->sendValue (-1.0f);
    ASSERT_TRUE (pumpUntil ([&] { return !(bool) root.getProperty (OutputIds::GlobalMute); }));

    // The MIDI output was refused and the global-mute output writes no MIDI, so the marker comes
    // first.
    EXPECT_EQ (sentAfterFlush(), 0u);

    // Without a project nothing happens.
    host.outputsProjectRoot = {};
    globalMute->sendValue (1.0f);
    pumpFor (20);
}

TEST_F (OutputDeviceTest, SpeechAndSystemControlKeepTheirSettingsAndDoNothing)
{
    juce::ValueTree speechNode (OutputIds::SPEECHOUTPUT);
    speechNode.setProperty (OutputIds::WordsPerMinute, 200, nullptr);
    speechNode.setProperty (OutputIds::Text, "hello", nullptr);
    // A property the speech output does not know; the count of six below shows that it is gone
    // after loading.
    speechNode.setProperty ("Stale", 1, nullptr);

    {
        SpeechOutputDevice speech (speechNode);
        EXPECT_EQ (speech.getText(), "hello");
        EXPECT_EQ (speech.getVoice(), "Default");
        // Read back at once, without pumping the message loop.
        speechNode.setProperty (OutputIds::Volume, 0.5, nullptr);
        EXPECT_FLOAT_EQ (speech.getVolume(), 0.5f);
        EXPECT_TRUE (speech.sendIfAllowed (1.0f, false));
    }

    // Saved and loaded again: all four properties, and only those with Mute and Solo.
    const auto reloaded = juce::ValueTree::fromXml (speechNode.toXmlString());
    SpeechOutputDevice again (reloaded);
    EXPECT_EQ ((int) reloaded.getProperty (OutputIds::WordsPerMinute), 200);
    // WordsPerMinute, Text, Voice and Volume, plus Mute and Solo, make six.
    EXPECT_EQ (reloaded.getNumProperties(), 6);

    juce::ValueTree controlNode (OutputIds::SYSTEMCONTROLOUTPUT);
    SystemControlOutputDevice control (controlNode);
    // The node had no action, so this is the default.
    EXPECT_EQ (control.getAction(), OutputIds::KeynoteNextSlide);
    controlNode.setProperty (OutputIds::Action, "KeynotePreviousSlide", nullptr);
    EXPECT_EQ (SystemControlOutputDevice::getActionName (control.getAction()), "Keynote: Previous Slide");
    EXPECT_EQ (SystemControlOutputDevice::getActionName (OutputIds::KeynoteNextSlide), "Keynote: Next Slide");
    // Unknown and empty action names give this fixed text instead of an empty string.
    EXPECT_EQ (SystemControlOutputDevice::getActionName ("Reboot"), "System Control Name Error");
    controlNode.setProperty (OutputIds::Action, "", nullptr);
    EXPECT_EQ (SystemControlOutputDevice::getActionName (control.getAction()), "System Control Name Error");
    EXPECT_TRUE (control.sendIfAllowed (1.0f, false));
}

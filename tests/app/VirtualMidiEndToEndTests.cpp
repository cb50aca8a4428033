// The whole program in this process, as the composition root makes it: a
// project whose x-OSC glove is a scripted board on 127.0.0.1 drives a MIDI
// output into the program's own virtual port, which another program's side of
// the port reads, until the glove's button turns the global mute on.

#include "GloveProject.h"
#include "IsolatedServices.h"
#include "app/AppServices.h"
#include "gloves/FakeXoscBoard.h"
#include "model/Arrangement.h"
#include "outputs/MidiOutputDevice.h"
#include "outputs/MidiTestSupport.h"
#include "outputs/OutputDevice.h"
#include "outputs/PrivateTempFolder.h"
#include "platform/MonotonicClock.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
using namespace zarvin::test;

struct CancellingAnswerer : DialogService::Answerer
{
    int answerQuestion (const DialogService::Question&) override { return 0; }
};

/** The controller value 7 messages of channel 1 among what the port carried. */
std::vector<int> volumes (const PortReader& reader)
{
    std::vector<int> values;

    for (const auto& bytes : reader.bytes())
        if (bytes.size() == 3 && bytes[0] == 0xb0 && bytes[1] == 7)
            values.push_back (bytes[2]);

    return values;
}
} // namespace

TEST (VirtualMidiEndToEnd, AGloveDrivesTheVirtualPortUntilTheGlobalMuteSilencesIt)
{
    PrivateTempFolder temp;
    CancellingAnswerer answerer;
    DialogService::ScopedAnswerer scopedAnswerer{answerer};
    PortReader reader (zarvin::platform::MonotonicClock::getSystemClock());

    FakeXoscBoard board (0);
    ASSERT_TRUE (board.isBound());
    const int appPort = findFreePort();
    board.answerPings (appPort, "127.0.0.1");

    AppServices services (isolatedServices (temp.get()));
    services.install();
    services.startServices();

    // The glove's little finger drives controller 7 of channel 1 (0..100) on
    // the program's own port; its button held down mutes everything.
    auto project = services.loadProject ({});
    GloveProject::addGlove (project, board.getPort(), appPort);
    auto scene = Arrangement::getCurrentSceneTree();
    juce::ValueTree midi (OutputIds::MIDIOUTPUT);
    midi.setProperty (OutputIds::MessageType, (int) MidiOutputDevice::ControlChange, nullptr);
    midi.setProperty (OutputIds::Channel, 1, nullptr);
    midi.setProperty (OutputIds::MIDINumber, 7, nullptr);
    auto flex = GloveProject::map (scene, "Little", InputType::movement, midi).first;
    flex.setProperty (ModelIds::OutputMin, 0.0, nullptr);
    flex.setProperty (ModelIds::OutputMax, 100.0, nullptr);
    GloveProject::addMuteButton (scene);

    // Opened as a file would be: the devices start from the loaded tree.
    services.loadProject (project.createCopy());

    bool heard = false;
    for (int attempt = 0; attempt < 100 && !heard; ++attempt)
    {
        board.sendAnalogue (GloveProject::flexAt (0.25f), appPort);
        heard = pumpUntil ([&] { return !volumes (reader).empty(); }, 200);
    }

    ASSERT_TRUE (heard) << "no MIDI from the glove's mapping reached the virtual port";
    EXPECT_EQ (volumes (reader).front(), 25);

    for (const float value : {0.5f, 0.75f})
    {
        const auto before = volumes (reader).size();
        board.sendAnalogue (GloveProject::flexAt (value), appPort);
        ASSERT_TRUE (pumpUntil ([&] { return volumes (reader).size() > before; }, 20000));
        EXPECT_EQ (volumes (reader).back(), (int) (value * 100.0f));
    }

    // Held, the button mutes every output: once what was under way has come
    // out, no value gets through while it is held.
    board.sendDigital (GloveProject::button (true), appPort);
    ASSERT_TRUE (pumpUntil ([] { return OutputDevice::globalMuteIsOn(); }, 20000));
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;

    for (int quietMs = 0; quietMs < 1000;)
    {
        ASSERT_LT (juce::Time::getMillisecondCounter(), deadline) << "the global mute never silenced the port";
        const auto before = volumes (reader).size();
        board.sendAnalogue (GloveProject::flexAt (quietMs % 200 == 0 ? 0.2f : 0.15f), appPort);
        pumpFor (100);
        quietMs = volumes (reader).size() == before ? quietMs + 100 : 0;
    }

    const auto beforeMute = volumes (reader).size();

    for (int i = 0; i < 10; ++i)
    {
        board.sendAnalogue (GloveProject::flexAt (i % 2 == 0 ? 0.3f : 0.35f), appPort);
        pumpFor (50);
    }

    EXPECT_EQ (volumes (reader).size(), beforeMute) << "a value got through the global mute";

    // Released, the values flow again.
    board.sendDigital (GloveProject::button (false), appPort);
    ASSERT_TRUE (pumpUntil ([] { return !OutputDevice::globalMuteIsOn(); }, 20000));
    heard = false;

    for (int attempt = 0; attempt < 100 && !heard; ++attempt)
    {
        board.sendAnalogue (GloveProject::flexAt (attempt % 2 == 0 ? 0.625f : 0.875f), appPort);
        heard = pumpUntil ([&] { return volumes (reader).size() > beforeMute; }, 200);
    }

    ASSERT_TRUE (heard) << "the port stayed silent after the mute ended";
    const auto last = volumes (reader).back();
    EXPECT_TRUE ((last >= 62 && last <= 63) || (last >= 87 && last <= 88)) << last;

    services.uninstall();
    pumpFor (500); // the activity notices still pending find their inputs gone
}

// The process-wide phone discoverer against scripted phones on their own
// loopback addresses, over real UDP sockets: who is listed, what they are
// sent, and what a host that is not the phone it names cannot do.

#include "FakeNgimuBoard.h"
#include "FakePhone.h"
#include "inputdevices/PhoneDiscoverer.h"
#include "platform/RuntimeEnvironment.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <array>
#include <mutex>

using namespace zarvin::test;

namespace
{
// JUCE delivers change messages later, on the message thread, and may join several into one. Tests
// therefore pump before they read the count, and the count needs no lock.
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// Keeps the messages it is given. They arrive on the discoverer's receive thread while the test
// reads them on its own, so both sides take the mutex.
struct RecordingPhoneListener : PhoneDiscoverer::Listener
{
    void phoneMessageReceived (const OscMessage& message) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        received.push_back (message);
    }

    // Returns a copy made under the lock, so the caller can go through it while further messages
    // arrive.
    std::vector<OscMessage> get() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return received;
    }

    mutable std::mutex mutex;
    std::vector<OscMessage> received;
};

// The discoverer sends to the port of the fake network and receives on a port of its own, and fake
// phones are told both. Replies and list changes come from other threads or the message loop, so
// tests wait with pumpUntil for what should happen and pump for a fixed time to show that nothing
// more does.
struct Discovery : ::testing::Test
{
    void SetUp() override
    {
        // Checked before anything is sent, because the tests broadcast. A fatal failure in SetUp
        // keeps the test body from running.
        ASSERT_TRUE (zarvin::platform::isLoopbackOnly());
        ASSERT_TRUE (network.isBound());
        // A receive port of 0 lets the system choose a free one, which is read back through
        // getReceivePort.
        discoverer = std::make_unique<PhoneDiscoverer> (PhoneDiscoverer::Network{network.getPort(), 0});
        ASSERT_GT (discoverer->getReceivePort(), 0);
        discoverer->addChangeListener (&changes);
    }

    void TearDown() override
    {
        // The discoverer goes first, while the network and the change counter it works with still
        // exist. The pump then lets messages already posted run out before the next test.
        discoverer.reset();
        pumpFor (5);
    }

    // Each fake phone has a loopback address of its own, which is how the discoverer tells senders
    // on one machine apart. It is given the receive port as it is now, so the discoverer must not
    // be replaced afterwards.
    std::unique_ptr<FakePhone> makePhone (const char* address, const std::string& id, const std::string& name)
    {
        auto phone = std::make_unique<FakePhone> (address, network.getPort(), discoverer->getReceivePort(), id, name);
        // Not an ASSERT, since those can only be used in functions that return nothing.
        EXPECT_TRUE (phone->isBound());
        return phone;
    }

    /** Sends raw bytes from an address to the discoverer. */
    void sendFrom (const char* address, const OscMessage& message)
    {
        sendDatagramFrom (address, encode (message), discoverer->getReceivePort());
    }

    // Builds a phone's answer: its id, the address it claims and its name. The claimed address is
    // separate from the one it is sent from, so a test can make the two differ.
    static OscMessage info (const std::string& id, const std::string& address, const std::string& name)
    {
        OscMessage message ("/phone/info", id);
        message.addString (address);
        message.addString (name);
        return message;
    }

    /** Waits until the discoverer has counted this many dropped messages. */
    bool droppedReach (uint32_t n)
    {
        // At least n, so a test that needs the exact number checks it again after the wait.
        return pumpUntil ([&] { return discoverer->getNumDroppedMessages() >= n; });
    }

    /** A discoverer whose clock the test moves. */
    void useManualClock()
    {
        // The new discoverer is made before the old one goes, so it gets another receive port.
        // Call this before makePhone and before adding listeners: phones would answer to the old
        // port, and listeners would go with the old discoverer.
        discoverer = std::make_unique<PhoneDiscoverer> (PhoneDiscoverer::Network{network.getPort(), 0},
                                                        [this] { return now.load(); });
        ASSERT_GT (discoverer->getReceivePort(), 0);
        discoverer->addChangeListener (&changes);
    }

    FakePhoneNetwork network;
    std::unique_ptr<PhoneDiscoverer> discoverer;
    ChangeCounter changes;
    // Atomic because the test moves it while the discoverer may be reading it from another thread.
    // It starts at a large value, like a real time in milliseconds.
    std::atomic<juce::int64> now{1'700'000'000'000};
};

// Compares order as well as content. As a function it lets the expected addresses be written as a
// braced list inside the test macros, which a direct comparison would not accept.
bool holdsAddresses (const PhoneInfo& phone, const juce::StringArray& addresses)
{
    return phone.addresses == addresses;
}
} // namespace

TEST_F (Discovery, AnAnsweringPhoneIsListedOnceAndAskedForDataAfterEachAnswer)
{
    auto phone = makePhone ("127.0.0.2", "phone-a", "Alpha");
    const auto before = PhoneDiscoverer::currentTimeMs();

    phone->announce();
    ASSERT_TRUE (pumpUntil ([&] { return phone->count ("/send/me/data") == 1; }));
    // By the time the request for data reaches the phone, the phone must already be in the list.
    ASSERT_EQ (discoverer->getNumPhones(), 1);

    const auto& listed = discoverer->getPhones().getReference (0);
    EXPECT_EQ (listed.deviceId, "phone-a");
    EXPECT_EQ (listed.name, "Alpha");
    EXPECT_TRUE (holdsAddresses (listed, {"127.0.0.2"}));
    EXPECT_GE (listed.lastSeenMs, before);
    EXPECT_LE (listed.lastSeenMs, PhoneDiscoverer::currentTimeMs());
    EXPECT_TRUE (discoverer->isPhoneAvailable ("phone-a"));
    EXPECT_FALSE (discoverer->isPhoneAvailable ("phone-b"));

    // Time for a second change message to arrive, if there were one, before the count is read.
    pumpFor (20);
    EXPECT_EQ (changes.count, 1);

    // Answering again asks again, but lists nothing new.
    phone->announce();
    ASSERT_TRUE (pumpUntil ([&] { return phone->count ("/send/me/data") == 2; }));
    pumpFor (20);
    EXPECT_EQ (discoverer->getNumPhones(), 1);
    EXPECT_EQ (changes.count, 1);

    const auto request = phone->getReceived().back();
    // The whole datagram: the address and then a type string of "," alone, which means no
    // arguments.
    EXPECT_EQ (request.bytes, OscBytes().string ("/send/me/data").string (",").bytes);
}

TEST_F (Discovery, DiscoveryGoesFiveTimesToTheNetworkOfEveryAdapterButTheLoopback)
{
    // In loopback-only runs broadcasts to other networks reach 127.0.0.1.
    ScopedAdapters adapters{{"127.0.0.1", "192.168.1.20", "10.0.0.5"}};
    discoverer->broadcastDiscovery();

    // Two adapters besides the loopback, five broadcasts each. The pump after it gives an eleventh
    // the time to show up.
    ASSERT_TRUE (pumpUntil ([&] { return network.count ("/whos/there") == 10; }));
    pumpFor (100);

    const auto received = network.getReceived();
    ASSERT_EQ (received.size(), 10u);

    for (size_t i = 0; i < received.size(); ++i)
    {
        // The five for one adapter come before those for the next, and each carries the address of
        // the adapter it belongs to.
        const std::string own = i < 5 ? "192.168.1.20" : "10.0.0.5";
        EXPECT_EQ (received[i].bytes, OscBytes().string ("/whos/there").string (",s").string (own).bytes) << i;
    }
}

TEST_F (Discovery, WithoutAnAdapterBesidesTheLoopbackNothingIsBroadcast)
{
    ScopedAdapters adapters{{"127.0.0.1"}};
    discoverer->broadcastDiscovery();
    // Nothing can be waited for here, so the test gives a broadcast ample time to arrive.
    pumpFor (200);
    EXPECT_EQ (network.getReceived().size(), 0u);
}

TEST_F (Discovery, APhoneOnTwoAddressesIsOnePhoneThatKeepsItsFirstNameAndGetsFeedbackOnBoth)
{
    auto first = makePhone ("127.0.0.2", "phone-a", "Alpha");
    auto second = makePhone ("127.0.0.3", "phone-a", "Renamed");

    first->announce();
    // The first answer must be listed before the second phone speaks: the name comes from
    // whichever answer arrives first, and the addresses stand in order of arrival.
    ASSERT_TRUE (pumpUntil ([&] { return discoverer->getNumPhones() == 1; }));
    second->announce();
    ASSERT_TRUE (pumpUntil ([&] { return discoverer->getPhones()[0].addresses.size() == 2; }));

    const auto phone = discoverer->getPhones()[0];
    EXPECT_EQ (phone.name, "Alpha");
    EXPECT_TRUE (holdsAddresses (phone, {"127.0.0.2", "127.0.0.3"}));

    discoverer->sendColour ("phone-a", juce::Colours::red);
    discoverer->sendVibrate ("phone-a", 2);
    discoverer->sendSetForwards ("phone-a", 0.5f);

    for (auto* p : {first.get(), second.get()})
    {
        // The last of the three to be sent, so once it has arrived the other two are expected to
        // be there as well.
        ASSERT_TRUE (pumpUntil ([&] { return p->count ("/setForwards") == 1; }));
        const auto received = p->getReceived();
        ASSERT_EQ (received.size(), 4u); // the data request, then the feedback
        EXPECT_EQ (received[1].bytes, OscBytes().string ("/colour").string (",s").string ("ffff0000").bytes);
        EXPECT_EQ (received[2].bytes, OscBytes().string ("/vibrate").string (",i").int32 (2).bytes);
        EXPECT_EQ (received[3].bytes, OscBytes().string ("/setForwards").string (",f").float32 (0.5f).bytes);
    }
}

TEST_F (Discovery, FeedbackForAPhoneThatIsNotListedSendsNothing)
{
    auto phone = makePhone ("127.0.0.2", "phone-a", "Alpha");
    // The phone exists and could receive, but it has not announced itself, so the discoverer has
    // no address for its id.
    discoverer->sendColour ("phone-a", juce::Colours::red);
    discoverer->sendVibrate ("phone-b", 1);
    pumpFor (200);
    EXPECT_EQ (phone->getReceived().size(), 0u);
}

TEST_F (Discovery, AnswersThatAreNotAPhoneSpeakingForItselfAreDropped)
{
    auto victim = makePhone ("127.0.0.2", "phone-v", "Victim");

    OscMessage intId ("/phone/info");
    intId.addInt (7);
    intId.addString ("127.0.0.4");
    intId.addString ("Number");

    OscMessage twoArguments ("/phone/info", std::string ("phone-x"));
    twoArguments.addString ("127.0.0.4");

    // Each entry breaks one rule: an address that is not the sender's, the same with only a blank
    // too many, no name, an id that is a number, an empty id, an id that is not valid UTF-8, and
    // an id one byte over the limit.
    const std::pair<const char*, OscMessage> forged[] = {
        {"127.0.0.4", info ("phone-x", "127.0.0.2", "Claims another host")},
        {"127.0.0.4", info ("phone-x", "127.0.0.4 ", "Trailing blank")},
        {"127.0.0.4", twoArguments},
        {"127.0.0.4", intId},
        {"127.0.0.4", info ("", "127.0.0.4", "No id")},
        {"127.0.0.4", info ("phone-\xc0\x80", "127.0.0.4", "Overlong id")},
        {"127.0.0.4", info (std::string (PhoneDiscoverer::maxDeviceIdBytes + 1, 'i'), "127.0.0.4", "Long id")},
    };

    for (const auto& [from, message] : forged)
        sendFrom (from, message);

    ASSERT_TRUE (droppedReach ((uint32_t) std::size (forged)));

    // A genuine answer after them is taken: the forged ones were read first.
    sendFrom ("127.0.0.4", info ("phone-x", "127.0.0.4", "Genuine"));
    ASSERT_TRUE (pumpUntil ([&] { return discoverer->getNumPhones() == 1; }));
    EXPECT_EQ (discoverer->getPhones()[0].name, "Genuine");
    // Still exactly seven: the genuine answer was not counted as dropped.
    EXPECT_EQ (discoverer->getNumDroppedMessages(), (uint32_t) std::size (forged));

    // Nobody was asked on behalf of another host.
    pumpFor (100);
    EXPECT_EQ (victim->getReceived().size(), 0u);
}

TEST_F (Discovery, NamesAreCleanedAndCutBeforeAnyoneSeesThem)
{
    const std::string name = "Bad \xff\xfe byte \xe2\x82 cut\n" + std::string (200, 'n');
    sendFrom ("127.0.0.4", info ("phone-x", "127.0.0.4", name));
    ASSERT_TRUE (pumpUntil ([&] { return discoverer->getNumPhones() == 1; }));

    const auto shown = discoverer->getPhones()[0].name;
    // The length counts characters after the replacement, so each mark put in for a bad byte uses
    // up one of them.
    EXPECT_EQ (shown.length(), PhoneDiscoverer::maxNameLength);
    // One mark per bad byte: two for ff fe, two for the character cut off after e2 82, and one for
    // the line break, which is valid text but a control character.
    EXPECT_TRUE (shown.startsWith (juce::String::fromUTF8 ("Bad \xef\xbf\xbd\xef\xbf\xbd byte \xef\xbf\xbd\xef\xbf\xbd "
                                                           "cut\xef\xbf\xbdnnn")));
}

TEST_F (Discovery, CleaningKeepsGoodTextAndReplacesEachBadByte)
{
    struct Case
    {
        std::string bytes;
        int maxLength;
        const char* expected; // UTF-8
    };
    // The limit counts characters and not bytes: two four-byte characters cut to 1 leave the first
    // one whole. The surrogate's three bytes become three marks, not one.
    const Case cases[] = {
        {"Pixel 7", 64, "Pixel 7"},
        {"\xc3\xa9t\xc3\xa9", 64, "\xc3\xa9t\xc3\xa9"},
        {"a\xed\xa0\x80z", 64, "a\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdz"}, // a surrogate
        {"tab\there", 64, "tab\xef\xbf\xbdhere"},
        {"abcdef", 3, "abc"},
        {"\xf0\x9f\x8e\xb9\xf0\x9f\x8e\xb9", 1, "\xf0\x9f\x8e\xb9"},
        {"", 64, ""},
    };

    for (const auto& c : cases)
        EXPECT_EQ (PhoneDiscoverer::cleanText (c.bytes, c.maxLength), juce::String::fromUTF8 (c.expected)) << c.bytes;
}

TEST_F (Discovery, TheListIsBoundedPerSenderAddressInAllAndPerPhone)
{
    // The claimed address is the sending one, so these answers pass the check of the sender, and
    // what is dropped below is dropped because of the limits.
    const auto answer = [this] (const std::string& id, int host)
    {
        const auto address = "127.0.0." + std::to_string (host);
        sendFrom (address.c_str(), info (id, address, "Flood"));
    };
    // The ids in list order, so the test also sees that the earliest phones are the ones kept.
    const auto listedIds = [this]
    {
        juce::StringArray ids;
        for (const auto& phone : discoverer->getPhones())
            ids.add (phone.deviceId);
        return ids;
    };

    // One host answers under ten ids: only the first few are listed.
    for (int i = 0; i < 10; ++i)
        answer ("flood-" + std::to_string (i), 4);
    // With four places for one address, six of the ten answers are dropped.
    ASSERT_TRUE (droppedReach (10 - PhoneDiscoverer::maxPhonesPerAddress));
    pumpFor (50);
    EXPECT_EQ (listedIds(), juce::StringArray ({"flood-0", "flood-1", "flood-2", "flood-3"}));

    // A real phone elsewhere still gets in; it cannot take that host's address as one of its own.
    answer ("real", 5);
    answer ("real", 4);
    // The six from before and the answer for "real" from the address that already has its four
    // phones.
    ASSERT_TRUE (droppedReach (7));
    ASSERT_TRUE (pumpUntil ([&] { return discoverer->getNumPhones() == 5; }));
    // The fifth entry, after the four flood ids, still with the one address it first answered
    // from.
    EXPECT_TRUE (holdsAddresses (discoverer->getPhones()[4], {"127.0.0.5"}));

    // Many hosts, a few ids each: the list stops at its size.
    int attempts = 0;
    // Five places are taken, so maxPhones - 5 are free and at least one answer more is sent. The
    // outer condition is tested only after a host's full set of four, so one to four answers find
    // no place; the expected count is worked out from attempts for that reason.
    for (int host = 20; attempts < PhoneDiscoverer::maxPhones - 5 + 1; ++host)
        for (int i = 0; i < PhoneDiscoverer::maxPhonesPerAddress; ++i, ++attempts)
            answer ("host" + std::to_string (host) + "-" + std::to_string (i), host);
    ASSERT_TRUE (droppedReach (7 + (uint32_t) (attempts - (PhoneDiscoverer::maxPhones - 5))));
    pumpFor (50);
    EXPECT_EQ (discoverer->getNumPhones(), PhoneDiscoverer::maxPhones);

    // One phone on many addresses: a few join the first, the rest are dropped.
    const auto dropped = discoverer->getNumDroppedMessages();
    // The list is full by now, but a listed phone may still gain addresses. "real" has one
    // already, so of the maxAddressesPerPhone + 2 new ones all but three find room.
    for (int host = 200; host < 200 + PhoneDiscoverer::maxAddressesPerPhone + 2; ++host)
        answer ("real", host);
    ASSERT_TRUE (droppedReach (dropped + 3));
    pumpFor (50);
    EXPECT_EQ (discoverer->getPhones()[4].addresses.size(), PhoneDiscoverer::maxAddressesPerPhone);
}

TEST_F (Discovery, PhonesSilentForMoreThanFiveSecondsAreDroppedWithAChangeMessage)
{
    sendFrom ("127.0.0.4", info ("phone-x", "127.0.0.4", "X"));
    ASSERT_TRUE (pumpUntil ([&] { return discoverer->getNumPhones() == 1; }));
    pumpFor (20);
    ASSERT_EQ (changes.count, 1);

    const auto lastSeen = discoverer->getPhones()[0].lastSeenMs;
    // The time is handed in, so the test need not wait. An answer exactly staleAfterMs old still
    // counts and one millisecond more does not; the result is the number of phones removed.
    EXPECT_EQ (discoverer->removeStalePhones (lastSeen + PhoneDiscoverer::staleAfterMs), 0);
    EXPECT_EQ (discoverer->getNumPhones(), 1);
    EXPECT_EQ (discoverer->removeStalePhones (lastSeen + PhoneDiscoverer::staleAfterMs + 1), 1);
    EXPECT_EQ (discoverer->getNumPhones(), 0);
    EXPECT_FALSE (discoverer->isPhoneAvailable ("phone-x"));
}

TEST_F (Discovery, AStreamingPhoneLeavesOnlyTheListWhenItsAnswersStop)
{
    // Comes first, because the listener and the phone below must belong to the discoverer with the
    // test's clock.
    useManualClock();
    RecordingPhoneListener listener;
    discoverer->addListener (&listener);
    auto phone = makePhone ("127.0.0.2", "phone-a", "Alpha");
    phone->announce();
    ASSERT_TRUE (pumpUntil ([&] { return discoverer->getNumPhones() == 1; }));

    // It streams for nine seconds; its answers to discovery are lost. (The
    // discoverer's own timer may take it off the list first: it reads the same clock.)
    for (int second = 1; second <= 9; ++second)
    {
        now += 1000;
        phone->sendFloat ("/pitch", (float) second);
        // The message must have been taken before stale phones are looked for, or the phone could
        // seem silent for longer than it was.
        ASSERT_TRUE (pumpUntil ([&] { return listener.get().size() == (size_t) second; }));
        discoverer->removeStalePhones (now.load());
        // The only answer came at second 0. At second 5 it is exactly 5000 ms old and the phone
        // stays; at second 6 it is too old, although data is still coming in.
        EXPECT_EQ (discoverer->getNumPhones(), second <= 5 ? 1 : 0) << second;
        // Being heard is kept apart from being listed: data renews the one, while only an answer
        // renews the other.
        EXPECT_TRUE (discoverer->isPhoneHeard ("phone-a"));
    }
    EXPECT_FALSE (discoverer->isPhoneAvailable ("phone-a"));

    // Feedback still reaches it.
    discoverer->sendVibrate ("phone-a", 2);
    // The address stays known for as long as the phone is heard, so feedback does not depend on
    // the list.
    EXPECT_TRUE (pumpUntil ([&] { return phone->count ("/vibrate") == 1; }));

    // Answering again lists it anew, with the name it gives now.
    sendFrom ("127.0.0.2", info ("phone-a", "127.0.0.2", "Renamed"));
    ASSERT_TRUE (pumpUntil ([&] { return discoverer->getNumPhones() == 1; }));
    // The old entry was gone, so this is a new one with a new name, unlike a second answer for a
    // phone still listed, which keeps the first name.
    EXPECT_EQ (discoverer->getPhones()[0].name, "Renamed");

    // Silent in every way for more than five seconds: forgotten, and what it sends then is dropped.
    now += PhoneDiscoverer::staleAfterMs + 1;
    EXPECT_EQ (discoverer->removeStalePhones (now.load()), 1);
    EXPECT_FALSE (discoverer->isPhoneHeard ("phone-a"));
    phone->sendFloat ("/pitch", 0.5f);
    // The first drop of this test: with the phone forgotten, its address no longer vouches for its
    // data.
    ASSERT_TRUE (droppedReach (1));
    EXPECT_EQ (listener.get().size(), 9u);
}

TEST_F (Discovery, DataReachesEveryListenerOnlyFromAnAddressItsPhoneAnsweredFrom)
{
    RecordingPhoneListener first, second;
    discoverer->addListener (&first);
    discoverer->addListener (&second);
    // Added twice on purpose: the counts below allow it only one call for each message.
    discoverer->addListener (&second);

    // Whatever ends the test, the receive thread stops calling the listeners before they go.
    struct Unlisten
    {
        PhoneDiscoverer& from;
        std::array<RecordingPhoneListener*, 2> listeners;
        // Runs on an early return from a failed ASSERT too, and before the listeners are
        // destroyed, since they were declared earlier. At the normal end the first listener has
        // been removed already, so it is removed a second time here.
        ~Unlisten()
        {
            for (auto* listener : listeners)
                from.removeListener (listener);
        }
    } unlisten{*discoverer, {&first, &second}};

    auto phone = makePhone ("127.0.0.2", "phone-a", "Alpha");
    auto intruder = makePhone ("127.0.0.3", "phone-b", "Intruder");
    phone->announce();
    ASSERT_TRUE (pumpUntil ([&] { return discoverer->getNumPhones() == 1; }));

    // The intruder uses the listed phone's id, then an id nobody announced;
    // the phone names an id that is not its own.
    auto forged = phone->data ("/pitch");
    forged.addFloat (1.0f);
    intruder->send (forged);
    intruder->sendFloat ("/pitch", 1.0f);
    auto otherId = intruder->data ("/pitch");
    otherId.arguments[0].setString ("phone-c");
    otherId.addFloat (1.0f);
    phone->send (otherId);
    // One drop for each forged message. Data is taken only when the id and the sending address
    // belong together, so a listed id from elsewhere fails, and so does an unknown id from a
    // listed address.
    ASSERT_TRUE (droppedReach (3));

    // Each listener is called in turn on the receive thread: both are waited for.
    phone->sendFloat ("/pitch", 0.25f);
    ASSERT_TRUE (pumpUntil ([&] { return first.get().size() == 1 && second.get().size() == 1; }));

    for (const auto* listener : {&first, &second})
    {
        const auto received = listener->get();
        ASSERT_EQ (received.size(), 1u);
        EXPECT_EQ (received[0].address, "/pitch");
        // Argument 0 is the id and argument 2 the value, with the sequence between them: listeners
        // get the message with its leading arguments still in place.
        EXPECT_EQ (received[0].arguments[0].getString(), "phone-a");
        EXPECT_FLOAT_EQ (received[0].arguments[2].getFloat(), 0.25f);
    }

    // Answers are never data, and a removed listener hears nothing more.
    discoverer->removeListener (&first);
    phone->announce();
    phone->sendFloat ("/roll", 0.5f);
    // The phone's answer was sent before "/roll". Had it been passed on as data, it would stand at
    // index 1 instead.
    ASSERT_TRUE (pumpUntil ([&] { return second.get().size() == 2; }));
    EXPECT_EQ (second.get()[1].address, "/roll");
    EXPECT_EQ (first.get().size(), 1u);
}

TEST (PhoneColours, AreLowerCaseHexadecimalWithoutLeadingZeros)
{
    // Written as one number, so zeros at the front are lost: 0x0000ff00 becomes "ff00", 0x0abcdef1
    // has seven digits, and zero itself is "0", not empty text.
    const std::pair<juce::uint32, const char*> cases[] = {
        {0xffff0000, "ffff0000"}, {0xff0000ff, "ff0000ff"}, {0x00000000, "0"},
        {0x0000ff00, "ff00"},     {0xffffc0cb, "ffffc0cb"}, {0x0abcdef1, "abcdef1"},
    };

    for (const auto& [argb, text] : cases)
        EXPECT_EQ (PhoneDiscoverer::colourToHex (juce::Colour (argb)), text);
}

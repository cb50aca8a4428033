/*
 * Feeds hand-built packets to the decoder byte by byte and checks which notices its listeners get,
 * and with what values. A packet starts with a letter, 'Q' for four values, 'S' for nine or 'B'
 * for one that gives no notice, and ends with a byte that brings the XOR of the whole packet to
 * zero. Values travel as signed 16-bit numbers, high byte first, and arrive as scaled floats.
 * Notices come from within addByte, so no waiting is needed and the byte that completed a packet
 * can be named. Damaged, shortened and noisy streams check that the decoder finds its way back to
 * the packet boundaries.
 */
#include "gloves/xBIMUDecoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

/** Appends the checksum that makes the XOR of the packet zero. */
Bytes withChecksum (Bytes packet)
{
    // XOR of a value with itself is zero, so appending the XOR of all bytes cancels it. For 'B',
    // 0x01, 0x02 the sum is 0x42 ^ 0x01 ^ 0x02 = 0x41.
    uint8_t sum = 0;
    for (auto b : packet)
        sum ^= b;
    packet.push_back (sum);
    return packet;
}

// Builds 11 bytes: the letter, four values of two bytes, one filler byte and the checksum.
Bytes quaternionPacket (int16_t w, int16_t x, int16_t y, int16_t z)
{
    Bytes p{'Q'};
    for (int16_t v : {w, x, y, z})
    {
        // Made unsigned before the shift, so negative values split cleanly: -100 is 0xFF9C and
        // gives 0xFF, then 0x9C.
        p.push_back ((uint8_t) ((uint16_t) v >> 8));
        p.push_back ((uint8_t) ((uint16_t) v & 0xff));
    }
    p.push_back (0x5a); // not read
    return withChecksum (p);
}

// With the nine values the tests pass, this makes 21 bytes: the letter, 18 value bytes, one filler
// byte and the checksum. The number of values is not checked here.
Bytes sensorPacket (const std::vector<int16_t>& values)
{
    Bytes p{'S'};
    for (int16_t v : values)
    {
        p.push_back ((uint8_t) ((uint16_t) v >> 8));
        p.push_back ((uint8_t) ((uint16_t) v & 0xff));
    }
    // Although its value is not used, the filler byte counts in the checksum and in the packet's
    // length.
    p.push_back (0x00); // not read
    return withChecksum (p);
}

struct Recorder : xBIMUDecoder::Listener
{
    void quaternionReceived (xBIMUDecoder*, const float q[4]) override
    {
        quaternions.push_back ({q[0], q[1], q[2], q[3]});
    }
    void sensorsReceived (xBIMUDecoder*, const float v[9]) override
    {
        sensors.push_back (std::vector<float> (v, v + 9));
    }

    std::vector<std::vector<float>> quaternions;
    std::vector<std::vector<float>> sensors;
};

struct DecoderTest : ::testing::Test
{
    DecoderTest() { decoder.addListener (&recorder); }

    /** Feeds the bytes; gives the index of the byte after which the first notice came, -1 when none. */
    int feed (const Bytes& bytes)
    {
        int firstNotice = -1;
        for (size_t i = 0; i < bytes.size(); ++i)
        {
            // Both lists are added up, so a notice of either kind is seen. Later notices do not
            // change the result, but the remaining bytes are still fed.
            const auto before = recorder.quaternions.size() + recorder.sensors.size();
            decoder.addByte (bytes[i]);
            if (firstNotice < 0 && recorder.quaternions.size() + recorder.sensors.size() != before)
                firstNotice = (int) i;
        }
        return firstNotice;
    }

    xBIMUDecoder decoder;
    Recorder recorder;
};
} // namespace

TEST_F (DecoderTest, QuaternionPacketDecodesOnItsLastByte)
{
    const auto packet = quaternionPacket (10000, 0, 0, 0);
    // Index 10 is the checksum, the last of the 11 bytes: the notice comes neither before it nor
    // one byte later.
    EXPECT_EQ (feed (packet), 10);
    ASSERT_EQ (recorder.quaternions.size(), 1u);
    EXPECT_EQ (recorder.quaternions[0], (std::vector<float>{1.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE (decoder.isSynchronised());
    EXPECT_EQ (decoder.getWriteIndex(), 0);
}

TEST_F (DecoderTest, ValuesDecodeWithTheirSignAndScale)
{
    struct Case
    {
        int16_t raw;
        float quaternionValue;
    };
    // Each raw value is divided by 10000. The two extremes show that results are not limited to
    // the range -1 to 1: -32768 gives -3.2768.
    const Case cases[] = {{-100, -0.01f}, {5000, 0.5f}, {-10000, -1.0f}, {32767, 3.2767f}, {-32768, -3.2768f}};

    for (const auto& c : cases)
    {
        // The decoder is kept from case to case and just the record is emptied, so the size check
        // below counts this packet alone.
        recorder.quaternions.clear();
        feed (quaternionPacket (0, c.raw, 0, 0));
        ASSERT_EQ (recorder.quaternions.size(), 1u) << c.raw;
        EXPECT_FLOAT_EQ (recorder.quaternions[0][1], c.quaternionValue) << c.raw;
    }
}

TEST_F (DecoderTest, SensorPacketScalesGyroscopeByATenthAndTheRestByAThousandth)
{
    // The first value 0x00 0x64 (100), the fourth 0x03 0xE8 (1000), the last 0xFF 0x9C (-100).
    feed (sensorPacket ({100, -20, 3, 1000, 0, -1, 7, 8, -100}));
    ASSERT_EQ (recorder.sensors.size(), 1u);
    const auto& s = recorder.sensors[0];
    // The first three values are scaled by a tenth: 100 gives 10, -20 gives -2 and 3 gives 0.3.
    EXPECT_FLOAT_EQ (s[0], 10.0f);
    EXPECT_FLOAT_EQ (s[1], -2.0f);
    EXPECT_FLOAT_EQ (s[2], 0.3f);
    // From index 3 on the factor is a thousandth: 1000 gives 1, and -1 at index 5 gives -0.001.
    EXPECT_FLOAT_EQ (s[3], 1.0f);
    EXPECT_FLOAT_EQ (s[5], -0.001f);
    EXPECT_FLOAT_EQ (s[8], -0.1f);
    EXPECT_TRUE (recorder.quaternions.empty());
}

TEST_F (DecoderTest, PacketWithABadChecksumIsDroppedAndTheNextGoodOneDecodes)
{
    struct Case
    {
        const char* name;
        Bytes bad;
    };

    auto wrongChecksum = quaternionPacket (10000, 0, 0, 0);
    wrongChecksum.back() ^= 0x01;
    auto damagedValue = quaternionPacket (5000, 5000, 5000, 5000);
    // Byte 3 is the high byte of the second value. 5000 is 0x1388, so 0x13 becomes 0x53 while the
    // checksum stays as it was.
    damagedValue[3] ^= 0x40;
    auto badSensor = sensorPacket ({1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Index 20 is the last of the 21 bytes, the checksum itself.
    badSensor[20] ^= 0xff;
    // The right last byte would be 0x41.
    const Bytes badBattery = {'B', 0x01, 0x02, 0x00};

    const Case cases[] = {{"wrong checksum", wrongChecksum},
                          {"damaged value", damagedValue},
                          {"bad sensor packet", badSensor},
                          {"bad resync packet", badBattery}};

    for (const auto& c : cases)
    {
        // A new decoder for each case, so the bad packet is the first thing it sees and no earlier
        // good one has synchronised it.
        xBIMUDecoder fresh;
        Recorder seen;
        fresh.addListener (&seen);

        for (auto b : c.bad)
            fresh.addByte (b);
        EXPECT_TRUE (seen.quaternions.empty()) << c.name;
        EXPECT_TRUE (seen.sensors.empty()) << c.name;

        // Has its 1.0 in the second value, unlike any of the bad packets, so a late decode of one
        // of those cannot be mistaken for it.
        for (auto b : quaternionPacket (0, 10000, 0, 0))
            fresh.addByte (b);
        ASSERT_EQ (seen.quaternions.size(), 1u) << c.name;
        EXPECT_FLOAT_EQ (seen.quaternions[0][1], 1.0f) << c.name;
    }
}

TEST_F (DecoderTest, NoiseBeforeTheFirstPacketDoesNotHideIt)
{
    // None of these bytes is a packet letter. Three of them plus 11 packet bytes put the last byte
    // at index 13.
    Bytes stream{0x13, 0x37, 0x99};
    const auto packet = quaternionPacket (10000, 0, 0, 0);
    stream.insert (stream.end(), packet.begin(), packet.end());

    EXPECT_EQ (feed (stream), 13);
    EXPECT_EQ (recorder.quaternions.size(), 1u);
}

TEST_F (DecoderTest, StreamOfPacketsDecodesPacketByPacket)
{
    Bytes stream;
    for (int i = 0; i < 30; ++i)
    {
        const auto q = quaternionPacket ((int16_t) (i * 100), 0, 0, 0);
        const auto s = sensorPacket ({(int16_t) i, 0, 0, 0, 0, 0, 0, 0, 0});
        stream.insert (stream.end(), q.begin(), q.end());
        stream.insert (stream.end(), s.begin(), s.end());
        // Each round is 11 + 21 + 4 = 36 bytes. The 'B' packets lie between the others and must
        // not add to either list.
        stream.insert (stream.end(), {'B', 0x10, 0x20, (uint8_t) ('B' ^ 0x10 ^ 0x20)});
    }

    feed (stream);
    ASSERT_EQ (recorder.quaternions.size(), 30u);
    ASSERT_EQ (recorder.sensors.size(), 30u);
    // The last round has i = 29: 2900 / 10000 is 0.29, and 29 scaled by a tenth is 2.9.
    EXPECT_FLOAT_EQ (recorder.quaternions[29][0], 0.29f);
    EXPECT_FLOAT_EQ (recorder.sensors[29][0], 2.9f);
}

TEST_F (DecoderTest, ResyncPacketGivesNoNoticeAndLeavesTheDecoderSynchronised)
{
    feed ({'B', 0x01, 0x02, (uint8_t) ('B' ^ 0x01 ^ 0x02)});
    EXPECT_TRUE (recorder.quaternions.empty());
    EXPECT_TRUE (recorder.sensors.empty());
    EXPECT_TRUE (decoder.isSynchronised());
    EXPECT_EQ (decoder.getWriteIndex(), 0);
}

TEST_F (DecoderTest, LostByteIsRecoveredFromOnceTheDecoderSearchesAgain)
{
    // A packet that lost a byte in the middle of a synchronised stream.
    feed (quaternionPacket (10000, 0, 0, 0));
    auto damaged = sensorPacket ({1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Removes the high byte of the third value. The packet is now 20 bytes long, so reading 21
    // from its start runs into the next packet's letter.
    damaged.erase (damaged.begin() + 5);
    feed (damaged);

    // More than 21 bytes without a decode make the decoder search backwards.
    for (int i = 0; i < 3; ++i)
        feed (sensorPacket ({(int16_t) (10 + i), 0, 0, 0, 0, 0, 0, 0, 0}));

    ASSERT_FALSE (recorder.sensors.empty());
    // Only the last of the three packets, 12 scaled to 1.2, has to decode; the ones before it may
    // be lost while the decoder searches.
    EXPECT_FLOAT_EQ (recorder.sensors.back()[0], 1.2f);
}

TEST_F (DecoderTest, ListenersAreCalledLastRegisteredFirstAndOnce)
{
    // Writes its id for a quaternion and the negative id for sensor values, so one log shows both
    // the order and the kind of the calls.
    struct Ordered : xBIMUDecoder::Listener
    {
        Ordered (std::vector<int>& l, int i)
            : log (l)
            , id (i)
        {
        }
        void quaternionReceived (xBIMUDecoder*, const float*) override { log.push_back (id); }
        void sensorsReceived (xBIMUDecoder*, const float*) override { log.push_back (-id); }
        std::vector<int>& log;
        int id;
    };

    std::vector<int> log;
    Ordered first (log, 1), second (log, 2), third (log, 3);
    xBIMUDecoder d;
    d.addListener (&first);
    d.addListener (&second);
    d.addListener (&third);
    // Adding a listener again neither calls it twice nor moves it: the first one is still called
    // last. The null pointer after it must be ignored, since a stored one would be called with the
    // next packet.
    d.addListener (&first);
    d.addListener (nullptr);

    for (auto b : quaternionPacket (1, 2, 3, 4))
        d.addByte (b);
    for (auto b : sensorPacket ({1, 2, 3, 4, 5, 6, 7, 8, 9}))
        d.addByte (b);

    EXPECT_EQ (log, (std::vector<int>{3, 2, 1, -3, -2, -1}));
}

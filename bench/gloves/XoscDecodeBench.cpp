// The x-OSC glove's receive path per packet: x-BIMU bytes through the
// decoder (at 50 quaternion and 50 sensor packets a second per glove), and
// the board's OSC datagrams through the codec's parser.

#include "devices/OscMessage.h"
#include "gloves/xBIMUDecoder.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Times two parsers on input prepared before the clock starts. makeStream builds well-formed
// packets with a header, big-endian 16-bit values, a zero byte and an XOR checksum, which the
// first benchmark feeds to the decoder byte by byte while a listener sums values. The second
// encodes one OSC message and parses the same bytes over and over.
std::vector<uint8_t> makeStream (int numPairs)
{
    std::vector<uint8_t> stream;
    for (int i = 0; i < numPairs; ++i)
    {
        // A pair takes 32 bytes: 11 for the packet of four values and 21 for the one of nine.
        for (auto [header, numValues] : {std::pair<uint8_t, int>{'Q', 4}, {'S', 9}})
        {
            std::vector<uint8_t> packet{header};
            for (int v = 0; v < numValues; ++v)
            {
                // Spreads values over -10000 to 9999. The first is -10000, which is 0xD8F0 in
                // two's complement and is sent as D8, then F0.
                const auto raw = (uint16_t) (int16_t) ((i * 37 + v * 101) % 20000 - 10000);
                packet.push_back ((uint8_t) (raw >> 8));
                packet.push_back ((uint8_t) (raw & 0xff));
            }
            packet.push_back (0);
            uint8_t sum = 0;
            // The checksum covers the header too, so XOR over a finished packet gives zero.
            for (auto b : packet)
                sum ^= b;
            packet.push_back (sum);
            stream.insert (stream.end(), packet.begin(), packet.end());
        }
    }
    return stream;
}

struct Counter : xBIMUDecoder::Listener
{
    void quaternionReceived (xBIMUDecoder*, const float* q) override { sum += q[0]; }
    void sensorsReceived (xBIMUDecoder*, const float* v) override { sum += v[0]; }
    float sum = 0.0f;
};

void decodeSensorStream (benchmark::State& state)
{
    const auto stream = makeStream (1000);
    xBIMUDecoder decoder;
    Counter counter;
    decoder.addListener (&counter);

    for (auto _ : state)
    {
        // The stream holds whole packets only, so the decoder, kept across iterations, starts each
        // pass at a packet boundary.
        for (auto b : stream)
            decoder.addByte (b);
        benchmark::DoNotOptimize (counter.sum);
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) stream.size());
    state.SetItemsProcessed ((int64_t) state.iterations() * 2000); // packets
}
BENCHMARK (decodeSensorStream);

void parseAnalogueDatagram (benchmark::State& state)
{
    OscMessage message ("/inputs/analogue");
    for (int i = 0; i < 16; ++i)
        message.addFloat (0.1f * (float) i);
    std::vector<char> bytes (message.getSize());
    message.encode (bytes.data(), bytes.size());

    // Reused for every parse, so the loop does not time constructing a message.
    OscMessage parsed;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (parsed.parse (bytes.data(), bytes.size()));
        benchmark::DoNotOptimize (parsed.arguments.data());
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (parseAnalogueDatagram);
} // namespace

BENCHMARK_MAIN();

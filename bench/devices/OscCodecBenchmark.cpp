// Parsing and encoding the same datagrams with Zarvin's OSC codec, oscpack
// and liblo: a 64-byte "/sensors" message with ten floats, and a bundle of
// five such messages. Parsing includes reading every float back; encoding
// builds the packet and writes it, into a message or bundle the sender keeps
// (and, as "ZarvinNewEachTime", into one made for each send). Prints the
// time ratios of the other codecs to Zarvin's after the table.

#include "devices/OscBundle.h"
#include "devices/OscMessage.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#if ZARVIN_BENCH_OSCPACK
#include <osc/OscOutboundPacketStream.h>
#include <osc/OscReceivedElements.h>
#endif

#if ZARVIN_BENCH_LIBLO
#include <lo/lo.h>
#endif

namespace
{
// These give the 64 bytes: 12 for the padded address, 12 for the padded type tags ",ffffffffff"
// and 40 for ten floats. The bundle takes 16 + 5 * (4 + 64) = 356 bytes, so the 1024-byte buffers
// below hold either.
constexpr int floatCount = 10;
constexpr int bundleSize = 5;
const char* const addresses[bundleSize] = {"/sensors", "/sensors", "/sensors", "/sensors", "/sensors"};

// Runs from -1.0 to 1.25 in steps of 0.25, all exact in a float. One message's values sum to 1.25,
// the bundle's to 6.25.
float sampleValue (int i)
{
    return 0.25f * float (i) - 1.0f;
}

OscMessage makeSensorsMessage()
{
    OscMessage message ("/sensors");
    for (int i = 0; i < floatCount; ++i)
        message.addFloat (sampleValue (i));
    return message;
}

// The buffer is sized by getSize() first, so encode has exactly the room the content asks for.
// Taking the base type lets messages and bundles share this.
std::vector<char> encodeWithZarvin (const OscContent& content)
{
    std::vector<char> bytes (content.getSize(), 0);
    content.encode (bytes.data(), bytes.size());
    return bytes;
}

// Encoded once, on the first call, and then shared, so every codec parses identical bytes. The
// parse benchmarks call it before their loop, which keeps the encoding out of the timing.
const std::vector<char>& sensorsDatagram()
{
    static const std::vector<char> bytes = encodeWithZarvin (makeSensorsMessage());
    return bytes;
}

const std::vector<char>& bundleDatagram()
{
    static const std::vector<char> bytes = []
    {
        OscBundle bundle;
        // Time tag 1 is OSC's "immediately"; the oscpack and liblo bundles use the same tag.
        bundle.setTimeTag (1);
        for (int i = 0; i < bundleSize; ++i)
            bundle.elements.push_back (std::make_unique<OscMessage> (makeSensorsMessage()));
        return encodeWithZarvin (bundle);
    }();
    return bytes;
}

// --- Zarvin ---------------------------------------------------------------

void Parse_Sensors_Zarvin (benchmark::State& state)
{
    const auto& datagram = sensorsDatagram();
    OscMessage message; // reused, as the receive thread does
    for (auto _ : state)
    {
        message.parse (datagram.data(), datagram.size());
        float sum = 0;
        for (const auto& argument : message.arguments)
            sum += argument.getFloat();
        // Without a use of the sum, the compiler could drop the reads that are meant to be timed.
        benchmark::DoNotOptimize (sum);
    }
}

void Parse_Bundle_Zarvin (benchmark::State& state)
{
    const auto& datagram = bundleDatagram();
    OscBundle bundle; // reused, as the receive thread does
    for (auto _ : state)
    {
        bundle.parse (datagram.data(), datagram.size());
        float sum = 0;
        // The lambda adds to one sum across all five messages, so the whole bundle is read back
        // before the result is consumed.
        bundle.forEachMessage (
            [&sum] (const OscMessage& message)
            {
                for (const auto& argument : message.arguments)
                    sum += argument.getFloat();
            });
        benchmark::DoNotOptimize (sum);
    }
}

/** The bundle's messages: five "/sensors" of ten floats. */
void fillBundle (OscBundle& bundle)
{
    // Appends to what the bundle holds, so it must come in new or cleared; otherwise each call
    // would add five more messages.
    bundle.setTimeTag (1);
    for (int m = 0; m < bundleSize; ++m)
    {
        auto& message = bundle.addMessage (addresses[m]);
        message.arguments.reserve (floatCount); // once, for a kept bundle
        for (int i = 0; i < floatCount; ++i)
            message.addFloat (sampleValue (i));
    }
}

// A message built anew for each send, as a one-off sender does.
void Encode_Sensors_ZarvinNewEachTime (benchmark::State& state)
{
    char buffer[1024];
    for (auto _ : state)
    {
        OscMessage message ("/sensors");
        // Room for all ten arguments at once, so that adding them doesn't make the storage grow
        // step by step.
        message.arguments.reserve (floatCount);
        for (int i = 0; i < floatCount; ++i)
            message.addFloat (sampleValue (i));
        benchmark::DoNotOptimize (message.encode (buffer, sizeof buffer));
    }
}

// The message kept and built again for each send, as a sending thread does:
// no allocation once it has held ten arguments.
void Encode_Sensors_Zarvin (benchmark::State& state)
{
    char buffer[1024];
    OscMessage message;
    for (auto _ : state)
    {
        // Without the clear, each iteration would add ten more floats to the last message and
        // encode an ever longer packet.
        message.clear();
        message.setAddress ("/sensors");
        for (int i = 0; i < floatCount; ++i)
            message.addFloat (sampleValue (i));
        benchmark::DoNotOptimize (message.encode (buffer, sizeof buffer));
    }
}

// A bundle made for each send: its messages are allocated each time.
void Encode_Bundle_ZarvinNewEachTime (benchmark::State& state)
{
    char buffer[1024];
    for (auto _ : state)
    {
        OscBundle bundle;
        fillBundle (bundle);
        benchmark::DoNotOptimize (bundle.encode (buffer, sizeof buffer));
    }
}

// The bundle kept and built again for each send: clear() keeps its messages
// for addMessage, so nothing is allocated once warmed up.
void Encode_Bundle_Zarvin (benchmark::State& state)
{
    char buffer[1024];
    OscBundle bundle;
    for (auto _ : state)
    {
        bundle.clear();
        fillBundle (bundle);
        benchmark::DoNotOptimize (bundle.encode (buffer, sizeof buffer));
    }
}

// The names matter to RatioReporter: what follows the last underscore is the codec, what precedes
// it the operation. "Zarvin" exactly is the baseline, so ZarvinNewEachTime gets a column of its
// own.
BENCHMARK (Parse_Sensors_Zarvin);
BENCHMARK (Parse_Bundle_Zarvin);
BENCHMARK (Encode_Sensors_Zarvin);
BENCHMARK (Encode_Sensors_ZarvinNewEachTime);
BENCHMARK (Encode_Bundle_Zarvin);
BENCHMARK (Encode_Bundle_ZarvinNewEachTime);

// --- oscpack --------------------------------------------------------------

#if ZARVIN_BENCH_OSCPACK
float sumOscpackMessage (const osc::ReceivedMessage& message)
{
    float sum = 0;
    // AsFloat checks the argument's type tag on each read.
    for (auto it = message.ArgumentsBegin(); it != message.ArgumentsEnd(); ++it)
        sum += it->AsFloat();
    return sum;
}

void Parse_Sensors_oscpack (benchmark::State& state)
{
    const auto& datagram = sensorsDatagram();
    for (auto _ : state)
    {
        // The packet refers to the datagram's bytes rather than copying them. The size is
        // converted because oscpack has its own integer type for it.
        osc::ReceivedPacket packet (datagram.data(), osc::osc_bundle_element_size_t (datagram.size()));
        osc::ReceivedMessage message (packet);
        benchmark::DoNotOptimize (sumOscpackMessage (message));
    }
}

void Parse_Bundle_oscpack (benchmark::State& state)
{
    const auto& datagram = bundleDatagram();
    for (auto _ : state)
    {
        osc::ReceivedPacket packet (datagram.data(), osc::osc_bundle_element_size_t (datagram.size()));
        osc::ReceivedBundle bundle (packet);
        float sum = 0;
        // Each element is taken as a message without asking whether it is a nested bundle, because
        // bundleDatagram() holds only messages.
        for (auto it = bundle.ElementsBegin(); it != bundle.ElementsEnd(); ++it)
            sum += sumOscpackMessage (osc::ReceivedMessage (*it));
        benchmark::DoNotOptimize (sum);
    }
}

void Encode_Sensors_oscpack (benchmark::State& state)
{
    char buffer[1024];
    for (auto _ : state)
    {
        // A new stream per iteration starts again at the front of the buffer. The bytes are
        // written as items are streamed in, so there is no separate encode step.
        osc::OutboundPacketStream stream (buffer, sizeof buffer);
        stream << osc::BeginMessage ("/sensors");
        for (int i = 0; i < floatCount; ++i)
            stream << sampleValue (i);
        stream << osc::EndMessage;
        benchmark::DoNotOptimize (stream.Size());
    }
}

void Encode_Bundle_oscpack (benchmark::State& state)
{
    char buffer[1024];
    for (auto _ : state)
    {
        osc::OutboundPacketStream stream (buffer, sizeof buffer);
        stream << osc::BeginBundle (1);
        for (int m = 0; m < bundleSize; ++m)
        {
            stream << osc::BeginMessage (addresses[m]);
            for (int i = 0; i < floatCount; ++i)
                stream << sampleValue (i);
            // Each message must be ended before the next begins, and all of them before EndBundle.
            stream << osc::EndMessage;
        }
        stream << osc::EndBundle;
        benchmark::DoNotOptimize (stream.Size());
    }
}

BENCHMARK (Parse_Sensors_oscpack);
BENCHMARK (Parse_Bundle_oscpack);
BENCHMARK (Encode_Sensors_oscpack);
BENCHMARK (Encode_Bundle_oscpack);
#endif

// --- liblo ----------------------------------------------------------------

#if ZARVIN_BENCH_LIBLO
float parseLibloMessage (const char* data, size_t size)
{
    // Returns the sum of the arguments, or 0 when liblo can't read the data. The cast is there
    // because liblo's parameter is not const.
    int result = 0;
    lo_message message = lo_message_deserialise (const_cast<char*> (data), size, &result);
    float sum = 0;
    if (message != nullptr)
    {
        lo_arg** argv = lo_message_get_argv (message);
        const int argc = lo_message_get_argc (message);
        // Reads the union's float member without checking the type, which fits only messages made
        // entirely of floats, as here. argv belongs to the message, so the sum is finished before
        // the free.
        for (int i = 0; i < argc; ++i)
            sum += argv[i]->f;
        lo_message_free (message);
    }
    return sum;
}

// Assembled byte by byte, so neither the host's byte order nor the alignment of p matters: 0, 0,
// 0, 64 gives 64. Unsigned bytes keep values above 127 from being sign-extended.
uint32_t readBigEndian32 (const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*> (p);
    return (uint32_t (b[0]) << 24) | (uint32_t (b[1]) << 16) | (uint32_t (b[2]) << 8) | uint32_t (b[3]);
}

void Parse_Sensors_liblo (benchmark::State& state)
{
    const auto& datagram = sensorsDatagram();
    for (auto _ : state)
        benchmark::DoNotOptimize (parseLibloMessage (datagram.data(), datagram.size()));
}

// liblo has no public bundle reader: the bundle is walked here and each
// element deserialised by liblo.
void Parse_Bundle_liblo (benchmark::State& state)
{
    const auto& datagram = bundleDatagram();
    for (auto _ : state)
    {
        float sum = 0;
        // The first element follows 8 bytes of "#bundle" with its terminator and 8 of time tag.
        // Each element is a 4-byte size and its content, so position goes 16, 84, 152, 220, 288
        // and stops at 356.
        for (size_t position = 16; position + 4 <= datagram.size();)
        {
            const size_t size = readBigEndian32 (datagram.data() + position);
            sum += parseLibloMessage (datagram.data() + position + 4, size);
            position += 4 + size;
        }
        benchmark::DoNotOptimize (sum);
    }
}

// The caller owns the result: the single-message benchmark frees it itself, the bundle benchmark
// through its bundle.
lo_message makeLibloMessage()
{
    lo_message message = lo_message_new();
    for (int i = 0; i < floatCount; ++i)
        lo_message_add_float (message, sampleValue (i));
    return message;
}

void Encode_Sensors_liblo (benchmark::State& state)
{
    char buffer[1024];
    for (auto _ : state)
    {
        lo_message message = makeLibloMessage();
        size_t size = sizeof buffer;
        // Given a buffer, liblo writes there instead of allocating one, and stores the packet's
        // length in size.
        benchmark::DoNotOptimize (lo_message_serialise (message, "/sensors", buffer, &size));
        lo_message_free (message);
    }
}

void Encode_Bundle_liblo (benchmark::State& state)
{
    char buffer[1024];
    // Seconds 0 and fraction 1, which is the 64-bit time tag 1 of the other codecs.
    lo_timetag one = {0, 1};
    for (auto _ : state)
    {
        lo_bundle bundle = lo_bundle_new (one);
        for (int m = 0; m < bundleSize; ++m)
            lo_bundle_add_message (bundle, addresses[m], makeLibloMessage());
        size_t size = sizeof buffer;
        benchmark::DoNotOptimize (lo_bundle_serialise (bundle, buffer, &size));
        // Frees the messages together with the bundle, so the loop doesn't pile up five messages
        // per iteration.
        lo_bundle_free_recursive (bundle);
    }
}

BENCHMARK (Parse_Sensors_liblo);
BENCHMARK (Parse_Bundle_liblo);
BENCHMARK (Encode_Sensors_liblo);
BENCHMARK (Encode_Bundle_liblo);
#endif

/** The console table, then one line per operation with each codec's time
    relative to Zarvin's (above 1: Zarvin is faster). */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Called as results come in, so the times are only collected here and compared in Finalize,
    // when all codecs have run.
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
        {
            const std::string name = run.benchmark_name();
            // The last underscore splits the name: "Parse_Bundle_liblo" becomes operation
            // "Parse_Bundle" and codec "liblo".
            const auto split = name.rfind ('_');
            // A run without iterations has no time to record. The time is per iteration in the
            // run's unit, nanoseconds by default, which the "ns" printed in Finalize relies on. A
            // repeated name overwrites the earlier time.
            if (split != std::string::npos && run.iterations > 0)
                times[name.substr (0, split)][name.substr (split + 1)] = run.GetAdjustedCPUTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf ("\nTime relative to Zarvin (above 1.00: Zarvin is faster)\n");
        for (const auto& [operation, byCodec] : times)
        {
            const auto zarvin = byCodec.find ("Zarvin");
            // Without a Zarvin time, for instance when a filter left that benchmark out, there is
            // nothing to divide by and the operation is skipped.
            if (zarvin == byCodec.end() || zarvin->second <= 0)
                continue;
            std::printf ("%-16s Zarvin %8.1f ns", operation.c_str(), zarvin->second);
            // If Zarvin takes 100 ns and liblo 300 ns, liblo's column shows 3.00x.
            for (const auto& [codec, time] : byCodec)
                if (codec != "Zarvin")
                    std::printf ("   %s %8.1f ns (%.2fx)", codec.c_str(), time, time / zarvin->second);
            std::printf ("\n");
        }
    }

private:
    // Operation, then codec, to time. The maps are sorted, so the Encode lines come before the
    // Parse lines whatever order the benchmarks ran in.
    std::map<std::string, std::map<std::string, double>> times;
};
} // namespace

// Written out instead of using the library's stock main, so that the RatioReporter can be handed
// to the run.
int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}

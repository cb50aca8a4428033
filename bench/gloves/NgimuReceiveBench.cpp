// The board link's receive path: every quaternion and sensor report of a glove passes
// through the connection's request bookkeeping and the link's decoder on the receive
// thread, a few hundred times a second per glove.

#include "gloves/Ngimu.h"

#include <benchmark/benchmark.h>

namespace
{
struct CountingListener : Ngimu::Listener
{
    void quaternionReceived (Ngimu*, const float* q) override { sum += q[0]; }
    void sensorsReceived (Ngimu*, const float* v) override { sum += v[8]; }
    void batteryReceived (Ngimu*, const NgimuBatteryStatus&) override {}
    void echoReceived (Ngimu*, double) override {}
    void messageReceived (Ngimu*, const OscMessage&) override {}
    void connectionStateChanged (int, const juce::String&) override {}

    float sum = 0.0f;
};

OscMessage floats (const char* address, int count)
{
    OscMessage message (address);
    for (int i = 0; i < count; ++i)
        message.addFloat (0.25f * (float) i);
    return message;
}

void receive (benchmark::State& state, const OscMessage& message)
{
    NgimuHelpers::ConnectionSettings settings; // a serial link never opened
    settings.type = 1;
    Ngimu link (settings);
    CountingListener listener;
    link.addListener (&listener);

    for (auto _ : state)
        link.getConnection().oscMessageReceived (message);

    benchmark::DoNotOptimize (listener.sum);
    state.SetItemsProcessed (state.iterations());
}

void BM_QuaternionReceived (benchmark::State& state)
{
    receive (state, floats ("/quaternion", 4));
}
void BM_SensorsReceived (benchmark::State& state)
{
    receive (state, floats ("/sensors", 10));
}
void BM_UndecodedMessageReceived (benchmark::State& state)
{
    receive (state, floats ("/glove/bend", 8));
}
} // namespace

BENCHMARK (BM_QuaternionReceived);
BENCHMARK (BM_SensorsReceived);
BENCHMARK (BM_UndecodedMessageReceived);

BENCHMARK_MAIN();

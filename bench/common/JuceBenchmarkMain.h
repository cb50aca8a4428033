#pragma once

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace zarvin::bench
{

/** The body of main() for benchmarks that need JUCE's message manager: the
    calling thread becomes the message thread. */
inline int runBenchmarksWithJuce (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace zarvin::bench

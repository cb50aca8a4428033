#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zarvin::bench
{

/** Median, 99th percentile, maximum and spread of a set of samples. */
struct SampleSummary
{
    size_t count = 0;
    double median = 0.0;
    double p99 = 0.0;
    double max = 0.0;
    double mean = 0.0;
    double standardDeviation = 0.0;

    /** Percentiles by nearest rank below: sample floor (p * (n - 1)) of the sorted set. */
    static SampleSummary of (std::vector<double> samples)
    {
        SampleSummary s;
        s.count = samples.size();

        if (samples.empty())
            return s;

        std::sort (samples.begin(), samples.end());
        const auto at = [&] (double p) { return samples[(size_t) std::floor (p * double (samples.size() - 1))]; };
        s.median = at (0.5);
        s.p99 = at (0.99);
        s.max = samples.back();

        for (auto v : samples)
            s.mean += v;

        s.mean /= double (samples.size());
        double squares = 0.0;

        for (auto v : samples)
            squares += (v - s.mean) * (v - s.mean);

        s.standardDeviation = std::sqrt (squares / double (samples.size()));
        return s;
    }

    /** Sets the counters median<unit>, p99<unit>, max<unit> and jitter<unit>
        (the standard deviation), e.g. "median_us" for unit "_us". */
    void report (benchmark::State& state, const std::string& unit) const
    {
        state.counters["median" + unit] = median;
        state.counters["p99" + unit] = p99;
        state.counters["max" + unit] = max;
        state.counters["jitter" + unit] = standardDeviation;
    }
};

} // namespace zarvin::bench

/*
 * Samples the packet statistics of one device once a second and exports the recorded history as
 * CSV. Streams are added first, then start runs the timer, and every tick passes through sampleAt,
 * which updates the streams, sums their rates and records the total, the divergence and the time.
 * createCsv reads element k of every history as the same second, so all of them have to advance
 * together, once per sample.
 */
#include "diagnostics/ConnectionAnalyser.h"

#include "devices/Device.h"
#include "devices/DeviceIds.h"
#include "diagnostics/ReportFile.h"

ConnectionAnalyser::ConnectionAnalyser (Device* ownerDevice)
    : owner (ownerDevice)
{
    // The flags say whether a statistic exists per stream and as a device total, followed by the
    // minimum full scale. Jitter exists only per stream, divergence only for the whole device.
    statistics[packetRate] = {true, true, 0.0f, "Packet Rate", "Hz"};
    statistics[packetIntervalJitter] = {true, false, 50.0f, "Packet Interval Jitter", {}};
    statistics[packetSequenceDivergence] = {false, true, 0.0f, "Packet Sequence Divergence", {}};
}

ConnectionAnalyser::~ConnectionAnalyser()
{
    // The callback uses the members of this class, so the timer has to stop before they are
    // destroyed; the base class destructor would run only after that.
    stopTimer();
}

std::shared_ptr<StreamAnalyser> ConnectionAnalyser::addStream (const std::string& name, float expectedRate)
{
    jassert (!isTimerRunning()); // the stream list is read without a lock once sampling runs
    streams.push_back (std::make_shared<StreamAnalyser> (name, expectedRate));
    return streams.back();
}

void ConnectionAnalyser::start()
{
    startTimer (1000);
}

ConnectionStatistic& ConnectionAnalyser::getStatistic (int statisticId)
{
    // operator[] may insert an entry and rehash the map, but an unordered_map keeps references to
    // its elements valid, so ones handed out earlier still hold.
    return statistics[statisticId];
}

int64_t ConnectionAnalyser::addSequenceNumber (uint64_t sequenceNumber) noexcept
{
    return sequenceCounter.addSequenceNumber (sequenceNumber);
}

std::shared_ptr<StreamAnalyser> ConnectionAnalyser::getStream (int index) const
{
    return juce::isPositiveAndBelow (index, getNumStreams()) ? streams[(size_t) index] : nullptr;
}

StatisticHistory& ConnectionAnalyser::getTotalBuffer (int statisticId) noexcept
{
    return statisticId == packetSequenceDivergence ? divergence : totalRate;
}

juce::int64 ConnectionAnalyser::getTimestamp (int k) const noexcept
{
    // timestampIndex is the next slot to write and, in a full ring, also the oldest. If it is 5, k
    // = 0 reads slot 5 and k = historySize - 1 wraps round to slot 4, the newest. Until the ring
    // is full, the low values of k reach unwritten slots and give 0.
    return juce::isPositiveAndBelow (k, historySize) ? timestampsMs[(timestampIndex + k) % historySize] : 0;
}

void ConnectionAnalyser::sampleAt (juce::int64 ticks, juce::int64 wallClockMs)
{
    // The first call has no earlier tick to measure from, so it only sets the starting point and
    // records nothing.
    if (!hasTicked)
    {
        hasTicked = true;
        lastTick = ticks;
        return;
    }

    // Timer callbacks can come late, so the measured time is passed on instead of an assumed
    // second.
    const auto elapsed = (float) juce::Time::highResolutionTicksToSeconds (ticks - lastTick);
    float sum = 0.0f;

    for (auto& stream : streams)
    {
        stream->updateRate (elapsed);
        sum += stream->getRate();
    }

    divergence.push ((float) sequenceCounter.takeDivergence());
    totalRate.push (sum);

    // Written in the same call as the pushes above; skipping one of them would shift the times
    // against the values in the CSV.
    timestampsMs[timestampIndex] = wallClockMs;
    timestampIndex = (timestampIndex + 1) % historySize;

    lastTick = ticks;
}

void ConnectionAnalyser::timerCallback()
{
    sampleAt (juce::Time::getHighResolutionTicks(), juce::Time::currentTimeMillis());
}

//==============================================================================
juce::String ConnectionAnalyser::createCsv() const
{
    // Header and rows list the columns in the same order: time, total, all rates, then all
    // jitters. Both end in a separator, so their column counts match.
    juce::String csv ("Timestamp, Packet Rate, ");

    for (auto& stream : streams)
        csv << "Packet Rate (" << stream->getName() << "), ";

    for (auto& stream : streams)
        csv << "Packet Interval Jitter (" << stream->getName() << "), ";

    csv << "\n";

    for (int k = 0; k < historySize; ++k)
    {
        const auto time = getTimestamp (k);

        // Slots not yet written have time 0 and make no row.
        if (time <= 0)
            continue;

        csv << juce::Time (time).toISO8601 (true) << ", " << juce::String (totalRate.get (k), 2) << ", ";

        for (auto& stream : streams)
            csv << juce::String (stream->getBuffer (packetRate).get (k), 2) << ", ";

        for (auto& stream : streams)
            csv << juce::String (stream->getBuffer (packetIntervalJitter).get (k), 2) << ", ";

        csv << "\n";
    }

    return csv;
}

juce::String ConnectionAnalyser::makeCsvFileName (juce::Time now) const
{
    const auto deviceName = owner != nullptr ? owner->getTree()[DeviceIds::UserDeviceName].toString() : juce::String();
    const auto name = deviceName + "_" + ReportFile::formatTimeForFileName (now) + ".csv";

    // The device name is the user's: no path separator may take the file out of the
    // chosen folder, and no control character may go into the name.
    juce::String legal;

    // Runs over the finished name, so spaces in the time are replaced too: "My Glove" gives
    // "My_Glove_03-Feb-2021_16-05-09.csv". Separators are dropped, not replaced, so "a/b" becomes
    // "ab". Without an owner the name starts with "_".
    for (auto p = name.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c == ' ')
            legal += '_';
        else if (c != '/' && c != '\\' && c >= 0x20 && c != 0x7f)
            legal += c;
    }

    return legal;
}

juce::File ConnectionAnalyser::exportCsv (const juce::File& folder, juce::Time now) const
{
    const auto fileName = makeCsvFileName (now);
    const auto file = folder.getChildFile (fileName);

    // getChildFile treats a name that looks like an absolute path as one and ignores the folder,
    // so the result is compared with what was asked for.
    if (file.getParentDirectory() != folder || file.getFileName() != fileName)
        return {};

    // Written beside the target and renamed over it, so an old export is replaced
    // whole or not at all.
    return ReportFile::replaceWithText (file, createCsv()) ? file : juce::File();
}

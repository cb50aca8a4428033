#pragma once

#include "diagnostics/GloveIdentity.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

class ConnectionAnalyser;

/** What a glove health check found: the flex capture, the LED colours shown and the
    user's answers, and whether the button and the vibration motor answered. */
struct HealthCheckResults
{
    static constexpr int numFlexSensors = 8;

    juce::String testerName;
    /** Per flex sensor, the captured samples, oldest first; empty without a timed capture. */
    std::array<std::vector<float>, numFlexSensors> sensorSamples;
    /** Per flex sensor, maximum minus minimum of the capture; 0 without one. */
    std::array<float, numFlexSensors> sensorRanges{};
    std::vector<juce::Colour> ledExpected;
    std::vector<juce::Colour> ledObserved;
    bool buttonDetected = false;
    bool motorDetected = false;
};

/** The results page of a glove health check: one self-contained HTML page, its charts
    drawn into it, ending with a comment that holds the SHA-256 digest of the page before
    it, so a recipient can tell whether the page was edited. Message thread. */
namespace HealthCheckReport
{
/** The flex sensors' names, by sensor index, as the page shows them. */
extern const char* const flexSensorNames[HealthCheckResults::numFlexSensors];

struct Glove
{
    GloveReportDetails details;
    /** The last battery level the board reported, 0 to 1. */
    float batteryLevel = 0.0f;
    /** The glove's packet statistics; the connection chart is left empty without them. */
    ConnectionAnalyser* analyser = nullptr;
};

struct Colours
{
    juce::Colour teal{37, 205, 189};
    juce::Colour pink{234, 41, 154};
};

/** The whole page, "\n" ending each line, its last line the digest comment. Every text
    from the glove or the user is escaped; numbers that are not finite are left out of
    the charts' lines and listed as "null" in their values. */
juce::String createPage (const HealthCheckResults& results, const Glove& glove, const Colours& colours,
                         juce::Time now = juce::Time::getCurrentTime());

/** "<!-- " + the SHA-256 of the text's UTF-8 bytes as 64 lower-case hex digits + " -->". */
juce::String digestComment (const juce::String& text);

/** True when a stored page (CR LF or LF line ends) still matches its digest line. */
bool isUnchanged (const juce::String& storedPage);

/** "Glove Health Check [serial, hand] - 2021 Mar 05 15.07.html", made safe as a file name. */
juce::String makeFileName (const GloveReportDetails& glove, juce::Time now = juce::Time::getCurrentTime());

/** Asks where to save the page (starting on the desktop with makeFileName) and writes it
    there with CR LF line ends, through a temporary file beside the target. Returns the
    file written, or a null file when the user cancelled or the write failed (which the
    user is told). */
juce::File save (const juce::String& page, const GloveReportDetails& glove);

/** The parts of the page, each appending to it. */
void writeLedResults (juce::String& html, const HealthCheckResults& results);
void writeButtonAndMotorResults (juce::String& html, const HealthCheckResults& results);
void writeSensorRangeChart (juce::String& html, const HealthCheckResults& results);
void writeSensorLineChart (juce::String& html, const HealthCheckResults& results, int sensor);
void writeConnectionChart (juce::String& html, ConnectionAnalyser* analyser, const Colours& colours);
} // namespace HealthCheckReport

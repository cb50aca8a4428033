#pragma once

#include "diagnostics/ConnectionAnalyser.h"
#include "diagnostics/views/GraphText.h"
#include "ui/Labels.h"
#include "ui/ZarvinTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** One statistic of a device's connection over time: a title bar with a
    Hide/Show button over a plot with a line per stream (or the device's
    total), value labels and a time axis. Message thread only. */
class ConnectionStatisticGraph : public juce::Component
{
public:
    ConnectionStatisticGraph (ConnectionAnalyser& analyser, int statisticId, const juce::Value& zoomValue);

    bool isHidden() const noexcept { return hidden; }
    ZarvinTextButton& getToggleButton() noexcept { return toggleButton; }

    /** Samples in view for a graph width and zoom in percent. */
    static int samplesInView (int width, double zoom);
    /** The time-axis labels from the right ("Now" first) and their cells, for a graph width and samples in view. */
    static juce::StringArray timeAxisLabels (int width, int samples);
    /** Stream i's colour; transparent from index 3. */
    static juce::Colour streamColour (int index);

    /** The texts as painted now, in order: the title, then (unless hidden) each
        stream's newest value (for a statistic per stream), the total or the
        average, the full scale, and the time axis from "Now" leftwards. */
    std::vector<GraphText> getTexts() const;
    /** Where the lines are drawn; empty while hidden. */
    juce::Rectangle<int> getPlotArea() const;
    /** The value at the top of the plot: the largest in view, at least the statistic's minimum. */
    float getFullScale() const;
    /** Samples in view at the current width and zoom. */
    int getSamplesInView() const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    struct Layout
    {
        juce::Rectangle<int> titleBar, background, band, plot, axis;
    };

    Layout layOut() const;
    double getZoom() const;
    void drawLine (juce::Graphics&, StatisticHistory& ring, float fullScale, juce::Rectangle<int> plot, double zoom);

    bool hidden = false;
    ConnectionAnalyser* analyser;
    const int statisticId;
    juce::Value zoom;
    ZarvinTextButton toggleButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectionStatisticGraph)
};

/** The "Connection Info" window's content: the packet rate, interval jitter
    and sequence divergence of one device as three stacked graphs, a zoom
    slider, and "Export..." for the whole history as CSV. Repaints every 500 ms.
    Message thread only; the analyser must outlive it. */
class ConnectionAnalysisComponent : public juce::Component, private juce::Timer
{
public:
    explicit ConnectionAnalysisComponent (ConnectionAnalyser& analyser);
    ~ConnectionAnalysisComponent() override;

    /** Asks for a folder and writes the CSV there; the file written, or a null file. */
    juce::File exportWithDialog();

    juce::Slider& getZoomSlider() noexcept { return zoomSlider; }
    ZarvinTextButton& getExportButton() noexcept { return exportButton; }
    ConnectionStatisticGraph& getGraph (int index) { return *graphs[(size_t) index]; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override;

    ConnectionAnalyser& analyser;
    juce::Slider zoomSlider;
    ZarvinTextButton exportButton;
    std::vector<std::unique_ptr<ConnectionStatisticGraph>> graphs;
    LightLabel zoomLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectionAnalysisComponent)
};

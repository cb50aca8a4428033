#pragma once

#include "devices/DeviceInputMessageThreadReceiver.h"
#include "diagnostics/views/SensorGraph.h"
#include "diagnostics/views/SensorRangeIndicator.h"
#include "ui/Labels.h"
#include "ui/ZarvinTextButton.h"

#include <memory>
#include <vector>

class NgimuGloveHealthcheckComponent;

/** The health check's flex-sensor page: a live graph and a range bar for each of the
    glove's eight flex sensors while the user opens and closes the hand. A timed capture
    runs 60 ticks of 333 ms, then hands the wizard every sensor's last 1000 values and
    range and moves on; an untimed one moves on with "Next" and hands over nothing.
    Double-clicking a graph shows it alone; again, all eight. Message thread only. */
class NgimuGloveAnalysisComponent : public juce::Component, public DeviceInputMessageThreadReceiver, private juce::Timer
{
public:
    static constexpr int numSensors = 8;
    static constexpr int tickMs = 333;
    /** The input identifiers of the eight flex sensors, by sensor index. */
    static const char* const inputIds[numSensors];

    NgimuGloveAnalysisComponent (NgimuGloveHealthcheckComponent* owner, Device* glove);
    ~NgimuGloveAnalysisComponent() override;

    /** Starts receiving values; with the timer, the capture ends by itself. */
    void beginCapture (bool withTimer);

    void movementInputChanged (const juce::String& inputId, float value) override;
    void eventInputTriggered (const juce::String&, float) override {}
    void qualifierInputChanged (const juce::String&, int) override {}
    void qualifierSetInputChanged (const juce::String&, int) override {}

    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    SensorGraph& getGraph (int sensor) { return *graphs[(size_t) sensor]; }
    SensorRangeIndicator& getIndicator (int sensor) { return *indicators[(size_t) sensor]; }
    SensorGraph* getExpandedGraph() const noexcept { return expandedGraph.get(); }
    juce::Button& getNextButton() noexcept { return nextButton; }
    double getProgress() const noexcept { return progress; }
    bool isTimed() const noexcept { return timed; }

private:
    void timerCallback() override;

    NgimuGloveHealthcheckComponent* const owner;
    std::vector<std::shared_ptr<SensorGraph>> graphs;
    std::shared_ptr<SensorGraph> expandedGraph;
    std::vector<std::shared_ptr<SensorRangeIndicator>> indicators;
    double progress = 0.0;
    juce::ProgressBar progressBar{progress};
    BoldLabel titleLabel;
    RegularLabel instructionLabel;
    ZarvinTextButton nextButton;
    int tickTotal = 20;
    int tickCount = 0;
    bool timed = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NgimuGloveAnalysisComponent)
};

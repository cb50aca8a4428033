#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** A live line graph of one flex sensor's last values, one value per pixel column, value
    1 at the top edge and 0 at the bottom. Keeps a fixed ring of 1000 values and
    allocates nothing while values arrive. Ignores the mouse. Message thread only. */
class SensorGraph : public juce::Component
{
public:
    static constexpr int ringSize = 1000;

    explicit SensorGraph (const juce::String& name);

    void addSample (float value);

    /** The whole ring in arrival order, oldest first (slots never written read 0). */
    std::vector<float> getSamplesOldestFirst() const;

    const juce::String& getSensorName() const noexcept { return name; }

    void paint (juce::Graphics& g) override;

private:
    int writeIndex = 0;
    float samples[ringSize]{};
    juce::String name;
    juce::Path line;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SensorGraph)
};

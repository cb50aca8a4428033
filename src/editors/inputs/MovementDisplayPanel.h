#pragma once

#include "editors/inputs/MappingInputSignalGraph.h"
#include "editors/inputs/WarpFactorComponent.h"
#include "ui/Labels.h"
#include "ui/NumberBox.h"
#include "ui/PropertiesPanelComponent.h"
#include "ui/ZarvinComboBox.h"
#include "ui/ZarvinTextButton.h"

/** The "Movement" panel of the mapping input inspector: the input range
    (typed, or taken from the live value with "Set Min" / "Set Max"), the
    output range, the warp curve, the value mode, the threshold mode with its
    onset and release values, and the reset message, beside a live graph of
    the mapping's output values. Every control writes without the undo
    manager. Message thread only. */
class MovementDisplayPanel : public InspectorPanelComponent,
                             private juce::ComboBox::Listener,
                             private juce::Button::Listener,
                             private juce::Value::Listener
{
public:
    explicit MovementDisplayPanel (const juce::ValueTree& mappingInput);
    ~MovementDisplayPanel() override;

    void updateThresholdButtonText (bool on);
    void updateResetButtonText (bool on);

    /** Starts or stops the 50 ms repaints of the graph and the warp display. */
    void setLiveDisplaysRunning (bool shouldRun);

    void paintContent (juce::Graphics&, juce::Rectangle<int>) override {}
    void resizeContent (juce::Rectangle<int> area) override;
    int getPanelWidth() override { return 510; }

    MappingInputSignalGraph signalGraph;
    WarpFactorComponent warpDisplay;
    FloatNumberBox inputMinBox, inputMaxBox, outputMinBox, outputMaxBox, onsetValueBox, releaseValueBox;
    ZarvinTextButton setMinButton, setMaxButton, thresholdButton, onsetButton, releaseButton;
    LightLabel inputLabel, outputMinLabel, outputMaxLabel, thresholdLabel;
    ZarvinTextButton resetButton;
    FloatNumberBox resetValueBox;
    LightLabel typeLabel, resetLabel, warpLabel;
    ZarvinComboBox typeBox;
    /** Holds "MovementThreshold" inside 0 ... 1 whoever writes it; it takes no room of its own. */
    juce::Slider thresholdSlider;

private:
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void valueChanged (juce::Value&) override;

    juce::ValueTree mappingInput;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MovementDisplayPanel)
};

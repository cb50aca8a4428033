#pragma once

#include "platform/WifiNetworks.h"
#include "ui/ZarvinComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class WifiAnalyserComponent;

/** The drawing of the Wi-Fi analyser, as wide as its window: one cell per channel of the shown band and
    one triangle per network over its channel, as high as the signal is good.
    Each network name keeps the colour it was first given while the window lives. */
class NetworkStrengthGraph : public juce::Component
{
public:
    explicit NetworkStrengthGraph (WifiAnalyserComponent* owner);

    void paint (juce::Graphics&) override;

    /** The channels of a band, left to right. */
    static const std::vector<int>& getChannels (bool is5GHz);

    /** The centre x of a channel's cell in a graph of this width, the whole band spread over it;
        nothing when the band has no cell for it. */
    static std::optional<float> getChannelCentre (int channel, bool is5GHz, int width);

    /** Where a network's name is written over its peak in a graph of this width: never past its sides. */
    static juce::Rectangle<float> getNameArea (const juce::String& text, float centreX, float peakY, int width);

    /** 2 x (100 + dBm), limited to 0..100. */
    static int getQuality (int signalDbm);

    /** The network name as it may be drawn: one line of plain text. */
    static juce::String toDisplayName (const std::string& ssid);

    const juce::ValueTree& getColourTree() const noexcept { return colourTree; }

    /** What the graph says while it has no networks to draw: "Loading..." until a scan has come
        back, then why the last one found nothing, with "(Turn on Wi-Fi)" when the scanner ran
        and heard nothing. */
    juce::StringArray getNotice() const;

    static constexpr int graphHeight = 500;

private:
    juce::Colour colourFor (const juce::String& name);

    WifiAnalyserComponent* owner;
    juce::ValueTree colourTree{"NetworkColourAssociations"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NetworkStrengthGraph)
};

/** The "Wireless Network Analyser" window: the networks around the computer on
    2.4 or 5 GHz, refreshed by a background scan every 5.2 s.

    Threads: "WifiScannerThread" scans and posts non-empty results; everything
    else runs on the message thread. Only scanPending is shared. */
class WifiAnalyserComponent : public juce::Component, private juce::Thread
{
public:
    WifiAnalyserComponent();
    ~WifiAnalyserComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Makes a list on the calling thread and hands it over as a scan does. */
    void requestScan();

    bool is5GHzShown() const noexcept { return is5GHz; }
    const std::shared_ptr<zarvin::platform::NetworkList>& getCurrentList() const noexcept { return currentList; }
    /** Why the last scan came back empty (empty before the first scan and once networks were found). */
    const juce::String& getScanMessage() const noexcept { return scanMessage; }
    /** The last empty scan ran and heard no network: the computer's Wi-Fi may be off. */
    bool isNothingHeard() const noexcept { return nothingHeard; }

    NetworkStrengthGraph& getGraph() noexcept { return graph; }
    juce::ComboBox& getBandBox() noexcept { return bandBox; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    static constexpr int pausesBetweenScans = 25;
    static constexpr int pauseMilliseconds = 200;

private:
    void run() override;
    void scanStep();
    void deliver (std::shared_ptr<zarvin::platform::NetworkList> list);
    void bandChanged();

    bool is5GHz = true;
    ZarvinComboBox bandBox;
    juce::Viewport viewport;
    NetworkStrengthGraph graph{this};
    juce::Label titleLabel;
    std::shared_ptr<zarvin::platform::NetworkList> currentList;
    std::atomic<bool> scanPending{false};
    juce::String scanMessage;
    bool nothingHeard = false;
    std::string lastPostedMessage; // scanner thread only
    juce::WeakReference<WifiAnalyserComponent> self;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WifiAnalyserComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WifiAnalyserComponent)
};

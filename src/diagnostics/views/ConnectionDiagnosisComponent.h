#pragma once

#include "gloves/NgimuDiscoverer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

/** A small advice page for connecting gloves over a network: two checks of
    the computer's network adapters (Wi-Fi off, Ethernet connected), each as a
    coloured dot and a sentence, and a count of the boards a discovery scan
    finds. Message thread, except boardFound. */
class ConnectionDiagnosisComponent : public juce::Component,
                                     public juce::MultiTimer,
                                     public NgimuHelpers::Discoverer::Listener
{
public:
    /** One network adapter as the checks see it. */
    struct AdapterStatus
    {
        juce::String description;
        juce::String name;
        juce::String address;
        bool up = false;
    };

    explicit ConnectionDiagnosisComponent (std::shared_ptr<NgimuHelpers::Discoverer> discoverer = {});
    ~ConnectionDiagnosisComponent() override;

    /** The adapters the page checks; no source of them is wired in, so the list is empty. */
    static std::vector<AdapterStatus> listAdapters() { return {}; }
    static bool isWifiOn (const std::vector<AdapterStatus>& adapters);
    static bool isEthernetConnected (const std::vector<AdapterStatus>& adapters);

    /** One line of the page: its dot's colour and its sentence. */
    struct Line
    {
        juce::Colour dot;
        juce::String text;
    };

    /** The two checks as the page shows them: green and the good state, red and the advice, or,
        with no adapters to read, grey and that the page cannot tell. */
    static std::vector<Line> describe (const std::vector<AdapterStatus>& adapters);

    int getState() const noexcept { return state; }
    int getBoardsFound() const noexcept { return boardsFound.load(); }

    void boardFound (const NgimuHelpers::ConnectionSettings&) override { ++boardsFound; }
    void timerCallback (int timerId) override;
    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    int state = 0;
    std::shared_ptr<NgimuHelpers::Discoverer> discoverer;
    std::atomic<int> boardsFound{0};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectionDiagnosisComponent)
};

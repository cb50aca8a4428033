#include "diagnostics/views/ConnectionDiagnosisComponent.h"

#include "ui/ZarvinLookAndFeel.h"

ConnectionDiagnosisComponent::ConnectionDiagnosisComponent (std::shared_ptr<NgimuHelpers::Discoverer> source)
    : discoverer (std::move (source))
{
    if (discoverer != nullptr)
        discoverer->addListener (this);
}

ConnectionDiagnosisComponent::~ConnectionDiagnosisComponent()
{
    if (discoverer != nullptr)
        discoverer->removeListener (this);

    discoverer.reset();

    for (int id = 0; id < 3; ++id)
        stopTimer (id);
}

bool ConnectionDiagnosisComponent::isWifiOn (const std::vector<AdapterStatus>& adapters)
{
    for (const auto& adapter : adapters)
        if (adapter.name == "Wi-Fi")
            return adapter.up;

    return false;
}

bool ConnectionDiagnosisComponent::isEthernetConnected (const std::vector<AdapterStatus>& adapters)
{
    for (const auto& adapter : adapters)
        if (adapter.name.contains ("ethernet"))
            return adapter.up;

    return false;
}

void ConnectionDiagnosisComponent::timerCallback (int timerId)
{
    if (timerId == 0 && state == 0)
    {
        boardsFound = 0;
        repaint();
    }
    else if (timerId == 1)
    {
        state = 2;
        repaint();
    }
    else if (timerId == 2 && state == 2)
    {
        state = 0;
    }
}

void ConnectionDiagnosisComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::grey1ColourId));

    const auto adapters = listAdapters();
    auto area = juce::Rectangle<int> (50, 50, juce::jmax (getWidth() - 100, 0), juce::jmax (getHeight() - 100, 0));

    struct Row
    {
        bool ok;
        const char* okText;
        const char* adviceText;
    };

    const Row rows[] = {
        {!isWifiOn (adapters), "WiFi Disabled",
         "Your Wi-Fi is on, please turn it off before trying to connect your gloves"},
        {isEthernetConnected (adapters), "Ethernet Connected",
         "Your router doesn't seem to be connected - check it is on and that all cables are connected properly"},
    };

    for (const auto& row : rows)
    {
        auto line = area.removeFromTop (juce::jmin (area.getHeight(), 30));
        const int side = juce::jmin (line.getWidth(), line.getHeight());
        g.setColour (row.ok ? juce::Colour (0xff32cd32) : juce::Colour (0xffff0000));
        g.fillEllipse (line.removeFromLeft (side).toFloat());
        line.removeFromLeft (juce::jmin (line.getWidth(), 10));
        g.setColour (row.ok ? juce::Colours::white : juce::Colour (0xffffa500));
        g.drawFittedText (row.ok ? row.okText : row.adviceText, line, juce::Justification::centredLeft, 2);
        area.removeFromTop (juce::jmin (area.getHeight(), 30));
    }
}

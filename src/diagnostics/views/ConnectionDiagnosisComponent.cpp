/*
 * Shows two network checks as coloured lines and counts boards reported by a discoverer. paint
 * passes the adapter list to describe, which turns it into dots and sentences, so the wording can
 * be checked without drawing. Separately, the page listens to the discoverer for its whole
 * lifetime, and three timer ids drive a small state that decides when the count is cleared.
 */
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
    // The discoverer is shared and may outlive this page, so the page must unregister before it
    // goes.
    if (discoverer != nullptr)
        discoverer->removeListener (this);

    discoverer.reset();

    for (int id = 0; id < 3; ++id)
        stopTimer (id);
}

// The first adapter with exactly this name decides; with none, Wi-Fi counts as off.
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

// Timer 0 clears the count only in state 0, so a count is kept during state 2, which timer 1
// enters and timer 2 leaves.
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

std::vector<ConnectionDiagnosisComponent::Line>
ConnectionDiagnosisComponent::describe (const std::vector<AdapterStatus>& adapters)
{
    // Without any adapter the page knows nothing: it says so rather than show a check as passed.
    if (adapters.empty())
        return {{juce::Colour (0xff8c8c8c), "Wi-Fi: unknown, this computer's network adapters cannot be read"},
                {juce::Colour (0xff8c8c8c), "Ethernet: unknown, this computer's network adapters cannot be read"}};

    const auto line = [] (bool ok, const char* okText, const char* advice) -> Line {
        return ok ? Line{juce::Colour (0xff32cd32), okText} : Line{juce::Colour (0xffff0000), advice};
    };

    // The Wi-Fi result is inverted: green means that it is off.
    return {line (!isWifiOn (adapters), "WiFi Disabled",
                  "Your Wi-Fi is on, please turn it off before trying to connect your gloves"),
            line (isEthernetConnected (adapters), "Ethernet Connected",
                  "Your router doesn't seem to be connected - check it is on and that all cables are connected "
                  "properly")};
}

void ConnectionDiagnosisComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::grey1ColourId));

    auto area = juce::Rectangle<int> (50, 50, juce::jmax (getWidth() - 100, 0), juce::jmax (getHeight() - 100, 0));

    for (const auto& line : describe (listAdapters()))
    {
        // Rows are 30 pixels high with 30 between them, so the second starts at y = 110.
        auto row = area.removeFromTop (juce::jmin (area.getHeight(), 30));
        const int side = juce::jmin (row.getWidth(), row.getHeight());
        g.setColour (line.dot);
        g.fillEllipse (row.removeFromLeft (side).toFloat());
        row.removeFromLeft (juce::jmin (row.getWidth(), 10));
        // The dot's colour is the sole sign of a failed check here, so this red must stay equal to
        // the one in describe.
        g.setColour (line.dot == juce::Colour (0xffff0000) ? juce::Colour (0xffffa500) : juce::Colours::white);
        g.drawFittedText (line.text, row, juce::Justification::centredLeft, 2);
        area.removeFromTop (juce::jmin (area.getHeight(), 30));
    }
}

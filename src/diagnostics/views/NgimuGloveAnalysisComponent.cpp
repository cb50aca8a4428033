/*
 * Collects the glove's flex values during one capture and hands them to the wizard. Incoming
 * values reach movementInputChanged(), which feeds the graph and the range bar at the same index.
 * beginCapture() opens the flow and chooses the mode: with the timer, timerCallback() counts
 * ticks, stores the results and turns the page; without it, the user does so. resized() also
 * decides which graphs and buttons are visible, so it has to follow a change of mode or of the
 * expanded graph.
 */
#include "diagnostics/views/NgimuGloveAnalysisComponent.h"

#include "diagnostics/HealthCheckReport.h"
#include "diagnostics/views/NgimuGloveHealthcheckComponent.h"
#include "ui/ZarvinLookAndFeel.h"

// The position in this table is the sensor index. It pairs an input with its graph, its range bar,
// its entry in flexSensorNames and the slot used by storeSensorSamples(), so a reordering here
// must be made there too.
const char* const NgimuGloveAnalysisComponent::inputIds[numSensors] = {
    "Little", "RingDistal", "RingProximal", "MiddleDistal", "MiddleProximal", "IndexDistal", "IndexProximal", "Thumb"};

NgimuGloveAnalysisComponent::NgimuGloveAnalysisComponent (NgimuGloveHealthcheckComponent* wizard, Device* glove)
    : DeviceInputMessageThreadReceiver (*glove)
    , owner (wizard)
{
    for (int i = 0; i < numSensors; ++i)
    {
        graphs.push_back (std::make_shared<SensorGraph> (HealthCheckReport::flexSensorNames[i]));
        indicators.push_back (std::make_shared<SensorRangeIndicator>());
        addAndMakeVisible (*graphs.back());
        addAndMakeVisible (*indicators.back());
    }

    for (auto* id : inputIds)
        listenToInput (id);

    progressBar.setColour (juce::ProgressBar::backgroundColourId, findColour (ZarvinLookAndFeel::grey2ColourId));
    progressBar.setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xffffa500));
    addAndMakeVisible (progressBar);

    titleLabel.setText ("Flex Sensors", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (20.0f, juce::Font::bold));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (titleLabel);

    instructionLabel.setText ("Open and close your hand around once per second", juce::dontSendNotification);
    instructionLabel.setFont (ZarvinLookAndFeel::getStrongFont().withHeight (14.0f));
    instructionLabel.setJustificationType (juce::Justification::centredRight);
    instructionLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (instructionLabel);

    nextButton.setButtonText ("Next");
    nextButton.setClickingTogglesState (false);
    nextButton.onClick = [this] { owner->showPage (NgimuGloveHealthcheckComponent::ledPage); };
    // Added hidden, because resized() shows it only for an untimed capture.
    addChildComponent (nextButton);
}

NgimuGloveAnalysisComponent::~NgimuGloveAnalysisComponent()
{
    stopTimer();
    // Has to come before the members go, since movementInputChanged() writes into the graphs and
    // indicators.
    stopListening();
}

void NgimuGloveAnalysisComponent::beginCapture (bool withTimer)
{
    timed = withTimer;
    // 60 ticks of 333 ms make a timed capture last 19.98 seconds. Only the tick count starts
    // afresh here; the graphs and range bars keep the values they already hold.
    tickTotal = 60;
    tickCount = 0;
    startListening();

    if (timed)
        startTimer (tickMs);

    // The layout depends on timed, so it is redone to show or hide the Next button.
    resized();
}

void NgimuGloveAnalysisComponent::movementInputChanged (const juce::String& inputId, float value)
{
    for (int i = 0; i < numSensors; ++i)
    {
        // Identifiers are matched by their text, and an input that is not in the table is ignored.
        if (inputId == inputIds[i])
        {
            graphs[(size_t) i]->addSample (value);
            indicators[(size_t) i]->update (value);
            return;
        }
    }
}

void NgimuGloveAnalysisComponent::timerCallback()
{
    ++tickCount;
    // The progress bar holds a reference to this variable and picks up the new value itself; after
    // 15 of 60 ticks it stands at 0.25.
    progress = (double) tickCount / (double) tickTotal;

    if (tickCount < tickTotal)
        return;

    // Both sources are stopped before the results are read, so no further tick can store them
    // twice and the capture ends at this tick.
    stopTimer();
    stopListening();

    for (size_t k = 0; k < graphs.size() && k < (size_t) numSensors; ++k)
        owner->storeSensorSamples ((int) k, graphs[k]->getSamplesOldestFirst(), indicators[k]->getRange());

    owner->showPage (NgimuGloveHealthcheckComponent::ledPage);
}

void NgimuGloveAnalysisComponent::mouseDoubleClick (const juce::MouseEvent& event)
{
    // The graphs ignore the mouse, so a double click over one arrives here. The range bars take
    // their own double clicks to restart their range.
    const auto position = event.getEventRelativeTo (this).getPosition();

    for (auto& graph : graphs)
    {
        if (graph->getBounds().contains (position))
        {
            // Hidden graphs still have bounds and may match first. That does no harm: while one
            // graph is expanded, any match collapses it, whichever graph was hit.
            expandedGraph = expandedGraph != nullptr ? nullptr : graph;
            resized();
            return;
        }
    }

    if (!timed)
        owner->showPage (NgimuGloveHealthcheckComponent::ledPage);
}

void NgimuGloveAnalysisComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::grey1ColourId));
}

void NgimuGloveAnalysisComponent::resized()
{
    const int w = getWidth(), h = getHeight();

    auto header = juce::Rectangle<int> (10, 10, juce::jmax (0, w - 20), 20);
    nextButton.setVisible (!timed);

    // Cut from the header before the labels are placed, so that the button and the instruction do
    // not overlap.
    if (!timed)
        nextButton.setBounds (header.removeFromRight (60));

    // The title gets the whole header and the instruction its right part. They share the space
    // because one text is left-aligned and the other right-aligned.
    titleLabel.setBounds (header);
    instructionLabel.setBounds (header.removeFromRight (juce::jmin (400, header.getWidth())));
    progressBar.setBounds (10, h - 30, juce::jmax (0, w - 20), 20);

    // 80 covers the 40 px above and below the graphs, 70 the seven gaps of 10. At height 600 each
    // graph is 56 high and the last ends at y = 558, above the progress bar at 570.
    const int graphHeight = (h - 80 - 70) / numSensors;

    for (int i = 0; i < numSensors; ++i)
    {
        const int y = 40 + i * (graphHeight + 10);
        graphs[(size_t) i]->setBounds (10, y, juce::jmax (0, w - 70), graphHeight);
        indicators[(size_t) i]->setBounds (w - 50, y, 40, graphHeight);
        graphs[(size_t) i]->setVisible (expandedGraph == nullptr || expandedGraph == graphs[(size_t) i]);
    }

    // Comes after the loop, since it replaces the row bounds just given to this graph. The next
    // layout without an expanded graph restores them.
    if (expandedGraph != nullptr)
        expandedGraph->setBounds (10, 40, juce::jmax (0, w - 70), juce::jmax (0, h - 80));
}

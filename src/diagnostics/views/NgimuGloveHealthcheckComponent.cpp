#include "diagnostics/views/NgimuGloveHealthcheckComponent.h"

#include "devices/views/DeviceWindow.h"
#include "diagnostics/views/HealthcheckBeginComponent.h"
#include "diagnostics/views/HealthcheckButtonTestComponent.h"
#include "diagnostics/views/HealthcheckLEDTestComponent.h"
#include "diagnostics/views/HealthcheckSaveResultsComponent.h"
#include "diagnostics/views/HealthcheckVibrationMotorTestComponent.h"
#include "diagnostics/views/NgimuGloveAnalysisComponent.h"
#include "gloves/NgimuGlove.h"
#include "gloves/NgimuGloveIds.h"
#include "ui/ZarvinLookAndFeel.h"

NgimuGloveHealthcheckComponent::NgimuGloveHealthcheckComponent (Device* gloveUnderTest)
    : glove (gloveUnderTest)
{
    pages[beginPage] = std::make_shared<Healthcheck::BeginComponent> (this);
    pages[flexPage] = std::make_shared<NgimuGloveAnalysisComponent> (this, glove);
    pages[ledPage] = std::make_shared<Healthcheck::LEDTestComponent> (this, glove);
    pages[buttonPage] = std::make_shared<Healthcheck::ButtonTestComponent> (this, glove);
    pages[motorPage] = std::make_shared<Healthcheck::VibrationMotorTestComponent> (this, glove);
    pages[savePage] = std::make_shared<Healthcheck::SaveResultsComponent> (this);

    showPage (beginPage);
    setSize (900, 600);
}

juce::DialogWindow* NgimuGloveHealthcheckComponent::showWindow (Device& glove)
{
    return DeviceWindow::show (glove, "Glove Health Check", std::make_unique<NgimuGloveHealthcheckComponent> (&glove),
                               false);
}

NgimuGloveHealthcheckComponent::~NgimuGloveHealthcheckComponent()
{
    animator.cancelAllAnimations (false);
    removeAllChildren();
}

void NgimuGloveHealthcheckComponent::showPage (int pageNumber)
{
    const auto found = pages.find (pageNumber);

    if (found == pages.end())
        return;

    if (found->second == currentPage)
    {
        resized();
        return;
    }

    previousPage = currentPage;
    currentPage = found->second;

    if (previousPage != nullptr)
        previousPage->postCommandMessage (0);

    currentPage->postCommandMessage (1);
    addAndMakeVisible (*currentPage);

    const int w = getWidth(), h = getHeight();

    if (previousPage != nullptr)
    {
        currentPage->setBounds (w, 0, w, h);
        animator.animateComponent (currentPage.get(), {0, 0, w, h}, 1.0f, 250, true, 1.0, 1.0);
        animator.animateComponent (previousPage.get(), {-w, 0, w, h}, 1.0f, 250, true, 1.0, 1.0);
    }
    else
    {
        currentPage->setBounds (0, 0, w, h);
    }
}

void NgimuGloveHealthcheckComponent::resized()
{
    if (currentPage != nullptr)
        currentPage->setBounds (getLocalBounds());
}

std::shared_ptr<NgimuGloveAnalysisComponent> NgimuGloveHealthcheckComponent::getAnalysisPage() const
{
    const auto found = pages.find (flexPage);
    return found == pages.end() ? nullptr : std::dynamic_pointer_cast<NgimuGloveAnalysisComponent> (found->second);
}

juce::Component* NgimuGloveHealthcheckComponent::getPage (int pageNumber) const
{
    const auto found = pages.find (pageNumber);
    return found == pages.end() ? nullptr : found->second.get();
}

void NgimuGloveHealthcheckComponent::setTesterName (const juce::String& name)
{
    results.testerName = name;
}

void NgimuGloveHealthcheckComponent::storeSensorSamples (int sensor, const std::vector<float>& samples, float range)
{
    if (!juce::isPositiveAndBelow (sensor, HealthCheckResults::numFlexSensors))
        return;

    results.sensorSamples[(size_t) sensor] = samples;
    results.sensorRanges[(size_t) sensor] = range;
}

void NgimuGloveHealthcheckComponent::setLedResults (const std::vector<juce::Colour>& expected,
                                                    const std::vector<juce::Colour>& observed)
{
    results.ledExpected = expected;
    results.ledObserved = observed;
}

void NgimuGloveHealthcheckComponent::setButtonResult (bool detected)
{
    results.buttonDetected = detected;
}

void NgimuGloveHealthcheckComponent::setMotorResult (bool detected)
{
    results.motorDetected = detected;
}

void NgimuGloveHealthcheckComponent::writeResultsHtml()
{
    HealthCheckReport::Glove about;

    if (auto* ngimuGlove = dynamic_cast<NgimuGlove*> (glove))
    {
        about.details.rightHand = (int) ngimuGlove->getProperty (NgimuGloveIds::Hand) != 0;
        about.details.serialNumber = ngimuGlove->getProperty (NgimuGloveIds::SerialNumber).toString();
        about.details.connectionState = (int) ngimuGlove->getConnectionState().getValue();
        about.details.info = ngimuGlove->getGloveInfo();
        about.batteryLevel = ngimuGlove->getBoardBatteryLevel();
        about.analyser = &ngimuGlove->getConnectionAnalyser();
    }

    HealthCheckReport::Colours colours;
    colours.teal = findColour (ZarvinLookAndFeel::tealColourId);
    colours.pink = findColour (ZarvinLookAndFeel::pinkColourId);

    HealthCheckReport::save (HealthCheckReport::createPage (results, about, colours), about.details);

    // Saved or not, the health check is over.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
    {
        if (window->isCurrentlyModal())
            window->exitModalState (0);
        else
            window->closeButtonPressed();
    }
}

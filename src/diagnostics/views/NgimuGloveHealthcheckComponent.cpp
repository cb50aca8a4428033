/*
 * Runs the health check as a chain of pages and gathers their findings in one results object. The
 * pages hold a pointer back to the wizard, through which they store what they measured and ask for
 * the next page. showPage() switches the page and then tells both pages by command message.
 * writeResultsHtml() ends the chain: it joins the results with the glove's details, saves the
 * report and closes the window.
 */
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
    // All pages are built at once and live as long as the wizard, so going from page to page
    // creates nothing. They are made in the constructor body, when the results they write to
    // already exist.
    pages.add (beginPage, std::make_shared<Healthcheck::BeginComponent> (this));
    pages.add (flexPage, std::make_shared<NgimuGloveAnalysisComponent> (this, glove));
    pages.add (ledPage, std::make_shared<Healthcheck::LEDTestComponent> (this, glove));
    pages.add (buttonPage, std::make_shared<Healthcheck::ButtonTestComponent> (this, glove));
    pages.add (motorPage, std::make_shared<Healthcheck::VibrationMotorTestComponent> (this, glove));
    pages.add (savePage, std::make_shared<Healthcheck::SaveResultsComponent> (this));

    // The wizard still has no size here, so the first page gets empty bounds. The setSize() below
    // triggers resized(), which gives the page its full area.
    showPage (beginPage);
    setSize (900, 600);
}

juce::DialogWindow* NgimuGloveHealthcheckComponent::showWindow (Device& glove)
{
    // The wizard is passed on as a unique_ptr, so its ownership leaves this function with the
    // call.
    return DeviceWindow::show (glove, "Glove Health Check", std::make_unique<NgimuGloveHealthcheckComponent> (&glove),
                               false);
}

NgimuGloveHealthcheckComponent::~NgimuGloveHealthcheckComponent()
{
    // Members are destroyed in reverse order, which would take the results away before the pages
    // that point back to the wizard. Clearing here releases the pages while the wizard is still
    // whole.
    pages.clear();
}

void NgimuGloveHealthcheckComponent::showPage (int pageNumber)
{
    // The pages start and stop their tests on these commands.
    if (!pages.show (pageNumber))
        return;

    // show() has just moved the former current page to previous; for the very first page there is
    // none. Commands are posted, not called, so both pages handle them after this method has
    // returned, the leaving page first.
    if (auto* leaving = pages.getPrevious())
        leaving->postCommandMessage (0);

    pages.getCurrent()->postCommandMessage (1);
}

void NgimuGloveHealthcheckComponent::resized()
{
    pages.layOut();
}

std::shared_ptr<NgimuGloveAnalysisComponent> NgimuGloveHealthcheckComponent::getAnalysisPage() const
{
    return std::dynamic_pointer_cast<NgimuGloveAnalysisComponent> (pages.find (flexPage));
}

juce::Component* NgimuGloveHealthcheckComponent::getPage (int pageNumber) const
{
    return pages.get (pageNumber);
}

void NgimuGloveHealthcheckComponent::setTesterName (const juce::String& name)
{
    results.testerName = name;
}

void NgimuGloveHealthcheckComponent::storeSensorSamples (int sensor, const std::vector<float>& samples, float range)
{
    // isPositiveAndBelow() accepts 0 as well, so the first sensor passes and an index equal to the
    // sensor count is dropped.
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

    // For a device of another class, or a null pointer, the cast gives null and the report is
    // built with the default details.
    if (auto* ngimuGlove = dynamic_cast<NgimuGlove*> (glove))
    {
        about.details.rightHand = (int) ngimuGlove->getProperty (NgimuGloveIds::Hand) != 0;
        about.details.serialNumber = ngimuGlove->getProperty (NgimuGloveIds::SerialNumber).toString();
        about.details.connectionState = (int) ngimuGlove->getConnectionState().getValue();
        about.details.info = ngimuGlove->getGloveInfo();
        about.batteryLevel = ngimuGlove->getBoardBatteryLevel();
        // Only a pointer to the glove's own analyser is kept, so the description must not outlive
        // the glove; here it ends with this method.
        about.analyser = &ngimuGlove->getConnectionAnalyser();
    }

    HealthCheckReport::Colours colours;
    colours.teal = findColour (ZarvinLookAndFeel::tealColourId);
    colours.pink = findColour (ZarvinLookAndFeel::pinkColourId);

    HealthCheckReport::save (HealthCheckReport::createPage (results, about, colours), about.details);

    // Saved or not, the health check is over.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
    {
        // A modal window has to leave its modal state, while any other is closed as if by its
        // close button. Either way the wizard may go with its window, so nothing of this object is
        // used afterwards. Without a parent window only the report is saved.
        if (window->isCurrentlyModal())
            window->exitModalState (0);
        else
            window->closeButtonPressed();
    }
}

#pragma once

#include "diagnostics/HealthCheckReport.h"
#include "diagnostics/views/SlidingPages.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class Device;
class NgimuGloveAnalysisComponent;

/** The glove health check: a 900 x 600 wizard whose pages test the flex sensors, the
    LED, the push button and the vibration motor of one NGIMU glove, then save the
    results page. Pages slide in from the right; each moves the wizard on itself.
    The glove is reached only through the glove object. Message thread only. */
class NgimuGloveHealthcheckComponent : public juce::Component
{
public:
    enum PageNumber
    {
        beginPage = 0,
        flexPage,
        ledPage,
        buttonPage,
        motorPage,
        savePage,
        numPages
    };

    /** Opens the health check of the glove in a window titled "Glove Health Check", which
        closes when the check is saved or the device goes. */
    static juce::DialogWindow* showWindow (Device& glove);

    /** The glove must outlive the wizard (the window that shows it closes with the device). */
    explicit NgimuGloveHealthcheckComponent (Device* glove);
    ~NgimuGloveHealthcheckComponent() override;

    /** Slides the page in (command 0 to the page leaving, 1 to the page arriving); the
        current page is only laid out again; an unknown number does nothing. */
    void showPage (int pageNumber);

    void resized() override;

    std::shared_ptr<NgimuGloveAnalysisComponent> getAnalysisPage() const;
    juce::Component* getPage (int pageNumber) const;
    juce::Component* getCurrentPage() const noexcept { return pages.getCurrent(); }
    Device* getGlove() const noexcept { return glove; }

    void setTesterName (const juce::String& name);
    /** Ignored unless 0 <= sensor <= 7. */
    void storeSensorSamples (int sensor, const std::vector<float>& samples, float range);
    void setLedResults (const std::vector<juce::Colour>& expected, const std::vector<juce::Colour>& observed);
    void setButtonResult (bool detected);
    void setMotorResult (bool detected);

    const HealthCheckResults& getResults() const noexcept { return results; }

    /** Builds the results page, asks where to save it, writes it and closes the window. */
    void writeResultsHtml();

private:
    Device* const glove;
    SlidingPages pages{*this, 250};
    HealthCheckResults results;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NgimuGloveHealthcheckComponent)
};

// The connection diagnosis page: its adapter checks, its timers, and the page
// as drawn in a real window under Xvfb.

#include "diagnostics/views/ConnectionDiagnosisComponent.h"
#include "support/DesktopInput.h"
#include "support/MessageLoop.h"
#include "ui/UiTestSupport.h"

using namespace zarvin::test;

namespace
{
using Adapter = ConnectionDiagnosisComponent::AdapterStatus;
}

TEST (ConnectionDiagnosis, AdapterChecksReadTheNameExactlyAsWritten)
{
    struct Case
    {
        std::vector<Adapter> adapters;
        bool wifiOn, ethernet;
    };
    // Wi-Fi needs the exact name, so "Wi-Fi 2" does not count. Ethernet needs the lower-case word
    // anywhere in the name: "usb ethernet 3" matches, "Ethernet" does not. In the last case the
    // first match is down, and the second, which is up, is not considered.
    const Case cases[] = {
        {{}, false, false},
        {{{"", "Wi-Fi", "", true}}, true, false},
        {{{"", "Wi-Fi 2", "", true}}, false, false},
        {{{"", "Ethernet", "", true}}, false, false},
        {{{"", "usb ethernet 3", "", true}}, false, true},
        {{{"", "ethernet", "", false}, {"", "ethernet2", "", true}}, false, false}, // the first one counts
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (ConnectionDiagnosisComponent::isWifiOn (c.adapters), c.wifiOn);
        EXPECT_EQ (ConnectionDiagnosisComponent::isEthernetConnected (c.adapters), c.ethernet);
    }
}

TEST (ConnectionDiagnosis, TimersMoveTheStateAndClearTheCountOnlyWhenIdle)
{
    // Timer 1 moves the page to state 2 and timer 2 back to the idle state 0. Timer 0 clears the
    // count of boards in state 0 and leaves it alone otherwise. An unknown timer id changes
    // nothing.
    ConnectionDiagnosisComponent page;
    page.boardFound ({});
    page.boardFound ({});
    page.timerCallback (1);
    EXPECT_EQ (page.getState(), 2);
    page.timerCallback (0); // not idle: the count stays
    EXPECT_EQ (page.getBoardsFound(), 2);
    page.timerCallback (2);
    EXPECT_EQ (page.getState(), 0);
    page.timerCallback (0);
    EXPECT_EQ (page.getBoardsFound(), 0);
    page.timerCallback (7);
    EXPECT_EQ (page.getState(), 0);
}

TEST (ConnectionDiagnosis, EachCheckShowsItsStateOrThatItCannotTell)
{
    const juce::Colour green (0xff32cd32), red (0xffff0000), grey (0xff8c8c8c);
    struct Case
    {
        std::vector<Adapter> adapters;
        juce::Colour wifiDot, ethernetDot;
        const char* wifiText;
    };
    // isWifiOn is false for an empty list as well as for an adapter that is off, so describe has
    // to treat the empty list separately: grey for unknown, not green. In the second case the
    // missing Ethernet adapter makes that dot red too.
    const Case cases[] = {
        {{}, grey, grey, "Wi-Fi: unknown, this computer's network adapters cannot be read"},
        {{{"", "Wi-Fi", "", true}},
         red,
         red,
         "Your Wi-Fi is on, please turn it off before trying to connect your gloves"},
        {{{"", "Wi-Fi", "", false}, {"", "usb ethernet", "", true}}, green, green, "WiFi Disabled"},
    };

    for (const auto& c : cases)
    {
        const auto lines = ConnectionDiagnosisComponent::describe (c.adapters);
        // Stops the test here if the size is wrong, since the lines are indexed below.
        ASSERT_EQ (lines.size(), 2u);
        EXPECT_EQ (lines[0].dot, c.wifiDot);
        EXPECT_EQ (lines[0].text, c.wifiText);
        EXPECT_EQ (lines[1].dot, c.ethernetDot);
    }
}

TEST (ConnectionDiagnosis, WithoutAdaptersThePageClaimsNoCheckAsPassedOrFailed)
{
    // Declared before the page so that it is still there when the page is destroyed.
    ScopedZarvinLookAndFeel lookAndFeel;
    ConnectionDiagnosisComponent page;
    page.setName ("Zarvin Connection Diagnosis");
    page.setSize (600, 300);
    ASSERT_TRUE (DesktopInput::showWindow (page, {0, 0, 600, 300}));
    // Lets the message loop run, so that the window is shown and painted before its image is
    // taken.
    pumpFor (100);

    // Grey dots: no green "WiFi Disabled" and no red router advice that nothing was read for.
    const auto image = render (page);
    // The two points lie inside the dots of the Wi-Fi line and, 60 pixels lower, the Ethernet
    // line.
    EXPECT_EQ (image.getPixelAt (65, 65), juce::Colour (0xff8c8c8c));
    EXPECT_EQ (image.getPixelAt (65, 125), juce::Colour (0xff8c8c8c));
    EXPECT_TRUE (DesktopInput::saveToGallery (page, "connection-diagnosis-page", juce::File (ZARVIN_GALLERY_DIR))
                     .existsAsFile());
}

// The agreement window as a user meets it: a real window under Xvfb whose
// buttons xdotool clicks, and the setting it leaves behind.

#include "DisplayTools.h"
#include "app/EndUserLicenseAgreementComponent.h"
#include "core/SettingsInterface.h"
#include "outputs/PrivateTempFolder.h"
#include "support/DesktopInput.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace
{
using zarvin::test::findWindow;
using zarvin::test::galleryFolder;
using zarvin::test::DesktopInput::runTool;

/** Ends whatever modal loop runs, so a test that went wrong cannot hang. */
void giveUp()
{
    juce::MessageManager::callAsync (
        []
        {
            if (auto* modal = juce::Component::getCurrentlyModalComponent())
                modal->exitModalState (-1);
        });
}

/** Where a part of the shown agreement window is on the screen, asked from
    another thread while the window's modal loop runs. */
juce::Rectangle<int> screenBoundsOf (std::function<juce::Component&(EndUserLicenseAgreementComponent&)> part)
{
    std::promise<juce::Rectangle<int>> bounds;
    auto answer = bounds.get_future();

    juce::MessageManager::callAsync (
        [&bounds, part]
        {
            auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());
            auto* agreement = dialog != nullptr
                                  ? dynamic_cast<EndUserLicenseAgreementComponent*> (dialog->getContentComponent())
                                  : nullptr;
            bounds.set_value (agreement != nullptr ? part (*agreement).getScreenBounds() : juce::Rectangle<int>());
        });

    if (answer.wait_for (std::chrono::seconds (20)) != std::future_status::ready)
        return {};

    return answer.get();
}

/** A real click of the first mouse button at the centre of the area on the screen. */
void clickAt (juce::Rectangle<int> area)
{
    const auto centre = area.getCentre();
    runTool ({"xdotool", "mousemove", juce::String (centre.x), juce::String (centre.y), "click", "1"});
}

/** Waits until the window is painted (the Agree button shows where it should)
    and writes its picture to the file. */
bool screenshotWhenPainted (const juce::String& windowId, const juce::File& file)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto button = screenBoundsOf ([] (auto& a) -> juce::Component& { return a.getAgreeButton(); });
        const auto content = screenBoundsOf ([] (auto& a) -> juce::Component& { return a; });

        if (!button.isEmpty() && runTool ({"import", "-window", windowId, file.getFullPathName()}).isEmpty())
        {
            const auto image = juce::ImageFileFormat::loadFrom (file);
            const auto inWindow = button.getCentre() - content.getPosition();

            if (image.isValid() && image.getPixelAt (inWindow.x, inWindow.y) != juce::Colours::black &&
                image.getPixelAt (5, 5) != juce::Colours::black)
                return true;
        }

        juce::Thread::sleep (200);
    }

    return false;
}

class AgreementWindowTest : public zarvin::test::ZarvinLookAndFeelTest
{
protected:
    /** Shows the agreement and lets the user act on its window; the window's result. */
    int showAndThen (std::function<void (const juce::String& windowId)> userAction)
    {
        std::atomic<bool> found{false};
        closed = false;
        std::thread user (
            [&]
            {
                const auto id = findWindow (EndUserLicenseAgreementComponent::windowTitle);

                if (id.isNotEmpty())
                {
                    found = true;
                    userAction (id);

                    for (int i = 0; i < 200 && !closed; ++i)
                        juce::Thread::sleep (100);
                }

                if (!closed)
                    giveUp();
            });

        const auto result = EndUserLicenseAgreementComponent::runWindow (settings);
        closed = true;
        user.join();
        EXPECT_TRUE (found.load()) << "the window was never seen on the display";
        return result;
    }

    /** Clicks the part of the shown window until the window closes: a busy display can lose a click.
        The user's thread. */
    void clickUntilClosed (std::function<juce::Component&(EndUserLicenseAgreementComponent&)> part)
    {
        for (int attempt = 0; attempt < 3 && !closed; ++attempt)
        {
            const auto area = screenBoundsOf (part);

            if (closed || area.isEmpty())
                return;

            clickAt (area);

            for (int i = 0; i < 50 && !closed; ++i)
                juce::Thread::sleep (100);
        }
    }

    bool storedAgreement() const
    {
        return settings.getPropertiesFile().getBoolValue (SettingsIds::AgreedToEULA.toString(), false);
    }

    zarvin::test::PrivateTempFolder temp;
    SettingsInterface settings{temp.get()};
    std::atomic<bool> closed{false};
};
} // namespace

TEST_F (AgreementWindowTest, LaysOutItsPartsAsTheWindowIsSized)
{
    EndUserLicenseAgreementComponent agreement (&settings);
    EXPECT_EQ (agreement.getBounds(), juce::Rectangle<int> (0, 0, 660, 470));
    EXPECT_EQ (agreement.getHeading().getBounds(), juce::Rectangle<int> (30, 30, 600, 20));
    EXPECT_EQ (agreement.getSubHeading().getBounds(), juce::Rectangle<int> (30, 60, 600, 20));
    EXPECT_EQ (agreement.getTextBox().getBounds(), juce::Rectangle<int> (30, 100, 600, 290));
    EXPECT_EQ (agreement.getQuitButton().getBounds(), juce::Rectangle<int> (30, 410, 80, 30));
    EXPECT_EQ (agreement.getAgreeButton().getBounds(), juce::Rectangle<int> (550, 410, 80, 30));

    EXPECT_EQ (agreement.getHeading().getText(), "Welcome to Zarvin");
    EXPECT_EQ (agreement.getAgreeButton().getButtonText(), "Agree");
    EXPECT_EQ (agreement.getQuitButton().getButtonText(), "Quit");
    EXPECT_TRUE (agreement.getTextBox().isReadOnly());
    EXPECT_TRUE (agreement.getTextBox().isMultiLine());
    EXPECT_EQ (agreement.getTextBox().getText(), EndUserLicenseAgreementComponent::getAgreementText());

    // The terms the program is distributed under, and where to read them in full.
    const auto terms = agreement.getTextBox().getText();
    EXPECT_TRUE (terms.startsWith ("ZARVIN IS FREE SOFTWARE"));
    EXPECT_TRUE (terms.contains ("GNU General Public License, version 3 or (at your option) any later version"));
    EXPECT_TRUE (terms.contains ("WITHOUT ANY WARRANTY"));
    EXPECT_TRUE (terms.contains ("the file LICENSE"));
    EXPECT_TRUE (terms.contains ("https://www.gnu.org/licenses/gpl-3.0.html"));
    EXPECT_FALSE (terms.containsIgnoreCase ("sublicense"));
    EXPECT_TRUE (agreement.getSubHeading().getText().contains ("GNU GPL"));
    EXPECT_EQ (EndUserLicenseAgreementComponent::windowTitle, "Zarvin - License");

    // Smaller than its margins, nothing is negative.
    agreement.setSize (40, 40);
    EXPECT_GE (agreement.getTextBox().getHeight(), 0);
    EXPECT_GE (agreement.getAgreeButton().getWidth(), 0);
}

TEST_F (AgreementWindowTest, AgreeIsRememberedAndTheWindowIsNotShownAgain)
{
    const auto result = showAndThen (
        [this] (const juce::String& id)
        {
            EXPECT_TRUE (screenshotWhenPainted (id, galleryFolder().getChildFile ("agreement-window.png")));
            clickUntilClosed ([] (auto& a) -> juce::Component& { return a.getAgreeButton(); });
        });

    EXPECT_EQ (result, 1);
    EXPECT_TRUE (storedAgreement());
    EXPECT_TRUE (galleryFolder().getChildFile ("agreement-window.png").existsAsFile());

    // Written to the file, and read back at the next start.
    ASSERT_TRUE (settings.saveIfNeeded());
    SettingsInterface nextStart (temp.get());
    const auto windowsBefore = juce::Desktop::getInstance().getNumComponents();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (EndUserLicenseAgreementComponent::showIfNotAgreed (nextStart));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0) << "no window waits for an answer";
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore);
}

TEST_F (AgreementWindowTest, QuitAndEscapeLeaveTheAgreementUnaccepted)
{
    struct Case
    {
        const char* name;
        std::function<void (const juce::String&)> action;
    };

    const Case cases[] = {
        {"Quit",
         [this] (const juce::String& id)
         {
             // A click before the window is on the screen would land beside it.
             zarvin::test::PrivateTempFolder scratch;
             EXPECT_TRUE (screenshotWhenPainted (id, scratch.get().getChildFile ("shown.png")));
             clickUntilClosed ([] (auto& a) -> juce::Component& { return a.getQuitButton(); });
         }},
        {"Escape",
         [] (const juce::String& id)
         {
             // The window takes keys once it is shown and painted.
             zarvin::test::PrivateTempFolder scratch;
             EXPECT_TRUE (screenshotWhenPainted (id, scratch.get().getChildFile ("shown.png")));
             runTool ({"xdotool", "key", "Escape"});
         }},
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (showAndThen (c.action), 0) << c.name;
        EXPECT_FALSE (storedAgreement()) << c.name;
    }

    // So the window comes again at the next start.
    ASSERT_TRUE (settings.saveIfNeeded());
    SettingsInterface nextStart (temp.get());
    EXPECT_FALSE (nextStart.getPropertiesFile().getBoolValue (SettingsIds::AgreedToEULA.toString(), true));
}

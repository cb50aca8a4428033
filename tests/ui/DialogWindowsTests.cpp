// The dialog service's real alert windows under Xvfb: what their buttons look
// like, and Return pressed in them as a person presses it.

#include "UiTestSupport.h"
#include "core/DialogService.h"
#include "support/DesktopInput.h"
#include "ui/DialogWindows.h"

#include <functional>

using namespace zarvin::test;

namespace
{
/** Runs a step on the message loop every 50 ms, also inside a modal loop, until it says it is done. */
class Poller : private juce::Timer
{
public:
    explicit Poller (std::function<bool()> stepToRun)
        : step (std::move (stepToRun))
    {
        startTimer (50);
    }

    ~Poller() override { stopTimer(); }

private:
    void timerCallback() override
    {
        if (step())
            stopTimer();
    }

    std::function<bool()> step;
};

juce::AlertWindow* shownAlert();

/** Presses Return in the alert shown, as a person would, again while it stays open (a busy
    display can lose a key sent before the window has the keyboard focus). */
class ReturnPresser : private juce::Timer
{
public:
    /** Starts pressing once the test has looked at the alert. */
    explicit ReturnPresser (const bool& lookedAt)
        : looked (lookedAt)
    {
        startTimer (400);
    }

    ~ReturnPresser() override { stopTimer(); }

private:
    void timerCallback() override
    {
        if (auto* alert = shownAlert(); alert != nullptr && looked)
        {
            DesktopInput::focus (*alert);
            DesktopInput::pressKeys ({"Return"});
        }
    }

    const bool& looked;
};

juce::AlertWindow* shownAlert()
{
    auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    return alert != nullptr && alert->isShowing() ? alert : nullptr;
}

juce::Array<juce::TextButton*> buttonsOf (juce::AlertWindow& alert)
{
    juce::Array<juce::TextButton*> buttons;
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.add (button);
    std::sort (buttons.begin(), buttons.end(), [] (auto* a, auto* b) { return a->getX() < b->getX(); });
    return buttons;
}
/** Asks the question in a real alert window: once it shows, lets the test look at it and its
    buttons (left to right), then presses Return in it. The answer. */
int answerWithReturn (const DialogService::Question& question,
                      const std::function<void (juce::AlertWindow&, const juce::Array<juce::TextButton*>&)>& look)
{
    DialogWindows windows;
    bool looked = false;
    Poller poller (
        [&]
        {
            auto* alert = shownAlert();
            if (alert == nullptr)
                return false;

            look (*alert, buttonsOf (*alert));
            looked = true;
            return true;
        });
    ReturnPresser presser (looked);

    const auto answer = windows.answerQuestion (question);
    EXPECT_TRUE (looked);
    return answer;
}
} // namespace

TEST (DialogWindows, AQuestionsButtonsReadAndItsDefaultOneLooksApartAndTakesReturn)
{
    ScopedZarvinLookAndFeel lookAndFeel;
    const DialogService::Question question{
        "Quit", "Save the current Project before exiting?", {"Save", "Don't Save", "Cancel"}};

    const auto answer = answerWithReturn (
        question,
        [] (juce::AlertWindow& alert, const juce::Array<juce::TextButton*>& buttons)
        {
            ASSERT_EQ (buttons.size(), 3);
            const auto picture = render (alert);

            // Every button's text stands out from its button at 4.5:1 or better, under the mouse too.
            for (auto* button : buttons)
            {
                EXPECT_GE (textContrastIn (picture, button->getBounds()), 4.5) << button->getButtonText();
                const auto hovered =
                    renderWith (button->getWidth(), button->getHeight(),
                                [button] (juce::Graphics& g)
                                {
                                    auto& lf = button->getLookAndFeel();
                                    lf.drawButtonBackground (
                                        g, *button, button->findColour (juce::TextButton::buttonColourId), true, false);
                                    lf.drawButtonText (g, *button, true, false);
                                });
                EXPECT_GE (textContrastIn (hovered, hovered.getBounds()), 4.5)
                    << button->getButtonText() << " under the mouse";
            }

            // The default one, the one Return picks, is filled apart from the others.
            const auto fillOf = [&] (juce::TextButton* b) { return picture.getPixelAt (b->getX() + 2, b->getY() + 2); };
            EXPECT_NE (fillOf (buttons[0]), fillOf (buttons[1]));
            EXPECT_EQ (fillOf (buttons[1]), fillOf (buttons[2]));
            DesktopInput::saveToGallery (alert, "alert-question", juce::File (ZARVIN_GALLERY_DIR));
        });

    EXPECT_EQ (answer, 1) << "Return picks the first button, \"Save\"";
}

TEST (DialogWindows, ALoneButtonIsTheDefaultAndTakesReturn)
{
    ScopedZarvinLookAndFeel lookAndFeel;
    const DialogService::Question question{"Device Load Error", "The device could not be loaded.", {"OK"}};

    const auto answer = answerWithReturn (
        question,
        [] (juce::AlertWindow&, const juce::Array<juce::TextButton*>& buttons)
        {
            ASSERT_EQ (buttons.size(), 1);
            EXPECT_TRUE (buttons[0]->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
        });

    EXPECT_EQ (answer, 0);
}

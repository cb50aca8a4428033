// One tool window per kind: real dialog windows on the display.

#include "app/DialogKeeper.h"
#include "support/MessageLoop.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Opens tool windows through a DialogKeeper and checks that a kind has at most one, that closed
// ones are forgotten and that the rest end with the keeper. The keeper's own answer from get() is
// compared with the windows actually on the JUCE desktop, so a leftover window shows up even when
// the keeper no longer knows it.
int windowsTitled (const juce::String& title)
{
    int count = 0;

    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
            if (window->getName() == title && window->isVisible())
                ++count;

    return count;
}

std::unique_ptr<juce::Component> someContent()
{
    auto content = std::make_unique<juce::Label> ("content", "Preferences");
    content->setSize (300, 200);
    return content;
}
} // namespace

TEST (DialogKeeper, OpeningAKindAgainLeavesExactlyOneWindow)
{
    zarvin::test::ScopedZarvinLookAndFeel lookAndFeel;
    DialogKeeper keeper;

    // A safe pointer turns null on deletion; a plain one could not tell a deleted window from a
    // live one.
    juce::Component::SafePointer<juce::DialogWindow> first = keeper.open ("Preferences", someContent(), "Preferences");
    ASSERT_NE (first.getComponent(), nullptr);
    EXPECT_EQ (first->getBackgroundColour(), juce::Colour (0xffd3d3d3));
    EXPECT_TRUE (first->isResizable());
    EXPECT_TRUE (first->isUsingNativeTitleBar());

    auto* second = keeper.open ("Preferences", someContent(), "Preferences");
    EXPECT_EQ (first.getComponent(), nullptr) << "the earlier window is deleted";
    EXPECT_EQ (keeper.get ("Preferences"), second);
    EXPECT_EQ (windowsTitled ("Preferences"), 1);

    // Another kind lives beside it.
    keeper.open ("OSC Destinations", someContent(), "OSC Destinations");
    EXPECT_EQ (windowsTitled ("Preferences"), 1);
    EXPECT_EQ (windowsTitled ("OSC Destinations"), 1);
}

TEST (DialogKeeper, AClosedWindowIsForgottenAndTheRestGoWithTheKeeper)
{
    zarvin::test::ScopedZarvinLookAndFeel lookAndFeel;
    // The look and feel is already in place, so the difference at the end comes from the keeper's
    // windows.
    const auto before = juce::Desktop::getInstance().getNumComponents();

    {
        // The inner scope ends the keeper, and with it the window still open, before the final
        // count.
        DialogKeeper keeper;
        auto* window = keeper.open ("User Feedback", someContent(), "User Feedback");
        keeper.open ("Arrangement Manager", someContent(), "Arrangement Manager");

        // The close button (or Escape) dismisses the window, which deletes itself.
        window->closeButtonPressed();
        // The deletion may come later through the message loop, so the test waits for it.
        ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return keeper.get ("User Feedback") == nullptr; }));
        EXPECT_EQ (windowsTitled ("User Feedback"), 0);
        EXPECT_NE (keeper.get ("Arrangement Manager"), nullptr);
    }

    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), before);
}

/*
 * Tests the inspector pages: the header row with icon, name and buttons, the strip of panels below
 * it, and the container that shows one page at a time. Small subclasses record the areas and calls
 * they receive, so layout can be compared in exact pixels without real content. An Inspectable
 * creates its page, the container then owns it through a shared pointer, and the page goes when it
 * is replaced, cleared or its item is destroyed, unless somebody still holds a copy of the
 * pointer. The container is a singleton that lives on between tests, so tests leave it empty at
 * their end.
 */
#include "UiTestSupport.h"
#include "ui/Icons.h"
#include "ui/PropertiesContainerComponent.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using LF = ZarvinLookAndFeel;

// Asks for a fixed width and notes the areas the base class hands it. contentArea is set on
// layout, but paintedArea stays empty until the panel has been rendered.
class FixedWidthPanel : public InspectorPanelComponent
{
public:
    explicit FixedWidthPanel (int widthToAskFor, const juce::String& title = "Panel")
        : InspectorPanelComponent (title)
        , width (widthToAskFor)
    {
    }

    void paintContent (juce::Graphics&, juce::Rectangle<int> area) override { paintedArea = area; }
    void resizeContent (juce::Rectangle<int> area) override { contentArea = area; }
    int getPanelWidth() override { return width; }

    juce::Label& getTitleLabel() { return titleLabel; }

    int width;
    juce::Rectangle<int> contentArea, paintedArea;
};

// Records its header area and how often it was shown, opens up the inherited members that the
// tests look at, and reports its own destruction through onDestroyed.
class TestPage : public InspectorComponent
{
public:
    ~TestPage() override
    {
        // Calling an empty std::function throws, which in a destructor would end the program, so
        // pages without a callback need this check.
        if (onDestroyed)
            onDestroyed();
    }

    void resizeHeader (juce::Rectangle<int> area) override { headerArea = area; }
    void inspectorShown() override { ++timesShown; }

    // A null hiddenPanel matches no added panel, so by default they are all shown.
    bool shouldShowPanel (std::shared_ptr<InspectorPanelComponent> panel) override { return panel != hiddenPanel; }

    using InspectorComponent::iconButton;
    using InspectorComponent::muteButton;
    using InspectorComponent::nameBox;
    using InspectorComponent::panels;
    using InspectorComponent::soloButton;

    juce::Rectangle<int> headerArea;
    std::shared_ptr<InspectorPanelComponent> hiddenPanel;
    int timesShown = 0;
    std::function<void()> onDestroyed;
};

class InspectorTest : public ::testing::Test
{
protected:
    // Declared first and therefore destroyed last, after the values below. Pages are locals of the
    // test bodies and are gone before either.
    zarvin::test::ScopedZarvinLookAndFeel scoped;
    juce::Value mute{juce::var (false)}, solo{juce::var (false)};
};

TEST_F (InspectorTest, HeaderWithMuteAndSolo)
{
    TestPage page;
    page.showMuteButton (mute);
    page.showSoloButton (solo);
    page.setSize (800, 300);

    EXPECT_EQ (page.iconButton.getBounds(), juce::Rectangle<int> (6, 4, 22, 22));
    EXPECT_EQ (page.nameBox.getBounds(), juce::Rectangle<int> (32, 5, 218, 20));
    EXPECT_EQ (page.muteButton.getBounds(), juce::Rectangle<int> (774, 5, 20, 20));
    EXPECT_EQ (page.soloButton.getBounds(), juce::Rectangle<int> (751, 5, 20, 20));
    // Fills what is left between the name box and the buttons: it starts at 250 + 4 = 254 and ends
    // 3 px before the solo button, at 751 - 3 = 748.
    EXPECT_EQ (page.headerArea, juce::Rectangle<int> (254, 4, 494, 22));
    EXPECT_TRUE (page.muteButton.isVisible());
    EXPECT_EQ (page.muteButton.getParentComponent(), &page);
}

TEST_F (InspectorTest, HeaderWithSoloOnlyOrNeither)
{
    TestPage soloOnly;
    soloOnly.showSoloButton();
    soloOnly.setSize (800, 300);
    // Without a mute button solo moves to the right end, and the header area grows to 776 - 3 =
    // 773.
    EXPECT_EQ (soloOnly.soloButton.getBounds(), juce::Rectangle<int> (776, 5, 20, 20));
    EXPECT_EQ (soloOnly.headerArea, juce::Rectangle<int> (254, 4, 519, 22));
    EXPECT_EQ (soloOnly.muteButton.getParentComponent(), nullptr);

    TestPage neither;
    neither.setSize (800, 300);
    // With no buttons the area runs up to the 4 px margin: 254 + 542 = 796.
    EXPECT_EQ (neither.headerArea, juce::Rectangle<int> (254, 4, 542, 22));
    EXPECT_EQ (neither.soloButton.getParentComponent(), nullptr);
}

// The widths asked for and the bounds expected, matched by index, so both lists need the same
// length.
struct StripCase
{
    std::vector<int> widths;
    std::vector<juce::Rectangle<int>> bounds;
};

TEST_F (InspectorTest, PanelsAreLaidOutLeftToRightInTheBody)
{
    // The strip starts at x = 3 with 6 px between panels: 3 + 100 + 6 = 109, then 109 + 150 + 6 =
    // 265. In the second case the right margin at 800 - 3 = 797 cuts the middle panel to 797 - 509
    // = 288, and the last one gets width 0 there but still counts as visible.
    const StripCase cases[] = {
        {{100, 150, 360}, {{3, 27, 100, 270}, {109, 27, 150, 270}, {265, 27, 360, 270}}},
        {{500, 500, 100}, {{3, 27, 500, 270}, {509, 27, 288, 270}, {797, 27, 0, 270}}},
    };

    for (const auto& c : cases)
    {
        TestPage page;
        for (auto w : c.widths)
            page.addPanel<FixedWidthPanel> (w);

        page.setSize (800, 300);

        for (size_t i = 0; i < c.widths.size(); ++i)
        {
            EXPECT_EQ (page.panels[i]->getBounds(), c.bounds[i]) << i;
            EXPECT_TRUE (page.panels[i]->isVisible()) << i;
        }
    }
}

TEST_F (InspectorTest, HiddenPanelsTakeNoRoom)
{
    TestPage page;
    page.addPanel<FixedWidthPanel> (100);
    page.hiddenPanel = page.addPanel<FixedWidthPanel> (150);
    auto third = page.addPanel<FixedWidthPanel> (200);
    page.setSize (800, 300);

    EXPECT_FALSE (page.hiddenPanel->isVisible());
    // The hidden panel leaves no gap either: the third follows the first at 3 + 100 + 6 = 109.
    EXPECT_EQ (third->getBounds(), juce::Rectangle<int> (109, 27, 200, 270));

    page.hiddenPanel = nullptr;
    // Changing hiddenPanel does not start a layout, and setSize() with an unchanged size would not
    // either, so it is called directly.
    page.resized();
    EXPECT_TRUE (page.panels[1]->isVisible());
    EXPECT_EQ (third->getX(), 265);
}

TEST_F (InspectorTest, ALowPageHasNoBody)
{
    TestPage page;
    auto panel = page.addPanel<FixedWidthPanel> (100);
    page.setSize (400, 29);
    // The header keeps 4 px above and below: 29 - 8 = 21, one less than its full 22. The body
    // would start at 27 and end at 26, so panels get height 0 rather than a negative one.
    EXPECT_EQ (page.headerArea.getHeight(), 21);
    EXPECT_EQ (panel->getHeight(), 0);

    page.setSize (4, 4);
    EXPECT_EQ (page.headerArea, juce::Rectangle<int> (4, 4, 0, 0));
}

TEST_F (InspectorTest, PagePaintsItsHeaderRowOnly)
{
    TestPage page;
    page.setSize (200, 100);
    const auto image = zarvin::test::render (page);
    // The grey is sampled near the top and the bottom right of the row. Above it and in the body
    // the page stays transparent, so whatever lies behind shows through.
    EXPECT_EQ (image.getPixelAt (100, 3).getARGB(), 0xffbfbfbfu);
    EXPECT_EQ (image.getPixelAt (196, 26).getARGB(), 0xffbfbfbfu);
    EXPECT_EQ (image.getPixelAt (100, 1).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (100, 60).getAlpha(), 0);
}

TEST_F (InspectorTest, PageBindsNameAndButtons)
{
    TestPage page;
    juce::Value name ("Glove");
    page.setNameValue (name, "The name");
    EXPECT_EQ (page.getNameBox().getText(), "Glove");
    EXPECT_EQ (page.getNameBox().getTooltip(), "The name");
    EXPECT_EQ (page.getNameBox().findColour (juce::Label::backgroundColourId).getARGB(), 0x26000000u);
    EXPECT_EQ (page.getNameBox().findColour (juce::Label::textColourId).getARGB(), 0xff000000u);

    // The synchronous notification lets the edit reach the bound value before the next line reads
    // it.
    page.getNameBox().setText ("Left Glove", juce::sendNotificationSync);
    EXPECT_EQ (name.toString(), "Left Glove");

    // Set before the button is bound, to show that binding takes over the current state and not
    // just later changes.
    mute = true;
    page.showMuteButton (mute);
    EXPECT_TRUE (page.muteButton.getToggleState());
    EXPECT_EQ (page.muteButton.findColour (juce::TextButton::buttonColourId).getARGB(), 0x1c000000u);

    // Both start as true so that the checks pass only if the call really writes false to them.
    bool clicksOnButton = true, clicksOnChildren = true;
    page.iconButton.getInterceptsMouseClicks (clicksOnButton, clicksOnChildren);
    EXPECT_FALSE (clicksOnButton);
    EXPECT_FALSE (clicksOnChildren);
    page.setIcon (Icons::get (Icons::glovePanel));
    EXPECT_EQ (page.iconButton.getIcon(), Icons::get (Icons::glovePanel));
}

TEST_F (InspectorTest, PanelTitleAndContentAreas)
{
    FixedWidthPanel panel (120, "Title");
    panel.setTooltip ("Help");
    panel.setSize (120, 100);

    EXPECT_EQ (panel.getTitleLabel().getBounds(), juce::Rectangle<int> (0, 0, 120, 18));
    EXPECT_EQ (panel.getTitleLabel().getText(), "Title");
    EXPECT_EQ (panel.getTitleLabel().getTooltip(), "Help");
    EXPECT_EQ (panel.getTitleLabel().findColour (juce::Label::textColourId).getARGB(), 0xff8c8c8cu);
    // The content begins 4 px below the 18 px title, at 22, which leaves 100 - 22 = 78. The
    // painted area checked below begins right under the title, at 18.
    EXPECT_EQ (panel.contentArea, juce::Rectangle<int> (0, 22, 120, 78));

    const auto image = zarvin::test::render (panel);
    EXPECT_EQ (panel.paintedArea, juce::Rectangle<int> (0, 18, 120, 82));
    EXPECT_EQ (image.getPixelAt (60, 19).getARGB(), 0xff454545u);
    EXPECT_EQ (image.getPixelAt (119, 99).getARGB(), 0xff454545u);

    panel.setSize (50, 10);
    // When the panel is lower than its title, the content area collapses to zero height at the
    // bottom edge instead of turning negative.
    EXPECT_EQ (panel.contentArea, juce::Rectangle<int> (0, 10, 50, 0));
}

// Counts the pages it makes and loses. The callback captures the item, so it must not run once the
// item's members are gone, and lastPage is valid only while that page lives.
class TestItem : public Inspectable
{
public:
    InspectorComponent* createInspector() override
    {
        ++pagesMade;
        auto* page = new TestPage();
        page->onDestroyed = [this] { ++pagesDestroyed; };
        lastPage = page;
        return page;
    }

    int pagesMade = 0;
    int pagesDestroyed = 0;
    TestPage* lastPage = nullptr;
};

TEST_F (InspectorTest, ContainerShowsOnePageAtATime)
{
    auto* container = InspectorContainerComponent::getInstance();
    ASSERT_NE (container, nullptr);
    EXPECT_EQ (container, InspectorContainerComponent::getInstance());
    container->setSize (600, 200);

    TestItem first, second;
    container->showInspectorFor (&first);
    ASSERT_NE (container->getCurrentInspector(), nullptr);
    // The container shows the very page that createInspector() returned, and sizes it to fill its
    // own area.
    EXPECT_EQ (container->getCurrentInspector().get(), first.lastPage);
    EXPECT_EQ (first.lastPage->getBounds(), juce::Rectangle<int> (0, 0, 600, 200));
    EXPECT_EQ (first.lastPage->timesShown, 1);
    EXPECT_TRUE (container->isShowing (&first));

    container->showInspectorFor (&first);
    EXPECT_EQ (first.pagesMade, 1) << "showing the same item again keeps its page";

    container->showInspectorFor (&second);
    EXPECT_EQ (first.pagesDestroyed, 1);
    EXPECT_EQ (container->getNumChildComponents(), 1);
    EXPECT_TRUE (container->isShowing (&second));

    // Clearing on behalf of an item that is not on show must leave the current page alone.
    container->clearInspectorIfShowing (&first);
    EXPECT_TRUE (container->isShowing (&second));

    container->clearInspector();
    EXPECT_EQ (second.pagesDestroyed, 1);
    EXPECT_EQ (container->getCurrentInspector(), nullptr);
    EXPECT_EQ (container->getNumChildComponents(), 0);
    // Clearing an empty container must be harmless.
    container->clearInspector();
}

TEST_F (InspectorTest, ACopyOfThePageOutlivesItsReplacement)
{
    auto* container = InspectorContainerComponent::getInstance();
    TestItem first, second;
    container->showInspectorFor (&first);
    // A second owner keeps the page alive: replacing it only takes it out of the container, and
    // the destruction count rises when this last pointer is reset.
    auto held = container->getCurrentInspector();

    container->showInspectorFor (&second);
    EXPECT_EQ (first.pagesDestroyed, 0);
    EXPECT_EQ (held->getParentComponent(), nullptr);
    held.reset();
    EXPECT_EQ (first.pagesDestroyed, 1);
    container->clearInspector();
}

TEST_F (InspectorTest, DestroyingTheInspectedItemRemovesItsPage)
{
    auto* container = InspectorContainerComponent::getInstance();
    container->setSize (100, 50);
    int destroyed = 0;
    {
        TestItem item;
        container->showInspectorFor (&item);
        // Replaces the item's own callback. TestItem has no destructor of its own, so the page is
        // removed while the base class is being destroyed, when the counter in the item is already
        // gone. The local counter outlives the block.
        item.lastPage->onDestroyed = [&destroyed] { ++destroyed; };
    }

    EXPECT_EQ (destroyed, 1);
    EXPECT_EQ (container->getCurrentInspector(), nullptr);
    // An empty container paints its own grey background.
    EXPECT_EQ (zarvin::test::render (*container).getPixelAt (50, 25).getARGB(), 0xff595959u);
}

// At program end JUCE deletes its DeletedAtShutdown objects before the framework goes; the
// container and the page it holds must go with them, not in a static destructor afterwards.
TEST_F (InspectorTest, ContainerIsDeletedWithJuceAtShutdown)
{
    // This style runs the test program again for the child process instead of carrying on from a
    // fork, which matters when other threads may be running.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // The shutdown happens in the child process, so the singletons of the test program itself
    // survive. _Exit() skips static destructors and the destructor of item, so the exit code
    // reflects nothing but deleteAll().
    EXPECT_EXIT (
        {
            auto* container = InspectorContainerComponent::getInstance();
            bool pageDestroyed = false;
            TestItem item;
            container->showInspectorFor (&item);
            item.lastPage->onDestroyed = [&pageDestroyed] { pageDestroyed = true; };

            juce::DeletedAtShutdown::deleteAll();

            const auto gone = InspectorContainerComponent::getInstanceWithoutCreating() == nullptr;
            std::_Exit (gone && pageDestroyed ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "");
}
} // namespace

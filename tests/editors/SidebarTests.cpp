// The sidebar as a user meets it: a real window under Xvfb, headers dragged,
// edges pulled and the "+" clicked with xdotool, and the layout the settings
// keep under "SidebarState".

#include "ProjectWindowFixture.h"
#include "editors/sidebar/DynamicSidebarComponent.h"
#include "editors/sidebar/SceneListComponent.h"
#include "editors/sidebar/SidebarIds.h"

namespace
{
using namespace zarvin::test;

// Builds a layout tree in the form the settings hold: one child per panel, in stacking order. The
// names are component names such as "DeviceManagerComponent", not the titles the headers show.
// Nothing is checked here, so a test can pass in unknown names or heights that are too small.
juce::ValueTree savedLayout (std::initializer_list<std::pair<juce::String, int>> panels)
{
    juce::ValueTree list (SidebarIds::SIDEBARPANELLIST);

    for (const auto& [name, height] : panels)
        list.appendChild (
            juce::ValueTree (SidebarIds::SIDEBARPANEL, {{SidebarIds::Name, name}, {SidebarIds::Height, height}}),
            nullptr);

    return list;
}

// Opens the sidebar over a small project and reads it back in three ways: the live panels, the
// settings in memory and the settings file. A test that wants a layout restored must put it in the
// settings before showSidebar(), which creates the component.
class SidebarTest : public ProjectWindowTest
{
protected:
    void showSidebar (int height = 900)
    {
        // Three scenes, the count from which the test of the "+" button expects to reach four.
        bindProject ({{"Main", {"Intro", "Verse", "Chorus"}}});
        sidebar = std::make_unique<DynamicSidebarComponent>();
        show (*sidebar, 350, height);
    }

    // Destroying the sidebar saves its layout, so this happens while the base fixture's members
    // still exist. A test may have reset the pointer already; a second reset does nothing.
    void TearDown() override { sidebar.reset(); }

    SidebarPanelListComponent& panels() { return sidebar->getPanelList(); }

    juce::StringArray titlesInOrder()
    {
        juce::StringArray titles;
        for (int i = 0; i < panels().getNumPanels(); ++i)
            titles.add (panels().getPanel (i)->getContent()->getTitle());
        return titles;
    }

    // Returns the first match and throws when there is none, so callers can use the reference
    // without a null check. The reference holds only as long as the panel itself.
    SidebarPanelComponent& panelTitled (const juce::String& title)
    {
        for (int i = 0; i < panels().getNumPanels(); ++i)
            if (panels().getPanel (i)->getContent()->getTitle() == title)
                return *panels().getPanel (i);

        throw std::runtime_error ("no panel " + title.toStdString());
    }

    /** The layout the settings file on the disk holds now. */
    juce::ValueTree layoutOnDisk() const
    {
        // Parses the file again on each call instead of asking the settings object, which would
        // also answer with values not yet written. A missing or malformed file gives a null
        // pointer and skips the loop.
        if (const auto xml = juce::parseXML (settings->getFile()))
            for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
                if (value->getStringAttribute ("name") == SettingsIds::SidebarState.toString() &&
                    value->getFirstChildElement() != nullptr)
                    return juce::ValueTree::fromXml (*value->getFirstChildElement());

        // Properties and children of an invalid tree read as empty, so a caller that polls simply
        // tries again until the file has been written.
        return {};
    }

    /** The names of the panels of a layout, in order. */
    static juce::StringArray namesIn (const juce::ValueTree& layout)
    {
        juce::StringArray names;

        for (const auto& panel : layout)
            names.add (panel[SidebarIds::Name].toString());

        return names;
    }

    std::unique_ptr<DynamicSidebarComponent> sidebar;
};

TEST_F (SidebarTest, FirstStartStacksTheFourPanels)
{
    showSidebar();

    EXPECT_EQ (titlesInOrder(), juce::StringArray ({"Devices", "Scenes", "Device Inputs", "Info"}));
    // Each panel starts 2 pixels below the end of the one before: 0 + 240 + 2 = 242, 242 + 140 + 2
    // = 384, 384 + 160 + 2 = 546.
    const juce::Rectangle<int> expected[] = {
        {0, 0, 350, 240}, {0, 242, 350, 140}, {0, 384, 350, 160}, {0, 546, 350, 100}};

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (panels().getPanel (i)->getBounds(), expected[i]) << i;

    ASSERT_NE (panelTitled ("Devices").getAddButton(), nullptr);
    EXPECT_EQ (panelTitled ("Devices").getAddButton()->getBounds(), juce::Rectangle<int> (1, 1, 19, 19));
    EXPECT_EQ (panelTitled ("Info").getAddButton(), nullptr);
    pumpFor (100);

    // Between the panels and below the last one: the main window's grey, not an unpainted hole.
    const auto image = render (*sidebar);
    // The gap covers rows 240 and 241, the last panel ends at 646, and 899 is the bottom row of
    // the 900 pixel high sidebar.
    for (const auto& point : {juce::Point<int> (100, 241), juce::Point<int> (100, 700), juce::Point<int> (300, 899)})
        EXPECT_EQ (image.getPixelAt (point.x, point.y), juce::Colour (0xff595959)) << point.toString();
    DesktopInput::saveToGallery (window, "sidebar-first-start", gallery());
}

TEST_F (SidebarTest, TheScenesPlusAddsAScene)
{
    showSidebar();
    DesktopInput::click (*panelTitled ("Scenes").getAddButton());
    EXPECT_TRUE (pumpUntil ([&] { return sceneTitles().size() == 4; }));
}

TEST_F (SidebarTest, TheSavedLayoutComesBackCleaned)
{
    settings->setTreeValue (SettingsIds::SidebarState, savedLayout ({{"TooltipDisplayComponent", 120},
                                                                     {"OldPanel", 300},
                                                                     {"ArrangementListBoxComponent", 60},
                                                                     {"DeviceManagerComponent", 200}}));
    showSidebar();

    // The missing panel is appended; the unknown one is gone; 60 becomes 100.
    EXPECT_EQ (titlesInOrder(), juce::StringArray ({"Info", "Scenes", "Devices", "Device Inputs"}));
    EXPECT_EQ (panelTitled ("Info").getHeight(), 120);
    EXPECT_EQ (panelTitled ("Scenes").getHeight(), 100);
    // This panel was not in the saved layout, so it gets its default height.
    EXPECT_EQ (panelTitled ("Device Inputs").getHeight(), 160);

    sidebar.reset(); // closing the window saves the layout
    const auto saved = settings->getTreeValue (SettingsIds::SidebarState);
    ASSERT_EQ (saved.getNumChildren(), 4);
    // The saved tree keeps the cleaned order, with the appended panel last and the raised height
    // in place of 60.
    EXPECT_EQ (saved.getChild (0)[SidebarIds::Name].toString(), "TooltipDisplayComponent");
    EXPECT_EQ (saved.getChild (3)[SidebarIds::Name].toString(), "DeviceInputSelectorComponent");
    EXPECT_EQ ((int) saved.getChild (1)[SidebarIds::Height], 100);
}

TEST_F (SidebarTest, AnUnreadableLayoutGivesTheDefaults)
{
    // Written as a raw string, because setTreeValue() takes a tree and so cannot produce broken
    // XML.
    settings->getPropertiesFile().setValue (SettingsIds::SidebarState.toString(), "<SIDEBARPANELLIST><oops");
    showSidebar();
    EXPECT_EQ (titlesInOrder(), juce::StringArray ({"Devices", "Scenes", "Device Inputs", "Info"}));
}

TEST_F (SidebarTest, DraggingAHeaderOverAPanelsMiddleMovesIt)
{
    showSidebar();
    auto& info = panelTitled ("Info");
    auto& devices = panelTitled ("Devices");
    // The points are turned into screen positions before the first drag. The second drag can reuse
    // them because the first one must leave the order unchanged.
    const auto header = info.localPointToGlobal (info.getHeaderArea().getCentre().translated (60, 0));
    // Through the gap above "Info", then over the top of "Devices": outside
    // every panel's middle band, so nothing moves.
    const auto aboveInfo = info.localPointToGlobal (juce::Point<int> (175, -1));
    // "Devices" is 240 high, so 30 lies above its middle band, while the 120 used by the second
    // drag is its exact centre.
    const auto topOfDevices = devices.localPointToGlobal (juce::Point<int> (175, 30));

    DesktopInput::dragAlong ({header, aboveInfo, topOfDevices});
    // There is no change to wait for when nothing should move, so a fixed time is allowed for a
    // wrong move to show itself.
    pumpFor (200);
    EXPECT_EQ (titlesInOrder(), juce::StringArray ({"Devices", "Scenes", "Device Inputs", "Info"}));
    // The next drag presses on the same spot; without the pause the two presses could count as a
    // double click.
    DesktopInput::waitOutDoubleClick();

    DesktopInput::dragAlong (
        {header, aboveInfo, topOfDevices, devices.localPointToGlobal (juce::Point<int> (175, 120))});
    ASSERT_TRUE (pumpUntil (
        [&] {
            return titlesInOrder() == juce::StringArray ({"Info", "Devices", "Scenes", "Device Inputs"});
        }));
    // The same reference is used after the move, so this also relies on the panel being moved
    // rather than built anew.
    EXPECT_TRUE (pumpUntil ([&] { return info.isVisible() && info.getY() == 0; }));
    pumpFor (100);
    DesktopInput::saveToGallery (window, "sidebar-info-on-top", gallery());

    // On the disk while the window is open: a program killed now keeps it.
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            return namesIn (layoutOnDisk()) ==
                   juce::StringArray ({"TooltipDisplayComponent", "DeviceManagerComponent",
                                       "ArrangementListBoxComponent", "DeviceInputSelectorComponent"});
        }));
}

TEST_F (SidebarTest, PullingABottomEdgeResizesThePanelButNotBelow100)
{
    showSidebar();
    auto& scenes = panelTitled ("Scenes");
    // Two pixels above the bottom of the panel, which is still inside it but on the strip that
    // resizes.
    const auto edge = scenes.localPointToGlobal (juce::Point<int> (175, scenes.getHeight() - 2));

    DesktopInput::drag (edge, edge.translated (0, 60));
    ASSERT_TRUE (pumpUntil ([&] { return scenes.getHeight() == 200; }));
    EXPECT_EQ ((int) scenes.getTree()[SidebarIds::Height], 200);
    // The list counts 2 pixels after each panel, the last one included: 242 + 202 + 162 + 102 =
    // 708.
    EXPECT_EQ (panels().getHeight(), 242 + 202 + 162 + 102);
    EXPECT_TRUE (pumpUntil ([&] { return (int) layoutOnDisk().getChild (1)[SidebarIds::Height] == 200; }))
        << "the new height is on the disk while the window is open";
    DesktopInput::waitOutDoubleClick();

    // The edge moved down by 60 with the first drag, so it is worked out again. Pulling up by 150
    // would give 200 - 150 = 50, which stops at 100.
    const auto newEdge = scenes.localPointToGlobal (juce::Point<int> (175, scenes.getHeight() - 2));
    DesktopInput::drag (newEdge, newEdge.translated (0, -150));
    ASSERT_TRUE (pumpUntil ([&] { return scenes.getHeight() == 100; }));
    EXPECT_EQ ((int) scenes.getTree()[SidebarIds::Height], 100);
}

TEST_F (SidebarTest, ScrollingShadesTheTopEdge)
{
    // The four panels need 648 pixels, so a height of 300 leaves more below and the bottom shade
    // shows from the start.
    showSidebar (300);
    auto& viewport = sidebar->getViewport();
    EXPECT_FALSE (viewport.isTopShadeShown());
    EXPECT_TRUE (viewport.isBottomShadeShown());

    // The alpha of the shade's top line after scrolling the list to the offset.
    const auto shadeAlphaAt = [&] (int offset)
    {
        viewport.setViewPosition (0, offset);
        pumpFor (50);
        // Only the viewport's overlay is painted, not the panels, so the alpha at the top line is
        // that of the shade. The -1 tells a hidden shade from one that is merely very faint.
        const auto shade = renderWith (350, 300, [&] (juce::Graphics& g) { viewport.paintOverChildren (g); });
        return viewport.isTopShadeShown() ? (int) shade.getPixelAt (175, 0).getAlpha() : -1;
    };

    EXPECT_NEAR (shadeAlphaAt (30), 38, 1); // round (30 / 80 * 0.4 * 255), give or take the gradient's first line
    // The strength stops growing after 80 pixels: 0.4 * 255 = 102.
    EXPECT_NEAR (shadeAlphaAt (200), 102, 1);
    DesktopInput::saveToGallery (window, "sidebar-scrolled", gallery());

    // An offset past the end is limited by the viewport to the last position, here 648 - 300 =
    // 348.
    viewport.setViewPosition (0, panels().getHeight());
    pumpFor (50);
    EXPECT_FALSE (viewport.isBottomShadeShown());
}

TEST_F (SidebarTest, TheScenesPanelFollowsTheArrangementTheMainWindowHandsOn)
{
    // The arrangements have one and two scenes, so the row count alone tells which one the panel
    // shows.
    bindProject ({{"One", {"A1"}}, {"Two", {"B1", "B2"}}});
    sidebar = std::make_unique<DynamicSidebarComponent>();
    show (*sidebar, 350, 700);
    auto* scenes = dynamic_cast<SceneListComponent*> (panelTitled ("Scenes").getContent());
    ASSERT_NE (scenes, nullptr);
    EXPECT_EQ (scenes->getNumRows(), 1);

    ArrangementManager::getInstance()->switchToArrangement (1);
    // Without this wait the node passed on below could still be that of "One". The test then plays
    // the main window's part and hands the node to the sidebar itself.
    ASSERT_TRUE (pumpUntil ([&] { return arrangementNode()[ModelIds::Name] == "Two"; }));
    sidebar->setCurrentArrangement (arrangementNode());
    EXPECT_EQ (scenes->getNumRows(), 2);
}
} // namespace

// Projects opened from files on disk (tests/fixtures/projects) through the
// program's own road, as File > Open, Open Recent and a second start open
// them (MainWindowHost), into a real main window under Xvfb: the title and
// the saved flag after the load, the mapping inputs' names, a save and a
// reload that give the same bytes, and what happens to unsaved work, tool
// windows, newer projects, files that are no project and saves that fail.

#include "ProgramWindowFixture.h"
#include "app/AppServices.h"
#include "app/MainWindowHost.h"
#include "app/ZarvinCommandTarget.h"
#include "app/ZarvinComponent.h"
#include "app/ZarvinWindow.h"
#include "core/GlobalUndoManager.h"
#include "core/ModelIds.h"
#include "core/SettingsInterface.h"
#include "devices/DeviceManager.h"
#include "model/ProjectFiles.h"
#include "outputs/PrivateTempFolder.h"
#include "support/DesktopInput.h"
#include "support/MessageLoop.h"
#include "support/ProjectFixtures.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/ScriptedUser.h"

#include <gtest/gtest.h>

namespace
{
using namespace zarvin::test;
using Ids = ZarvinCommandTarget::CommandIds;

class ProjectFileWindowTest : public ProgramWindowTest
{
protected:
    void SetUp() override
    {
        ProgramWindowTest::SetUp();
        startWindowHost();
        ASSERT_TRUE (ProjectFixtures::settle());
        ProjectFiles::setProjectSaved (true);
    }

    juce::File copyOf (const juce::String& name) { return ProjectFixtures::copyInto (temp.get(), name); }

    /** Opens the file as a second start hands it over, shows the new window
        and lets everything the load started run. */
    bool open (const juce::File& file)
    {
        const auto opened = host->openProjectFile (file);

        if (opened)
            EXPECT_TRUE (DesktopInput::showWindow (*host->getMainWindow(), {20, 20, 1240, 685}));

        EXPECT_TRUE (ProjectFixtures::settle());
        return opened;
    }

    /** Lets the views' first timers run too, then what they started. Only to
        see that nothing happens: every wait for something that does happen
        waits for it. */
    static void letTheViewsRun()
    {
        pumpFor (500);
        ProjectFixtures::settle();
    }

    /** Invokes the command on the main window's command target, as its menu item does. */
    bool invoke (juce::CommandID id)
    {
        const auto handled =
            host->getMainComponent()->invoke (juce::ApplicationCommandTarget::InvocationInfo (id), false);
        ProjectFixtures::settle();
        return handled;
    }

    /** Save As..., with a name typed without the extension. */
    juce::File saveAs (const juce::String& name)
    {
        user.files = {temp.get().getChildFile (name)};
        EXPECT_TRUE (invoke (Ids::saveAs));
        return temp.get().getChildFile (name + ".zarvin");
    }

    juce::String title() const { return host->getMainWindow()->getName(); }
    juce::ValueTree openProject() const { return services->getProject(); }

    /** The "Name" of every mapping input of the project, arrangement by arrangement, scene by scene. */
    static juce::StringArray mappingInputNames (const juce::ValueTree& node)
    {
        juce::StringArray names;

        if (node.hasType (ModelIds::MAPPINGINPUT))
            names.add (node[ModelIds::Name].toString());

        for (const auto& child : node)
            names.addArray (mappingInputNames (child));

        return names;
    }

    static juce::StringArray namesInFile (const juce::File& file)
    {
        return mappingInputNames (ProjectFiles::readProjectFile (file));
    }

    static juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    /** Changes a scene's title as the user would, and waits for the window to say so. */
    void editTheProject()
    {
        auto scene = openProject().getChildWithName (ModelIds::ARRANGEMENTMANAGER).getChild (0).getChild (0);
        scene.setProperty (ModelIds::Title, "Changed", getGlobalUndoManager());
        EXPECT_TRUE (pumpUntil ([this] { return title().endsWith (" *"); }));
        EXPECT_FALSE (ProjectFiles::isProjectSaved());
    }
};
} // namespace

TEST_F (ProjectFileWindowTest, EveryFixtureOpensSavedWithItsNamesAndSavesBackByteForByte)
{
    const struct
    {
        const char* file;
        /** Written by the program: a save gives the file's own bytes. */
        bool asWritten;
    } fixtures[] = {
        {"ngimu-glove.zarvin", true},
        {"xosc-glove.zarvin", true},
        {"xsens-suit.zarvin", true},
        {"leap-motion.zarvin", true},
        {"microbit.zarvin", true},
        {"arduino.zarvin", true},
        {"phone.zarvin", true},
        {"osc-device.zarvin", true},
        {"unknown-device-first.zarvin", true},
        {"two-arrangements.zarvin", true},
    };

    for (const auto& fixture : fixtures)
    {
        SCOPED_TRACE (fixture.file);
        const auto file = copyOf (fixture.file);
        const auto stem = file.getFileNameWithoutExtension();
        ASSERT_TRUE (open (file));
        letTheViewsRun();

        EXPECT_EQ (title(), "[" + stem + "]");
        EXPECT_TRUE (ProjectFiles::isProjectSaved());
        EXPECT_EQ (mappingInputNames (openProject()), namesInFile (file));
        EXPECT_EQ (ProjectFiles::getCurrentProjectFile(), file);
        DesktopInput::saveToGallery (*host->getMainWindow(), "project-file-" + stem, gallery());

        const auto again = saveAs (stem + "-again");
        ASSERT_TRUE (again.existsAsFile());
        EXPECT_EQ (title(), "[" + stem + "-again]");

        if (fixture.asWritten)
            EXPECT_TRUE (bytesOf (again) == bytesOf (file)) << "the load changed the project";

        ASSERT_TRUE (open (again));
        letTheViewsRun();
        EXPECT_TRUE (ProjectFiles::isProjectSaved());
        const auto third = saveAs (stem + "-third");
        EXPECT_TRUE (bytesOf (third) == bytesOf (again)) << "a save and a reload changed the project";
    }
}

TEST_F (ProjectFileWindowTest, AnOlderProjectIsConvertedUnsavedWithTheGlovesInputs)
{
    const auto file = copyOf ("older-format.zrv");
    ASSERT_TRUE (open (file));
    letTheViewsRun();

    // Converted, the project is not what the file holds until it is saved.
    EXPECT_EQ (title(), "[older-format] *");
    EXPECT_FALSE (ProjectFiles::isProjectSaved());
    EXPECT_FALSE (user.asked.contains ("Inputs Not Converted")) << user.asked.joinIntoString ("|");
    EXPECT_FALSE (mappingInputNames (openProject()).joinIntoString ("|").contains ("Invalid or Removed Device Input"))
        << mappingInputNames (openProject()).joinIntoString ("|");
    DesktopInput::saveToGallery (*host->getMainWindow(), "project-file-older-format", gallery());

    const auto again = saveAs ("older-format-again");
    ASSERT_TRUE (open (again));
    letTheViewsRun();
    EXPECT_EQ (title(), "[older-format-again]");
    EXPECT_TRUE (ProjectFiles::isProjectSaved());
    const auto third = saveAs ("older-format-third");
    EXPECT_TRUE (bytesOf (third) == bytesOf (again));
}

TEST_F (ProjectFileWindowTest, AutoNamedInputsKeepTheirNamesWhileTheDeviceThreadIsHeldBack)
{
    for (const auto* name : {"xosc-glove.zarvin", "osc-device.zarvin"})
    {
        SCOPED_TRACE (name);
        const auto file = copyOf (name);
        const auto expected = namesInFile (file);
        ASSERT_FALSE (expected.isEmpty());

        // The devices a load makes join the running list on the "DeviceManager"
        // thread: held back here, they join only after the window shows.
        juce::WaitableEvent release;
        std::atomic<bool> held{false};
        DeviceManager::getInstance()->callOnDeviceThreadWithoutDropping (
            [&]
            {
                held = true;
                release.wait (-1);
            });
        ASSERT_TRUE (pumpUntil ([&] { return held.load(); }));

        const auto opened = host->openProjectFile (file);
        const auto shown = opened && DesktopInput::showWindow (*host->getMainWindow(), {20, 20, 1240, 685});
        const auto namesWhileHeld = mappingInputNames (openProject());
        const auto savedWhileHeld = ProjectFiles::isProjectSaved();
        release.signal();

        ASSERT_TRUE (opened);
        EXPECT_TRUE (shown);
        EXPECT_EQ (namesWhileHeld, expected);
        EXPECT_TRUE (savedWhileHeld);

        ASSERT_TRUE (ProjectFixtures::settle());
        letTheViewsRun();
        EXPECT_EQ (mappingInputNames (openProject()), expected);
        EXPECT_TRUE (ProjectFiles::isProjectSaved());
    }
}

TEST_F (ProjectFileWindowTest, OpeningAProjectClosesTheToolWindowsOfTheOneBefore)
{
    ASSERT_TRUE (open (copyOf ("two-arrangements.zarvin")));
    ASSERT_TRUE (invoke (Ids::arrangementManager));
    ASSERT_TRUE (invoke (Ids::mappingOverview));
    ASSERT_TRUE (invoke (Ids::preferences));
    auto& windows = services->getToolWindows();
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            return windows.get ("Arrangement Manager") != nullptr && windows.get ("MIDI Mapping Overview") != nullptr &&
                   windows.get ("Preferences") != nullptr;
        }));

    // A second start hands over another project.
    ASSERT_TRUE (open (copyOf ("osc-device.zarvin")));

    EXPECT_EQ (windows.get ("Arrangement Manager"), nullptr) << "it would edit the arrangements of a closed project";
    EXPECT_EQ (windows.get ("MIDI Mapping Overview"), nullptr);
    EXPECT_NE (windows.get ("Preferences"), nullptr) << "the settings are the program's, not the project's";
}

TEST_F (ProjectFileWindowTest, AHandedOverFileAsksAboutUnsavedWorkAsOpenDoes)
{
    const struct
    {
        const char* name;
        int answer;
        bool loads, writesTheOpenProject;
    } cases[] = {
        {"Cancel", 0, false, false},
        {"Don't Save", 2, true, false},
        {"Save", 1, true, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto current = copyOf ("xosc-glove.zarvin");
        user.answers = {2}; // the edit of the case before is not kept
        ASSERT_TRUE (open (current));
        editTheProject();
        const auto before = openProject();

        user.asked.clear();
        user.answers = {c.answer};
        EXPECT_EQ (open (copyOf ("phone.zarvin")), c.loads);

        EXPECT_EQ (user.asked[0], "Load Project");
        EXPECT_EQ (openProject() != before, c.loads);
        EXPECT_EQ (current.loadFileAsString().contains ("Title=\"Changed\""), c.writesTheOpenProject);

        if (!c.loads)
        {
            EXPECT_EQ (ProjectFiles::getCurrentProjectFile(), current);
            EXPECT_TRUE (title().endsWith (" *"));
        }
    }
}

TEST_F (ProjectFileWindowTest, ANewerProjectLoadsOnlyWhenConfirmedAndCancelKeepsTheOpenOne)
{
    const auto current = copyOf ("phone.zarvin");
    ASSERT_TRUE (open (current));
    const auto newer = temp.get().getChildFile ("From the future.zarvin");
    ASSERT_TRUE (newer.replaceWithText (ProjectFixtures::file ("xosc-glove.zarvin")
                                            .loadFileAsString()
                                            .replace ("version=\"1.0.8\"", "version=\"9.1.0\"")));

    const auto before = openProject();
    auto* window = host->getMainWindow();
    user.answers = {0};
    EXPECT_FALSE (open (newer));

    EXPECT_TRUE (user.asked.contains ("Project Version Conflict"));
    EXPECT_EQ (openProject(), before);
    EXPECT_EQ (host->getMainWindow(), window);
    EXPECT_EQ (ProjectFiles::getCurrentProjectFile(), current);
    EXPECT_EQ (SettingsInterface::getInstance()->getRecentFiles()[0], current.getFullPathName());
    EXPECT_EQ (title(), "[phone]");

    user.answers = {1};
    ASSERT_TRUE (open (newer));
    EXPECT_EQ (ProjectFiles::getCurrentProjectFile(), newer);
    EXPECT_EQ (openProject()[ModelIds::version].toString(), "1.0.8");
}

TEST_F (ProjectFileWindowTest, AFileThatIsNoProjectIsRefusedAndSaveNeverWritesOverIt)
{
    const auto current = copyOf ("phone.zarvin");
    ASSERT_TRUE (open (current));
    const auto before = openProject();

    const struct
    {
        const char* name;
        const char* text;
    } others[] = {
        {"settings.zarvin",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"a\" val=\"1\"/></PROPERTIES>"},
        {"drawing.zrv", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"1\" height=\"1\"/></svg>"},
        {"preset.zarvin", "<PRESET Name=\"Groove\"><SCENELIST/></PRESET>"},
    };

    for (const auto& other : others)
    {
        SCOPED_TRACE (other.name);
        const auto file = temp.get().getChildFile (other.name);
        ASSERT_TRUE (file.replaceWithText (other.text, false, false, "\n"));
        user.asked.clear();

        EXPECT_FALSE (open (file));
        EXPECT_EQ (user.asked, juce::StringArray ({"Project Load Error"}));
        EXPECT_EQ (openProject(), before);
        EXPECT_EQ (ProjectFiles::getCurrentProjectFile(), current);
    }

    // Save writes the open project to its own file, never over a refused one.
    editTheProject();
    ASSERT_TRUE (invoke (Ids::save));
    EXPECT_TRUE (current.loadFileAsString().contains ("Title=\"Changed\""));

    for (const auto& other : others)
        EXPECT_EQ (temp.get().getChildFile (other.name).loadFileAsString(), other.text);
}

TEST_F (ProjectFileWindowTest, AFailedSaveSaysWhyAndKeepsTheStar)
{
    const auto file = copyOf ("xosc-glove.zarvin");
    ASSERT_TRUE (open (file));
    editTheProject();
    const auto before = bytesOf (file);
    user.asked.clear();

    {
        // The disk fills up as soon as the save begins.
        ScopedFileSizeLimit limit (64);
        ASSERT_TRUE (limit.isActive());
        ASSERT_TRUE (invoke (Ids::save));
    }

    EXPECT_EQ (user.asked, juce::StringArray ({"Save Failed"}));
    EXPECT_TRUE (user.messages[0].contains ("File too large")) << user.messages[0];
    EXPECT_EQ (title(), "[xosc-glove] *");
    EXPECT_FALSE (ProjectFiles::isProjectSaved());
    EXPECT_TRUE (bytesOf (file) == before);

    // With room again, Save works and the star goes.
    ASSERT_TRUE (invoke (Ids::save));
    EXPECT_EQ (title(), "[xosc-glove]");
    EXPECT_TRUE (ProjectFiles::isProjectSaved());
}

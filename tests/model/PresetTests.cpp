/*
 * Builds presets as value trees or through save(), loads them into a running device manager and
 * arrangement, and checks what changed in the scenes, the devices and the temporary folder. The
 * fixture puts a scripted user in place of the dialogs and a recorder in place of the program
 * starter, so a test queues its answers and chosen files before the call that asks for them.
 * Loading goes on through the message loop, so tests pump it until the load reports success or the
 * failure message appears. Tests of failing loads compare the arrangement with an earlier copy and
 * expect an empty temporary folder. The helpers that collect device ids keep tree order, which
 * lets saved and loaded ids be paired by position.
 */
#include "PresetTestSupport.h"
#include "SceneTestFixture.h"
#include "model/AnalogLab.h"
#include "model/Preset.h"
#include "model/PresetIds.h"
#include "platform/FileOpener.h"
#include "support/EngineTestHost.h"
#include "support/ScriptedUser.h"

#include <mutex>

using namespace zarvin::test;

namespace
{
/** A project with running test devices and one arrangement, a private
    folder for every file, a scripted user and a recording program starter. */
struct PresetTests : SceneTest
{
    // The manager is given an empty project here, so a test starts without devices until it calls
    // startDevices().
    PresetTests()
    {
        manager->loadDevices (project);
        // The recorder captures this fixture and returns true, so the code under test sees a
        // successful start although nothing runs. The lock allows the call to come from another
        // thread than the one that reads the list.
        host.programLauncher = (
            [this] (const std::vector<std::string>& arguments)
            {
                std::lock_guard<std::mutex> lock (launchedLock);
                launched.push_back (arguments);
                return true;
            });
    }

    // The recorder is removed in the destructor body, while the list and the lock it uses still
    // exist; members are destroyed only after the body has run.
    ~PresetTests() override { host.programLauncher = {}; }

    // Hands over the recorded starts and leaves the list empty, so the next call reports just what
    // was started since this one.
    std::vector<std::vector<std::string>> takeLaunched()
    {
        std::lock_guard<std::mutex> lock (launchedLock);
        return std::exchange (launched, {});
    }

    // Starts the devices and then pumps until the manager's state has as many children as
    // deviceNodes. A failed assertion here leaves this helper alone; the calling test runs on, as
    // usual for fatal assertions in helpers.
    void startDevices (std::initializer_list<int> ids)
    {
        for (const int id : ids)
            startDevice (id);

        ASSERT_TRUE (pumpUntil ([&] { return manager->getState().getNumChildren() == (int) deviceNodes.size(); }));
    }

    /** A scene with a mapping input on each device and a feedback output to another. */
    static juce::ValueTree makeScene (const juce::String& title, std::initializer_list<int> inputDevices,
                                      int feedbackDevice = 0)
    {
        auto scene = makeSceneNode ({1});
        scene.setProperty (ModelIds::Title, title, nullptr);

        for (const int id : inputDevices)
        {
            auto input = makeMappingInputNode();
            addInput (input, "Pitch", InputType::movement, id);
            list (scene, ModelIds::MAPPINGINPUTLIST).appendChild (input, nullptr);
        }

        // Zero stands for no feedback output, so it cannot be used as the id of a feedback device.
        if (feedbackDevice != 0)
        {
            // The output names its device in a node type that inputDeviceIds() does not collect,
            // so a feedback device never shows up among the input ids.
            juce::ValueTree output (ModelIds::MAPPINGOUTPUT);
            output.appendChild (juce::ValueTree (ModelIds::DEVICEFEEDBACKOUTPUT,
                                                 {{DeviceIds::DeviceUniqueId, feedbackDevice},
                                                  {DeviceIds::DeviceType, MappingTestDevice::typeName.toString()}}),
                                nullptr);
            list (scene, ModelIds::MAPPINGOUTPUTLIST).appendChild (output, nullptr);
        }

        return scene;
    }

    /** Binds an arrangement holding the scenes; returns its node. */
    juce::ValueTree bindArrangement (std::initializer_list<juce::ValueTree> scenes)
    {
        // The node is put together completely before it is bound. What is returned comes from the
        // arrangement manager, so tests look at the very tree a load changes and not at the one
        // assembled here.
        juce::ValueTree managerNode (ModelIds::ARRANGEMENTMANAGER);
        juce::ValueTree arrangement (ModelIds::ARRANGEMENT);
        // Starting at scene 0 lets the tests see a load move the current scene to the first one it
        // added.
        arrangement.setProperty (ModelIds::CurrentScene, 0, nullptr);

        for (const auto& scene : scenes)
            arrangement.appendChild (scene, nullptr);

        managerNode.appendChild (arrangement, nullptr);
        bindProject (managerNode);
        return ArrangementManager::getInstance()->getArrangement().getTree();
    }

    // Collects device ids depth first: a node's own id comes before those found below it, and
    // repeated ids are kept. A scene made with inputs 20001 and 20002 gives exactly these two in
    // this order, which the tests rely on when they match old ids to new ones.
    static juce::Array<int> inputDeviceIds (const juce::ValueTree& tree)
    {
        juce::Array<int> ids;

        for (const auto& child : tree)
        {
            if (child.hasType (ModelIds::INPUTIDENTIFIER))
                ids.add (child.getProperty (DeviceIds::DeviceUniqueId));

            ids.addArray (inputDeviceIds (child));
        }

        return ids;
    }

    // Looks at the direct children alone, unlike inputDeviceIds(). A child without the id property
    // counts as 0, since an empty var converts to 0.
    static juce::Array<int> childIds (const juce::ValueTree& list)
    {
        juce::Array<int> ids;

        for (const auto& child : list)
            ids.add (child.getProperty (DeviceIds::DeviceUniqueId));

        return ids;
    }

    /** Loads and waits until the load ended (finished or given up). */
    bool loadAndWait (const std::shared_ptr<Preset>& preset)
    {
        bool loaded = false;
        // Set before load(), so that a load finishing inside that call is noticed too.
        preset->onLoaded = [&loaded] { loaded = true; };
        preset->load();
        // The failure message is looked for among everything asked so far. One left over from an
        // earlier load would end the wait at once, so a test that loads again after a failure must
        // clear the list first.
        pumpUntil ([&] { return loaded || user.asked.contains ("Could Not Load Preset"); }, 5000);
        // The callback refers to a local variable; without this reset, a load ending after the
        // timeout would write to a variable that no longer exists.
        preset->onLoaded = nullptr;
        return loaded;
    }

    // Declared first and therefore destroyed last, so the folder and the redirected system folders
    // outlive the members below.
    PresetFolders folders;
    ScriptedUser user;
    // Built from the scripted user, so it has to be declared after it and is destroyed before it.
    DialogService::ScopedAnswerer answerer{user};
    juce::ValueTree project{ModelIds::ZARVIN};
    // Guards the list below; both the recorder and takeLaunched() take it.
    std::mutex launchedLock;
    std::vector<std::vector<std::string>> launched;
};
} // namespace

TEST_F (PresetTests, ReadingFillsDefaultsAndDropsUnknownProperties)
{
    // The tree has a name, one property presets do not know and no child lists, so everything else
    // checked below has to be filled in while reading.
    const auto preset =
        Preset::createShared (juce::ValueTree (PresetIds::PRESET, {{"Name", "Old"}, {"Colour", "red"}}));
    const auto& tree = preset->getTree();

    EXPECT_EQ (tree.getProperty (PresetIds::DateCreated).toString(), "Unknown Date");
    EXPECT_EQ (tree.getProperty (PresetIds::ZarvinVersion).toString(), "1.0.8");
    EXPECT_EQ (tree.getProperty (PresetIds::OS).toString(), "Windows");
    EXPECT_FALSE (tree.hasProperty ("Colour"));
    EXPECT_EQ (preset->getName(), "Old");

    // The lists must come in this order even though the input held none of them.
    const juce::Identifier order[] = {PresetIds::SCENELIST, PresetIds::ASSOCIATEDPROJECTLIST, PresetIds::DEVICELIST,
                                      PresetIds::REQUIREMENTLIST, PresetIds::TAGLIST};
    ASSERT_EQ (tree.getNumChildren(), 5);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (tree.getChild (i).getType(), order[i]);
}

TEST_F (PresetTests, TagsAndRequirementsAreSplitAtCommasAndSortedIgnoringCase)
{
    const auto preset = Preset::createEmpty();

    preset->setTags ("Live, Piano");
    EXPECT_EQ (preset->getTags(), juce::StringArray ({"live", "piano"}));

    // Setting tags adds to those already held and keeps duplicates. The two tags from before, the
    // same two again and the empty text after the last comma make five, and the empty one sorts
    // first.
    preset->setTags ("Live, Piano,");
    EXPECT_EQ (preset->getTags(), juce::StringArray ({"", "live", "live", "piano", "piano"}));

    // An empty text adds no tag and removes none, so the count stays at five.
    preset->setTags ("");
    EXPECT_EQ (preset->getTags().size(), 5);

    // A comma inside quotes does not split, and the quotes stay part of the entry. Unlike tags,
    // requirements keep their upper case. The quoted entry comes first because the quote character
    // sorts before letters.
    preset->setRequirements ("drums, Bass, \"Synth, Pad\"");
    EXPECT_EQ (preset->getRequirements(), juce::StringArray ({"\"Synth, Pad\"", "Bass", "drums"}));
}

TEST_F (PresetTests, NamingAPresetOfOneSceneNamesTheScene)
{
    const auto one = Preset::createEmpty();
    one->getTree().getChildWithName (PresetIds::SCENELIST).appendChild (makeScene ("Verse", {}), nullptr);
    // The preset's own name is trimmed, while the scene's title receives the text exactly as
    // given, spaces included.
    one->setName ("  Groove  ");
    EXPECT_EQ (one->getName(), "Groove");
    EXPECT_EQ (one->getTree().getChildWithName (PresetIds::SCENELIST).getChild (0)[ModelIds::Title].toString(),
               "  Groove  ");

    const auto two = Preset::createEmpty();
    two->getTree().getChildWithName (PresetIds::SCENELIST).appendChild (makeScene ("A", {}), nullptr);
    two->getTree().getChildWithName (PresetIds::SCENELIST).appendChild (makeScene ("B", {}), nullptr);
    // With more than one scene the titles are left alone; just the preset gets the name.
    two->setName ("Groove");
    EXPECT_EQ (two->getTree().getChildWithName (PresetIds::SCENELIST).getChild (0)[ModelIds::Title].toString(), "A");
    EXPECT_EQ (two->getTree().getChildWithName (PresetIds::SCENELIST).getChild (1)[ModelIds::Title].toString(), "B");
}

TEST_F (PresetTests, DeviceNamesListEachKindOnce)
{
    juce::ValueTree list (PresetIds::DEVICELIST);

    // Two devices of the same kind give one name, and a kind that is not known gives the fixed
    // text NAME-ERROR instead of being dropped.
    for (const auto* type : {"MappingTestDevice", "MappingTestDevice", "NoSuchKind"})
        list.appendChild (juce::ValueTree (ModelIds::DEVICE, {{DeviceIds::DeviceType, type}}), nullptr);

    const auto preset = Preset::createShared (juce::ValueTree (PresetIds::PRESET, {}, {list}));
    EXPECT_EQ (preset->getDeviceNames(), juce::StringArray ({"Mapping Test Device", "NAME-ERROR"}));
}

TEST_F (PresetTests, OnlyUserPresetFilesAreDeleted)
{
    const auto file = folders.get ("presets").getChildFile ("Core.preset");
    ASSERT_TRUE (file.replaceWithText ("<PRESET/>"));

    // A new preset does not count as a user preset, so the first delete leaves the file in place.
    // The same call succeeds once the preset is marked, which shows that the mark alone decides.
    const auto preset = Preset::createEmpty();
    preset->setFilePath (file.getFullPathName());
    preset->deletePresetFile();
    EXPECT_TRUE (file.existsAsFile());

    preset->markAsUserPreset();
    preset->deletePresetFile();
    EXPECT_FALSE (file.exists());
}

TEST_F (PresetTests, DatesAreStoredOnTheTwelveHourClock)
{
    // Months in juce::Time count from 0, so 2 is March and 11 is December. Hour 14 becomes 2pm and
    // hour 0 becomes 12am. Day and hour have no leading zero, minutes and seconds do.
    EXPECT_EQ (Preset::formatDate (juce::Time (2021, 2, 5, 14, 7, 9)), "5 Mar 2021 2:07:09pm");
    EXPECT_EQ (Preset::formatDate (juce::Time (2021, 11, 25, 0, 30, 0)), "25 Dec 2021 12:30:00am");
}

TEST_F (PresetTests, AddingScenesTakesTheDevicesTheirInputsUseOnce)
{
    startDevices ({20001, 20002, 20003});
    // Scene A reads 20001 and 20002 and sends feedback to 20003, and scene B reads 20002 again, so
    // this covers both a shared device and one used for output alone.
    const auto arrangement = bindArrangement ({makeScene ("A", {20001, 20002}, 20003), makeScene ("B", {20002})});

    const auto preset = Preset::createEmpty();
    preset->addScene (arrangement.getChild (0));
    preset->addScene (arrangement.getChild (1));

    // The feedback-only device stays out; the shared one is listed once.
    const auto devices = preset->getTree().getChildWithName (PresetIds::DEVICELIST);
    EXPECT_EQ (childIds (devices), juce::Array<int> ({20001, 20002}));
    EXPECT_EQ (preset->getTree().getChildWithName (PresetIds::SCENELIST).getNumChildren(), 2);
    // The preset holds the device's full node as the manager has it, not just its id and kind.
    EXPECT_TRUE (devices.getChild (0).isEquivalentTo (manager->getState().getChild (0)));
}

TEST_F (PresetTests, SavingRefusesRelativePathsAndFoldersWithoutALaunchFile)
{
    const auto source = folders.get ("src/Set");
    ASSERT_TRUE (source.getChildFile ("Live Set.als").replaceWithText ("als"));

    const auto preset = Preset::createEmpty();
    // A relative path is refused with a message and before any file chooser appears.
    EXPECT_FALSE (preset->save ({"Sets/Live Set.als"}, {}));
    EXPECT_EQ (user.asked, juce::StringArray ({"Cannot create preset"}));

    // Cleared so that the check below sees just what the second save asks.
    user.asked.clear();
    // The folder is given without an entry in the launch file list, which is enough for the save
    // to be refused, even though the folder holds a file that could be launched.
    EXPECT_FALSE (preset->save ({source.getFullPathName()}, {}));
    EXPECT_EQ (user.asked, juce::StringArray()); // no chooser, no message of its own
    EXPECT_NE (preset->getTree()[PresetIds::DateCreated].toString(), "Unknown Date");
}

TEST_F (PresetTests, SavingEncodesFilesAndFoldersAndWritesWhereTheUserChooses)
{
    const auto source = folders.get ("src");
    const auto file = source.getChildFile ("Live Set.als");
    ASSERT_TRUE (file.replaceWithText ("als"));
    const auto folder = folders.get ("src/Project");
    // create() also makes the missing Songs folder on the way to the file.
    ASSERT_TRUE (folder.getChildFile ("Songs/Live.als").create());

    const auto target = folders.get ("out").getChildFile ("Groove.preset");
    // Queued before save(), which asks for the target while it runs.
    user.files.push_back (target);

    const auto preset = Preset::createEmpty();
    ASSERT_TRUE (preset->save ({file.getFullPathName(), folder.getFullPathName()},
                               {{(juce::uint64) folder.getFileIdentifier(), "Songs/Live.als"}}));
    EXPECT_EQ (user.asked, juce::StringArray ({"chooser *.preset"}));

    juce::String error;
    // Reading the written file back checks what is on disk and not the tree in memory.
    const auto written = PresetFiles::readPresetFile (target, error);
    const auto attachments = written.getChildWithName (PresetIds::ASSOCIATEDPROJECTLIST);
    ASSERT_EQ (attachments.getNumChildren(), 2);
    EXPECT_EQ (attachments.getChild (0)[PresetIds::FileName].toString(), "Live Set.als");
    // A resource type of 0 marks a single file and 1 a folder. Just the folder carries a launch
    // file.
    EXPECT_EQ ((int) attachments.getChild (0)[PresetIds::ResourceType], 0);
    EXPECT_FALSE (attachments.getChild (0).hasProperty (PresetIds::TargetFileToLoad));
    // This is JUCE's own base64 form, which begins with the byte count and a dot, so the three
    // bytes here give a text starting with "3.". Standard base64 would not compare equal.
    EXPECT_EQ (attachments.getChild (0)[PresetIds::FileData].toString(),
               juce::MemoryBlock ("als", 3).toBase64Encoding());
    EXPECT_EQ (attachments.getChild (1)[PresetIds::FileName].toString(), "Project");
    EXPECT_EQ ((int) attachments.getChild (1)[PresetIds::ResourceType], 1);
    EXPECT_EQ (attachments.getChild (1)[PresetIds::TargetFileToLoad].toString(), "Songs/Live.als");

    // A cancelled chooser saves nothing.
    EXPECT_FALSE (Preset::createEmpty()->save ({}, {}));
}

// A project with devices, scenes, mappings and attachments, saved as a
// preset and loaded into a fresh program: the same scene (with the new
// device ids), the same devices and the attachments byte for byte.
TEST_F (PresetTests, APresetLoadedIntoAFreshProgramGivesTheSameTreeAndFiles)
{
    startDevices ({20001, 20002, 20003});
    // Gives one device a property besides its id and kind, so the comparison after loading also
    // shows that such settings survive.
    manager->getState().getChild (0).setProperty (MappingTestDevice::handProperty, (int) 'L', nullptr);
    const auto arrangement = bindArrangement ({makeScene ("Verse", {20001, 20002}, 20003)});
    // Value trees are shared references. Copies are needed because the live scene and device state
    // belong to managers that are deleted before the comparison.
    const auto savedScene = arrangement.getChild (0).createCopy();
    const auto savedDevices = manager->getState().createCopy();

    juce::MemoryBlock binary;

    // Adds the first byte of the int, which on a little-endian machine is its low byte, so the
    // block holds the values 0 to 255. Zero bytes and non-text bytes would expose any handling of
    // the data as text.
    for (int i = 0; i < 256; ++i)
        binary.append (&i, 1);

    const auto source = folders.get ("src");
    ASSERT_TRUE (source.getChildFile ("bytes.bin").replaceWithData (binary.getData(), binary.getSize()));
    const auto setFolder = folders.get ("src/Live Set");
    ASSERT_TRUE (setFolder.getChildFile ("Set.als").replaceWithText ("set"));
    // Makes the Samples folder along with the file; the write on the next line needs that folder
    // to exist.
    ASSERT_TRUE (setFolder.getChildFile ("Samples/Kick.wav").create());
    ASSERT_TRUE (setFolder.getChildFile ("Samples/Kick.wav").replaceWithData (binary.getData(), 100));

    const auto built = Preset::createEmpty();
    built->addScene (arrangement.getChild (0));
    built->setName ("Groove");
    built->setDescription ("Two hands");
    built->setCreator ("Someone");
    const auto file = folders.get ("out").getChildFile ("Groove.preset");
    user.files.push_back (file);
    ASSERT_TRUE (built->save ({source.getChildFile ("bytes.bin").getFullPathName(), setFolder.getFullPathName()},
                              {{(juce::uint64) setFolder.getFileIdentifier(), "Set.als"}}));

    // A fresh program: no devices, an arrangement with one empty scene.
    ArrangementManager::deleteInstance();
    DeviceManager::deleteInstance();
    pumpFor (5);
    // The pointer still refers to the deleted manager until it is set again here;
    // bindArrangement() and the checks below need the new one.
    manager = DeviceManager::getInstance();
    juce::ValueTree freshProject (ModelIds::ZARVIN);
    manager->loadDevices (freshProject);
    const auto freshArrangement = bindArrangement ({makeSceneNode()});

    juce::String error;
    const auto preset = Preset::createShared (PresetFiles::readPresetFile (file, error));
    user.answers.push_back (2); // don't open the files
    ASSERT_TRUE (loadAndWait (preset));

    // The devices: made anew with new ids, otherwise as saved.
    const auto freshDevices = manager->getState();
    // Three devices were running when the preset was saved, but 20003 took feedback alone and was
    // not stored, so two are made.
    ASSERT_EQ (freshDevices.getNumChildren(), 2);
    // The loaded scene sits at index 1, after the empty one. Both lists are collected in the same
    // tree order, so entry i of one is the device that replaced entry i of the other.
    const auto oldIds = inputDeviceIds (savedScene);
    const auto newIds = inputDeviceIds (freshArrangement.getChild (1));
    ASSERT_EQ (newIds.size(), 2);

    for (int i = 0; i < 2; ++i)
    {
        // The id is the one property allowed to differ, so the saved node with the new id put in
        // must equal the node the fresh manager made.
        auto expected = savedDevices.getChildWithProperty (DeviceIds::DeviceUniqueId, oldIds[i]).createCopy();
        expected.setProperty (DeviceIds::DeviceUniqueId, newIds[i], nullptr);
        EXPECT_TRUE (freshDevices.getChildWithProperty (DeviceIds::DeviceUniqueId, newIds[i]).isEquivalentTo (expected))
            << freshDevices.toXmlString();
    }

    // The scene: appended and current, titled after the preset, its notes the
    // description, its references rewritten; the feedback output keeps its device.
    ASSERT_EQ (freshArrangement.getNumChildren(), 2);
    // The scene may become current after the load has reported its end, so the loop is pumped for
    // it.
    EXPECT_TRUE (pumpUntil ([&] { return (int) freshArrangement[ModelIds::CurrentScene] == 1; }));
    auto expectedScene = savedScene.createCopy();
    expectedScene.setProperty (ModelIds::Title, "Groove", nullptr);
    expectedScene.setProperty (ModelIds::Description, "Two hands", nullptr);
    int next = 0;
    // Visits identifiers in the same order as inputDeviceIds(), so the running index gives the
    // first one found newIds[0] and the second newIds[1]. Nodes are passed by value but share
    // their data, so the changes reach expectedScene. The feedback node has another type and keeps
    // 20003.
    std::function<void (juce::ValueTree)> remap = [&] (juce::ValueTree node)
    {
        for (auto child : node)
        {
            if (child.hasType (ModelIds::INPUTIDENTIFIER))
                child.setProperty (DeviceIds::DeviceUniqueId, newIds[next++], nullptr);

            remap (child);
        }
    };
    remap (expectedScene);
    EXPECT_TRUE (freshArrangement.getChild (1).isEquivalentTo (expectedScene))
        << freshArrangement.getChild (1).toXmlString() << "\n"
        << expectedScene.toXmlString();

    // The attachments, byte for byte, in the load folder; nothing opened without a yes.
    const auto loadFolder = preset->getLoadFolder();
    EXPECT_EQ (loadFolder.getParentDirectory(), folders.get ("tmp"));
    juce::MemoryBlock read;
    ASSERT_TRUE (loadFolder.getChildFile ("bytes.bin").loadFileAsData (read));
    EXPECT_EQ (read, binary);
    // loadFileAsData() appends to the block, so without this the second file would follow the
    // first one's bytes.
    read.reset();
    ASSERT_TRUE (loadFolder.getChildFile ("Live Set/Samples/Kick.wav").loadFileAsData (read));
    EXPECT_EQ (read, juce::MemoryBlock (binary.getData(), 100));
    EXPECT_EQ (loadFolder.getChildFile ("Live Set/Set.als").loadFileAsString(), "set");
    EXPECT_TRUE (user.asked.contains ("Open Preset Files?"));
    EXPECT_TRUE (takeLaunched().empty());
}

TEST_F (PresetTests, RunningDevicesOfTheKindStandInBeforeNewOnesAreMade)
{
    startDevices ({20001});
    const auto arrangement = bindArrangement ({makeSceneNode()});

    juce::ValueTree list (PresetIds::DEVICELIST);

    // The preset wants two devices of a kind of which one is running, under ids that do not exist
    // in this session.
    for (const int id : {30001, 30002})
        list.appendChild (juce::ValueTree (ModelIds::DEVICE, {{DeviceIds::DeviceType, "MappingTestDevice"},
                                                              {DeviceIds::DeviceUniqueId, id}}),
                          nullptr);

    juce::ValueTree scenes (PresetIds::SCENELIST);
    scenes.appendChild (makeScene ("A", {30001, 30002}), nullptr);
    const auto preset = Preset::createShared (juce::ValueTree (PresetIds::PRESET, {{"Name", "Two"}}, {scenes, list}));

    ASSERT_TRUE (loadAndWait (preset));

    const auto ids = inputDeviceIds (arrangement.getChild (1));
    ASSERT_EQ (ids.size(), 2);
    // The running device takes the place of saved id 30001. The second one has no running match
    // and is made, with an id of its own instead of 30002, which leaves two devices in total.
    EXPECT_EQ (ids[0], 20001);
    EXPECT_NE (ids[1], 30002);
    EXPECT_TRUE (manager->getState().getChildWithProperty (DeviceIds::DeviceUniqueId, ids[1]).isValid());
    EXPECT_EQ (manager->getState().getNumChildren(), 2);
}

TEST_F (PresetTests, ScenesOfAPresetAreNumberedAndTheFirstBecomesCurrent)
{
    // With two scenes already there, the three from the preset land at indices 2, 3 and 4.
    const auto arrangement = bindArrangement ({makeSceneNode(), makeSceneNode()});

    juce::ValueTree scenes (PresetIds::SCENELIST);

    for (int i = 0; i < 3; ++i)
        scenes.appendChild (makeScene ("S", {}), nullptr);

    const auto preset = Preset::createShared (
        juce::ValueTree (PresetIds::PRESET, {{"Name", "Groove"}, {"Description", "Notes"}}, {scenes}));
    ASSERT_TRUE (loadAndWait (preset)); // no devices: no wait

    ASSERT_EQ (arrangement.getNumChildren(), 5);
    EXPECT_TRUE (pumpUntil ([&] { return (int) arrangement[ModelIds::CurrentScene] == 2; }));

    for (int i = 0; i < 3; ++i)
    {
        // Several scenes get the preset's name plus a number from 1, here "Groove 1" to "Groove
        // 3", while a preset with one scene gives it the plain name. The description goes to each
        // of them unchanged.
        EXPECT_EQ (arrangement.getChild (2 + i)[ModelIds::Title].toString(), "Groove " + juce::String (i + 1));
        EXPECT_EQ (arrangement.getChild (2 + i)[ModelIds::Description].toString(), "Notes");
    }

    // Every successful load has its own folder, attachments or not.
    EXPECT_TRUE (preset->getLoadFolder().isDirectory());
}

TEST_F (PresetTests, DevicesThatNeverArriveStopTheLoadWithTheArrangementUnchanged)
{
    const auto arrangement = bindArrangement ({makeSceneNode()});

    // No device of this kind is running and none can be made, so the reference in the scene can
    // never be resolved.
    juce::ValueTree list (PresetIds::DEVICELIST);
    list.appendChild (
        juce::ValueTree (ModelIds::DEVICE, {{DeviceIds::DeviceType, "NoSuchKind"}, {DeviceIds::DeviceUniqueId, 30001}}),
        nullptr);
    juce::ValueTree scenes (PresetIds::SCENELIST);
    scenes.appendChild (makeScene ("A", {30001}), nullptr);
    const auto preset = Preset::createShared (juce::ValueTree (PresetIds::PRESET, {}, {scenes, list}));

    // Three checks: at once and after each of two waits.
    EXPECT_FALSE (loadAndWait (preset));
    EXPECT_EQ (preset->getLoadAttempts(), 3);
    EXPECT_EQ (arrangement.getNumChildren(), 1);
    // get() makes the folder if it is missing, but listBelow() reports just what is inside, so an
    // empty list means the failed load left nothing behind.
    EXPECT_EQ (listBelow (folders.get ("tmp")), juce::StringArray());
}

TEST_F (PresetTests, ALoadWhosePresetIsReleasedWhileWaitingEndsQuietly)
{
    const auto arrangement = bindArrangement ({makeSceneNode()});

    juce::ValueTree list (PresetIds::DEVICELIST);
    list.appendChild (
        juce::ValueTree (ModelIds::DEVICE, {{DeviceIds::DeviceType, "NoSuchKind"}, {DeviceIds::DeviceUniqueId, 30001}}),
        nullptr);
    // No other owner of the preset is kept, so the reset below really releases it while the load
    // is still waiting for a device.
    auto preset = Preset::createShared (juce::ValueTree (PresetIds::PRESET, {}, {list}));
    preset->load();
    preset.reset();
    // Keeps the loop running so that a check still pending would have time to run. If it went on
    // without its preset, the failure message or a new scene would show up below.
    pumpFor (700);

    EXPECT_EQ (arrangement.getNumChildren(), 1);
    EXPECT_FALSE (user.asked.contains ("Could Not Load Preset"));
}

TEST_F (PresetTests, ADamagedAttachmentLeavesTheProjectUntouched)
{
    // A device of the wanted kind is already running, so devices cannot be what stops this load.
    startDevices ({20001});
    const auto arrangement = bindArrangement ({makeSceneNode()});
    const auto projectBefore = arrangement.createCopy();

    juce::ValueTree list (PresetIds::DEVICELIST);
    list.appendChild (juce::ValueTree (ModelIds::DEVICE, {{DeviceIds::DeviceType, "MappingTestDevice"},
                                                          {DeviceIds::DeviceUniqueId, 30001}}),
                      nullptr);
    juce::ValueTree attachments (PresetIds::ASSOCIATEDPROJECTLIST);
    attachments.appendChild (juce::ValueTree (PresetIds::ASSOCIATEDPROJECT, {{PresetIds::FileName, "good.txt"},
                                                                             {PresetIds::ResourceType, 0},
                                                                             {PresetIds::FileData, "3.gI1X"}}),
                             nullptr);
    // The first attachment is fine and the second is an archive whose entry leads out of its
    // folder. The order matters: it shows that the good file is not left behind when a later one
    // fails.
    attachments.appendChild (
        juce::ValueTree (PresetIds::ASSOCIATEDPROJECT,
                         {{PresetIds::FileName, "Set"},
                          {PresetIds::ResourceType, 1},
                          {PresetIds::FileData, makeZip ({{"../x.txt", "x"}}).toBase64Encoding()}}),
        nullptr);
    juce::ValueTree scenes (PresetIds::SCENELIST);
    scenes.appendChild (makeScene ("A", {30001}), nullptr);
    const auto preset = Preset::createShared (juce::ValueTree (PresetIds::PRESET, {}, {scenes, attachments, list}));

    EXPECT_FALSE (loadAndWait (preset));
    EXPECT_TRUE (user.asked.contains ("Could Not Load Preset"));
    EXPECT_TRUE (arrangement.isEquivalentTo (projectBefore));
    EXPECT_EQ (manager->getState().getNumChildren(), 1);
    EXPECT_EQ (listBelow (folders.get ("tmp")), juce::StringArray());
}

TEST_F (PresetTests, FilesAreOpenedOnlyAfterTheUsersYesAndNeverPrograms)
{
    bindArrangement ({makeSceneNode()});

    const auto attachment = [] (const juce::String& name, const juce::String& data, int type = 0)
    {
        return juce::ValueTree (
            PresetIds::ASSOCIATEDPROJECT,
            {{PresetIds::FileName, name}, {PresetIds::ResourceType, type}, {PresetIds::FileData, data}});
    };

    juce::ValueTree attachments (PresetIds::ASSOCIATEDPROJECTLIST);
    attachments.appendChild (attachment ("notes.txt", "3.gI1X"), nullptr);
    // A script stays unopened even after a yes; it is missing from the expected starts below.
    attachments.appendChild (attachment ("run.sh", juce::MemoryBlock ("#!/bin/sh\n", 10).toBase64Encoding()), nullptr);
    // A file name leading out of the folder is skipped and the load still succeeds, in contrast to
    // an archive entry of that sort, which fails the whole load.
    attachments.appendChild (attachment ("../escaped.txt", "3.gI1X"), nullptr);
    auto folderAttachment = attachment ("Set", makeZip ({{"Songs/Live.als", "als"}}).toBase64Encoding(), 1);
    folderAttachment.setProperty (PresetIds::TargetFileToLoad, "Songs/Live.als", nullptr);
    attachments.appendChild (folderAttachment, nullptr);
    auto escaping = attachment ("Other", makeZip ({{"a.txt", "a"}}).toBase64Encoding(), 1);
    // Seen from its own folder, this launch path leads to the existing notes.txt next to it. It
    // must be ignored, so notes.txt is expected once and not twice.
    escaping.setProperty (PresetIds::TargetFileToLoad, "../notes.txt", nullptr);
    attachments.appendChild (escaping, nullptr);

    const auto preset = Preset::createShared (juce::ValueTree (PresetIds::PRESET, {}, {attachments}));

    user.answers.push_back (2);
    ASSERT_TRUE (loadAndWait (preset));
    EXPECT_TRUE (takeLaunched().empty());

    user.answers.push_back (1);
    ASSERT_TRUE (loadAndWait (preset));
    // Fetched after the second load, because a load gets its own folder and the paths from the
    // first one would not match.
    const auto folder = preset->getLoadFolder();
    // Opened files are passed one per start, in the order of the attachments, and with full paths.
    const std::vector<std::vector<std::string>> expected{
        {"xdg-open", folder.getChildFile ("notes.txt").getFullPathName().toStdString()},
        {"xdg-open", folder.getChildFile ("Set/Songs/Live.als").getFullPathName().toStdString()}};
    EXPECT_EQ (takeLaunched(), expected);
    EXPECT_FALSE (folder.getParentDirectory().getChildFile ("escaped.txt").exists());
}

TEST_F (PresetTests, AMidiConfigurationIsInstalledAndTheInstrumentStartedAfterAYes)
{
    bindArrangement ({makeSceneNode()});

    // The configuration calls itself "Keys" while the file name has "Stage" in brackets. The
    // checks below expect "Stage", so the file name decides.
    const juce::String config ("<midiconfig name=\"Keys\"><assignment/></midiconfig>");
    juce::ValueTree attachments (PresetIds::ASSOCIATEDPROJECTLIST);
    attachments.appendChild (
        juce::ValueTree (PresetIds::ASSOCIATEDPROJECT,
                         {{PresetIds::FileName, "Arturia Midi Config - [Stage] - 2021-03-05-14-07.xml"},
                          {PresetIds::ResourceType, 0},
                          {PresetIds::FileData,
                           juce::MemoryBlock (config.toRawUTF8(), config.getNumBytesAsUTF8()).toBase64Encoding()}}),
        nullptr);
    const auto preset = Preset::createShared (juce::ValueTree (PresetIds::PRESET, {}, {attachments}));

    // Not installed: nothing is written and the user is told once.
    user.answers.push_back (1);
    ASSERT_TRUE (loadAndWait (preset));
    // The whole list is compared in order, so an extra question or a repeated message would fail
    // here too.
    EXPECT_EQ (user.asked.joinIntoString ("|"), "Loading Preset|Open Preset Files?|Analog Lab V Not Installed");
    EXPECT_TRUE (takeLaunched().empty());

    // An empty file at the program's path is enough for the instrument to count as installed.
    ASSERT_TRUE (AnalogLab::programFile().create());
    ASSERT_TRUE (AnalogLab::midiPreferencesFile().create());
    ASSERT_TRUE (AnalogLab::midiPreferencesFile().replaceWithText (
        "<rootnode><midiconfig name=\"Default\"/><defaultmidiconfig name=\"Default\"/></rootnode>"));

    user.answers.push_back (1);
    ASSERT_TRUE (loadAndWait (preset));
    // The instrument is started directly by its own path, without the opener, and the
    // configuration file itself is not opened.
    const std::vector<std::vector<std::string>> expected{{AnalogLab::programFile().getFullPathName().toStdString()}};
    EXPECT_EQ (takeLaunched(), expected);

    const auto preferences = AnalogLab::loadPreferences();
    EXPECT_TRUE (AnalogLab::hasMidiConfigNamed (preferences, "Stage"));
    EXPECT_EQ (preferences.getChildWithName (PresetIds::defaultmidiconfig)[PresetIds::name].toString(), "Stage");
    // The existing "Default" and the added "Stage" make two. The old entry stays and just stops
    // being the default.
    EXPECT_EQ (AnalogLab::getMidiConfigs (preferences).size(), 2);

    // Loading again only makes it the default again.
    user.answers.push_back (1);
    ASSERT_TRUE (loadAndWait (preset));
    EXPECT_EQ (AnalogLab::getMidiConfigs (AnalogLab::loadPreferences()).size(), 2);
}

TEST_F (PresetTests, MidiConfigurationFilesAreNamedAfterTheConfiguration)
{
    const juce::Time time (2021, 2, 5, 14, 7, 0);
    // An empty or blank custom name falls back to the configuration's name and leaves no space
    // before the date. A custom name is trimmed, replaces that name and is followed by a dash with
    // a space on both sides. Month 2 is written as 03.
    EXPECT_EQ (AnalogLab::makeConfigFileName ("Keys", "", time), "Arturia Midi Config - [Keys] -2021-03-05-14-07.xml");
    EXPECT_EQ (AnalogLab::makeConfigFileName ("Keys", "   ", time),
               "Arturia Midi Config - [Keys] -2021-03-05-14-07.xml");
    EXPECT_EQ (AnalogLab::makeConfigFileName ("Keys", " Stage ", time),
               "Arturia Midi Config - [Stage] - 2021-03-05-14-07.xml");

    EXPECT_EQ (AnalogLab::configNameFromFileName ("Arturia Midi Config - [Stage] - 2021.xml"), "Stage");
    // Both brackets are needed; with neither, or just the opening one, the name is empty.
    EXPECT_EQ (AnalogLab::configNameFromFileName ("Arturia Midi Config.xml"), "");
    EXPECT_EQ (AnalogLab::configNameFromFileName ("Arturia Midi Config - [Open.xml"), "");

    const auto preferences = juce::ValueTree::fromXml (
        "<rootnode><midiconfig name=\"A\"/><defaultmidiconfig name=\"A\"/><midiconfig name=\"B\"><x/></midiconfig>"
        "</rootnode>");
    // The default marker stands between the two configurations but is not counted, so index 1 is
    // "B".
    const auto configs = AnalogLab::getMidiConfigs (preferences);
    ASSERT_EQ (configs.size(), 2);

    // Returns the full path of the written file, or an empty text when nothing could be written.
    const auto written = AnalogLab::writeMidiConfig (configs[1], "", folders.get ("tmp"));
    ASSERT_TRUE (written.isNotEmpty());
    EXPECT_TRUE (juce::File (written).getFileName().startsWith ("Arturia Midi Config - [B] -"));
    EXPECT_TRUE (AnalogLab::loadMidiConfig (juce::File (written)).isEquivalentTo (configs[1]));

    // A custom name cannot lead out of the folder.
    EXPECT_TRUE (AnalogLab::writeMidiConfig (configs[1], "../../x", folders.get ("tmp")).isEmpty());
}

// Each archive stayed under the limits while together they wrote gigabytes
// until the disk was full, on the message thread, before any question.
TEST_F (PresetTests, AttachmentsPastTheLimitsTogetherStopTheLoadBeforeAnythingIsWritten)
{
    const auto arrangement = bindArrangement ({makeSceneNode()});
    const auto projectBefore = arrangement.createCopy();

    // One round of the test: a label for the failure output, the archives to attach, and the part
    // of the message that tells which limit was passed.
    struct Case
    {
        const char* what;
        std::vector<std::vector<HandmadeZipEntry>> archives;
        const char* message;
    };

    // With limits of 1000 bytes and 4 entries, each archive fits alone. Together the first pair
    // needs 600 + 600 = 1200 bytes, and the second holds 3 + 2 = 5 entries of one byte each, so
    // just one limit is passed per case.
    const std::vector<Case> cases{
        {"bytes", {{{"a.bin", std::string (600, 'a')}}, {{"b.bin", std::string (600, 'b')}}}, "unpack to more than"},
        {"entries", {{{"a", "a"}, {"b", "b"}, {"c", "c"}}, {{"d", "d"}, {"e", "e"}}}, "hold more than 4 files"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::ValueTree attachments (PresetIds::ASSOCIATEDPROJECTLIST);

        for (size_t i = 0; i < c.archives.size(); ++i)
            attachments.appendChild (
                juce::ValueTree (PresetIds::ASSOCIATEDPROJECT,
                                 {{PresetIds::FileName, "Set " + juce::String ((int) i)},
                                  {PresetIds::ResourceType, 1},
                                  {PresetIds::FileData, makeZip (c.archives[i]).toBase64Encoding()}}),
                nullptr);

        juce::ValueTree scenes (PresetIds::SCENELIST);
        scenes.appendChild (makeScene ("A", {}), nullptr);
        const auto preset = Preset::createShared (juce::ValueTree (PresetIds::PRESET, {}, {scenes, attachments}));
        PresetFiles::Limits limits;
        limits.maxUnpackedBytes = 1000;
        limits.maxEntries = 4;
        preset->setLimits (limits);

        // Needed for the second round: the wait would otherwise end at once on the first round's
        // failure message. The message texts are not cleared, but the two cases look for different
        // words.
        user.asked.clear();
        EXPECT_FALSE (loadAndWait (preset));
        EXPECT_TRUE (user.asked.contains ("Could Not Load Preset"));
        EXPECT_TRUE (user.messages.joinIntoString ("\n").contains (c.message)) << user.messages.joinIntoString ("\n");
        EXPECT_TRUE (arrangement.isEquivalentTo (projectBefore));
        EXPECT_EQ (listBelow (folders.get ("tmp")), juce::StringArray());
    }
}

TEST_F (PresetTests, AttachmentsAreUnpackedBehindAProgressWindowWhoseCancelLeavesNothing)
{
    const auto arrangement = bindArrangement ({makeSceneNode()});
    const auto projectBefore = arrangement.createCopy();

    juce::ValueTree attachments (PresetIds::ASSOCIATEDPROJECTLIST);
    attachments.appendChild (
        juce::ValueTree (PresetIds::ASSOCIATEDPROJECT,
                         {{PresetIds::FileName, "Set"},
                          {PresetIds::ResourceType, 1},
                          {PresetIds::FileData, makeZip ({{"a.bin", std::string (1 << 16, 'a')}}).toBase64Encoding()}}),
        nullptr);
    juce::ValueTree scenes (PresetIds::SCENELIST);
    scenes.appendChild (makeScene ("A", {}), nullptr);
    const auto tree = juce::ValueTree (PresetIds::PRESET, {}, {scenes, attachments});

    // Cancelled: the project stays as it was and the unpacked files go.
    user.cancelProgress = true;
    // Each preset gets its own copy, since creating one fills in missing parts of the tree and the
    // second run should start from the same input.
    const auto cancelled = Preset::createShared (tree.createCopy());
    // Called directly and not through loadAndWait(), because a cancelled load brings neither the
    // finished callback nor the failure message and the helper would wait until its timeout.
    cancelled->load();
    EXPECT_TRUE (user.asked.contains ("Loading Preset"));
    // Cancelling does not have to end the unpacking at once. The folder can be checked only after
    // it has stopped, and the short pump that follows lets remaining messages run.
    ASSERT_TRUE (pumpUntil ([&] { return !cancelled->isUnpacking(); }, 30000));
    pumpFor (50);
    EXPECT_TRUE (arrangement.isEquivalentTo (projectBefore));
    EXPECT_EQ (listBelow (folders.get ("tmp")), juce::StringArray());
    // A cancel is the user's own choice and is not reported as a failed load.
    EXPECT_FALSE (user.asked.contains ("Could Not Load Preset"));

    // Left to run: the scene arrives once the files are there.
    user.cancelProgress = false;
    user.answers.push_back (2); // don't open the files
    const auto loaded = Preset::createShared (tree.createCopy());
    ASSERT_TRUE (loadAndWait (loaded));
    EXPECT_EQ (arrangement.getNumChildren(), 2);
    // The size of 1 << 16 is 65536 bytes, the full entry, so the file had been written completely
    // when the load reported success.
    EXPECT_EQ (loaded->getLoadFolder().getChildFile ("Set/a.bin").getSize(), 1 << 16);
}

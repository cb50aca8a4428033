/*
 * Runs SettingsInterface on a real file in a private folder and checks the result through the
 * object, the XML and the file system. The constructor loads the file or falls back to the
 * defaults. setValue and addRecentFile write at once, while tree values and direct writes to the
 * properties file wait for a delay. saveIfNeeded or the destructor writes what still waits. That
 * is why many tests keep the object in an inner block and read the file after it.
 */
#include "core/SettingsInterface.h"
#include "outputs/PrivateTempFolder.h"
#include "support/MessageLoop.h"
#include "support/ScopedFileSizeLimit.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sys/stat.h>

namespace
{
/** A private settings folder that goes with the test. */
class SettingsInterfaceTest : public ::testing::Test
{
protected:
    // A failed assertion in SetUp keeps the test body from running, so no test goes on without its
    // folder.
    void SetUp() override { ASSERT_TRUE (folder.isDirectory()); }

    juce::File settingsFile() const { return folder.getChildFile ("Zarvin.settings"); }

    std::unique_ptr<juce::XmlElement> readFile() const { return juce::parseXML (settingsFile()); }

    /** The settings file's inode: every write renames a new file over it. */
    juce::uint64 fileIdentity() const { return settingsFile().exists() ? settingsFile().getFileIdentifier() : 0; }

    /** Names of everything in the folder but the settings file itself. */
    juce::StringArray otherFiles() const
    {
        juce::StringArray names;

        for (const auto& entry :
             juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            if (entry.getFile() != settingsFile())
                names.add (entry.getFile().getFileName());

        return names;
    }

    // Has to be declared before folder, which is initialised from it.
    zarvin::test::PrivateTempFolder temp;
    juce::File folder = temp.get();
};

struct RecordingListener : SettingsInterface::Listener
{
    void settingChanged (const juce::Identifier& key, const juce::var& value) override
    {
        calls.add (name + ":" + key.toString() + "=" + value.toString());

        // Leaves the list from inside the callback, while the settings are still going through it.
        if (removeSelfFrom != nullptr)
            removeSelfFrom->removeListener (this);
    }

    juce::String name;
    // Shared by the listeners of a test, so it shows the order in which they are called among
    // themselves.
    juce::StringArray& calls;
    SettingsInterface* removeSelfFrom = nullptr;

    RecordingListener (juce::String n, juce::StringArray& c)
        : name (std::move (n))
        , calls (c)
    {
    }
};
} // namespace

TEST_F (SettingsInterfaceTest, FirstStartWritesTheDefaultsIntoANewFile)
{
    {
        SettingsInterface settings (folder);
        EXPECT_FALSE (settingsFile().exists()) << "written after the save delay or at exit";
        EXPECT_TRUE (settings.needsToBeSaved());
        EXPECT_EQ (settings.getValue (SettingsIds::SceneSwitchMidiChannel), 1);
        EXPECT_EQ (settings.getValue (SettingsIds::ArrangementSwitchMidiChannel), 2);
        // This key has no default and is not in the file, and -1 is what getValue gives for a key
        // without a value.
        EXPECT_EQ (settings.getValue (SettingsIds::OscDestinationList), -1);
    }

    auto xml = readFile();
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));
    EXPECT_EQ (xml->getNumChildElements(), 15);

    std::map<juce::String, juce::String> values;

    // Looking up a missing name in the map below inserts an empty string, so an absent value fails
    // its comparison instead of crashing the test.
    for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
        values[value->getStringAttribute ("name")] = value->getStringAttribute ("val");

    EXPECT_EQ (values["ShowWelcomeWindowOnStartup"], "1");
    EXPECT_EQ (values["SceneNotesFontSize"], "14");
    EXPECT_EQ (values["NgimuGloveRouterRegion"], "2");
    // Uses count because the index operator would add the very key that has to be absent.
    EXPECT_EQ (values.count ("SidebarState"), 0u);
}

TEST_F (SettingsInterfaceTest, MissingDefaultsAreAddedAndStoredValuesKept)
{
    settingsFile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                    "  <VALUE name=\"ArrangementSwitchMidiChannel\" val=\"9\"/>\n"
                                    "  <VALUE name=\"SceneNotesFontSize\" val=\"big\"/>\n</PROPERTIES>\n");
    SettingsInterface settings (folder);
    EXPECT_EQ (settings.getValue (SettingsIds::SceneSwitchMidiChannel), 1);
    EXPECT_EQ (settings.getValue (SettingsIds::ArrangementSwitchMidiChannel), 9);
    // The key is present, so the default 14 is not put in its place, and the text converts to 0.
    // An absent key would give -1.
    EXPECT_EQ (settings.getValue (SettingsIds::SceneNotesFontSize), 0) << "a non-number reads as 0";
}

TEST_F (SettingsInterfaceTest, AnUnreadableFileStartsFromTheDefaults)
{
    settingsFile().replaceWithText ("not xml <<<");
    SettingsInterface settings (folder);
    // The broken content is no error for the caller: the object starts as with a new file.
    EXPECT_EQ (settings.getValue (SettingsIds::SceneNotesFontSize), 14);
}

TEST_F (SettingsInterfaceTest, RecentFilesKeepTheFirstTenThatStillExist)
{
    juce::StringArray paths;

    for (int i = 0; i < 12; ++i)
    {
        auto file = folder.getChildFile ("project" + juce::String (i) + ".zarvin");
        file.replaceWithText ("x");
        paths.add (file.getFullPathName());
    }

    {
        // JUCE saves a PropertiesFile in its destructor, so this block has to end before a
        // SettingsInterface opens the same file.
        juce::PropertiesFile stored (settingsFile(), {});
        stored.setValue (SettingsIds::RecentFiles.toString(), paths.joinIntoString ("\n"));
    }

    // Deleted after the list was stored, so the stored list names a file that no longer exists.
    juce::File (paths[3]).deleteFile();

    {
        SettingsInterface settings (folder);
        auto names = settings.getRecentFiles();
        juce::StringArray expected;

        // The list is cut to ten before missing files are dropped. Of project0 to project9 only
        // project3 is gone, which leaves nine, and project10 does not move up to fill the place.
        for (int i = 0; i < 10; ++i)
            if (i != 3)
                expected.add (paths[i]);

        EXPECT_EQ (names, expected);
    }

    // Written back at exit, most recent first.
    SettingsInterface settings (folder);
    EXPECT_EQ (settings.getRecentFiles().size(), 9);
    // This path is in the list already, so it moves to the front and the count stays at nine.
    settings.addRecentFile (juce::File (paths[5]));
    settings.addRecentFile (juce::File (paths[11]));
    EXPECT_EQ (settings.getRecentFiles()[0], paths[11]);
    EXPECT_EQ (settings.getRecentFiles()[1], paths[5]);
    // Nine entries, plus project11, which was not among them.
    EXPECT_EQ (settings.getRecentFiles().size(), 10);
}

TEST_F (SettingsInterfaceTest, TreesRoundTripAsXmlAndInvalidTreesAsNothing)
{
    juce::ValueTree list ("OSCDESTINATIONLIST");
    juce::ValueTree destination ("OSCDESTINATION");
    destination.setProperty ("Name", "Mixer", nullptr).setProperty ("Port", 9000, nullptr);
    list.appendChild (destination, nullptr);

    {
        SettingsInterface settings (folder);
        settings.setTreeValue (SettingsIds::OscDestinationList, list);
        // Compares the contents: the tree that comes back is a new one, not the node handed in.
        EXPECT_TRUE (settings.getTreeValue (SettingsIds::OscDestinationList).isEquivalentTo (list));

        // An invalid tree is stored as an empty setting rather than refused.
        settings.setTreeValue (SettingsIds::SidebarState, {});
        EXPECT_FALSE (settings.getTreeValue (SettingsIds::SidebarState).isValid());
        EXPECT_FALSE (settings.getTreeValue ("NoSuchKey").isValid());

        // Goes past setTreeValue, which takes only trees, to store text that cannot be parsed.
        settings.getPropertiesFile().setValue ("Broken", "not < xml");
        EXPECT_FALSE (settings.getTreeValue ("Broken").isValid());
    }

    // XML values are kept as child elements of their VALUE element.
    auto xml = readFile();
    ASSERT_NE (xml, nullptr);
    auto* value = xml->getChildByAttribute ("name", "OscDestinationList");
    ASSERT_NE (value, nullptr);
    EXPECT_NE (value->getChildByName ("OSCDESTINATIONLIST"), nullptr);

    SettingsInterface settings (folder);
    // Port went in as a number and comes back from the XML as text. JUCE's comparison of values
    // still takes 9000 and "9000" as equal.
    EXPECT_TRUE (settings.getTreeValue (SettingsIds::OscDestinationList).isEquivalentTo (list));
}

TEST_F (SettingsInterfaceTest, ListenersAreToldOnceEachTheLastRegisteredFirst)
{
    SettingsInterface settings (folder);
    juce::StringArray calls;
    RecordingListener first ("first", calls), second ("second", calls), leaving ("leaving", calls);
    // Removes itself during its first call, so it is missing from the second round.
    leaving.removeSelfFrom = &settings;

    settings.addListener (&first);
    // A listener registered twice is kept once, or each of its lines below would appear twice.
    settings.addListener (&first);
    settings.addListener (&leaving);
    settings.addListener (&second);

    settings.setValue (SettingsIds::SceneNotesFontSize, 18);
    settings.setValue (SettingsIds::UserFeedbackName, "Ann");

    // The listener called after the leaving one, first, still gets its call: a removal in the
    // middle of a round must not skip the next.
    EXPECT_EQ (calls, juce::StringArray ({"second:SceneNotesFontSize=18", "leaving:SceneNotesFontSize=18",
                                          "first:SceneNotesFontSize=18", "second:UserFeedbackName=Ann",
                                          "first:UserFeedbackName=Ann"}));
    EXPECT_EQ (settings.getValue (SettingsIds::SceneNotesFontSize), 18);

    calls.clear();
    // Storing a tree tells no listener, unlike setValue.
    settings.setTreeValue (SettingsIds::SidebarState, juce::ValueTree ("SIDEBAR"));
    EXPECT_TRUE (calls.isEmpty());

    // The listeners are declared after the settings and so destroyed before them. Without these
    // two calls the settings would keep pointers to dead objects. The third has already removed
    // itself.
    settings.removeListener (&first);
    settings.removeListener (&second);
}

TEST_F (SettingsInterfaceTest, TheDefaultFolderIsNamedAfterTheApplication)
{
    EXPECT_EQ (SettingsInterface::getDefaultFolder().getFileName(), "Zarvin");
    EXPECT_EQ (SettingsInterface::getDefaultFolder().getParentDirectory(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
}

TEST_F (SettingsInterfaceTest, EveryDefaultIsWrittenWithItsValue)
{
    struct Case
    {
        // A reference is enough, since the identifiers outlive the table.
        const juce::Identifier& key;
        const char* stored;
    };

    // The order matters: entry i is compared with child i of the stored XML. Switches are stored
    // as "1" and "0".
    const Case cases[] = {{SettingsIds::RecentFiles, ""},
                          {SettingsIds::ShowWelcomeWindowOnStartup, "1"},
                          {SettingsIds::SceneSwitchMidiChannel, "1"},
                          {SettingsIds::ArrangementSwitchMidiChannel, "2"},
                          {SettingsIds::AgreedToEULA, "0"},
                          {SettingsIds::UserFeedbackEmail, ""},
                          {SettingsIds::UserFeedbackName, ""},
                          {SettingsIds::NgimuConfigRouterName, ""},
                          {SettingsIds::EnableXsensSuitDevice, "0"},
                          {SettingsIds::EnableOstrelDevice, "0"},
                          {SettingsIds::EnableMyoDevice, "0"},
                          {SettingsIds::MappingOutputInitialContent, "0"},
                          {SettingsIds::SceneNotesFontSize, "14"},
                          {SettingsIds::NgimuGloveRouterRegion, "2"},
                          {SettingsIds::NgimuGloveEnableMagnetometer, "1"}};

    {
        // Creating and destroying the object is all it takes: the defaults count as unsaved
        // changes and are written at the end of the block.
        SettingsInterface settings (folder);
    }

    auto xml = readFile();
    ASSERT_NE (xml, nullptr);
    // Stops here on a different count, since one extra or missing value would shift the
    // comparisons by index that follow.
    ASSERT_EQ (xml->getNumChildElements(), (int) std::size (cases));

    // In the order of the table.
    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        auto* value = xml->getChildElement (i);
        ASSERT_NE (value, nullptr);
        EXPECT_EQ (value->getStringAttribute ("name"), cases[i].key.toString());
        EXPECT_EQ (value->getStringAttribute ("val"), cases[i].stored) << cases[i].key.toString();
    }
}

TEST_F (SettingsInterfaceTest, AFileWrittenByJucePropertiesFileReadsTheSame)
{
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        juce::PropertiesFile stored (settingsFile(), options);
        // Holds characters that XML has to escape, so it comes back unchanged only if writer and
        // reader agree on the escaping.
        stored.setValue ("UserFeedbackName", "Ann & \"Bo\" <x>");
        // JUCE stores a value that parses as XML as a child element rather than in the val
        // attribute, so the settings have to read both forms.
        stored.setValue ("SidebarState", "<SIDEBAR Width=\"350\"><PANEL Name=\"Devices\"/></SIDEBAR>");
        // Saved by hand, because the destructor would not report a failed write.
        ASSERT_TRUE (stored.save());
    }

    SettingsInterface settings (folder);
    EXPECT_EQ (settings.getPropertiesFile().getValue ("UserFeedbackName"), "Ann & \"Bo\" <x>");
    const auto sidebar = settings.getTreeValue (SettingsIds::SidebarState);
    ASSERT_TRUE (sidebar.hasType ("SIDEBAR"));
    EXPECT_EQ ((int) sidebar["Width"], 350);
    EXPECT_EQ (sidebar.getChild (0)["Name"].toString(), "Devices");
}

TEST_F (SettingsInterfaceTest, ALayoutIsWrittenOnceThreeSecondsAfterTheLastChangeOfABurst)
{
    // A layout changes many times while the user drags; other writes that do
    // not go through setValue wait the same way.
    SettingsInterface settings (folder);
    // Writes the defaults that still wait from the constructor. Otherwise that write would be
    // counted with those of the burst.
    ASSERT_TRUE (settings.saveIfNeeded());
    const auto firstWrite = fileIdentity();
    ASSERT_NE (firstWrite, 0u);
    EXPECT_FALSE (settings.needsToBeSaved());

    settings.setTreeValue (SettingsIds::SidebarState, juce::ValueTree ("SIDEBARPANELLIST", {{"Width", 300}}));
    // Runs the message loop so that a delayed save gets its chance to happen.
    zarvin::test::pumpFor (1000);
    EXPECT_EQ (fileIdentity(), firstWrite) << "not written one second after a change";

    // Comes while the first change still waits, and has to start the delay anew.
    settings.setTreeValue (SettingsIds::SidebarState, juce::ValueTree ("SIDEBARPANELLIST", {{"Width", 320}}));
    // Bypasses setValue, which would write at once and end the wait.
    settings.getPropertiesFile().setValue (SettingsIds::SceneNotesFontSize.toString(), 22);
    const auto secondChange = juce::Time::getMillisecondCounterHiRes();

    // Every write replaces the file by a new one; count the replacements.
    juce::Array<juce::uint64> identities{firstWrite};
    double writtenAfterMs = -1;

    // Goes on after the first write until the time is up, or a second write would be missed.
    while (juce::Time::getMillisecondCounterHiRes() - secondChange < 6000)
    {
        zarvin::test::pumpFor (20);

        // Compares with the last identity only: the file system may reuse a freed inode, so a
        // return to an older number also counts as a write.
        if (const auto identity = fileIdentity(); identity != identities.getLast())
        {
            if (writtenAfterMs < 0)
                writtenAfterMs = juce::Time::getMillisecondCounterHiRes() - secondChange;

            identities.add (identity);
        }
    }

    EXPECT_EQ (identities.size(), 2) << "one write for the burst";
    // A delay counted from the first change would end about 1000 ms sooner and fail here. The 100
    // ms of slack allow for the timer and for secondChange being taken after the change itself.
    EXPECT_GE (writtenAfterMs, SettingsInterface::saveDelayMs - 100.0);
    EXPECT_LE (writtenAfterMs, 6000.0);
    EXPECT_FALSE (settings.needsToBeSaved());

    auto xml = readFile();
    ASSERT_NE (xml, nullptr);
    // The direct write has gone into the same save as the layout.
    EXPECT_EQ (xml->getChildByAttribute ("name", "SceneNotesFontSize")->getStringAttribute ("val"), "22");
    EXPECT_EQ (settings.getTreeValue (SettingsIds::SidebarState)["Width"].toString(), "320");
}

TEST_F (SettingsInterfaceTest, AValueSetIsOnTheDiskAtOnceWholeAndWhereALinkLeads)
{
    // The settings kept elsewhere (a folder of dotfiles) behind a link.
    const auto kept = temp.get().getChildFile ("dotfiles").getChildFile ("Zarvin.settings");
    ASSERT_TRUE (kept.getParentDirectory().createDirectory());
    ASSERT_TRUE (kept.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES/>\n"));
    // An unusual mode, so that a new file created with default permissions would be noticed.
    ASSERT_EQ (::chmod (kept.getFullPathName().toRawUTF8(), 0640), 0);
    // Here kept is the target, and the link is made at the path the settings open.
    ASSERT_TRUE (kept.createSymbolicLink (settingsFile(), true));

    // What a write killed half way left, a while ago.
    const auto leftOver = kept.getParentDirectory().getChildFile ("Zarvin.settings.tmp-a1B2c3");
    // Differs from the other leftover in the name in front of the suffix, so a clean-up that
    // matches on the suffix alone would remove it too.
    const auto leftOverOfAnother = kept.getParentDirectory().getChildFile ("Other.settings.tmp-a1B2c3");
    ASSERT_TRUE (leftOver.replaceWithText ("<PROPERTIES><VALUE name=\"half"));
    ASSERT_TRUE (leftOverOfAnother.replaceWithText ("not ours"));
    // Backdated so that the leftover looks abandoned and not like part of a write going on now.
    const auto aWhileAgo = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (5);
    ASSERT_TRUE (leftOver.setLastModificationTime (aWhileAgo));

    SettingsInterface settings (folder);
    const auto track = folder.getChildFile ("Set.zarvin");
    // The recent files list drops missing files, so the file has to exist.
    ASSERT_TRUE (track.replaceWithText ("x"));

    struct Change
    {
        const char* what;
        std::function<void()> make;
        const char* key;
        juce::String stored;
    };

    const Change changes[] = {
        {"a preference", [&] { settings.setValue (SettingsIds::SceneNotesFontSize, 18); }, "SceneNotesFontSize", "18"},
        {"a recent file", [&] { settings.addRecentFile (track); }, "RecentFiles", track.getFullPathName()},
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        change.make();
        // Holds right after the call, without saveIfNeeded and without waiting for the delay.
        EXPECT_FALSE (settings.needsToBeSaved()) << "nothing waits";

        // Read as the next start would, with no message loop turn in between.
        const auto xml = juce::parseXML (kept);
        ASSERT_NE (xml, nullptr);
        const auto* value = xml->getChildByAttribute ("name", change.key);
        ASSERT_NE (value, nullptr);
        EXPECT_EQ (value->getStringAttribute ("val"), change.stored);
    }

    EXPECT_TRUE (settingsFile().isSymbolicLink()) << "the link stays";
    // The new content has to go into the target's folder: renaming a new file over the link itself
    // would replace the link and leave the target stale.
    EXPECT_EQ (settingsFile().getLinkedTarget(), kept);
    // The struct keyword is needed because a function named stat exists as well.
    struct stat info
    {
    };
    ASSERT_EQ (::stat (kept.getFullPathName().toRawUTF8(), &info), 0);
    // The mask leaves the permission bits and drops the file type, which st_mode also holds.
    EXPECT_EQ (info.st_mode & 0777, 0640u) << "the file keeps its mode";
    EXPECT_FALSE (leftOver.exists()) << "a killed write's temporary is removed";
    EXPECT_TRUE (leftOverOfAnother.exists());
    // Covers the old leftover and whatever the two writes above used on their way.
    EXPECT_TRUE (
        kept.getParentDirectory().findChildFiles (juce::File::findFiles, false, "Zarvin.settings.tmp-*").isEmpty());
}

TEST_F (SettingsInterfaceTest, AWriteThatFailsHalfWayLeavesTheLastGoodFile)
{
    // Held by pointer so that it can be destroyed before a second object opens the file.
    auto settings = std::make_unique<SettingsInterface> (folder);
    settings->setValue (SettingsIds::UserFeedbackName, "Ann");
    ASSERT_TRUE (settings->saveIfNeeded());
    // The exact text to compare with after the failed write.
    const auto good = settingsFile().loadFileAsString();
    ASSERT_TRUE (good.contains ("Ann"));

    {
        // A value far larger than the space left: the write stops part of the way.
        zarvin::test::ScopedFileSizeLimit limit (16 * 1024);
        ASSERT_TRUE (limit.isActive());
        // Tries to write at once and fails: 200000 characters do not fit into 16384 bytes. The
        // value stays in memory.
        settings->setValue (SettingsIds::UserFeedbackName, juce::String::repeatedString ("x", 200000));
        // A second attempt under the same limit, whose result can be checked.
        EXPECT_FALSE (settings->saveIfNeeded());
        EXPECT_TRUE (settings->needsToBeSaved()) << "the change still waits";
        EXPECT_EQ (settingsFile().loadFileAsString(), good);
        // A failed write has to remove its own temporary file, or each attempt would leave another
        // one in the folder.
        EXPECT_TRUE (otherFiles().isEmpty()) << otherFiles().joinIntoString (", ");
    }

    // The limit went with its block, so the value that still waited can now be written in full.
    EXPECT_TRUE (settings->saveIfNeeded());
    settings.reset();
    SettingsInterface reread (folder);
    EXPECT_EQ (reread.getPropertiesFile().getValue ("UserFeedbackName").length(), 200000);
}

TEST_F (SettingsInterfaceTest, TypedTextThatLooksLikeXmlIsKeptAsTextAndSavedWithoutHanging)
{
    // JUCE's XML reader loops for ever on a processing instruction between
    // texts; the settings must never hand a typed value to it.
    const juce::String typed[] = {"<a>text<?x?>more</a>", "<b>bold</b>", "<", "Ann <ann@example.org>"};

    {
        SettingsInterface settings (folder);

        for (int i = 0; i < (int) std::size (typed); ++i)
            settings.setValue ("Typed" + juce::String (i), typed[i]);

        // Saving is where such a text could be parsed, so the call returning at all is part of the
        // test.
        ASSERT_TRUE (settings.saveIfNeeded());
    }

    auto xml = readFile();
    ASSERT_NE (xml, nullptr);

    SettingsInterface settings (folder);

    for (int i = 0; i < (int) std::size (typed); ++i)
    {
        auto* value = xml->getChildByAttribute ("name", "Typed" + juce::String (i));
        ASSERT_NE (value, nullptr);
        // A nested element would mean that the typed text had been parsed on its way to the file.
        EXPECT_EQ (value->getNumChildElements(), 0) << "stored as text, not as an element";
        EXPECT_EQ (settings.getPropertiesFile().getValue ("Typed" + juce::String (i)), typed[i]);
    }

    // Read as a tree, such text is well-formed XML (the instruction skipped) or nothing.
    EXPECT_TRUE (settings.getTreeValue ("Typed0").isEquivalentTo (juce::ValueTree ("a")));
    // A lone bracket cannot be parsed, and the result is an invalid tree rather than an error.
    EXPECT_FALSE (settings.getTreeValue ("Typed2").isValid());
}

TEST_F (SettingsInterfaceTest, AHostileOrBrokenFileStartsFromTheDefaults)
{
    // The second text below names this file as an external entity, so its content would turn up in
    // a setting if the entity were resolved.
    auto secret = folder.getChildFile ("secret.txt");
    secret.replaceWithText ("SECRET");

    const juce::String header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // In order: a processing instruction between texts, an external entity, 100000 nested
    // elements, nesting hidden inside a quoted string, and a value of 1000001 character
    // references. Each has to be turned down as a whole, without hanging or exhausting the stack.
    const juce::String hostile[] = {
        header + "<PROPERTIES><VALUE name=\"SidebarState\"><a>t<?x?>m</a></VALUE></PROPERTIES>",
        header + "<!DOCTYPE PROPERTIES [<!ENTITY s SYSTEM \"" + secret.getFullPathName() +
            "\">]>\n<PROPERTIES><VALUE name=\"UserFeedbackName\" val=\"&s;\"/></PROPERTIES>",
        header + "<PROPERTIES>" + juce::String::repeatedString ("<a>", 100000) + "</PROPERTIES>",
        // An unquoted value once hid this nesting from the depth check.
        header + "<PROPERTIES><x a=b '" + juce::String::repeatedString ("<a>", 26000) + "'/></PROPERTIES>",
        header + "<PROPERTIES><VALUE name=\"UserFeedbackName\" val=\"" +
            juce::String::repeatedString ("&#65;", 1000001) + "\"/></PROPERTIES>",
    };

    for (const auto& text : hostile)
    {
        // Has to come before the object is created, and in each round: the previous object may
        // have replaced the file with the defaults when it was destroyed.
        settingsFile().replaceWithText (text);
        SettingsInterface settings (folder);
        // The value 14 is the default, which shows that the object was set up in full. The message
        // is cut to 80 characters because some texts are huge.
        EXPECT_EQ (settings.getValue (SettingsIds::SceneNotesFontSize), 14) << text.substring (0, 80);
        EXPECT_FALSE (settings.getPropertiesFile().getValue ("UserFeedbackName").contains ("SECRET"));
    }

    // Bytes that are not UTF-8.
    const char bytes[] = "<PROPERTIES><VALUE name=\"UserFeedbackName\" val=\"\xc0\x80\xff\"/></PROPERTIES>";
    // Written as raw data, since a juce::String expects valid UTF-8. The size leaves out the
    // terminating zero of the array.
    settingsFile().replaceWithData (bytes, sizeof (bytes) - 1);
    SettingsInterface settings (folder);
    // An empty text is also the default for this key, so nothing of the broken value gets through.
    EXPECT_EQ (settings.getPropertiesFile().getValue ("UserFeedbackName"), "");
}

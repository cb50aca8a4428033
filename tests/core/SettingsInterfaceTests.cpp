#include "core/SettingsInterface.h"
#include "outputs/PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
/** A private settings folder that goes with the test. */
class SettingsInterfaceTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (folder.isDirectory()); }

    juce::File settingsFile() const { return folder.getChildFile ("Zarvin.settings"); }

    std::unique_ptr<juce::XmlElement> readFile() const { return juce::parseXML (settingsFile()); }

    zarvin::test::PrivateTempFolder temp;
    juce::File folder = temp.get();
};

struct RecordingListener : SettingsInterface::Listener
{
    void settingChanged (const juce::Identifier& key, const juce::var& value) override
    {
        calls.add (name + ":" + key.toString() + "=" + value.toString());

        if (removeSelfFrom != nullptr)
            removeSelfFrom->removeListener (this);
    }

    juce::String name;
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
        EXPECT_TRUE (settings.getPropertiesFile().needsToBeSaved());
        EXPECT_EQ (settings.getValue (SettingsIds::SceneSwitchMidiChannel), 1);
        EXPECT_EQ (settings.getValue (SettingsIds::ArrangementSwitchMidiChannel), 2);
        EXPECT_EQ (settings.getValue (SettingsIds::OscDestinationList), -1);
    }

    auto xml = readFile();
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));
    EXPECT_EQ (xml->getNumChildElements(), 15);

    std::map<juce::String, juce::String> values;

    for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
        values[value->getStringAttribute ("name")] = value->getStringAttribute ("val");

    EXPECT_EQ (values["ShowWelcomeWindowOnStartup"], "1");
    EXPECT_EQ (values["SceneNotesFontSize"], "14");
    EXPECT_EQ (values["NgimuGloveRouterRegion"], "2");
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
    EXPECT_EQ (settings.getValue (SettingsIds::SceneNotesFontSize), 0) << "a non-number reads as 0";
}

TEST_F (SettingsInterfaceTest, AnUnreadableFileStartsFromTheDefaults)
{
    settingsFile().replaceWithText ("not xml <<<");
    SettingsInterface settings (folder);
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
        juce::PropertiesFile stored (settingsFile(), {});
        stored.setValue (SettingsIds::RecentFiles.toString(), paths.joinIntoString ("\n"));
    }

    juce::File (paths[3]).deleteFile();

    {
        SettingsInterface settings (folder);
        auto names = settings.getRecentFiles();
        juce::StringArray expected;

        for (int i = 0; i < 10; ++i)
            if (i != 3)
                expected.add (paths[i]);

        EXPECT_EQ (names, expected);
    }

    // Written back at exit, most recent first.
    SettingsInterface settings (folder);
    EXPECT_EQ (settings.getRecentFiles().size(), 9);
    settings.addRecentFile (juce::File (paths[5]));
    settings.addRecentFile (juce::File (paths[11]));
    EXPECT_EQ (settings.getRecentFiles()[0], paths[11]);
    EXPECT_EQ (settings.getRecentFiles()[1], paths[5]);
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
        EXPECT_TRUE (settings.getTreeValue (SettingsIds::OscDestinationList).isEquivalentTo (list));

        settings.setTreeValue (SettingsIds::SidebarState, {});
        EXPECT_FALSE (settings.getTreeValue (SettingsIds::SidebarState).isValid());
        EXPECT_FALSE (settings.getTreeValue ("NoSuchKey").isValid());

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
    EXPECT_TRUE (settings.getTreeValue (SettingsIds::OscDestinationList).isEquivalentTo (list));
}

TEST_F (SettingsInterfaceTest, ListenersAreToldOnceEachTheLastRegisteredFirst)
{
    SettingsInterface settings (folder);
    juce::StringArray calls;
    RecordingListener first ("first", calls), second ("second", calls), leaving ("leaving", calls);
    leaving.removeSelfFrom = &settings;

    settings.addListener (&first);
    settings.addListener (&first);
    settings.addListener (&leaving);
    settings.addListener (&second);

    settings.setValue (SettingsIds::SceneNotesFontSize, 18);
    settings.setValue (SettingsIds::UserFeedbackName, "Ann");

    EXPECT_EQ (calls, juce::StringArray ({"second:SceneNotesFontSize=18", "leaving:SceneNotesFontSize=18",
                                          "first:SceneNotesFontSize=18", "second:UserFeedbackName=Ann",
                                          "first:UserFeedbackName=Ann"}));
    EXPECT_EQ (settings.getValue (SettingsIds::SceneNotesFontSize), 18);

    calls.clear();
    settings.setTreeValue (SettingsIds::SidebarState, juce::ValueTree ("SIDEBAR"));
    EXPECT_TRUE (calls.isEmpty());

    settings.removeListener (&first);
    settings.removeListener (&second);
}

TEST_F (SettingsInterfaceTest, TheDefaultFolderIsNamedAfterTheApplication)
{
    EXPECT_EQ (SettingsInterface::getDefaultFolder().getFileName(), "Zarvin");
    EXPECT_EQ (SettingsInterface::getDefaultFolder().getParentDirectory(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
}

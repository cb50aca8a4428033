// Every reader of XML that comes from outside, fed the files an attacker
// would hand a user, and every fixture file read back and written again.

#include "core/XmlReader.h"
#include "model/AnalogLab.h"
#include "model/PresetFiles.h"
#include "model/ProjectFiles.h"
#include "motion/PostureDataFile.h"
#include "outputs/PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
/** One of the program's readers: the root element its files have, and
    whether it read a tree (with the value of the root's attribute "a"). */
struct Reader
{
    const char* name;
    juce::String root;
    std::function<juce::ValueTree (const juce::File&)> read;
};

std::vector<Reader> readers()
{
    return {
        {"project", "ZARVIN",
         [] (const juce::File& file)
         {
             juce::ValueTree tree;
             ProjectFiles::loadTreeFromFile (file, tree, "*.device");
             return tree;
         }},
        {"preset", "PRESET",
         [] (const juce::File& file)
         {
             juce::String error;
             return PresetFiles::readPresetFile (file, error);
         }},
        {"instrument program's MIDI preferences", "rootnode",
         [] (const juce::File& file) { return AnalogLab::loadMidiConfig (file); }},
        {"posture file", "POSTURECLASSIFIERDATA",
         [] (const juce::File& file)
         {
             // The reader gives no tree: a refused file is "not loadable", a read one "wrong data" here.
             const auto result = PostureDataFile::read (file, "NoSuchDevice", 8, 6);
             return result.error == PostureDataFile::Error::notLoadable ? juce::ValueTree() : juce::ValueTree ("read");
         }},
    };
}

struct HostileXmlFileTests : ::testing::Test
{
    zarvin::test::PrivateTempFolder temp;
    juce::File folder = temp.get();

    juce::File write (const juce::String& name, const juce::String& text)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (text, false, false, nullptr));
        return file;
    }
};
} // namespace

// An unquoted value ended JUCE's element early while the depth pre-scan still
// took the quote for the start of a value: the 26,000 elements it skipped
// were then read as nested elements, one stack frame each, and the program
// died without a crash log.
TEST_F (HostileXmlFileTests, TheUnquotedValueDepthAttackIsRefusedByEveryReader)
{
    for (const auto& reader : readers())
    {
        SCOPED_TRACE (reader.name);
        const auto file =
            write ("deep.xml", "<" + reader.root + "><x a=b '" + juce::String::repeatedString ("<a>", 26000) + "'/></" +
                                   reader.root + ">");
        EXPECT_FALSE (reader.read (file).isValid());
    }

    juce::ValueTree tree;
    EXPECT_FALSE (ProjectFiles::loadTreeFromFile (folder.getChildFile ("deep.xml"), tree, "*.device"));
    EXPECT_TRUE (
        ProjectFiles::getLastReadError().startsWith (folder.getChildFile ("deep.xml").getFullPathName() + ", line 1: "))
        << ProjectFiles::getLastReadError();
}

// JUCE's reader copied an attribute's text again for every character
// reference: a 2 MB project of "&#65;" took 90 s on the message thread.
TEST_F (HostileXmlFileTests, AttributesOfReferencesReadInTimeThatGrowsWithTheFile)
{
    const int references = 400000; // 2 MB

    for (const auto& reader : readers())
    {
        SCOPED_TRACE (reader.name);
        const auto file = write ("references.xml", "<" + reader.root + " a=\"" +
                                                       juce::String::repeatedString ("&#65;", references) + "\"/>");
        const auto start = std::chrono::steady_clock::now();
        const auto tree = reader.read (file);
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

        EXPECT_TRUE (tree.isValid());
        EXPECT_LT (seconds, 20.0); // a few milliseconds; only the old quadratic reading comes near
    }

    juce::ValueTree tree;
    ASSERT_TRUE (ProjectFiles::loadTreeFromFile (folder.getChildFile ("references.xml"), tree, "*.device"));
    EXPECT_EQ (tree["a"].toString(), juce::String::repeatedString ("A", references));
}

TEST_F (HostileXmlFileTests, FilesThatReachOutsideThemselvesOrAreNotUtf8AreRefusedWithTheLine)
{
    const auto secret = write ("secret.txt", "SECRET");
    const juce::String header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

    for (const auto& reader : readers())
    {
        SCOPED_TRACE (reader.name);
        const auto entity =
            write ("entity.xml", header + "<!DOCTYPE " + reader.root + " [<!ENTITY s SYSTEM \"" +
                                     secret.getFullPathName() + "\">]>\n<" + reader.root + " a=\"&s;\"/>");
        EXPECT_FALSE (reader.read (entity).isValid());

        const auto bytes = folder.getChildFile ("overlong.xml");
        const std::string text = "<" + reader.root.toStdString() + " a=\"\xc0\x80" + std::string (200, 'A') + "\"/>";
        ASSERT_TRUE (bytes.replaceWithData (text.data(), text.size()));
        EXPECT_FALSE (reader.read (bytes).isValid());
    }

    juce::ValueTree tree;
    EXPECT_FALSE (ProjectFiles::loadTreeFromFile (folder.getChildFile ("entity.xml"), tree, "*.device"));
    EXPECT_EQ (ProjectFiles::getLastReadError(), folder.getChildFile ("entity.xml").getFullPathName() +
                                                     ", line 2: a DOCTYPE declaration is not accepted");
}

// What the program wrote reads back as the same tree and writes again byte
// for byte; the trees equal what JUCE's own reader makes of the same files.
TEST_F (HostileXmlFileTests, EveryFixtureFileRoundTripsByteForByte)
{
    const juce::File sources (ZARVIN_SOURCE_ROOT);
    juce::Array<juce::File> fixtures;

    for (const auto& [where, pattern] : {std::pair<const char*, const char*>{"tests", "*.xml;*.zarvin;*.preset"},
                                         {"bench", "*.zarvin;*.preset"},
                                         {"fuzz/corpus/project_file", "project;older_project"}})
        fixtures.addArray (sources.getChildFile (where).findChildFiles (juce::File::findFiles, true, pattern));

    ASSERT_GE (fixtures.size(), 4);

    for (const auto& fixture : fixtures)
    {
        SCOPED_TRACE (fixture.getFullPathName());
        const auto read = XmlReader::readTree (fixture);
        ASSERT_TRUE (read.tree.isValid()) << read.error;

        // The fixtures are the project's own: JUCE's reader may be trusted with them.
        const auto byJuce = juce::ValueTree::fromXml (fixture.loadFileAsString());
        EXPECT_TRUE (read.tree.isEquivalentTo (byJuce));

        const auto first = folder.getChildFile ("first.xml");
        const auto second = folder.getChildFile ("second.xml");
        ASSERT_TRUE (ProjectFiles::saveTreeToFile (read.tree, first, false));

        const auto again = XmlReader::readTree (first);
        ASSERT_TRUE (again.tree.isValid()) << again.error;
        ASSERT_TRUE (ProjectFiles::saveTreeToFile (again.tree, second, false));

        juce::MemoryBlock firstBytes, secondBytes;
        ASSERT_TRUE (first.loadFileAsData (firstBytes));
        ASSERT_TRUE (second.loadFileAsData (secondBytes));
        EXPECT_EQ (firstBytes, secondBytes);
        EXPECT_TRUE (again.tree.isEquivalentTo (read.tree));
    }
}

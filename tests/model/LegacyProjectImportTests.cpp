/*
 * Checks how a project of the older format, with the root ZARVINMODEL, is turned into a current
 * one with the root ZARVIN. The tests of single rules hand a tree to convertLegacyProject or
 * retypeNode, which change it through the caller's handle. The ProjectFilesTest ones go through
 * importLegacyProject or loadProject, which first offer to save a copy; the answer and the file to
 * choose must therefore be set before the call. Results are compared with stored XML or looked up
 * by walking down the tree.
 */
#include "ProjectFilesFixture.h"

#include "core/ModelIds.h"
#include "devices/DeviceManager.h"
#include "gloves/DeviceOutputValue.h"
#include "gloves/XoscGlove.h"

using zarvin::test::ProjectFilesTest;
using zarvin::test::treesMatchAsText;

namespace
{
// Parses the file anew on each call, so a test may convert one tree and still compare it with an
// untouched one. A file that cannot be read or parsed gives an invalid tree, not an exception.
juce::ValueTree readFixture (const char* name)
{
    const auto file = juce::File (ZARVIN_MODEL_TEST_DATA).getChildFile (name);
    return juce::ValueTree::fromXml (file.loadFileAsString());
}

/** Values the conversion wrote are numbers and bools: compare them as the
    text they are saved as. */
juce::ValueTree asSaved (const juce::ValueTree& tree)
{
    // Writing to XML and reading back turns every property into text, so a number 1 set by the
    // conversion compares equal to the "1" read from the expected file.
    return juce::ValueTree::fromXml (tree.toXmlString());
}
} // namespace

TEST (LegacyProjectImport, OlderProjectConvertsAsTheFormatsTableSays)
{
    auto tree = readFixture ("older-project.xml");
    // Stops early if the fixture did not load or is not an older project, since converting it
    // would then prove nothing.
    ASSERT_TRUE (tree.hasType (ModelIds::ZARVINMODEL));

    ProjectFiles::convertLegacyProject (tree);

    EXPECT_TRUE (treesMatchAsText (readFixture ("older-project-converted.xml"), asSaved (tree)));
}

TEST (LegacyProjectImport, GradientOfTheOlderColourSettingsKeepsRedGreenBlue)
{
    auto tree = readFixture ("older-project.xml");
    ProjectFiles::convertLegacyProject (tree);

    // Goes down through arrangement, scene, output list and output. A missing step yields an
    // invalid tree instead of a crash, so a broken path is caught by the type check that follows.
    const auto output = tree.getChildWithName (ModelIds::ARRANGEMENTMANAGER)
                            .getChild (0)
                            .getChild (0)
                            .getChildWithName (ModelIds::MAPPINGOUTPUTLIST)
                            .getChild (0)
                            .getChild (0);
    ASSERT_TRUE (output.hasType (ModelIds::DEVICEFEEDBACKOUTPUT));

    juce::Colour colour1, colour2;
    float start = 0, end = 0;
    DeviceOutputValue::decodeColourGradient (output[ModelIds::OutputValue], colour1, colour2, start, end);
    EXPECT_EQ (colour1, juce::Colour (0xff102030)); // the stored alpha 0x80 is not kept
    EXPECT_EQ (colour2, juce::Colour (0xffea299a));
    EXPECT_EQ (start, 1.0f);
    EXPECT_EQ (end, 127.0f);
}

// Each digit is the DeviceType of one device, in order. Only "0" survives, under a new type name:
// "101" keeps its middle device and "111" keeps none. Neighbouring devices to remove, as in "011"
// and "110", would expose a loop that skips a child after removing one.
TEST (LegacyProjectImport, OnlyFirstGloveDevicesStayWhereverTheyStand)
{
    const struct
    {
        const char* types;
        int remaining;
    } cases[] = {{"101", 1}, {"011", 1}, {"110", 1}, {"111", 0}, {"000", 3}};

    for (const auto& c : cases)
    {
        juce::ValueTree devices (ModelIds::DEVICEMANGER);
        for (auto* t = c.types; *t != 0; ++t)
            devices.appendChild (juce::ValueTree (ModelIds::DEVICE, {{"DeviceType", juce::String::charToString (*t)}}),
                                 nullptr);

        juce::ValueTree tree (ModelIds::ZARVINMODEL, {}, {devices});
        ProjectFiles::convertLegacyProject (tree);

        const auto converted = tree.getChildWithName (ModelIds::DEVICEMANGER);
        ASSERT_EQ (converted.getNumChildren(), c.remaining) << c.types;
        for (const auto& device : converted)
            EXPECT_EQ (device["DeviceType"].toString(), "OrbekGloveDevice") << c.types;
    }
}

// A ValueTree cannot change its type, so retypeNode has to put a new node in the old one's place
// and point the caller's handle at it. Comparing trees with == asks whether they are the same
// node, not whether they look alike.
TEST (LegacyProjectImport, RetypeKeepsThePlacePropertiesAndChildren)
{
    juce::ValueTree parent ("PARENT", {},
                            {juce::ValueTree ("A"), juce::ValueTree ("OLD", {{"X", 1}}), juce::ValueTree ("C")});
    auto node = parent.getChild (1);
    const juce::ValueTree grandchild ("GRANDCHILD");
    node.appendChild (grandchild, nullptr);

    ProjectFiles::retypeNode (node, "NEW");

    EXPECT_TRUE (node.hasType ("NEW"));
    // The handle passed in now refers to the node in the parent, at the old index 1, not to the
    // detached original.
    EXPECT_EQ (parent.getChild (1), node);
    EXPECT_EQ (parent.getNumChildren(), 3);
    EXPECT_EQ ((int) node["X"], 1);
    EXPECT_EQ (node.getChild (0), grandchild) << "children are moved, not copied";

    // A node without a parent has no place to keep; only the handle is replaced.
    juce::ValueTree alone ("OLD");
    ProjectFiles::retypeNode (alone, "NEW");
    EXPECT_TRUE (alone.hasType ("NEW"));
}

TEST (LegacyProjectImport, CurrentProjectsAreLeftAsTheyAre)
{
    auto tree =
        juce::ValueTree::fromXml (R"(<ZARVIN><DEVICEMANGER><DEVICE DeviceType="NgimuGlove"/></DEVICEMANGER></ZARVIN>)");
    // A real copy is needed: plain assignment would share the data, and the comparison would hold
    // whatever the import did.
    const auto before = tree.createCopy();

    ProjectFiles::importLegacyProject (tree);

    EXPECT_TRUE (tree.isEquivalentTo (before));
}

// Cancel declines only the copy. No file chooser opens, and the project is converted all the same.
TEST_F (ProjectFilesTest, CancelledCopyStillConvertsTheOlderProject)
{
    oldProjectAnswer = "Cancel";
    auto tree = readFixture ("older-project.xml");

    ProjectFiles::importLegacyProject (tree);

    EXPECT_EQ (questionsAsked, juce::StringArray ({"Loading An Old Project"}));
    EXPECT_EQ (lastQuestion.buttons, juce::StringArray ({"OK", "Cancel"}));
    EXPECT_EQ (lastQuestion.icon, DialogService::Icon::InfoIcon);
    EXPECT_TRUE (lastQuestion.message.startsWith ("The project you are loading is an older project - Click OK"));
    EXPECT_TRUE (choosersOpened.isEmpty());
    EXPECT_TRUE (tree.hasType (ModelIds::ZARVIN));
}

TEST_F (ProjectFilesTest, CopyOfTheOlderProjectIsSavedUnconvertedWithoutBecomingCurrent)
{
    oldProjectAnswer = "OK";
    fileToChoose = folder.getChildFile ("Old Show copy.zarvin");
    auto tree = readFixture ("older-project.xml");

    ProjectFiles::importLegacyProject (tree);

    EXPECT_TRUE (tree.hasType (ModelIds::ZARVIN));
    // The file must match the older project, which shows that the copy is written before the
    // conversion touches the tree.
    EXPECT_TRUE (treesMatchAsText (readFixture ("older-project.xml"),
                                   juce::ValueTree::fromXml (fileToChoose.loadFileAsString())));
    // The copy is only a backup. Were it to become the current project file, a later save would
    // overwrite it with the converted project.
    EXPECT_FALSE (ProjectFiles::hasCurrentProjectFile());
    EXPECT_FALSE (ProjectFiles::isProjectSaved());
    EXPECT_TRUE (recentFiles.isEmpty());
}

TEST_F (ProjectFilesTest, LoadingAnOlderProjectConvertsThenUpdatesReferences)
{
    oldProjectAnswer = "Cancel";
    const auto root = ProjectFiles::loadProject (readFixture ("older-project.xml"));

    EXPECT_TRUE (root.hasType (ModelIds::ZARVIN));
    EXPECT_EQ (root[ModelIds::version].toString(), "1.0.8");
    EXPECT_FALSE (root.hasProperty ("Title"));

    const auto glove = root.getChildWithName (ModelIds::DEVICEMANGER).getChild (0);
    // The device receives an id, and the input that referred to it by DeviceIndex must end up
    // holding the same 10000, with the index removed.
    EXPECT_EQ ((int) glove["DeviceUniqueId"], 10000);

    const auto identifier = root.getChildWithName (ModelIds::ARRANGEMENTMANAGER)
                                .getChild (0)
                                .getChild (0)
                                .getChildWithName (ModelIds::MAPPINGINPUTLIST)
                                .getChild (0)
                                .getChild (0)
                                .getChild (0);
    ASSERT_TRUE (identifier.hasType (ModelIds::INPUTIDENTIFIER));
    EXPECT_EQ ((int) identifier["DeviceUniqueId"], 10000);
    EXPECT_FALSE (identifier.hasProperty (ModelIds::DeviceIndex));
}

TEST_F (ProjectFilesTest, GyroPeaksBecomeInputsTheGloveHasAndTheOthersAreNamedAfterTheLoad)
{
    // makeDevice can build the glove below only if its type is registered.
    XoscGlove::registerDeviceType();
    oldProjectAnswer = "Cancel";
    // Three gyro peaks have a counterpart on the glove, while GyroPeakW is a name that nothing
    // fits. Its mapping input has no Name, which also exercises the fallback text in the notice.
    auto tree = juce::ValueTree::fromXml (R"(
        <ZARVINMODEL>
          <ARRANGEMENTLIST>
            <ARRANGEMENT Name="Set 1">
              <SCENE Name="Intro">
                <MAPPINGINPUTLIST>
                  <MAPPINGINPUT Name="Hits">
                    <INPUTCOMBINATION>
                      <INPUTIDENTIFIER InputId="GyroPeakX" DeviceIndex="0"/>
                      <INPUTIDENTIFIER InputId="GyroPeakY" DeviceIndex="0"/>
                      <INPUTIDENTIFIER InputId="GyroPeakZ" DeviceIndex="0"/>
                      <INPUTIDENTIFIER InputId="DrumValue" DeviceIndex="0"/>
                    </INPUTCOMBINATION>
                  </MAPPINGINPUT>
                  <MAPPINGINPUT>
                    <INPUTCOMBINATION>
                      <INPUTIDENTIFIER InputId="Pitch" DeviceIndex="0"/>
                      <INPUTIDENTIFIER InputId="GyroPeakW" DeviceIndex="0"/>
                    </INPUTCOMBINATION>
                  </MAPPINGINPUT>
                </MAPPINGINPUTLIST>
              </SCENE>
            </ARRANGEMENT>
          </ARRANGEMENTLIST>
          <DEVICEMANGER><DEVICE DeviceType="0" DeviceName="Left"/></DEVICEMANGER>
        </ZARVINMODEL>)");

    ProjectFiles::importLegacyProject (tree);

    // Built from a copy, so anything the device writes to its node stays out of the converted
    // tree.
    const auto glove =
        DeviceManager::makeDevice (tree.getChildWithName (ModelIds::DEVICEMANGER).getChild (0).createCopy());
    ASSERT_NE (glove, nullptr);
    const auto inputs = tree.getChildWithName (ModelIds::ARRANGEMENTMANAGER)
                            .getChild (0)
                            .getChild (0)
                            .getChildWithName (ModelIds::MAPPINGINPUTLIST);
    const auto hits = inputs.getChild (0).getChildWithName (ModelIds::INPUTCOMBINATION);
    // No identifier is dropped or merged: all four are still there, and each must now name an
    // input that the glove can look up.
    ASSERT_EQ (hits.getNumChildren(), 4);

    for (const auto& identifier : hits)
        EXPECT_GE (glove->getInputIndex (identifier[ModelIds::InputId].toString()), 0)
            << identifier[ModelIds::InputId].toString();

    EXPECT_EQ (hits.getChild (1)[ModelIds::InputId].toString(), "Slap");
    EXPECT_EQ (hits.getChild (2)[ModelIds::InputId].toString(), "DrumHit");

    // The one input nothing fits is named, with where to find it.
    ASSERT_EQ (noticesShown, juce::StringArray ({"Inputs Not Converted"}));
    // The text after the blank line holds this single entry, so neither Pitch nor the converted
    // peaks are reported.
    EXPECT_TRUE (noticeMessages[0].endsWith ("\n\nSet 1 > Intro > unnamed mapping input: GyroPeakW"))
        << noticeMessages[0];
}

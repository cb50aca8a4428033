/*
 * Checks the posture data file: an XML element with a device type, a training set as text and a
 * list of posture names. Files are written and read back, and damaged ones have to be refused with
 * the right kind of error: notLoadable when no XML can be had from the file, wrongData when the
 * XML is there but its content does not fit. The helpers build sets with a real classifier and
 * then damage one thing at a time, so that each refusal has a single cause.
 */
#include "MotionTestSupport.h"

#include "motion/PostureDataFile.h"
#include "motion/SVMPatternClassifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using zarvin::test::RecordingPostureOwner;
using zarvin::test::recordPostures;

namespace
{
const juce::String gloveType = "NgimuGloveDevice";

/** The training-set text of examples written with the given feature count. */
juce::String trainingSetOf (int numFeatures, const std::vector<std::pair<std::vector<float>, int>>& examples)
{
    // Twelve classes make labels 0 to 11 valid. Labels 12 and -1 are still written, which the
    // refusal cases below rely on. Rows may be shorter than the feature count: the good case gives
    // two values for eight features and is accepted.
    SVMPatternClassifier classifier (numFeatures, 12);
    for (const auto& [features, label] : examples)
        classifier.addExample (juce::Array<float> (features.data(), (int) features.size()), label);

    juce::MemoryBlock block;
    classifier.writeExamples (block);
    return block.toBase64Encoding();
}

// Decodes the text, changes the bytes and encodes them again. The size in front of the text then
// matches the changed block, so a refusal comes from the block's content and not from its
// encoding.
juce::String changedBlock (const juce::String& text, const std::function<void (juce::MemoryBlock&)>& change)
{
    juce::MemoryBlock block;
    block.fromBase64Encoding (text);
    change (block);
    return block.toBase64Encoding();
}

juce::String fileText (const juce::String& trainingSet, const juce::String& type = gloveType)
{
    return PostureDataFile::toText (PostureDataFile::create (trainingSet, type, {"Fist", "Open Hand"}));
}

// Picks an unused name first, since members are initialised before the constructor's body runs,
// and then creates the folder. The destructor removes it with all its content, also when an ASSERT
// leaves the test early.
struct TempFolder
{
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
    juce::File folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("postures", "", false);
};
} // namespace

TEST (PostureDataFile, WrittenFileReadsBackWithTrainingSetAndNames)
{
    RecordingPostureOwner owner;
    PostureClassifier classifier (8, &owner);
    juce::Random random (5);
    recordPostures (classifier, {{0, 0.1f}, {1, 0.5f}, {2, 0.9f}}, 4, random);

    TempFolder temp;
    // The inner folder does not exist yet, so write() has to create it.
    const auto file = temp.folder.getChildFile ("new folder/Right Glove.postures");
    ASSERT_TRUE (PostureDataFile::write (
        file, PostureDataFile::create (classifier.getTrainingSet(), gloveType, {"Fist", "Open Hand", "Pinch"})));

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (
        text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<POSTURECLASSIFIERDATA postureData="));
    EXPECT_TRUE (text.contains ("<POSTURENAME name=\"Open Hand\"/>\r\n"));
    juce::MemoryBlock bytes;
    // Read as raw bytes because loadFileAsString() drops a byte-order mark and would hide it.
    file.loadFileAsData (bytes);
    EXPECT_NE ((uint8_t) bytes[0], 0xef); // no byte-order mark

    const auto result = PostureDataFile::read (file, gloveType, 8, 12);
    ASSERT_EQ (result.error, PostureDataFile::Error::none);
    EXPECT_EQ (result.contents.trainingSet, classifier.getTrainingSet());
    ASSERT_EQ (result.contents.names.size(), 3u);
    EXPECT_EQ (result.contents.names[2], juce::String ("Pinch"));
}

TEST (PostureDataFile, ChildrenWithoutANameKeepAPlace)
{
    // The names of the child elements do not matter, just their order: the second one stays as an
    // empty entry, so "z" keeps index 2 and is not given to posture 1. An empty postureData is
    // accepted here as well.
    const auto result = PostureDataFile::parse (
        "<POSTURECLASSIFIERDATA postureData=\"\" device=\"NgimuGloveDevice\"><A name=\"x\"/><B/><C name=\"z\"/>"
        "</POSTURECLASSIFIERDATA>",
        gloveType, 8, 12);

    ASSERT_EQ (result.error, PostureDataFile::Error::none);
    ASSERT_EQ (result.contents.names.size(), 3u);
    EXPECT_EQ (result.contents.names[0], juce::String ("x"));
    EXPECT_FALSE (result.contents.names[1].has_value());
    EXPECT_EQ (result.contents.names[2], juce::String ("z"));
}

TEST (PostureDataFile, RefusesWhatItCannotUseWhole)
{
    using Error = PostureDataFile::Error;
    const auto good = trainingSetOf (8, {{{0.1f, 0.2f}, 0}, {{0.8f, 0.9f}, 1}});
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case
    {
        const char* name;
        juce::String text;
        Error expected;
    };

    // In the case cut short, three bytes of the last example are missing; in the one after it, two
    // bytes are left over. Both have to fail, so the block's length must match its claimed count
    // exactly.
    const std::vector<Case> cases = {
        {"a good file", fileText (good), Error::none},
        {"not XML", "these are not postures", Error::notLoadable},
        {"XML cut short", fileText (good).dropLastCharacters (40), Error::notLoadable},
        {"another root element", "<PRESET postureData=\"" + good + "\" device=\"NgimuGloveDevice\"/>",
         Error::wrongData},
        {"no postureData", "<POSTURECLASSIFIERDATA device=\"NgimuGloveDevice\"/>", Error::wrongData},
        {"no device", "<POSTURECLASSIFIERDATA postureData=\"" + good + "\"/>", Error::wrongData},
        {"another device type", fileText (good, "XoscGloveDevice"), Error::wrongData},
        {"not base-64", fileText ("12.@@@@"), Error::wrongData},
        {"count beyond the characters", fileText ("999999999.AAAA"), Error::wrongData},
        {"block cut short", fileText (changedBlock (good, [] (auto& b) { b.setSize (b.getSize() - 3); })),
         Error::wrongData},
        {"bytes after the last example", fileText (changedBlock (good, [] (auto& b) { b.append ("xx", 2); })),
         Error::wrongData},
        {"another feature count", fileText (trainingSetOf (6, {{{0.1f}, 0}})), Error::wrongData},
        {"a feature that is not a number", fileText (trainingSetOf (8, {{{0.1f, nan}, 0}})), Error::wrongData},
        {"an infinite feature", fileText (trainingSetOf (8, {{{INFINITY}, 0}})), Error::wrongData},
        {"a label beyond the classes", fileText (trainingSetOf (8, {{{0.1f}, 12}})), Error::wrongData},
        {"a negative label", fileText (trainingSetOf (8, {{{0.1f}, -1}})), Error::wrongData},
        {"a huge claimed count",
         fileText (changedBlock (good,
                                 [] (auto& b)
                                 {
                                     // The field of four bytes at offset 9 holds a small number,
                                     // so its middle bytes are 0. With both outer bytes set it
                                     // reads 0x7f00007f, more than two thousand million, in either
                                     // byte order.
                                     b[9] = (char) 0x7f;
                                     b[12] = (char) 0x7f;
                                 })),
         Error::wrongData},
    };

    for (const auto& c : cases)
        EXPECT_EQ (PostureDataFile::parse (c.text, gloveType, 8, 12).error, c.expected) << c.name;
}

TEST (PostureDataFile, MoreExamplesThanTrainingMayTakeAreRefused)
{
    // One example above the limit, then exactly the limit: the pair pins the bound from both
    // sides. A single feature each keeps the blocks small.
    std::vector<std::pair<std::vector<float>, int>> examples ((size_t) PatternClassifier::maxExamplesRead + 1,
                                                              {{0.5f}, 0});
    EXPECT_FALSE (PostureDataFile::isUsableTrainingSet (trainingSetOf (1, examples), 1, 12));
    examples.pop_back();
    EXPECT_TRUE (PostureDataFile::isUsableTrainingSet (trainingSetOf (1, examples), 1, 12));
}

TEST (PostureDataFile, MissingOrOversizedFilesAreNotLoadable)
{
    TempFolder temp;
    EXPECT_EQ (PostureDataFile::read (temp.folder.getChildFile ("none.postures"), gloveType, 8, 12).error,
               PostureDataFile::Error::notLoadable);

    // A valid file with a comment that takes it past the size bound.
    const auto big = temp.folder.getChildFile ("big.postures");
    {
        // The stream lives in a block of its own so that it is flushed and closed before the size
        // is read.
        juce::FileOutputStream out (big);
        ASSERT_TRUE (out.openedOk());
        out.writeText (fileText (trainingSetOf (8, {{{0.1f}, 0}})) + "<!--", false, false, nullptr);
        const juce::String padding = juce::String::repeatedString ("x", 1024 * 1024);
        for (int i = 0; i < 9; ++i)
            out.writeText (padding, false, false, nullptr);
        out.writeText ("-->", false, false, nullptr);
    }
    // Nine blocks of 1 MiB have to exceed the bound. If the bound is raised beyond that, the test
    // stops being about size, and this line says so.
    EXPECT_GT (big.getSize(), PostureDataFile::maxFileBytes);
    EXPECT_EQ (PostureDataFile::read (big, gloveType, 8, 12).error, PostureDataFile::Error::notLoadable);
}

/*
 * Builds the XML tree of a posture training set, writes it out and reads it back under one set of
 * checks. create(), toText() and write() form the outgoing path. read() and parse() differ only in
 * where the text comes from: both end in check(), which fills the contents only after its tests
 * have passed.
 */
#include "motion/PostureDataFile.h"

#include "core/XmlReader.h"
#include "motion/ByteBlock.h"
#include "motion/PatternClassifier.h"

namespace PostureDataFile
{
namespace
{
XmlReader::Limits fileLimits()
{
    XmlReader::Limits limits;
    limits.maxBytes = maxFileBytes;
    limits.maxDepth = 8;
    return limits;
}

ReadResult check (const XmlReader::TreeResult& read, const juce::String& ownDeviceType, int numFeatures, int numClasses)
{
    ReadResult result;

    if (!read.tree.isValid())
    {
        result.error = Error::notLoadable;
        return result;
    }

    const auto& data = read.tree;
    const auto trainingSet = data[postureData].toString();

    // The decoding comes last, so it runs only when the element and device already match. A
    // missing property reads as empty text, so hasProperty() is what tells it from a training set
    // that is present but empty, which is accepted.
    if (!data.hasType (POSTURECLASSIFIERDATA) || !data.hasProperty (postureData) || !data.hasProperty (device) ||
        data[device].toString() != ownDeviceType ||
        (trainingSet.isNotEmpty() && !isUsableTrainingSet (trainingSet, numFeatures, numClasses)))
    {
        result.error = Error::wrongData;
        return result;
    }

    result.contents.trainingSet = trainingSet;

    // A child without a name still takes its place, so entry i stays child i: the names A, none, C
    // give A, nullopt, C.
    for (const auto& child : data)
        result.contents.names.push_back (child.hasProperty (name) ? std::optional<juce::String> (child[name].toString())
                                                                  : std::nullopt);

    return result;
}
} // namespace

juce::ValueTree create (const juce::String& trainingSet, const juce::String& deviceType,
                        const juce::StringArray& postureNames)
{
    juce::ValueTree data (POSTURECLASSIFIERDATA);
    data.setProperty (postureData, trainingSet, nullptr);
    data.setProperty (device, deviceType, nullptr);

    for (const auto& postureName : postureNames)
        data.appendChild (juce::ValueTree (POSTURENAME, {{name, postureName}}), nullptr);

    return data;
}

juce::String toText (const juce::ValueTree& data)
{
    if (auto xml = data.createXml())
        return xml->toString();

    return {};
}

bool write (const juce::File& file, const juce::ValueTree& data)
{
    if (!file.getParentDirectory().createDirectory())
        return false;

    // The flags ask for UTF-8 without a byte order mark; the null line ending keeps the text's own
    // line ends.
    return file.replaceWithText (toText (data), false, false, nullptr);
}

ReadResult read (const juce::File& file, const juce::String& ownDeviceType, int numFeatures, int numClasses)
{
    return check (XmlReader::readTree (file, fileLimits()), ownDeviceType, numFeatures, numClasses);
}

ReadResult parse (const juce::String& text, const juce::String& ownDeviceType, int numFeatures, int numClasses)
{
    return check (XmlReader::readTree (text, "the posture data", fileLimits()), ownDeviceType, numFeatures, numClasses);
}

bool isUsableTrainingSet (const juce::String& text, int numFeatures, int numClasses)
{
    juce::MemoryBlock block;
    return ByteBlock::fromBase64Text (text, block) &&
           PatternClassifier::isCompleteExampleBlock (block, numFeatures, numClasses);
}
} // namespace PostureDataFile

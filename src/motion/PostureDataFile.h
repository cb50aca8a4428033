#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <vector>

/** The "*.postures" file: a device's posture training set with the names of its postures, as the
    XML of one tree:

        <POSTURECLASSIFIERDATA postureData="..." device="NgimuGloveDevice">
          <POSTURENAME name="Fist"/> ...

    postureData is the training-set text (the example block in JUCE's base-64 form) and device the
    type of the device it was trained on. Reading is all or nothing: a file is accepted only when
    every part of it can be used, so a refused file changes nothing. Stateless; any thread.
*/
namespace PostureDataFile
{
inline const juce::Identifier POSTURECLASSIFIERDATA{"POSTURECLASSIFIERDATA"};
inline const juce::Identifier POSTURENAME{"POSTURENAME"};
inline const juce::Identifier postureData{"postureData"};
inline const juce::Identifier device{"device"};
inline const juce::Identifier name{"name"};

/** Largest file read: far beyond the biggest training set a device can hold. */
constexpr juce::int64 maxFileBytes = 8 * 1024 * 1024;

/** Why a file was refused. */
enum class Error
{
    none,
    notLoadable, // unreadable, too large, or not XML
    wrongData    // another element or device type, or a training set this device cannot use whole
};

struct Contents
{
    juce::String trainingSet;
    /** Per child in document order: its name, when it has one. */
    std::vector<std::optional<juce::String>> names;
};

struct ReadResult
{
    Error error = Error::none;
    Contents contents;
};

juce::ValueTree create (const juce::String& trainingSet, const juce::String& deviceType,
                        const juce::StringArray& postureNames);

/** The file's text: JUCE's default XML form ("\r\n" line ends, UTF-8 declaration). */
juce::String toText (const juce::ValueTree& data);

/** Writes the text in place of the file's content, through a temporary file beside it, making
    missing parent folders; false when that failed. */
bool write (const juce::File& file, const juce::ValueTree& data);

/** Reads and checks a file for a device of ownDeviceType whose classifier takes numFeatures
    features and numClasses classes. */
ReadResult read (const juce::File& file, const juce::String& ownDeviceType, int numFeatures, int numClasses);

/** The same checks on text already read. */
ReadResult parse (const juce::String& text, const juce::String& ownDeviceType, int numFeatures, int numClasses);

/** Whether a training-set text decodes to an example block the classifier reads whole. */
bool isUsableTrainingSet (const juce::String& text, int numFeatures, int numClasses);
} // namespace PostureDataFile

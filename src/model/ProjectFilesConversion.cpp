// Tree conversions of ProjectFiles: device references of older versions and
// projects of the older "ZARVINMODEL" format. Tree edits without undo.

#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "gloves/DeviceOutputValue.h"
#include "model/ProjectFiles.h"

#include <limits>

namespace
{
// The older format's vocabulary; only the conversion reads it.
namespace LegacyIds
{
const juce::Identifier ARRANGEMENTLIST{"ARRANGEMENTLIST"};
const juce::Identifier SIDEBAR{"SIDEBAR"};
const juce::Identifier INSPECTOR{"INSPECTOR"};
const juce::Identifier SETTINGS{"SETTINGS"};
const juce::Identifier INPUTSETS{"INPUTSETS"};
const juce::Identifier OUTPUTSETS{"OUTPUTSETS"};

// On a device, DeviceName is copied to UserDeviceName; on an input identifier it is dropped.
// convertDevice removes the others of this group.
const juce::Identifier DeviceName{"DeviceName"};
const juce::Identifier ListenPort{"ListenPort"};
const juce::Identifier SendPort{"SendPort"};
const juce::Identifier PostureTrainingSet{"PostureTrainingSet"};
const juce::Identifier StageRotationData{"StageRotationData"};
const juce::Identifier CalibrationData{"CalibrationData"};
const juce::Identifier PostureData{"PostureData"};

const juce::Identifier OutputValueSource{"OutputValueSource"};
const juce::Identifier AltOutputValueSource{"AltOutputValueSource"};
const juce::Identifier EventOutputMax{"EventOutputMax"};
const juce::Identifier AltEventOutputMax{"AltEventOutputMax"};
const juce::Identifier OutputFormat{"OutputFormat"};

// Read from the parent of a feedback output, so the parent's own conversion has to leave them in
// place.
const juce::Identifier HapticFeedbackProgramme{"HapticFeedbackProgramme"};
const juce::Identifier ColourSetting1{"ColourSetting1"};
const juce::Identifier ColourSetting2{"ColourSetting2"};
const juce::Identifier Colour1Value{"Colour1Value"};
const juce::Identifier Colour2Value{"Colour2Value"};

const juce::Identifier InputSetIndex{"InputSetIndex"};
const juce::Identifier InputSetId{"InputSetId"};
const juce::Identifier InputSetName{"InputSetName"};
const juce::Identifier InputIndex{"InputIndex"};
const juce::Identifier InputName{"InputName"};
} // namespace LegacyIds

// The one glove of the older format, as today's device type.
const juce::String firstGloveType{"OrbekGloveDevice"};
constexpr int firstDeviceUniqueId = 10000;

/** The id an older file's device index stands for. An index so large that the
    sum leaves int names no device: it becomes -1 rather than overflowing. */
int deviceUniqueIdOfIndex (const juce::var& index)
{
    // Summed in 64 bits so that the test sees the true value: index 2 gives 10002, while
    // 2147483647 gives 2147493647, which is above the largest int and returns -1.
    const auto id = (juce::int64) (int) index + firstDeviceUniqueId;
    return id <= std::numeric_limits<int>::max() ? (int) id : -1;
}

void removeProperties (juce::ValueTree& node, std::initializer_list<juce::Identifier> names)
{
    for (const auto& name : names)
        node.removeProperty (name, nullptr);
}

void copyPropertyIfPresent (const juce::ValueTree& from, juce::ValueTree& to, const juce::Identifier& name)
{
    // Without the test a missing property would arrive as an empty value and wipe out what the
    // target already holds.
    if (from.hasProperty (name))
        to.setProperty (name, from[name], nullptr);
}

// A property both nodes have takes the source's value; the target's other properties stay. An
// invalid source has no properties, so nothing is copied.
void copyAllProperties (const juce::ValueTree& from, juce::ValueTree& to)
{
    for (int i = 0; i < from.getNumProperties(); ++i)
    {
        const auto name = from.getPropertyName (i);
        to.setProperty (name, from[name], nullptr);
    }
}

/** Moves every child of from to the end of to, in order, leaving out those
    the filter rejects. */
template <typename Keep>
void moveChildren (juce::ValueTree& from, juce::ValueTree& to, Keep&& keep)
{
    while (from.getNumChildren() > 0)
    {
        // Taking the first child each time keeps the order and ends the loop when the source is
        // empty. The child is detached before it is appended because a node can have only one
        // parent; a rejected child stays detached.
        auto child = from.getChild (0);
        from.removeChild (0, nullptr);

        if (keep (child))
            to.appendChild (child, nullptr);
    }
}

/** Visits each child once, in order, while the visit may remove the child
    (or, as a chord machine does, append a node to the end of the list). */
template <typename Visit>
void forEachChild (juce::ValueTree& node, Visit&& visit)
{
    // With children A, B and C, a visit that removes B leaves C at index 1, so the index stays and
    // C comes next. A visit that retypes a child switches the reference to the replacement, which
    // has the same parent, so the index moves on. The count is read anew each turn, which is how
    // an appended node gets its visit.
    for (int i = 0; i < node.getNumChildren();)
    {
        auto child = node.getChild (i);
        visit (child);

        if (child.getParent() == node)
            ++i;
    }
}

//==============================================================================
void updateReferences (juce::ValueTree& node)
{
    if (node.hasType (ModelIds::CHORDINPUTLIST))
    {
        // retypeNode makes node refer to the replacement, so the descent below walks the moved
        // children and not the emptied old node.
        ProjectFiles::retypeNode (node, ModelIds::INPUTCOMBINATION);
    }
    else if (node.hasType (ModelIds::DEVICE))
    {
        if (!node.hasProperty (DeviceIds::DeviceUniqueId))
        {
            // The position counts from 0 among the parent's children and takes the same offset as
            // an index in a reference: the third device and a reference to index 2 both become
            // 10002. A device without a parent gets -1 from indexOf, raised to 0.
            const auto position = juce::jmax (0, node.getParent().indexOf (node));
            node.setProperty (DeviceIds::DeviceUniqueId, position + firstDeviceUniqueId, nullptr);
        }
    }
    else if (node.hasType (ModelIds::INPUTIDENTIFIER))
    {
        // An id that is already there wins over the index, which is then left in the node.
        if (node.hasProperty (ModelIds::DeviceIndex) && !node.hasProperty (DeviceIds::DeviceUniqueId))
        {
            node.setProperty (DeviceIds::DeviceUniqueId, deviceUniqueIdOfIndex (node[ModelIds::DeviceIndex]), nullptr);
            node.removeProperty (ModelIds::DeviceIndex, nullptr);
        }

        if (node.hasProperty (ModelIds::DeviceId))
        {
            node.setProperty (DeviceIds::DeviceType, node[ModelIds::DeviceId].toString(), nullptr);
            node.removeProperty (ModelIds::DeviceId, nullptr);
        }

        // Read after DeviceId has moved to DeviceType, so a node that held just the older property
        // is tested by it as well.
        const auto deviceType = node[DeviceIds::DeviceType].toString();

        if ((deviceType == firstGloveType || deviceType == "XoscGlove") &&
            node[ModelIds::InputId].toString() == "DrumHitDown")
            node.setProperty (ModelIds::InputId, "DrumHit", nullptr);
    }
    else if (node.hasType (ModelIds::DEVICEFEEDBACKOUTPUT))
    {
        // Here the index wins: it replaces an id the node may already have.
        if (node.hasProperty (ModelIds::DeviceIndex))
        {
            node.setProperty (DeviceIds::DeviceUniqueId, deviceUniqueIdOfIndex (node[ModelIds::DeviceIndex]), nullptr);
            node.removeProperty (ModelIds::DeviceIndex, nullptr);
        }
    }

    forEachChild (node, updateReferences);
}

//==============================================================================
void convertEventValue (juce::ValueTree& node, const juce::Identifier& source, const juce::Identifier& value,
                        const juce::Identifier& eventMaximum, const juce::Identifier& velocitySensitive)
{
    // A non-zero source was a fixed value; otherwise the value scaled with the
    // event's strength, which today is a velocity-sensitive output value.
    if ((int) node[source] != 0)
    {
        node.setProperty (velocitySensitive, false, nullptr);
        return;
    }

    // A missing source reads as 0 and lands here too. With source 0 and a maximum of 100 the value
    // becomes 100; without a maximum it stays as it was.
    if (node.hasProperty (eventMaximum))
        node.setProperty (value, node[eventMaximum], nullptr);

    node.setProperty (velocitySensitive, true, nullptr);
}

void convertMappingOutput (juce::ValueTree& node)
{
    if (node[ModelIds::Name].toString() == "New Mapping Output")
        node.setProperty (ModelIds::Name, juce::String(), nullptr);

    // Older mapping outputs held one child per output format; only the one in
    // use survives.
    const auto kept = node.hasProperty (LegacyIds::OutputFormat) ? node.getChild ((int) node[LegacyIds::OutputFormat])
                                                                 : node.getChildWithName (ModelIds::MIDIOUTPUT);

    // kept was taken first and holds the child alive while the list is emptied. OutputFormat 2
    // keeps the third child; an index past the end gives an invalid tree, and the output is then
    // left with no children.
    node.removeAllChildren (nullptr);

    if (kept.isValid())
        node.appendChild (kept, nullptr);
}

void convertDevice (juce::ValueTree& node)
{
    // The older type is a number, and 0, which a missing property also reads as, is the glove. A
    // device with another number is removed from its list, which forEachChild allows for.
    if ((int) node[DeviceIds::DeviceType] != 0)
    {
        node.getParent().removeChild (node, nullptr);
        return;
    }

    node.setProperty (DeviceIds::DeviceType, firstGloveType, nullptr);

    if (node.hasProperty (LegacyIds::DeviceName))
        node.setProperty (DeviceIds::UserDeviceName, node[LegacyIds::DeviceName], nullptr);

    // Has to run before SETTINGS is removed below. A setting overwrites a device property of the
    // same name, and without a SETTINGS child nothing is copied.
    copyAllProperties (node.getChildWithName (LegacyIds::SETTINGS), node);

    // The search is repeated after each removal, so several children of one type all go.
    for (const auto& type : {LegacyIds::SETTINGS, LegacyIds::INPUTSETS, LegacyIds::OUTPUTSETS})
        for (auto child = node.getChildWithName (type); child.isValid(); child = node.getChildWithName (type))
            node.removeChild (child, nullptr);

    // Comes after the copy, since SETTINGS may have brought some of these names onto the device.
    removeProperties (node, {LegacyIds::ListenPort, LegacyIds::SendPort, LegacyIds::PostureTrainingSet,
                             LegacyIds::StageRotationData, LegacyIds::CalibrationData, LegacyIds::PostureData});
}

void convertChordMachine (juce::ValueTree& node)
{
    auto instrument = node.getParent();

    if (!instrument.isValid())
        return;

    if (auto chords = node.getChildWithName (ModelIds::CHORDLIST); chords.isValid())
    {
        // Detached first because a node has one parent at a time. Appending puts the list after
        // the machine, so forEachChild, which is walking the instrument's children, still reaches
        // it.
        node.removeChild (chords, nullptr);
        instrument.appendChild (chords, nullptr);
    }

    instrument.setProperty (ModelIds::Type, "CHORDMACHINE", nullptr);

    for (const auto& name : {ModelIds::MidiChannel, ModelIds::CurrentChord, ModelIds::Mode})
        copyPropertyIfPresent (node, instrument, name);
}

void convertNoteMatrix (juce::ValueTree& node)
{
    auto instrument = node.getParent();

    if (!instrument.isValid())
        return;

    instrument.setProperty (ModelIds::Type, "NOTEMATRIX", nullptr);
    copyAllProperties (node, instrument);
    // The node's children go with it; only its properties have been carried over.
    instrument.removeChild (node, nullptr);
}

juce::Colour colourFromHexText (const juce::var& text)
{
    // The digits are read as alpha, red, green and blue: "ff00ff00" becomes opaque green. The cast
    // to unsigned keeps the bits of a value that is negative as an int, as any with an alpha of 80
    // or more is.
    return juce::Colour ((juce::uint32) text.toString().getHexValue32());
}

void convertFeedbackOutput (juce::ValueTree& node)
{
    node.setProperty (ModelIds::DeviceIdentifier, firstGloveType, nullptr);

    // The older format kept the vibration and LED settings on the parent.
    const auto settings = node.getParent();
    // Read before the identifier is rewritten, so the branches compare the older name. A name that
    // matches none of them keeps its index and value.
    const auto output = node[ModelIds::OutputIdentifier].toString();

    if (output == "SetForwards")
    {
        node.setProperty (ModelIds::OutputIndex, 3, nullptr);
    }
    else if (output == "MotorPulse")
    {
        node.setProperty (ModelIds::OutputIndex, 2, nullptr);
        node.setProperty (ModelIds::OutputIdentifier, "VibrationMotor", nullptr);
        node.setProperty (ModelIds::OutputValue, (int) settings[LegacyIds::HapticFeedbackProgramme], nullptr);
    }
    else if (output == "LEDColourSetting" || output == "LEDColour")
    {
        node.setProperty (ModelIds::OutputIndex, 1, nullptr);
        node.setProperty (ModelIds::OutputIdentifier, "LEDColourGradient", nullptr);
        node.setProperty (ModelIds::OutputValue,
                          ProjectFiles::encodeColourGradient (colourFromHexText (settings[LegacyIds::ColourSetting1]),
                                                              colourFromHexText (settings[LegacyIds::ColourSetting2]),
                                                              (float) settings[LegacyIds::Colour1Value],
                                                              (float) settings[LegacyIds::Colour2Value]),
                          nullptr);
    }
}

void convertInputIdentifier (juce::ValueTree& node)
{
    // Set whatever device the node named before; findInputsTheGloveLacks later picks its inputs by
    // this type.
    node.setProperty (DeviceIds::DeviceType, firstGloveType, nullptr);
    removeProperties (node, {LegacyIds::InputSetIndex, LegacyIds::InputSetId, LegacyIds::InputSetName,
                             LegacyIds::DeviceName, LegacyIds::InputIndex, LegacyIds::InputName});

    // The older glove's gyroscope peaks by axis are today's movements of the
    // same axes (OrientationProcessor): x a wrist flick, y a slap, z a drum hit.
    static const std::pair<const char*, const char*> renamedInputs[] = {
        {"DrumValue", "DrumHit"},
        {"GyroPeakX", "WristFlick"},
        {"GyroPeakY", "Slap"},
        {"GyroPeakZ", "DrumHit"},
    };

    const auto input = node[ModelIds::InputId].toString();

    // The comparison uses the name read before the loop, so a renamed input is not renamed again.
    // A name outside the table stays, and findInputsTheGloveLacks reports it if the glove has no
    // such input.
    for (const auto& [oldName, newName] : renamedInputs)
        if (input == oldName)
            node.setProperty (ModelIds::InputId, newName, nullptr);
}

void convertLegacyNode (juce::ValueTree& node)
{
    if (node.hasType (LegacyIds::ARRANGEMENTLIST))
    {
        ProjectFiles::retypeNode (node, ModelIds::ARRANGEMENTMANAGER);
    }
    else if (node.hasType (ModelIds::MAPPINGINPUT))
    {
        // The value and the alternative value are converted apart: each has its own source and
        // maximum, so one can be fixed while the other follows velocity.
        convertEventValue (node, LegacyIds::OutputValueSource, ModelIds::OutputValue, LegacyIds::EventOutputMax,
                           ModelIds::OutputVelocitySensitive);
        convertEventValue (node, LegacyIds::AltOutputValueSource, ModelIds::AltOutputValue,
                           LegacyIds::AltEventOutputMax, ModelIds::AltOutputVelocitySensitive);
    }
    else if (node.hasType (ModelIds::MAPPINGOUTPUT))
    {
        convertMappingOutput (node);
    }
    else if (node.hasType (ModelIds::DEVICE))
    {
        convertDevice (node);
    }
    else if (node.hasType (ModelIds::CHORDMACHINE))
    {
        convertChordMachine (node);
    }
    else if (node.hasType (ModelIds::NOTEMATRIX))
    {
        convertNoteMatrix (node);
    }
    else if (node.hasType (ModelIds::DEVICEFEEDBACKOUTPUT))
    {
        convertFeedbackOutput (node);
    }
    else if (node.hasType (ModelIds::INPUTIDENTIFIER))
    {
        convertInputIdentifier (node);
    }

    // The node comes before its children. A mapping output has by now dropped its unused formats,
    // so they are not visited, and a feedback output finds its parent already converted.
    forEachChild (node, convertLegacyNode);
}
} // namespace

namespace ProjectFiles
{
void updateDeviceReferences (juce::ValueTree tree)
{
    updateReferences (tree);
}

void convertLegacyProject (juce::ValueTree& tree)
{
    if (!tree.hasType (ModelIds::ZARVINMODEL))
        return;

    juce::ValueTree root (ModelIds::ZARVIN);
    copyAllProperties (tree, root);

    moveChildren (tree, root,
                  [] (const juce::ValueTree& child)
                  { return !child.hasType (LegacyIds::SIDEBAR) && !child.hasType (LegacyIds::INSPECTOR); });

    // The caller's reference is switched before the conversion, so nodes are converted with the
    // new root above them. The root itself is not passed to convertLegacyNode.
    tree = root;
    forEachChild (tree, convertLegacyNode);
}

void retypeNode (juce::ValueTree& node, const juce::Identifier& newType)
{
    juce::ValueTree replacement (newType);
    copyAllProperties (node, replacement);

    moveChildren (node, replacement, [] (const juce::ValueTree&) { return true; });

    if (auto parent = node.getParent(); parent.isValid())
    {
        // The index is taken while the node is still in place. Putting the replacement back at the
        // same index keeps the order that device positions and forEachChild depend on.
        const auto index = parent.indexOf (node);
        parent.removeChild (index, nullptr);
        parent.addChild (replacement, index, nullptr);
    }

    node = replacement;
}

juce::StringArray findInputsTheGloveLacks (const juce::ValueTree& root)
{
    juce::StringArray lost;
    const auto devices = root.getChildWithName (ModelIds::DEVICEMANGER);
    const auto gloveNode = devices.getChildWithProperty (DeviceIds::DeviceType, firstGloveType);

    // Made only to learn its inputs: never connected, never in the device list.
    const auto glove = gloveNode.isValid() ? DeviceManager::makeDevice (gloveNode.createCopy()) : nullptr;

    // With no glove to compare against, the list stays empty rather than naming each input.
    if (glove == nullptr)
        return lost;

    const std::function<void (const juce::ValueTree&)> visit = [&] (const juce::ValueTree& node)
    {
        if (node.hasType (ModelIds::INPUTIDENTIFIER) && node[DeviceIds::DeviceType].toString() == firstGloveType)
        {
            const auto input = node[ModelIds::InputId].toString();

            if (input.isEmpty() || glove->getInputIndex (input) < 0)
            {
                // Where the user finds it: arrangement, scene, mapping (or chord), by their names.
                juce::StringArray place;

                // Climbs from the input towards the root, which is left out; inserting at the
                // front puts the outermost name first. A node with neither title nor name is
                // skipped, except a mapping input: "Set", "Verse" and a nameless mapping input
                // give "Set > Verse > unnamed mapping input".
                for (auto parent = node.getParent(); parent.isValid() && parent != root; parent = parent.getParent())
                {
                    auto name = parent[ModelIds::Title].toString();

                    if (name.isEmpty())
                        name = parent[ModelIds::Name].toString();

                    if (name.isEmpty() && parent.hasType (ModelIds::MAPPINGINPUT))
                        name = "unnamed mapping input";

                    if (name.isNotEmpty())
                        place.insert (0, name);
                }

                lost.add (place.joinIntoString (" > ") + ": " + input);
            }
        }

        for (const auto& child : node)
            visit (child);
    };

    visit (root);
    return lost;
}

juce::String encodeColourGradient (juce::Colour colour1, juce::Colour colour2, float value1, float value2)
{
    return DeviceOutputValue::encodeColourGradient (colour1, colour2, value1, value2).toString();
}
} // namespace ProjectFiles

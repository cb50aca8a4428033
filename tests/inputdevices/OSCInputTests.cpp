// The inputs a user defines on the generic OSC device: their node, their
// identifiers and names, and how the device lists them.

#include "core/InputType.h"
#include "devices/DeviceIds.h"
#include "inputdevices/OSCInput.h"

#include "OscDeviceFixture.h"

#include <gtest/gtest.h>

using namespace OscInterfaceIds;

namespace
{
// Checks what an OSCInput makes of its node and what the device makes of all of them. The first
// group of tests binds inputs to bare trees and looks at the defaults, identifiers and names that
// result. The second uses the device fixture, edits nodes and compares the device's whole listing
// with an expected one. The tree is the shared state throughout: a test writes a property or
// child, and the objects bound to it have to follow or write back.
juce::ValueTree inputNode (std::initializer_list<std::pair<juce::Identifier, juce::var>> properties)
{
    juce::ValueTree node (OSCINPUT);
    for (const auto& [name, value] : properties)
        node.setProperty (name, value, nullptr);
    return node;
}

// A new identifier is the prefix and 32 lowercase hex digits laid out as a random UUID: digit 12
// is the version, 4, and digit 16 the variant, one of 8, 9, a or b. The length is tested before
// either digit is read.
bool looksLikeNewIdentifier (const juce::String& text)
{
    const auto hex = text.fromFirstOccurrenceOf ("OSC_", false, false);
    return text.startsWith ("OSC_") && hex.length() == 32 && hex.containsOnly ("0123456789abcdef") && hex[12] == '4' &&
           juce::String ("89ab").containsChar (hex[16]);
}
} // namespace

TEST (OscInputNode, BindingAnEmptyNodeFillsEveryDefaultAndANewIdentifier)
{
    juce::ValueTree node (OSCINPUT);
    node.setProperty ("Stray", 1, nullptr);
    // Binding writes into the tree itself. `node` refers to the same data, so the defaults can be
    // read through it, and a property the input does not know is removed.
    OSCInput input (node);

    EXPECT_EQ (node[AddressPattern].toString(), "/address");
    EXPECT_EQ ((int) node[Argument], 0);
    EXPECT_EQ ((int) node[OscInterfaceIds::InputType], 3);
    EXPECT_EQ (node[InputName].toString(), "");
    EXPECT_EQ (node[InputSet].toString(), "OSC Inputs");
    EXPECT_EQ ((double) node[InputMinValue], 0.0);
    EXPECT_EQ ((double) node[InputMaxValue], 1.0);
    EXPECT_EQ (node[QualifierSetItemNames].toString(), "Item 1, Item 2, Item 3");
    EXPECT_FALSE (node.hasProperty ("Stray"));
    EXPECT_TRUE (looksLikeNewIdentifier (node[Identifier].toString())) << node[Identifier].toString();
    EXPECT_EQ (input.getIdentifier().toString(), node[Identifier].toString());
}

TEST (OscInputNode, AStoredIdentifierIsKeptAndEveryNewInputGetsItsOwn)
{
    // This identifier would fail looksLikeNewIdentifier, as its digit 12 is c and its digit 16 is
    // 0. A stored identifier therefore only has to be non-empty to be kept, not of the generated
    // form.
    auto stored = inputNode ({{Identifier, "OSC_0123456789abcdef0123456789abcdef"}});
    OSCInput kept (stored);
    EXPECT_EQ (kept.getIdentifier().toString(), "OSC_0123456789abcdef0123456789abcdef");

    juce::ValueTree first (OSCINPUT), second (OSCINPUT);
    OSCInput a (first), b (second);
    EXPECT_NE (a.getIdentifier(), b.getIdentifier());

    // An empty identifier cannot name a device input: it is replaced.
    auto empty = inputNode ({{Identifier, ""}});
    OSCInput repaired (empty);
    EXPECT_TRUE (looksLikeNewIdentifier (empty[Identifier].toString()));
}

// Items are compared exactly: spaces around a name and the quotes themselves stay. Empty pieces
// are dropped, so "a,,b," gives two items, but a piece of one space is an item, so " , " also
// gives two.
TEST (OscInputNode, ItemNamesSplitAtCommasOutsideQuotes)
{
    const struct
    {
        const char* text;
        juce::StringArray items;
    } cases[] = {
        {"Item 1, Item 2, Item 3", {"Item 1", " Item 2", " Item 3"}},
        {"a, b", {"a", " b"}},
        {"a,,b,", {"a", "b"}},
        {"", {}},
        {"\"x, y\",z", {"\"x, y\"", "z"}},
        {" , ", {" ", " "}},
    };

    for (const auto& c : cases)
        EXPECT_EQ (OSCInput::splitItemNames (c.text), c.items) << c.text;

    // Ten names more than the bound: the surplus is cut off and the split still succeeds.
    juce::String many;
    for (int i = 0; i < OSCInput::maxItems + 10; ++i)
        many << "i" << i << ",";
    EXPECT_EQ (OSCInput::splitItemNames (many).size(), OSCInput::maxItems);
}

TEST (OscInputNode, InputSetNames)
{
    auto movement = inputNode ({{InputSet, "Knobs"}});
    EXPECT_EQ (OSCInput (movement).getInputSetName(), "Knobs");

    // An input of type 4 forms a set of its own, so its name wins over the InputSet property it
    // also carries.
    auto named = inputNode ({{OscInterfaceIds::InputType, 4}, {InputName, "Modes"}, {InputSet, "Knobs"}});
    EXPECT_EQ (OSCInput (named).getInputSetName(), "Modes");

    // Without a name, the set is told apart by the last six characters of its identifier, here
    // abcdef. The next case has only three characters and shows them all.
    auto unnamed = inputNode ({{OscInterfaceIds::InputType, 4}, {Identifier, "OSC_00000000000000000000000000abcdef"}});
    EXPECT_EQ (OSCInput (unnamed).getInputSetName(), "Unnamed Set [abcdef]");

    auto shortId = inputNode ({{OscInterfaceIds::InputType, 4}, {Identifier, "OSC"}});
    EXPECT_EQ (OSCInput (shortId).getInputSetName(), "Unnamed Set [OSC]");
}

TEST (OscInputNode, CommandsCopyTheLatestRawValueIntoTheRange)
{
    auto node = inputNode ({});
    OSCInput input (node);
    // The settings are a copy, but latestValue points at storage the input shares, so a store
    // through it reaches the input even after later edits.
    const auto settings = input.getSettings();
    // The value lies outside the default range of 0 to 1, which shows that the command takes the
    // raw value and not one limited to the range.
    settings.latestValue->store (-2.5f);

    node.setProperty (SetInputMinValueToLatestValue, 1, nullptr);
    EXPECT_EQ ((double) node[InputMinValue], -2.5);
    // The settings are fetched again because the copy above was taken before the range changed.
    EXPECT_EQ (input.getSettings().range.getInputMinimum(), -2.5f);

    settings.latestValue->store (9.0f);
    node.setProperty (SetInputMaxValueToLatestValue, 1, nullptr);
    EXPECT_EQ ((double) node[InputMaxValue], 9.0);
    EXPECT_EQ (input.getSettings().range.getInputMaximum(), 9.0f);
}

//==============================================================================
namespace
{
struct OscDeviceInputs : zarvin::test::OscDeviceFixture
{
    struct Listed
    {
        juce::String name, description;
        int type, set;
        bool operator== (const Listed& o) const
        {
            return name == o.name && description == o.description && type == o.type && set == o.set;
        }
    };

    std::vector<Listed> listed() const
    {
        std::vector<Listed> result;
        for (int i = 0; i < device->getNumInputs(); ++i)
        {
            const auto* in = device->getInput (i);
            result.push_back ({in->name, in->description, in->type, in->inputSetIndex});
        }
        return result;
    }
};

// Lets a failed comparison print readable entries. It has to stay in the namespace of Listed,
// where argument-dependent lookup finds it.
std::ostream& operator<< (std::ostream& out, const OscDeviceInputs::Listed& l)
{
    return out << l.name << " '" << l.description << "' type " << l.type << " set " << l.set;
}
} // namespace

TEST_F (OscDeviceInputs, ANewDeviceHasItsNameItsPortAndNoInputs)
{
    juce::ValueTree fresh (ModelIds::DEVICE);
    OSCInterface defaults (fresh);
    EXPECT_EQ (fresh[DeviceIds::UserDeviceName].toString(), "OSC Device");
    EXPECT_EQ (fresh[DeviceIds::DeviceType].toString(), "OscInterfaceDevice");
    EXPECT_EQ ((int) fresh[ReceivePort], 7050);
    EXPECT_TRUE (fresh.getChildWithName (OSCINPUTSET).isValid());
    EXPECT_TRUE (defaults.hasConfigurableInputs());
    EXPECT_EQ (defaults.getNumOutputs(), 0);
    EXPECT_EQ (device->getNumInputs(), 0);
}

TEST_F (OscDeviceInputs, SetsAreSortedIgnoringCaseAndInputsKeepTheirOrderWithinASet)
{
    const auto a = add ({{InputSet, "beta"}, {InputName, "first"}, {OscInterfaceIds::InputType, 1}});
    const auto b =
        add ({{InputSet, "Alpha"}, {InputName, "   "}, {AddressPattern, "/knob"}, {OscInterfaceIds::InputType, 2}});
    const auto c = add ({{InputSet, "gamma"}, {InputName, ""}, {AddressPattern, "/fader"}});
    const auto d = add ({{InputSet, "beta"}, {InputName, "second"}});

    ASSERT_EQ (device->getNumInputSets(), 3);
    EXPECT_EQ (device->getInputSetName (0), "Alpha");
    EXPECT_EQ (device->getInputSetName (1), "beta");
    EXPECT_EQ (device->getInputSetName (2), "gamma");

    // The listing goes set by set, so d follows a although c was added between them. A name that
    // is empty or only spaces gives way to the address as the description, and a node without a
    // type counts as type 3.
    const std::vector<Listed> expected = {
        {b[Identifier].toString(), "/knob", 2, 0},
        {a[Identifier].toString(), "first", 1, 1},
        {d[Identifier].toString(), "second", 3, 1},
        {c[Identifier].toString(), "/fader", 3, 2},
    };
    EXPECT_EQ (listed(), expected);
}

TEST_F (OscDeviceInputs, AQualifierSetListsItsItemsInItsSetAndItsStateOutsideEverySet)
{
    const auto set = add ({{OscInterfaceIds::InputType, 4}, {InputName, "Modes"}, {QualifierSetItemNames, "a, b"}});
    const auto id = set[Identifier].toString();

    ASSERT_EQ (device->getNumInputSets(), 1);
    EXPECT_EQ (device->getInputSetName (0), "Modes");
    // Item identifiers are the set's own plus a number from 1. The state input comes after them
    // under the plain identifier, and its set index of -1 means it belongs to none.
    const std::vector<Listed> expected = {
        {id + "_1", "a", 2, 0},
        {id + "_2", " b", 2, 0},
        {id, "State_" + id, 4, -1},
    };
    EXPECT_EQ (listed(), expected);

    // No items: the state input alone.
    juce::ValueTree (set).setProperty (QualifierSetItemNames, "", nullptr);
    // Read straight after the edit with no message loop between, so the rebuild must happen inside
    // setProperty.
    EXPECT_EQ (listed(), std::vector<Listed> ({{id, "State_" + id, 4, -1}}));
}

TEST_F (OscDeviceInputs, RemovingANodeRemovesItsInputsAndAnInputOfUnknownTypeGetsNone)
{
    const auto kept = add ({{InputName, "kept"}});
    const auto odd = add ({{OscInterfaceIds::InputType, 9}});
    auto gone = add ({{InputName, "gone"}});
    EXPECT_EQ (device->getNumInputs(), 2);

    node.getChildWithName (OSCINPUTSET).removeChild (gone, nullptr);
    // The node of type 9 still counts as an OSC input, but yields no device input. That is why
    // this count is 2 while the listing has one entry.
    EXPECT_EQ (device->getNumOscInputs(), 2);
    EXPECT_EQ (listed(), std::vector<Listed> ({{kept[Identifier].toString(), "kept", 3, 0}}));
}

TEST_F (OscDeviceInputs, ARebuildTellsTheOldInputsListenersAndTheNodesListeners)
{
    struct Counter : DeviceInput::Listener, juce::ValueTree::Listener
    {
        void deviceInputReceived (int, const juce::String&, const DeviceInputValue&) override {}
        void deviceInputRemoved (int) override {}
        void deviceInputsChanged() override { ++changes; }
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
        {
            if (property == DeviceIds::DeviceInputsUpdated)
                ++notices;
        }
        int changes = 0, notices = 0;
    } counter;

    // An input must exist first, since the listener is attached to input 0. The second add then
    // replaces that input.
    add ({});
    device->addInputListener (0, &counter);
    node.addListener (&counter);

    add ({});
    EXPECT_EQ (counter.changes, 1);
    // The notice arrives through the message loop, unlike the change call above. At least one is
    // expected, not exactly one, because taking the property away again also notifies.
    EXPECT_TRUE (zarvin::test::pumpUntil ([&] { return counter.notices >= 1; }));
    EXPECT_FALSE (node.hasProperty (DeviceIds::DeviceInputsUpdated));
    // The counter is a local and the fixture's node outlives it, so it must be unregistered before
    // the test ends.
    node.removeListener (&counter);
}

TEST_F (OscDeviceInputs, NoMoreThanTheBoundOfInputsIsMadeFromAProjectOrAdded)
{
    juce::ValueTree crowded (ModelIds::DEVICE);
    crowded.setProperty (ReceivePort, (int) node[ReceivePort], nullptr);
    auto set = crowded.getOrCreateChildWithName (OSCINPUTSET, nullptr);
    // Each node asks for nine device inputs, eight items and the state, so both bounds are
    // reached: the one on OSC inputs and the one on device inputs.
    for (int i = 0; i < OSCInterface::maxInputs + 5; ++i)
        set.appendChild (inputNode ({{OscInterfaceIds::InputType, 4}, {QualifierSetItemNames, "a,b,c,d,e,f,g,h"}}),
                         nullptr);

    device.reset(); // frees the port
    OSCInterface full (crowded);
    full.connect();
    EXPECT_EQ (full.getNumOscInputs(), OSCInterface::maxInputs);
    EXPECT_EQ (full.getNumInputs(), OSCInterface::maxDeviceInputs);
    EXPECT_FALSE (full.addInput());
    // The bound limits the objects made, not the stored project: surplus nodes stay in the tree,
    // and the refused addInput has left no node behind.
    EXPECT_EQ (set.getNumChildren(), OSCInterface::maxInputs + 5);
}

// Generated names and the kind ("Type") of mapping input nodes.

#include "MappingTestFixture.h"

using namespace zarvin::test;

namespace
{
// Creates the INPUTCOMBINATION child if the node has none, so it works on a bare node as well as
// on one that a MappingInput already watches. Inverted is set before the append, so a listener
// meets the finished identifier in a single change. The returned tree shares its data with the
// appended child, so a test can later pass it to removeChild().
juce::ValueTree addIdentifier (juce::ValueTree mappingInputNode, int id, const juce::String& inputId, InputType type,
                               bool inverted = false)
{
    auto child = InputIdentifier::createTree (id, "MappingTestDevice", inputId, toInt (type));
    child.setProperty (ModelIds::Inverted, inverted, nullptr);
    mappingInputNode.getOrCreateChildWithName (ModelIds::INPUTCOMBINATION, nullptr).appendChild (child, nullptr);
    return child;
}

// Counts announcements, not changes of value: JUCE stays silent when setProperty() writes an equal
// value, so a count with an unchanged value means the announcement was forced.
struct TypeCounter : juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
    {
        calls += property == ModelIds::Type ? 1 : 0;
    }

    int calls = 0;
};
} // namespace

TEST_F (MappingChainTest, GeneratedNameJoinsTheInputsWithTheHandLetter)
{
    // Only the first device gets a hand letter here, which is why its inputs end in "R" while "Tap
    // + Roll" from the second device has none.
    startDevice (deviceId, 'R');
    startDevice (deviceId + 1);
    struct Case
    {
        const char* name;
        std::function<void (juce::ValueTree)> build;
        juce::String expected;
    };

    // An input's description wins over its id ("Flick" gives "Wrist flick"), and "~" marks
    // inversion. The last two cases are inverted as well, yet their placeholder texts carry no
    // "~"; a missing input on a present device still gets the hand letter, a missing device does
    // not.
    const Case cases[] = {
        {"Empty", [] (juce::ValueTree) {}, "Empty Mapping Input"},
        {"DescriptionOrName",
         [] (juce::ValueTree n)
         {
             addIdentifier (n, deviceId + 1, "Tap", InputType::event);
             addIdentifier (n, deviceId + 1, "Roll", InputType::movement);
         },
         "Tap + Roll"},
        {"InvertedQualifierOfARightHand",
         [] (juce::ValueTree n)
         {
             addIdentifier (n, deviceId, "Flick", InputType::event);
             addIdentifier (n, deviceId, "Thumb", InputType::qualifier, true);
         },
         "Wrist flick R + ~Thumb R"},
        {"RemovedDevice", [] (juce::ValueTree n) { addIdentifier (n, 30000, "Tap", InputType::event, true); },
         "[removed device input]"},
        {"InputTheDeviceLacks", [] (juce::ValueTree n) { addIdentifier (n, deviceId, "Gone", InputType::event, true); },
         "Invalid or Removed Device Input R"},
    };

    for (const auto& c : cases)
    {
        auto node = makeMappingInputNode ({{ModelIds::ShouldAutoGenerateName, true}});
        c.build (node);
        MappingInput::updateGeneratedName (node);
        EXPECT_EQ (node[ModelIds::Name].toString(), c.expected) << c.name;
    }
}

TEST_F (MappingChainTest, GeneratedNameStaysWhenAutomaticNamingIsOff)
{
    startDevice();
    auto node = makeMappingInputNode ({{ModelIds::ShouldAutoGenerateName, false}, {ModelIds::Name, "Mine"}});
    addIdentifier (node, deviceId, "Tap", InputType::event);
    MappingInput::updateGeneratedName (node);
    EXPECT_EQ (node[ModelIds::Name].toString(), "Mine");
}

TEST_F (MappingChainTest, TypeFollowsTheMovementInputs)
{
    startDevice();
    auto node = makeMappingInputNode();
    auto input = makeMappingInput (node);
    EXPECT_EQ ((int) node[ModelIds::Type], 1); // a new mapping input keeps its default

    // The child has to exist by now: a handle to a missing child would be invalid, and the
    // removals below would then change nothing.
    auto combination = node.getChildWithName (ModelIds::INPUTCOMBINATION);
    addIdentifier (node, deviceId, "Tap", InputType::event);
    EXPECT_EQ ((int) node[ModelIds::Type], 0);

    auto pitch = addIdentifier (node, deviceId, "Pitch", InputType::movement);
    EXPECT_EQ ((int) node[ModelIds::Type], 1);

    combination.removeChild (pitch, nullptr);
    EXPECT_EQ ((int) node[ModelIds::Type], 0);

    // Only Tap is left at index 0, so turning it into a movement in place must update Type just as
    // adding or removing a child does.
    combination.getChild (0).setProperty (ModelIds::InputType, toInt (InputType::movement), nullptr);
    EXPECT_EQ ((int) node[ModelIds::Type], 1);

    // An emptied combination gives 0, unlike the untouched new one above that kept 1.
    combination.removeAllChildren (nullptr);
    EXPECT_EQ ((int) node[ModelIds::Type], 0);
    sync();
}

TEST (MappingInputType, AnnouncedEvenWhenItStaysZero)
{
    juce::ValueTree node (ModelIds::MAPPINGINPUT);
    // Set before the listener is added, so this write is not counted.
    node.setProperty (ModelIds::Type, 0, nullptr);
    node.appendChild (juce::ValueTree (ModelIds::INPUTCOMBINATION), nullptr);
    TypeCounter counter;
    node.addListener (&counter);

    MappingInput::updateType (node);
    EXPECT_EQ (counter.calls, 1);
    EXPECT_EQ ((int) node[ModelIds::Type], 0);
    // The counter is destroyed before the node, so it must be taken off the node's listener list
    // first.
    node.removeListener (&counter);
}

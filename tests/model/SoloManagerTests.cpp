/*
 * Checks that SoloManager keeps an arrangement's SoloCount property in step with the Solo flags in
 * the tree below it. The fixture builds a small arrangement and binds the manager to it; from then
 * on the tests mostly just change nodes, and the manager, listening to the tree, adjusts the
 * count. The manager is a singleton, so it is deleted after each test to keep its binding and
 * count from reaching the next one.
 */
#include "core/ModelIds.h"
#include "core/PropertyOwner.h"
#include "model/SoloManager.h"
#include "outputs/OutputIds.h"

#include <gtest/gtest.h>

namespace
{
// A small "ARRANGEMENT" with two scenes; mapping outputs hold one MIDI output each.
struct SoloFixture : ::testing::Test
{
    SoloFixture()
    {
        for (int s = 0; s < 2; ++s)
        {
            juce::ValueTree scene (ModelIds::SCENE);
            juce::ValueTree outputs (ModelIds::MAPPINGOUTPUTLIST);
            juce::ValueTree instruments (ModelIds::INSTRUMENTLIST);

            for (int i = 0; i < 2; ++i)
            {
                juce::ValueTree mappingOutput (ModelIds::MAPPINGOUTPUT);
                // Mapping outputs start with the flag present and false, while their children and
                // the instruments have none, so the tests cover both a changed flag and a newly
                // added one.
                mappingOutput.setProperty (OutputIds::Solo, false, nullptr);
                mappingOutput.appendChild (juce::ValueTree (OutputIds::MIDIOUTPUT), nullptr);
                mappingOutput.appendChild (juce::ValueTree (OutputIds::OSCOUTPUT), nullptr);
                outputs.appendChild (mappingOutput, nullptr);
            }

            instruments.appendChild (juce::ValueTree (ModelIds::INSTRUMENT), nullptr);
            scene.appendChild (juce::ValueTree (ModelIds::MAPPINGINPUTLIST), nullptr);
            scene.appendChild (outputs, nullptr);
            scene.appendChild (instruments, nullptr);
            arrangement.appendChild (scene, nullptr);
        }

        // Bound last, so that building the tree sends the manager no notifications.
        SoloManager::getInstance()->setArrangement (arrangement);
    }

    // This body runs before the members are destroyed, so the manager goes while the arrangement
    // still exists.
    ~SoloFixture() override { SoloManager::deleteInstance(); }

    juce::ValueTree mappingOutput (int scene, int index)
    {
        return arrangement.getChild (scene).getChildWithName (ModelIds::MAPPINGOUTPUTLIST).getChild (index);
    }

    juce::ValueTree instrument (int scene)
    {
        return arrangement.getChild (scene).getChildWithName (ModelIds::INSTRUMENTLIST).getChild (0);
    }

    // A missing property reads as 0 as well.
    int soloCount() const { return arrangement.getProperty (ModelIds::SoloCount); }

    // The node is passed by value, but a ValueTree is a handle to shared data, so the change
    // reaches the arrangement and its listeners.
    static void solo (juce::ValueTree node, bool on = true) { node.setProperty (OutputIds::Solo, on, nullptr); }

    juce::ValueTree arrangement{ModelIds::ARRANGEMENT};
};

/** A model object whose binding adds a "Solo" default of false. */
struct SoloOwner : PropertyOwner
{
    SoloOwner()
        : PropertyOwner (ModelIds::MAPPINGOUTPUT)
    {
        addProperty (OutputIds::Solo, false);
        addProperty (OutputIds::Mute, false);
    }
    void rebuildFromTree() override {}
};
} // namespace

TEST_F (SoloFixture, CountsEverySoloFlip)
{
    EXPECT_EQ (soloCount(), 0);

    solo (mappingOutput (0, 0));
    EXPECT_EQ (soloCount(), 1);
    solo (mappingOutput (0, 0), false);
    EXPECT_EQ (soloCount(), 0);

    // An output node inside a mapping output, then the mapping output as well.
    solo (mappingOutput (0, 1).getChild (0));
    EXPECT_EQ (soloCount(), 1);
    solo (mappingOutput (0, 1));
    EXPECT_EQ (soloCount(), 2);

    // Items of another scene of the arrangement count too, instruments included.
    solo (mappingOutput (1, 0).getChild (1));
    solo (instrument (1));
    // Two solos in the first scene and two in the second; a parent and its child count separately.
    EXPECT_EQ (soloCount(), 4);
    EXPECT_EQ (SoloManager::getInstance()->getCount(), 4);
}

TEST_F (SoloFixture, RemovingAndAddingNodesCountsTheirSolos)
{
    auto output = mappingOutput (0, 0);
    solo (output);
    solo (output.getChild (0));
    solo (output.getChild (1));
    solo (instrument (1));
    ASSERT_EQ (soloCount(), 4);

    // The removed output takes its own solo and those of its two children along: 4 - 3 = 1, the
    // instrument's.
    output.getParent().removeChild (output, nullptr);
    EXPECT_EQ (soloCount(), 1);

    // A pasted scene holding four solos adds four; deleting it takes them away.
    auto copy = arrangement.getChild (1).createCopy();
    // The copy already holds the instrument's solo, so three more make four. It is still detached
    // here, so the manager hears nothing until appendChild and must then count the whole subtree:
    // 1 + 4 = 5.
    solo (copy.getChildWithName (ModelIds::MAPPINGOUTPUTLIST).getChild (0));
    solo (copy.getChildWithName (ModelIds::MAPPINGOUTPUTLIST).getChild (1).getChild (0));
    solo (copy.getChildWithName (ModelIds::MAPPINGOUTPUTLIST).getChild (1).getChild (1));
    arrangement.appendChild (copy, nullptr);
    EXPECT_EQ (soloCount(), 5);

    arrangement.removeChild (copy, nullptr);
    EXPECT_EQ (soloCount(), 1);
}

TEST_F (SoloFixture, IgnoresNodesThatAreNotSoloable)
{
    arrangement.getChild (0).setProperty (OutputIds::Solo, true, nullptr);
    // This mapping input arrives with its flag set and is then set to false, so neither adding nor
    // changing such a node may move the count.
    arrangement.getChild (0)
        .getChildWithName (ModelIds::MAPPINGINPUTLIST)
        .appendChild (juce::ValueTree (ModelIds::MAPPINGINPUT).setProperty (OutputIds::Solo, true, nullptr), nullptr);
    arrangement.getChild (0)
        .getChildWithName (ModelIds::MAPPINGINPUTLIST)
        .getChild (0)
        .setProperty (OutputIds::Solo, false, nullptr);
    EXPECT_EQ (soloCount(), 0);

    // Removing the property of a soloed node is not an unsolo.
    solo (mappingOutput (0, 0));
    // JUCE reports a removed property through the same callback as a changed one, so the manager
    // has to tell the two apart.
    mappingOutput (0, 0).removeProperty (OutputIds::Solo, nullptr);
    EXPECT_EQ (soloCount(), 1);
}

TEST_F (SoloFixture, BindingRecountsAndNeverTrustsTheStoredCount)
{
    solo (mappingOutput (1, 1));
    arrangement.setProperty (ModelIds::SoloCount, 17, nullptr);

    // Binding the same arrangement again must not be skipped as a repeat: the flags are counted
    // afresh and 17 is replaced by 1.
    SoloManager::getInstance()->setArrangement (arrangement);
    EXPECT_EQ (soloCount(), 1);

    // A second arrangement: the first is no longer heard.
    juce::ValueTree other (ModelIds::ARRANGEMENT);
    SoloManager::getInstance()->setArrangement (other);
    EXPECT_EQ ((int) other.getProperty (ModelIds::SoloCount), 0);
    solo (mappingOutput (0, 0));
    // The first arrangement now has two solos, but its property keeps the last value written while
    // it was bound.
    EXPECT_EQ (soloCount(), 1);
    EXPECT_EQ (SoloManager::getInstance()->getCount(), 0);
}

TEST_F (SoloFixture, ADefaultAddedByBindingIsNotCountedAsAnUnsolo)
{
    solo (mappingOutput (0, 0));
    ASSERT_EQ (soloCount(), 1);

    juce::ValueTree fresh (ModelIds::MAPPINGOUTPUT);
    arrangement.getChild (1).getChildWithName (ModelIds::MAPPINGOUTPUTLIST).appendChild (fresh, nullptr);

    SoloOwner owner;
    // Binding writes the missing Solo as false into a node the manager is listening to. Taken for
    // an unsolo, that would lower the count from 1 to 0, so the write leaves the manager out.
    owner.setTree (fresh);
    EXPECT_TRUE (fresh.hasProperty (OutputIds::Solo));
    EXPECT_EQ (soloCount(), 1);
    EXPECT_EQ (SoloManager::getInstance()->getCount(), 1);
}

TEST_F (SoloFixture, ACountBelowZeroIsRepairedByARecount)
{
    // A solo the manager never heard of, then its unsolo, which it does hear.
    mappingOutput (0, 1).setPropertyExcludingListener (PropertyOwner::getListenerExcludedFromDefaults(),
                                                       OutputIds::Solo, true, nullptr);
    // The manager still counts 0, so this unsolo would give -1. The recount finds no flag set and
    // gives 0.
    solo (mappingOutput (0, 1), false);
    EXPECT_EQ (soloCount(), 0);
    EXPECT_EQ (SoloManager::getInstance()->getCount(), 0);

    // Reaching 1 here shows that no negative count was kept behind the stored 0.
    solo (mappingOutput (0, 0));
    EXPECT_EQ (soloCount(), 1);
}

// Works without the fixture, because the test itself creates and deletes the manager. The pointer
// must be cleared on deletion, or later bindings would pass on a dead listener.
TEST (SoloManagerLifetime, RegistersAsTheListenerBindingSkips)
{
    auto* manager = SoloManager::getInstance();
    EXPECT_EQ (PropertyOwner::getListenerExcludedFromDefaults(), manager);
    SoloManager::deleteInstance();
    EXPECT_EQ (PropertyOwner::getListenerExcludedFromDefaults(), nullptr);
}

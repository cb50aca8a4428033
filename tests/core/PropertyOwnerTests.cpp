/*
 * Binds small PropertyOwner subclasses to value trees and checks what setTree does to the node and
 * who hears of it. Binding removes unregistered properties, writes missing defaults in the order
 * of registration and appends missing required children. The prepareTree hook runs when those
 * children are in place but before the owner listens to the node. The recorders listen beside the
 * owner, so the tests can tell a silent write from an announced one. Registrations have to be made
 * before setTree, which is where they are applied.
 */
#include "core/PropertyOwner.h"
#include "core/TreeValues.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
const juce::Identifier thingType{"THING"};
const juce::Identifier childList{"THINGLIST"};
const juce::Identifier otherList{"OTHERLIST"};
const juce::Identifier count{"Count"};
const juce::Identifier label{"Label"};
const juce::Identifier extra{"Extra"};

// Registers two defaults and two required children, and notes what each hook sees so that a test
// can read the course of a binding afterwards.
class Thing : public PropertyOwner
{
public:
    Thing()
        : PropertyOwner (thingType)
    {
        addProperty (count, 3);
        addProperty (label, "none");
        addRequiredChild (childList);
        addRequiredChild (otherList);
    }

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override
    {
        // Keeps the type of the node that changed, which may lie below the bound one.
        changes.push_back ({node.getType(), property});
    }

    // Makes prepareTree send a change message, which would land in changes if the object were
    // already listening.
    bool announceInPrepare = false;
    int rebuilds = 0;
    // Stays at -1 until prepareTree runs, so a node without children (0) can be told from a hook
    // that was not called.
    int childCountSeenByPrepare = -1;
    bool listeningDuringPrepare = false;
    std::vector<std::pair<juce::Identifier, juce::Identifier>> changes;

protected:
    void rebuildFromTree() override { ++rebuilds; }

    void prepareTree() override
    {
        childCountSeenByPrepare = getTree().getNumChildren();
        // Nothing listens yet: a write here must not reach valueTreePropertyChanged.
        if (announceInPrepare && getTree().isValid())
            getTree().sendPropertyChangeMessage (label);
        // Tells something only when announceInPrepare is set and changes was empty before the
        // binding; otherwise it is false, or true from older changes, whatever the listening
        // state.
        listeningDuringPrepare = !changes.empty();
    }
};

/** Records the property changes heard on a node and everything below it. */
struct Recorder : juce::ValueTree::Listener
{
    explicit Recorder (juce::ValueTree node)
        : tree (node)
    {
        // JUCE keeps listeners per ValueTree object, not per shared node, so the registration has
        // to be on the member, which lives as long as the recorder. On the constructor's parameter
        // it would end with the call.
        tree.addListener (this);
    }
    ~Recorder() override { tree.removeListener (this); }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
    {
        properties.add (property.toString());
    }

    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child) override
    {
        addedChildren.add (child.getType().toString());
    }

    juce::ValueTree tree;
    juce::StringArray properties;
    juce::StringArray addedChildren;
};

/** Stands in for the solo bookkeeping in the slot binding skips. */
struct ScopedExcludedListener
{
    // The slot is static and outlives the test, so the destructor has to empty it. Declare this
    // after the listener it names: it is then destroyed first, and the slot does not point at a
    // dead object.
    explicit ScopedExcludedListener (juce::ValueTree::Listener* l)
    {
        PropertyOwner::setListenerExcludedFromDefaults (l);
    }
    ~ScopedExcludedListener() { PropertyOwner::setListenerExcludedFromDefaults (nullptr); }
};

// The node hangs below a root so that a listener on the root hears the node's changes and the
// children added to it.
struct PropertyOwnerTest : ::testing::Test
{
    juce::ValueTree root{"ROOT"};
    juce::ValueTree node{thingType};

    PropertyOwnerTest() { root.appendChild (node, nullptr); }
};
} // namespace

TEST_F (PropertyOwnerTest, MissingDefaultsReachEveryListenerButTheExcludedOne)
{
    Recorder other (root);
    Recorder solo (root);
    ScopedExcludedListener slot (&solo);

    Thing thing;
    thing.setTree (node);

    EXPECT_EQ ((int) node["Count"], 3);
    EXPECT_EQ (node["Label"].toString(), "none");
    // The order counts too: defaults are written as they were registered, Count before Label.
    EXPECT_EQ (other.properties, juce::StringArray ({"Count", "Label"}));
    EXPECT_TRUE (solo.properties.isEmpty());
    // The stand-in still hears children being added: only default writes skip it.
    EXPECT_EQ (solo.addedChildren, juce::StringArray ({"THINGLIST", "OTHERLIST"}));
}

TEST_F (PropertyOwnerTest, UnregisteredPropertiesAreRemovedAndEveryoneIsTold)
{
    node.setProperty (extra, 1, nullptr);
    node.setProperty (count, 7, nullptr);
    node.setProperty ("Another", "x", nullptr);
    // Created after the properties are set, so it hears just what the binding does.
    Recorder solo (root);
    ScopedExcludedListener slot (&solo);

    Thing thing;
    thing.setTree (node);

    EXPECT_FALSE (node.hasProperty (extra));
    EXPECT_FALSE (node.hasProperty ("Another"));
    // A stored value wins over the default of 3.
    EXPECT_EQ ((int) node["Count"], 7);
    // What is left is the stored Count and the default written for Label.
    ASSERT_EQ (node.getNumProperties(), 2);
    EXPECT_TRUE (solo.properties.contains ("Extra"));
    EXPECT_TRUE (solo.properties.contains ("Another"));
    // Label was missing and got its default, which the excluded listener does not hear, while it
    // does hear the two removals.
    EXPECT_FALSE (solo.properties.contains ("Label"));
}

TEST_F (PropertyOwnerTest, StoredValueOfAnotherTypeStays)
{
    // Binding looks at whether the property exists, not at its type, so the integer default 3 does
    // not replace this text.
    node.setProperty (count, "seven", nullptr);

    Thing thing;
    thing.setTree (node);

    EXPECT_TRUE (node["Count"].isString());
    EXPECT_EQ (node["Count"].toString(), "seven");
}

TEST_F (PropertyOwnerTest, RequiredChildrenUseTheFirstAndAppendMissingOnesEmpty)
{
    juce::ValueTree first (childList);
    first.setProperty ("Marker", 1, nullptr);
    node.appendChild (juce::ValueTree ("OTHER"), nullptr);
    node.appendChild (first, nullptr);
    node.appendChild (juce::ValueTree (childList), nullptr);

    Thing thing;
    thing.announceInPrepare = true;
    thing.setTree (node);

    // The order is OTHER, first, the second THINGLIST, then the appended OTHERLIST at index 3.
    // Neither a child of unknown type nor a duplicate is removed.
    ASSERT_EQ (node.getNumChildren(), 4);
    // Comparing two ValueTree objects asks whether they refer to the same node, so an equal copy
    // would not pass.
    EXPECT_EQ (node.getChildWithName (childList), first);
    EXPECT_EQ (node.getChild (3).getType(), otherList);
    EXPECT_EQ (node.getChild (3).getNumProperties(), 0);
    // Counts the appended child as well: prepareTree can rely on the required children being
    // there.
    EXPECT_EQ (thing.childCountSeenByPrepare, 4);
    EXPECT_FALSE (thing.listeningDuringPrepare);
}

TEST_F (PropertyOwnerTest, InvalidTreeChangesNothingButStillRebuilds)
{
    Thing thing;
    thing.setTree (juce::ValueTree());

    // The hook runs even without a node, so an override of rebuildFromTree has to cope with an
    // invalid tree.
    EXPECT_EQ (thing.rebuilds, 1);
    // The registered default 3 is not handed out in place of a stored value: without a node there
    // is no value.
    EXPECT_TRUE (thing.getProperty (count).isVoid());
    // Has nowhere to store the value, and the object does not keep it for a later binding either,
    // as the next read shows.
    thing.setProperty (count, 5);
    EXPECT_TRUE (thing.getProperty (count).isVoid());
    EXPECT_FALSE (thing.getTree().isValid());
}

TEST_F (PropertyOwnerTest, RebindingTheSameNodeRebuildsAgain)
{
    Thing thing;
    thing.setTree (node);
    thing.setTree (node);

    EXPECT_EQ (thing.rebuilds, 2);
    // Still exactly one registration: one change gives one callback.
    thing.changes.clear();
    // The node already holds the default 3, and JUCE announces a property only when its value
    // changes, so this has to be another number.
    node.setProperty (count, 9, nullptr);
    EXPECT_EQ (thing.changes.size(), 1u);
}

TEST_F (PropertyOwnerTest, RebindingStopsListeningToTheOldNode)
{
    juce::ValueTree second (thingType);
    Thing thing;
    thing.setTree (node);
    thing.setTree (second);
    // Drops whatever the two bindings recorded, so the counts below start from zero.
    thing.changes.clear();

    node.setProperty (count, 10, nullptr);
    EXPECT_TRUE (thing.changes.empty());
    second.setProperty (count, 10, nullptr);
    EXPECT_EQ (thing.changes.size(), 1u);
}

TEST_F (PropertyOwnerTest, SetPropertyWithTheStoredValueSendsNothing)
{
    Thing thing;
    thing.setTree (node);
    // Created after setTree, or it would also record the two defaults being written.
    Recorder recorder (node);

    // The node had no Count, so binding has just stored the default 3.
    thing.setProperty (count, 3);
    EXPECT_TRUE (recorder.properties.isEmpty());

    thing.setProperty (count, 4);
    EXPECT_EQ (recorder.properties, juce::StringArray ({"Count"}));
    EXPECT_EQ ((int) thing.getProperty (count), 4);
}

TEST_F (PropertyOwnerTest, ANumberWrittenOverTheSameNumberReadFromAFileSendsNothing)
{
    // A project file gives every attribute back as text.
    node.setProperty (count, "7", nullptr);
    Thing thing;
    thing.setTree (node);
    Recorder recorder (node);

    // The text "7" denotes the number 7, so nothing is written. Without that comparison, the
    // change of type alone would count as a change.
    thing.setProperty (count, 7);
    EXPECT_TRUE (recorder.properties.isEmpty());
    EXPECT_TRUE (node[count].isString()) << "the value read stays as it was";

    // The text "7" does not denote 8, so this one is written and announced.
    thing.setProperty (count, 8);
    EXPECT_EQ (recorder.properties, juce::StringArray ({"Count"}));
}

TEST (TreeValues, TextReadFromAFileEqualsTheNumberItDenotes)
{
    // Text equals a number only when it is a plain spelling of it. The texts "", " 0" and "Intro"
    // would turn into 0 by a plain conversion, yet they must not equal 0. Two texts are compared
    // letter by letter, so "0" and "00" differ although both denote zero.
    const struct
    {
        // The large integers are cast to int64 because they do not fit into 32 bits. They differ
        // in the last digit, so a comparison that loses precision there would fail.
        juce::var stored, written;
        bool same;
    } cases[] = {
        {"0", 0, true},
        {"-1", -1, true},
        {"1", true, true},
        {"0", false, true},
        {"0.5", 0.5, true},
        {"0.50", 0.5, true},
        {"1765870000123", (juce::int64) 1765870000123, true},
        {"1765870000124", (juce::int64) 1765870000123, false},
        {"3", 3.0, true},
        {"1", 0, false},
        {"", 0, false},
        {" 0", 0, false},
        {"0x10", 16, false},
        {"Intro", 0, false},
        {"0", "0", true},
        {"0", "00", false},
        {1, true, true},
        {2, true, false},
        {1, 1.0, true},
        {juce::var(), 0, false},
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (TreeValues::areSame (c.stored, c.written), c.same)
            << c.stored.toString() << " / " << c.written.toString();
        // The comparison has to give the same answer with its arguments swapped, text on either
        // side.
        EXPECT_EQ (TreeValues::areSame (c.written, c.stored), c.same)
            << c.written.toString() << " / " << c.stored.toString();
    }
}

TEST_F (PropertyOwnerTest, ChangesThreeLevelsBelowReachTheObject)
{
    Thing thing;
    thing.setTree (node);
    juce::ValueTree a ("A"), b ("B"), c ("C");
    node.appendChild (a, nullptr);
    a.appendChild (b, nullptr);
    b.appendChild (c, nullptr);
    // Leaves just the change made below to be counted.
    thing.changes.clear();

    c.setProperty ("Deep", 1, nullptr);

    ASSERT_EQ (thing.changes.size(), 1u);
    // The callback gets the node that changed, not the bound one, so an override has to look at
    // the node before it acts on a property name.
    EXPECT_EQ (thing.changes[0].first, juce::Identifier ("C"));
    EXPECT_EQ (thing.changes[0].second, juce::Identifier ("Deep"));
}

TEST_F (PropertyOwnerTest, DestroyedObjectHearsNothing)
{
    Recorder recorder (node);
    {
        Thing thing;
        thing.setTree (node);
    }
    // Forgets the defaults that the binding wrote while this recorder was listening.
    recorder.properties.clear();

    // The change walks the node's listeners: one the destroyed object left behind would be
    // called on freed memory, which the address sanitizer reports.
    node.setProperty (count, 11, nullptr);
    EXPECT_EQ (recorder.properties, juce::StringArray ("Count"));
}

TEST_F (PropertyOwnerTest, RegisteringANameAgainReplacesItsDefault)
{
    Thing thing;
    // Still in time, since the constructor only registers and setTree writes the defaults.
    thing.addProperty (count, 42);
    thing.setTree (node);

    EXPECT_EQ ((int) node["Count"], 42);
    // The replaced default keeps the place of the first registration: Count is still written
    // before Label.
    EXPECT_EQ (node.getPropertyName (0), count);
}

// A made default (a fresh identity) is made only for a node without the
// property, and still takes its registered place among the properties.
TEST_F (PropertyOwnerTest, MadeDefaultsAreMadeOnlyForNodesWithoutThem)
{
    // Counts the calls of the maker. The lambdas hold it by reference, so it has to outlive the
    // objects they are given to.
    int made = 0;
    const auto makeThing = [&made]
    {
        auto thing = std::make_unique<Thing>();
        thing->addPropertyMadeWhenMissing (extra, [&made] { return juce::var (++made * 100); });
        // Replaces the default of a name registered earlier, which must not move Label behind
        // extra.
        thing->addProperty (label, "last");
        return thing;
    };

    auto fresh = makeThing();
    fresh->setTree (node);
    EXPECT_EQ (made, 1);
    // The maker returns 1 * 100 on its first call, so the value stored is the one made by the
    // single call.
    EXPECT_EQ ((int) node[extra], 100);
    ASSERT_EQ (node.getNumProperties(), 3);
    EXPECT_EQ (node.getPropertyName (2), extra); // registered after Count and Label
    EXPECT_EQ (node[label].toString(), "last");

    juce::ValueTree stored (thingType);
    stored.setProperty (extra, 7, nullptr);
    auto kept = makeThing();
    kept->setTree (stored);
    // Unchanged although the node lacked Count and Label: the maker depends on its own property
    // alone.
    EXPECT_EQ (made, 1);
    EXPECT_EQ ((int) stored[extra], 7);

    // Registered again with a plain value, the name loses its maker.
    juce::ValueTree plain (thingType);
    auto replaced = makeThing();
    replaced->addProperty (extra, 5);
    replaced->setTree (plain);
    EXPECT_EQ (made, 1);
    EXPECT_EQ ((int) plain[extra], 5);
}

namespace
{
/** An owner of one node type whose registrations the test chooses. */
class Registered : public PropertyOwner
{
public:
    // The callback runs in the constructor body, when the PropertyOwner base is complete. It gets
    // the base type, so it can do no more than register.
    explicit Registered (const std::function<void (PropertyOwner&)>& registerProperties)
        : PropertyOwner ("REGISTERED")
    {
        registerProperties (*this);
    }

protected:
    void rebuildFromTree() override {}
};

// Binds a new owner to a new node that holds one stored property, and returns the node's
// properties in the node's order. The result thus shows values, types and order together.
juce::var boundValues (const std::function<void (PropertyOwner&)>& registerProperties)
{
    juce::ValueTree node ("REGISTERED");
    node.setProperty ("Stored", "kept only when registered", nullptr);
    Registered owner (registerProperties);
    owner.setTree (node);

    // The var returned below takes over this reference-counted object, so it is not deleted here.
    auto* values = new juce::DynamicObject();
    for (int i = 0; i < node.getNumProperties(); ++i)
        values->setProperty (node.getPropertyName (i), node[node.getPropertyName (i)]);
    return juce::var (values);
}
} // namespace

// Binds owners of one node type with differing registrations one after another. Anything kept per
// type rather than per owner would show up as values from an earlier case.
TEST (PropertyOwnerDefaults, OwnersOfOneTypeGetWhatEachRegisteredWhateverCameFirst)
{
    const auto usual = [] (PropertyOwner& o)
    {
        o.addProperty (count, 3);
        o.addProperty (label, "none");
    };

    struct Case
    {
        const char* what;
        std::function<void (PropertyOwner&)> registration;
        juce::String expected;
    };

    const std::vector<Case> cases{
        {"the usual registration", usual, R"({"Count": 3, "Label": "none"})"},
        {"another default",
         [] (PropertyOwner& o)
         {
             o.addProperty (count, 5);
             o.addProperty (label, "none");
         },
         R"({"Count": 5, "Label": "none"})"},
        {"the same number as text",
         [] (PropertyOwner& o)
         {
             o.addProperty (count, "3");
             o.addProperty (label, "none");
         },
         R"({"Count": "3", "Label": "none"})"},
        {"fewer properties", [] (PropertyOwner& o) { o.addProperty (count, 3); }, R"({"Count": 3})"},
        {"more properties",
         [usual] (PropertyOwner& o)
         {
             // Stored is on the node before the binding, so it keeps its value instead of the
             // default 1 and stays in front of the defaults added after it.
             usual (o);
             o.addProperty ("Stored", 1);
         },
         R"({"Stored": "kept only when registered", "Count": 3, "Label": "none"})"},
        {"a default replaced",
         [usual] (PropertyOwner& o)
         {
             usual (o);
             o.addProperty (count, 9);
         },
         R"({"Count": 9, "Label": "none"})"},
        {"another order",
         [] (PropertyOwner& o)
         {
             o.addProperty (label, "none");
             o.addProperty (count, 3);
         },
         R"({"Label": "none", "Count": 3})"},
        {"the usual one again", usual, R"({"Count": 3, "Label": "none"})"},
    };

    // In the second round even the first case comes after all the others, so no result may depend
    // on being the first of its type.
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases)
            EXPECT_EQ (juce::JSON::toString (boundValues (c.registration), true), c.expected)
                << c.what << ", round " << round;
}

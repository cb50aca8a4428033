/*
 * Edits the children of juce::ValueTrees and checks that a list holding one place for each
 * accepted child keeps step with them. Most tests bind a list with setNode, edit the tree, then
 * compare the objects' names, and often the logged notices, with the strings expected. LoggedList
 * supplies the callbacks and records what is made, retired and announced; a table of edits drives
 * one parameterised test through it. The later tests cover rebinding, places without an object,
 * destruction, other pointer types, edits made inside a create callback and a second reading
 * thread. The list takes in an edit before the editing call returns, so the tests can check it
 * straight away.
 */
#include "core/TreeObjectList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Unknown serves as a mark: while a child has this property, LoggedList's create callback returns
// a null pointer for it.
const juce::Identifier ITEM ("ITEM"), OTHER ("OTHER"), Name ("Name"), Unknown ("Unknown");

// Every object made, so a test can tell that each is in the list or was retired once.
struct Item
{
    explicit Item (const juce::ValueTree& n)
        : node (n)
    {
    }

    // A ValueTree is a handle to shared data, so this is the child itself and not a copy;
    // comparing it with getChild() tests identity.
    juce::ValueTree node;
    // A count and not a flag, so that a second retirement of the same object shows up as 2.
    int timesRetired = 0;
};

// Children named by letters: x, y and z are of another type, the rest are ITEMs.
juce::ValueTree makeChild (char letter)
{
    // The comparison is by character code, so d, e and f, which the tests add later, are ITEMs
    // just as a, b and c are.
    juce::ValueTree child (letter >= 'x' ? OTHER : ITEM);
    child.setProperty (Name, juce::String::charToString ((juce::juce_wchar) letter), nullptr);
    return child;
}

// Builds one child per letter; spaces only separate them. "a x b" gives children at tree indices
// 0, 1 and 2, of which a list of ITEMs takes a at 0 and b at 1.
juce::ValueTree makeParent (const char* letters)
{
    juce::ValueTree parent ("PARENT");

    for (auto* c = letters; *c != 0; ++c)
        if (*c != ' ')
            parent.appendChild (makeChild (*c), nullptr);

    return parent;
}

// Looks at direct children only and gives the first match, or an invalid tree if there is none, so
// names within one parent have to be distinct.
juce::ValueTree childNamed (const juce::ValueTree& parent, const char* name)
{
    return parent.getChildWithProperty (Name, juce::String (name));
}

juce::String nameOf (const juce::ValueTree& node)
{
    return node.getProperty (Name).toString();
}

// A list of ITEMs that logs its notices as "+b@1", "-b@1", "~0>2" and "changed".
struct LoggedList
{
    // The callbacks capture this, so a LoggedList has to stay where it was constructed: a copy's
    // callbacks would write to the first one.
    LoggedList()
    {
        list.onAdded = [this] (const juce::ValueTree& child, Item* item, int index)
        {
            // The notice has to come after the object is in place, so that a listener can look it
            // up by the index it is given. For a place without an object both sides are null.
            EXPECT_EQ (item, list.getObject (index));
            log.add ("+" + nameOf (child) + "@" + juce::String (index));
        };
        list.onRemoved = [this] (const juce::ValueTree& child, Item* item, int index)
        {
            // A removed place may have had no object, in which case there is no retirement count
            // to look at.
            if (item != nullptr)
                EXPECT_EQ (item->timesRetired, 0) << "the object is still alive and not yet retired";

            // By the time of the notice the list has already let go of the child, while the index
            // still tells where it was.
            EXPECT_EQ (list.indexOf (child), -1);
            log.add ("-" + nameOf (child) + "@" + juce::String (index));
        };
        list.onMoved = [this] (int from, int to) { log.add ("~" + juce::String (from) + ">" + juce::String (to)); };
        // Counted apart from the log, so the expected notice strings hold only additions, removals
        // and moves.
        list.onChanged = [this] { ++changes; };
    }

    // Reads the names from the objects and not from the list's children, so an object standing at
    // the wrong place is noticed. An empty place shows as "null".
    juce::String objectNames() const
    {
        juce::StringArray names;

        for (auto* item : list)
            names.add (item != nullptr ? nameOf (item->node) : juce::String ("null"));

        return names.joinIntoString (" ");
    }

    // Both are declared before the list and so destroyed after it: the list still retires its
    // objects while it is being destroyed, and the callback appends them here. Holding each object
    // in made also keeps its address from being reused, which lets tests compare plain pointers to
    // tell old objects from new.
    std::vector<std::shared_ptr<Item>> made, retired;
    juce::StringArray log;
    int changes = 0;

    // The three callbacks choose the children to take, make the object for one, and receive an
    // object that has left the list.
    TreeObjectList<Item, std::shared_ptr<Item>> list{[] (const juce::ValueTree& child) { return child.hasType (ITEM); },
                                                     [this] (const juce::ValueTree& child)
                                                     {
                                                         if (child.hasProperty (Unknown))
                                                             return std::shared_ptr<Item>();

                                                         made.push_back (std::make_shared<Item> (child));
                                                         return made.back();
                                                     },
                                                     [this] (std::shared_ptr<Item> item)
                                                     {
                                                         // The pointer is used unchecked, so this relies on
                                                         // the list retiring only real objects and passing
                                                         // over empty places.
                                                         ++item->timesRetired;
                                                         retired.push_back (std::move (item));
                                                     }};
};

// The ITEM children's names in tree order.
juce::String takenChildren (const juce::ValueTree& parent)
{
    juce::StringArray names;

    for (const auto& child : parent)
        if (child.hasType (ITEM))
            names.add (nameOf (child));

    return names.joinIntoString (" ");
}

// Checks order, the pairing of child and object, and the life of every object made. The objects
// are dereferenced, so call it only when no place in the list is empty.
void expectMirrors (const LoggedList& logged, const juce::ValueTree& parent)
{
    EXPECT_EQ (logged.objectNames(), takenChildren (parent));

    for (int i = 0; i < logged.list.size(); ++i)
    {
        EXPECT_EQ (logged.list.getChild (i), logged.list.getObject (i)->node);
        EXPECT_EQ (logged.list.getObjectFor (logged.list.getChild (i)), logged.list.getObject (i));
    }

    // Each object made is either in the list or was retired exactly once.
    for (const auto& item : logged.made)
    {
        // Looks the object up by its address, so an object made for a child that was removed and
        // added again is not mistaken for its successor.
        const bool listed = logged.list.indexOf (item.get()) >= 0;
        EXPECT_EQ (item->timesRetired, listed ? 0 : 1) << nameOf (item->node);
    }
}

// One row of the table: the letters for makeParent, the edit, then the object names and the
// comma-joined log expected afterwards. An empty last string means that the edit must go
// unannounced.
struct EditCase
{
    const char* name;
    const char* initial;
    // Each edit is handed the undo manager, but only the undo and redo rows record into it; the
    // others pass nullptr to the tree.
    std::function<void (juce::ValueTree& parent, juce::UndoManager& undo)> edit;
    const char* expectedObjects;
    const char* expectedNotices;
};

void removeNamed (juce::ValueTree& parent, const char* name, juce::UndoManager* undo)
{
    parent.removeChild (childNamed (parent, name), undo);
}

// The operands are swapped to reverse the order: for a and b it compares "b" with "a", which is
// positive, so b goes first.
struct ByNameDescending
{
    static int compareElements (const juce::ValueTree& a, const juce::ValueTree& b)
    {
        return nameOf (b).compare (nameOf (a));
    }
};

// Edits use tree indices while notices use list indices, which skip the ignored children.
// Inserting d at tree index 3 of "x a y b" gives "x a y d b"; only a is taken before it, so the
// notice is "+d@1". Moving a from 0 to 3 in "a x y b" passes just one taken child, hence "~0>1",
// and a move past ignored children alone gives no notice.
const EditCase editCases[] = {
    {"append", "a b c", [] (auto& p, auto&) { p.appendChild (makeChild ('d'), nullptr); }, "a b c d", "+d@3"},
    {"insert first", "a b c", [] (auto& p, auto&) { p.addChild (makeChild ('d'), 0, nullptr); }, "d a b c", "+d@0"},
    {"insert among ignored children", "x a y b", [] (auto& p, auto&) { p.addChild (makeChild ('d'), 3, nullptr); },
     "a d b", "+d@1"},
    {"insert before an ignored child at the end", "a b z",
     [] (auto& p, auto&) { p.addChild (makeChild ('d'), 2, nullptr); }, "a b d", "+d@2"},
    {"remove middle", "a b c", [] (auto& p, auto&) { removeNamed (p, "b", nullptr); }, "a c", "-b@1"},
    {"remove last of several", "a x b c", [] (auto& p, auto&) { removeNamed (p, "c", nullptr); }, "a b", "-c@2"},
    {"remove every child", "a x b", [] (auto& p, auto&) { p.removeAllChildren (nullptr); }, "", "-b@1,-a@0"},
    {"move first to last", "a b c", [] (auto& p, auto&) { p.moveChild (0, 2, nullptr); }, "b c a", "~0>2"},
    {"move last to first", "a b c", [] (auto& p, auto&) { p.moveChild (2, 0, nullptr); }, "c a b", "~2>0"},
    {"move past ignored children", "a x y b", [] (auto& p, auto&) { p.moveChild (0, 3, nullptr); }, "b a", "~0>1"},
    {"move an item only among ignored children", "x a y b", [] (auto& p, auto&) { p.moveChild (1, 2, nullptr); }, "a b",
     ""},
    {"move an ignored child", "x a b", [] (auto& p, auto&) { p.moveChild (0, 2, nullptr); }, "a b", ""},
    {"add an ignored child", "a b", [] (auto& p, auto&) { p.addChild (makeChild ('y'), 1, nullptr); }, "a b", ""},
    {"remove an ignored child", "a y b", [] (auto& p, auto&) { removeNamed (p, "y", nullptr); }, "a b", ""},
    {"grandchildren are not taken", "a b",
     [] (auto& p, auto&) { childNamed (p, "a").appendChild (makeChild ('d'), nullptr); }, "a b", ""},
    {"sort", "a b c",
     [] (auto& p, auto&)
     {
         // A named variable is needed because sort takes the comparator by non-const reference.
         ByNameDescending order;
         // The sort arrives as single moves, so the objects survive it: "a b c" becomes "c a b" by
         // 2>0, then "c b a" by 2>1.
         p.sort (order, nullptr, true);
     },
     "c b a", "~2>0,~2>1"},
    {"undo a removal", "a b c",
     [] (auto& p, auto& undo)
     {
         // A transaction of its own makes undo() take back just this edit. The child comes back as
         // the same node, but the list makes a new object for it.
         undo.beginNewTransaction();
         removeNamed (p, "b", &undo);
         undo.undo();
     },
     "a b c", "-b@1,+b@1"},
    {"redo a removal", "a b c",
     [] (auto& p, auto& undo)
     {
         // The removal is announced twice and the return once, so one object is made beyond the
         // three from binding.
         undo.beginNewTransaction();
         removeNamed (p, "b", &undo);
         undo.undo();
         undo.redo();
     },
     "a c", "-b@1,+b@1,-b@1"},
    {"undo an insertion", "a b",
     [] (auto& p, auto& undo)
     {
         // The redoable insertion puts d between a and b, so both the addition and its undoing
         // carry index 1.
         undo.beginNewTransaction();
         p.addChild (makeChild ('d'), 1, &undo);
         undo.undo();
     },
     "a b", "+d@1,-d@1"},
    {"undo a move", "a b c",
     [] (auto& p, auto& undo)
     {
         // Undoing a move is a move the other way, so no object is made or retired.
         undo.beginNewTransaction();
         p.moveChild (0, 2, &undo);
         undo.undo();
     },
     "a b c", "~0>2,~2>0"},
    {"undo clearing every child", "a x b",
     [] (auto& p, auto& undo)
     {
         // Clearing goes from the last child to the first and undo runs backwards through that, so
         // a returns before b. The ignored x comes and goes between them unannounced.
         undo.beginNewTransaction();
         p.removeAllChildren (&undo);
         undo.undo();
     },
     "a b", "-b@1,-a@0,+a@0,+b@1"},
    {"undo and redo a transaction of several edits", "a b c",
     [] (auto& p, auto& undo)
     {
         // Traced: removing a leaves "b c", adding d at 1 gives "b d c", and moving 0 to 2 gives
         // "d c b". Undo walks back through these to "a b c" and redo repeats them, which is why
         // the three notices appear forwards, reversed and forwards again.
         undo.beginNewTransaction();
         removeNamed (p, "a", &undo);
         p.addChild (makeChild ('d'), 1, &undo);
         p.moveChild (0, 2, &undo);
         undo.undo();
         undo.redo();
     },
     "d c b", "-a@0,+d@1,~0>2,~2>0,-d@1,+a@0,-a@0,+d@1,~0>2"},
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of EditCase.
void PrintTo (const EditCase& edit, std::ostream* out)
{
    *out << edit.name;
}

class TreeObjectListEdits : public ::testing::TestWithParam<EditCase>
{
};

TEST_P (TreeObjectListEdits, ObjectsFollowTheTakenChildren)
{
    const auto& edit = GetParam();
    auto parent = makeParent (edit.initial);
    juce::UndoManager undo;
    LoggedList logged;
    logged.list.setNode (parent);
    // Stops here if binding itself went wrong, since the expectations after the edit would then
    // say nothing about the edit.
    ASSERT_EQ (logged.objectNames(), takenChildren (parent));
    const int madeAtBinding = (int) logged.made.size();

    edit.edit (parent, undo);

    EXPECT_EQ (logged.objectNames(), juce::String (edit.expectedObjects));
    EXPECT_EQ (logged.log.joinIntoString (","), juce::String (edit.expectedNotices));
    expectMirrors (logged, parent);

    // Objects that stayed keep their identity: only re-added children get new ones.
    const auto additions = logged.log.joinIntoString (",").retainCharacters ("+").length();
    // Counts the plus signs in the log. The row with several undone and redone edits logs +d, +a
    // and +d, so its three objects from binding become six made.
    EXPECT_EQ ((int) logged.made.size(), madeAtBinding + additions);
}

INSTANTIATE_TEST_SUITE_P (Table, TreeObjectListEdits, ::testing::ValuesIn (editCases),
                          [] (const auto& info)
                          {
                              // Test names may not contain spaces, so "insert first" becomes
                              // "insert_first". Characters outside the set are dropped, so row
                              // names must still differ once that is done.
                              return juce::String (info.param.name)
                                  .replaceCharacter (' ', '_')
                                  .retainCharacters ("abcdefghijklmnopqrstuvwxyz_")
                                  .toStdString();
                          });

TEST (TreeObjectList, ChangedIsNoticedOnceForEachEditThatChangesTheList)
{
    auto parent = makeParent ("a b");
    LoggedList logged;
    logged.list.setNode (parent);
    // Binding counts as one change, however many children it takes in.
    EXPECT_EQ (logged.changes, 1);

    parent.appendChild (makeChild ('c'), nullptr);
    parent.appendChild (makeChild ('y'), nullptr);
    parent.moveChild (0, 1, nullptr);
    parent.removeChild (0, nullptr);
    // The ignored y adds nothing: one for binding, then one each for adding c, moving a behind b,
    // and removing b.
    EXPECT_EQ (logged.changes, 4);
}

TEST (TreeObjectList, RebindingRetiresTheOldObjectsAndFollowsOnlyTheNewNode)
{
    auto first = makeParent ("a b");
    auto second = makeParent ("c x d e");
    LoggedList logged;
    logged.list.setNode (first);
    // A copy of the pointer, because made grows with the next binding and may move its elements.
    auto oldA = logged.made[0];

    logged.list.setNode (second);
    EXPECT_EQ (logged.objectNames(), "c d e");
    EXPECT_EQ (oldA->timesRetired, 1);
    EXPECT_EQ (logged.log.size(), 0) << "binding gives onChanged only";

    // Edits the node that was let go of: if the list still listened to it, f would appear or a
    // place would vanish.
    first.appendChild (makeChild ('f'), nullptr);
    first.removeChild (0, nullptr);
    EXPECT_EQ (logged.objectNames(), "c d e");

    second.addChild (makeChild ('f'), 0, nullptr);
    EXPECT_EQ (logged.objectNames(), "f c d e");
    expectMirrors (logged, second);
}

TEST (TreeObjectList, BindingTheSameNodeAgainMakesFreshObjects)
{
    auto parent = makeParent ("a b");
    LoggedList logged;
    logged.list.setNode (parent);
    // A plain pointer is enough for the comparison below, as made keeps the old object alive and
    // its address taken.
    auto* before = logged.list.getObject (0);

    logged.list.setNode (parent);
    EXPECT_NE (logged.list.getObject (0), before);
    // Two objects from each binding, with the first two retired; nothing is carried over even
    // though the node is the same.
    EXPECT_EQ (logged.made.size(), 4u);
    EXPECT_EQ (logged.retired.size(), 2u);
    expectMirrors (logged, parent);
}

TEST (TreeObjectList, ClearRetiresEverythingAndStopsFollowing)
{
    auto parent = makeParent ("a b");
    LoggedList logged;
    logged.list.setNode (parent);
    logged.list.clear();

    EXPECT_TRUE (logged.list.isEmpty());
    EXPECT_EQ (logged.retired.size(), 2u);
    // The parent outlives the binding, so this addition shows that clear() also stopped listening
    // and did not merely empty the list.
    parent.appendChild (makeChild ('c'), nullptr);
    EXPECT_TRUE (logged.list.isEmpty());
    EXPECT_FALSE (logged.list.getNode().isValid());
}

TEST (TreeObjectList, AChildWithoutAnObjectKeepsItsPlace)
{
    auto parent = makeParent ("a b c");
    // Has to be set before binding, as the create callback looks at it when the list takes the
    // child in.
    childNamed (parent, "b").setProperty (Unknown, true, nullptr);
    LoggedList logged;
    logged.list.setNode (parent);

    EXPECT_EQ (logged.objectNames(), "a null c");
    EXPECT_EQ (logged.list.getChild (1), childNamed (parent, "b"));

    // Removing the empty place must not take another child's object with it.
    removeNamed (parent, "b", nullptr);
    EXPECT_EQ (logged.objectNames(), "a c");
    // The place held no object, so there was nothing to hand to the retire callback, which would
    // have dereferenced it.
    EXPECT_TRUE (logged.retired.empty());

    auto unknown = makeChild ('d');
    unknown.setProperty (Unknown, true, nullptr);
    parent.addChild (unknown, 0, nullptr);
    EXPECT_EQ (logged.objectNames(), "null a c");
    // Places without an object are announced like others, with a null item and their usual index.
    EXPECT_EQ (logged.log.joinIntoString (","), "-b@1,+d@0");
}

TEST (TreeObjectList, RemakeGivesAChildItsObjectOnceItCanBeMade)
{
    auto parent = makeParent ("a b c");
    childNamed (parent, "b").setProperty (Unknown, true, nullptr);
    LoggedList logged;
    logged.list.setNode (parent);
    // Taken after binding, so that only changes caused by the remakes are counted.
    const int changesBefore = logged.changes;
    auto* first = logged.list.getObject (0);

    // Still nothing to make: the place stays empty.
    EXPECT_EQ (logged.list.remake (childNamed (parent, "b")), nullptr);
    EXPECT_EQ (logged.objectNames(), "a null c");

    childNamed (parent, "b").removeProperty (Unknown, nullptr);
    auto* made = logged.list.remake (childNamed (parent, "b"));
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (logged.list.getObject (1), made);
    EXPECT_EQ (logged.objectNames(), "a b c");
    EXPECT_EQ (logged.list.getObject (0), first); // the others are left alone
    // Two remakes have run by now, but the first left an empty place empty and so does not count
    // as a change.
    EXPECT_EQ (logged.changes, changesBefore + 1);
    EXPECT_TRUE (logged.log.isEmpty());

    // Made again, the old object is retired once.
    EXPECT_NE (logged.list.remake (childNamed (parent, "a")), first);
    expectMirrors (logged, parent);
    // Only a had an object to replace; remaking b filled an empty place and retired nothing.
    ASSERT_EQ (logged.retired.size(), 1u);
    EXPECT_EQ (nameOf (logged.retired[0]->node), "a");

    // A child the list does not hold gets nothing.
    EXPECT_EQ (logged.list.remake (makeChild ('d')), nullptr);
    EXPECT_EQ (logged.objectNames(), "a b c");
}

TEST (TreeObjectList, DestructionRetiresWithoutNotices)
{
    auto parent = makeParent ("a b");
    // Declared outside the inner block, so the retire callback still has somewhere to put the
    // objects while the list is being destroyed.
    std::vector<std::shared_ptr<Item>> retired;
    int notices = 0;

    {
        TreeObjectList<Item, std::shared_ptr<Item>> list (
            [] (const juce::ValueTree&) { return true; },
            [] (const juce::ValueTree& child) { return std::make_shared<Item> (child); },
            [&] (std::shared_ptr<Item> item) { retired.push_back (std::move (item)); });
        list.onChanged = [&] { ++notices; };
        list.onRemoved = [&] (auto&&...) { ++notices; };
        list.setNode (parent);
        // Binding has already called onChanged, so the count starts again just before the block
        // ends and destroys the list.
        notices = 0;
    }

    EXPECT_EQ (retired.size(), 2u);
    EXPECT_EQ (notices, 0);
}

TEST (TreeObjectList, UniquePointersAreDeletedWhenTheirChildGoes)
{
    // Keeps the number of living instances in a variable of the test, so a deletion can be seen
    // without touching the deleted object.
    struct Counted
    {
        explicit Counted (int& c)
            : count (c)
        {
            ++count;
        }
        ~Counted() { --count; }
        int& count;
    };

    int alive = 0;
    auto parent = makeParent ("a b c");
    // With no pointer type and no retire callback given, the list owns its objects through
    // std::unique_ptr and deletes them as they leave.
    TreeObjectList<Counted> list ([] (const juce::ValueTree& child) { return child.hasType (ITEM); },
                                  [&] (const juce::ValueTree&) { return std::make_unique<Counted> (alive); });
    list.setNode (parent);
    EXPECT_EQ (alive, 3);

    parent.removeChild (1, nullptr);
    EXPECT_EQ (alive, 2);
    EXPECT_EQ (list.size(), 2);

    list.clear();
    EXPECT_EQ (alive, 0);
}

TEST (TreeObjectList, ACreateThatAddsASiblingLeavesBothInOrder)
{
    auto parent = makeParent ("a b");
    bool added = false;
    TreeObjectList<Item> list ([] (const juce::ValueTree& child) { return child.hasType (ITEM); },
                               [&] (const juce::ValueTree& child)
                               {
                                   if (nameOf (child) == "c" && !added)
                                   {
                                       added = true;
                                       auto p = child.getParent();
                                       // Changes the list while it is still busy taking in c. The
                                       // child c was at index 2 when its create began and is at 3
                                       // when it returns; a place worked out beforehand would give
                                       // "d a c b".
                                       p.addChild (makeChild ('d'), 0, nullptr);
                                   }

                                   return std::make_unique<Item> (child);
                               });
    list.setNode (parent);
    parent.appendChild (makeChild ('c'), nullptr);

    juce::StringArray names;

    for (auto* item : list)
        names.add (nameOf (item->node));

    EXPECT_EQ (names.joinIntoString (" "), "d a b c");
}

// Binding appends each object and checks the order once: a create that moves
// a sibling ahead and removes one already made leaves the list in the
// children's order, with the removed child's object retired.
TEST (TreeObjectList, BindingFollowsChildrenThatACreateMovedOrRemoved)
{
    auto parent = makeParent ("a b c d");
    std::vector<std::unique_ptr<Item>> retired;
    TreeObjectList<Item> list ([] (const juce::ValueTree& child) { return child.hasType (ITEM); },
                               [] (const juce::ValueTree& child)
                               {
                                   if (nameOf (child) == "b")
                                   {
                                       auto p = child.getParent();
                                       // Runs while binding has made a but neither c nor d. The
                                       // move gives "d a b c" and the removal "d b c", so a's
                                       // finished object must be retired and d must end up ahead
                                       // of b.
                                       p.moveChild (3, 0, nullptr);
                                       p.removeChild (childNamed (p, "a"), nullptr);
                                   }

                                   return std::make_unique<Item> (child);
                               },
                               [&retired] (std::unique_ptr<Item> item)
                               {
                                   ++item->timesRetired;
                                   retired.push_back (std::move (item));
                               });
    list.setNode (parent);

    juce::StringArray names;

    for (auto* item : list)
        names.add (nameOf (item->node));

    EXPECT_EQ (names.joinIntoString (" "), "d b c");
    ASSERT_EQ (retired.size(), 1u);
    EXPECT_EQ (nameOf (retired[0]->node), "a");
    EXPECT_EQ (list.indexOf (childNamed (parent, "c")), 2);

    // Children appended and inserted later find their places among them.
    parent.appendChild (makeChild ('e'), nullptr);
    // With e at the end the children are "d b c e", and f goes in behind d. This fails if binding
    // left the list's order out of step.
    parent.addChild (makeChild ('f'), 1, nullptr);
    names.clear();

    for (auto* item : list)
        names.add (nameOf (item->node));

    EXPECT_EQ (names.joinIntoString (" "), "d f b c e");
}

// The model's way: the object is marked when it leaves the list, detached by a
// job that holds it, and only then let go of.
TEST (TreeObjectList, StagedRetirementKeepsTheObjectUntilItsJobRan)
{
    struct Staged
    {
        explicit Staged (const juce::ValueTree& n)
            : node (n)
        {
        }
        juce::ValueTree node;
        bool marked = false, detached = false;
    };

    // Outlives the list, whose destruction retires the remaining object and appends one more job.
    std::vector<std::function<void()>> jobs;
    auto parent = makeParent ("a b");
    TreeObjectList<Staged, std::shared_ptr<Staged>> list ([] (const juce::ValueTree&) { return true; },
                                                          [] (const juce::ValueTree& child)
                                                          { return std::make_shared<Staged> (child); },
                                                          [&] (std::shared_ptr<Staged> object)
                                                          {
                                                              object->marked = true;
                                                              // The job holds its own copy of the pointer, which
                                                              // keeps the object alive after the callback's
                                                              // parameter is gone. The lambda is mutable so that
                                                              // it can reset that copy.
                                                              jobs.push_back (
                                                                  [object]() mutable
                                                                  {
                                                                      object->detached = true;
                                                                      object.reset();
                                                                  });
                                                          });
    list.setNode (parent);

    // A weak pointer watches the object without keeping it alive, so expired() tells when the last
    // owner has let go.
    std::weak_ptr<Staged> b = list.getPointer (1);
    parent.removeChild (1, nullptr);

    ASSERT_FALSE (b.expired()) << "the pending job still holds it";
    EXPECT_TRUE (b.lock()->marked);
    EXPECT_FALSE (b.lock()->detached);
    EXPECT_EQ (list.size(), 1);

    for (auto& job : jobs)
        job();

    jobs.clear();
    EXPECT_TRUE (b.expired());
}

// With a real lock another thread may take references while the message
// thread edits the children.
TEST (TreeObjectList, AnotherThreadReadsWhileChildrenComeAndGo)
{
    auto parent = makeParent ("a b c");
    // The third template argument is the lock; the other tests leave it at its default and use
    // their list from one thread only.
    TreeObjectList<Item, std::shared_ptr<Item>, juce::CriticalSection> list (
        [] (const juce::ValueTree& child) { return child.hasType (ITEM); },
        [] (const juce::ValueTree& child) { return std::make_shared<Item> (child); });
    list.setNode (parent);

    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::thread reader (
        [&]
        {
            while (!stop.load())
            {
                // The list can shrink between size() and getPointer (i), so the result is tested
                // before use. The shared pointer then keeps the object alive even if its child is
                // removed meanwhile.
                for (int i = 0; i < list.size(); ++i)
                    if (auto item = list.getPointer (i))
                        reads.fetch_add (item != nullptr ? 1 : 0);
            }
        });

    for (int round = 0; round < 2000; ++round)
    {
        // Each round adds d at index 0, 1 or 2, moves the first child to the end and removes d by
        // name, wherever it is by then. The reader meets additions, moves and removals, and three
        // children remain after each round.
        parent.addChild (makeChild ('d'), round % 3, nullptr);
        parent.moveChild (0, parent.getNumChildren() - 1, nullptr);
        parent.removeChild (childNamed (parent, "d"), nullptr);
    }

    // The edits may be over before the reader has had its first turn. Waiting for one read keeps
    // the result from depending on scheduling, and the three children left give it something to
    // read.
    while (reads.load() == 0)
        std::this_thread::yield();

    stop = true;
    // The thread uses the list and the counters by reference, so it has to end before they are
    // destroyed.
    reader.join();
    EXPECT_EQ (list.size(), 3);
    EXPECT_GT (reads.load(), 0);
}
} // namespace

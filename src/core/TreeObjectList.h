#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

/** One object per child of a tree node: the list follows the node's children
    as they are added, removed and moved (undo and redo included), makes an
    object for each child it takes and hands each object back to be retired
    when its child goes. Model objects and views use it alike.

    The owner says three things when it makes the list:
    - takes (child): whether a child gets an object; decided when the child
      arrives, other children are ignored;
    - create (child): makes the object. It may return null (a child of no
      known kind): the child still has its place, so indices stay those of the
      taken children, and getObject returns null there;
    - retire (object): optional. Called with the last reference the list
      holds, after the object left the list. Without it the reference is just
      dropped. Staged retirement goes here: mark the object, post the
      detaching stage to another thread holding the pointer, and let go of it
      there or back on the message thread.

    Notices, each optional and called after the list changed, on the message
    thread: onAdded (child, object, index) and onRemoved (child, object,
    formerIndex; before retire, the object still alive) for tree edits,
    onMoved (oldIndex, newIndex) when a taken child moved, and onChanged after
    every change including setNode and clear. The list's own destruction
    retires the objects without notices.

    Pointer is std::unique_ptr<ObjectType> or std::shared_ptr<ObjectType>.
    LockType: with the default juce::DummyCriticalSection the list is for the
    message thread only. With juce::CriticalSection other threads may call
    size, getPointer and getObject; entries change under the lock, and no
    function of the owner runs while it is held.

    A view's use: components made from the children, laid out on every change.

    @code
    class SceneStrip : public juce::Component
    {
    public:
        explicit SceneStrip (const juce::ValueTree& arrangement)
        {
            tiles.onChanged = [this] { resized(); };
            tiles.setNode (arrangement);
        }

        void resized() override
        {
            auto area = getLocalBounds();
            for (auto* tile : tiles)
                tile->setBounds (area.removeFromLeft (80));
        }

    private:
        TreeObjectList<SceneTile> tiles { [] (const juce::ValueTree& child) { return child.hasType ("SCENE"); },
                                          [this] (const juce::ValueTree& child)
                                          {
                                              auto tile = std::make_unique<SceneTile> (child);
                                              addAndMakeVisible (*tile); // ~Component takes it off again
                                              return tile;
                                          } };
    };
    @endcode

    Declare the list after every member its functions use, so it is destroyed
    (and retires its objects) before them. Message thread, except the reads
    named above. */
template <typename ObjectType, typename Pointer = std::unique_ptr<ObjectType>,
          typename LockType = juce::DummyCriticalSection>
class TreeObjectList : private juce::ValueTree::Listener
{
public:
    using Takes = std::function<bool (const juce::ValueTree& child)>;
    using Create = std::function<Pointer (const juce::ValueTree& child)>;
    using Retire = std::function<void (Pointer object)>;

    TreeObjectList (Takes takesChild, Create createObject, Retire retireObject = {})
        : takes (std::move (takesChild))
        , create (std::move (createObject))
        , retire (std::move (retireObject))
    {
        jassert (takes != nullptr && create != nullptr);
    }

    ~TreeObjectList() override
    {
        node.removeListener (this);
        retireAll();
    }

    std::function<void (const juce::ValueTree& child, ObjectType* object, int index)> onAdded;
    std::function<void (const juce::ValueTree& child, ObjectType* object, int formerIndex)> onRemoved;
    std::function<void (int oldIndex, int newIndex)> onMoved;
    std::function<void()> onChanged;

    //==============================================================================
    /** Retires every object, then follows this node: one object per taken
        child, in the children's order. The same node again rebuilds every
        object; an invalid node leaves the list empty. */
    void setNode (const juce::ValueTree& newNode)
    {
        node.removeListener (this);
        retireAll();
        node = newNode;

        // create may edit the tree, so walk a copy of the children. Nothing
        // else adds entries meanwhile (the list is not listening yet), so each
        // taken child is appended, and the order is checked once at the end.
        juce::Array<juce::ValueTree> children;
        children.ensureStorageAllocated (node.getNumChildren());

        for (const auto& child : node)
            children.add (child);

        {
            const ScopedLock sl (lock);
            entries.reserve ((size_t) children.size());
        }

        for (const auto& child : children)
        {
            if (child.getParent() != node || !takes (child))
                continue;

            auto object = create (child);

            if (child.getParent() == node)
            {
                const ScopedLock sl (lock);
                entries.push_back (Entry{child, std::move (object)});
            }
            else
            {
                retireObject (std::move (object));
            }
        }

        dropEntriesThatLeft();
        putEntriesInChildOrder();
        node.addListener (this);
        notify (onChanged);
    }

    /** Retires every object and stops following the node. */
    void clear()
    {
        node.removeListener (this);
        retireAll();
        node = {};
        notify (onChanged);
    }

    /** Makes a child's object again: for a child whose object could not be
        made when it arrived (create gave null while what the object shows
        was not there yet). The new object takes the child's place, the old
        one is retired, and onChanged follows (unless both are null). Nothing
        for a child the list has no place for; returns the child's object
        afterwards. */
    ObjectType* remake (const juce::ValueTree& child)
    {
        if (indexOf (child) < 0)
            return nullptr;

        auto object = create (child);
        const int place = indexOf (child); // create may have edited the tree

        if (place < 0)
        {
            retireObject (std::move (object));
            return nullptr;
        }

        if (object == nullptr && entries[(size_t) place].object == nullptr)
            return nullptr;

        Pointer old;

        {
            const ScopedLock sl (lock);
            old = std::exchange (entries[(size_t) place].object, std::move (object));
        }

        retireObject (std::move (old));
        notify (onChanged);
        return getObject (place);
    }

    const juce::ValueTree& getNode() const noexcept { return node; }

    //==============================================================================
    int size() const
    {
        const ScopedLock sl (lock);
        return (int) entries.size();
    }

    bool isEmpty() const { return size() == 0; }

    /** Null out of range, or where create returned null. */
    ObjectType* getObject (int index) const
    {
        const ScopedLock sl (lock);
        return juce::isPositiveAndBelow (index, (int) entries.size()) ? entries[(size_t) index].object.get() : nullptr;
    }

    ObjectType* operator[] (int index) const { return getObject (index); }

    /** A reference that keeps the object alive (std::shared_ptr lists only). */
    Pointer getPointer (int index) const
    {
        const ScopedLock sl (lock);
        return juce::isPositiveAndBelow (index, (int) entries.size()) ? entries[(size_t) index].object : Pointer();
    }

    /** The child of an object's place; invalid out of range. */
    juce::ValueTree getChild (int index) const
    {
        return juce::isPositiveAndBelow (index, (int) entries.size()) ? entries[(size_t) index].child
                                                                      : juce::ValueTree();
    }

    /** The place of a child; -1 when the list has none for it. */
    int indexOf (const juce::ValueTree& child) const
    {
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].child == child)
                return (int) i;

        return -1;
    }

    int indexOf (const ObjectType* object) const
    {
        if (object != nullptr)
            for (size_t i = 0; i < entries.size(); ++i)
                if (entries[i].object.get() == object)
                    return (int) i;

        return -1;
    }

    ObjectType* getObjectFor (const juce::ValueTree& child) const { return getObject (indexOf (child)); }

    //==============================================================================
    /** Walks the objects (null ones included) in the children's order. Do not
        edit the node's children during the walk. */
    class Iterator
    {
    public:
        Iterator (const TreeObjectList& l, size_t i) noexcept
            : list (&l)
            , index (i)
        {
        }

        ObjectType* operator*() const noexcept { return list->entries[index].object.get(); }
        Iterator& operator++() noexcept
        {
            ++index;
            return *this;
        }
        bool operator!= (const Iterator& other) const noexcept { return index != other.index; }

    private:
        const TreeObjectList* list;
        size_t index;
    };

    Iterator begin() const noexcept { return {*this, 0}; }
    Iterator end() const noexcept { return {*this, entries.size()}; }

    const LockType& getLock() const noexcept { return lock; }

private:
    using ScopedLock = typename LockType::ScopedLockType;

    struct Entry
    {
        juce::ValueTree child;
        Pointer object;
    };

    template <typename Notice, typename... Args>
    static void notify (const Notice& notice, Args&&... args)
    {
        if (notice)
            notice (std::forward<Args> (args)...);
    }

    // The entries always follow the children's order, so a new child's place
    // is the number of entries whose child comes before it: found at once for
    // a child appended last (the common case), else by halving.
    int placeFor (const juce::ValueTree& child) const
    {
        const int count = node.getNumChildren();

        if (count > 0 && node.getChild (count - 1) == child)
            return (int) entries.size() - (!entries.empty() && entries.back().child == child ? 1 : 0);

        const int childIndex = node.indexOf (child);
        int low = 0, high = (int) entries.size();

        while (low < high)
        {
            const int middle = low + (high - low) / 2;

            if (node.indexOf (entries[(size_t) middle].child) < childIndex)
                low = middle + 1;
            else
                high = middle;
        }

        return low;
    }

    /** The place of a child of the node, found through the children's order. */
    bool hasEntryFor (const juce::ValueTree& child) const
    {
        if (child.getParent() != node)
            return indexOf (child) >= 0;

        const int place = placeFor (child);
        return place < (int) entries.size() && entries[(size_t) place].child == child;
    }

    int insertEntry (const juce::ValueTree& child, Pointer object)
    {
        const int place = placeFor (child);
        const ScopedLock sl (lock);
        entries.insert (entries.begin() + place, Entry{child, std::move (object)});
        return place;
    }

    // create may have removed children made into objects before it.
    void dropEntriesThatLeft()
    {
        std::vector<Pointer> gone;

        {
            const ScopedLock sl (lock);
            auto kept = entries.begin();

            for (auto& entry : entries)
            {
                if (entry.child.getParent() == node)
                    *kept++ = std::move (entry);
                else
                    gone.push_back (std::move (entry.object));
            }

            entries.erase (kept, entries.end());
        }

        for (auto& object : gone)
            retireObject (std::move (object));
    }

    // create may have moved children: one walk tells whether the entries
    // still follow the children's order, and only then are they sorted.
    void putEntriesInChildOrder()
    {
        size_t next = 0;

        for (int i = 0; i < node.getNumChildren() && next < entries.size(); ++i)
            if (node.getChild (i) == entries[next].child)
                ++next;

        if (next == entries.size())
            return;

        const ScopedLock sl (lock);
        std::stable_sort (entries.begin(), entries.end(),
                          [this] (const Entry& a, const Entry& b)
                          { return node.indexOf (a.child) < node.indexOf (b.child); });
    }

    void retireAll()
    {
        std::vector<Entry> old;

        {
            const ScopedLock sl (lock);
            old.swap (entries);
        }

        for (auto& entry : old)
            retireObject (std::move (entry.object));
    }

    void retireObject (Pointer object)
    {
        if (object != nullptr && retire)
            retire (std::move (object));
    }

    //==============================================================================
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override
    {
        // A child already here was taken while create ran for another one.
        if (parent != node || !takes (child) || hasEntryFor (child))
            return;

        auto object = create (child);
        auto* raw = object.get();

        if (child.getParent() != node || hasEntryFor (child))
        {
            retireObject (std::move (object));
            return;
        }

        const int place = insertEntry (child, std::move (object));
        notify (onAdded, child, raw, place);
        notify (onChanged);
    }

    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int) override
    {
        if (parent != node)
            return;

        const int place = indexOf (child);

        if (place < 0)
            return;

        Pointer object;

        {
            const ScopedLock sl (lock);
            object = std::move (entries[(size_t) place].object);
            entries.erase (entries.begin() + place);
        }

        notify (onRemoved, child, object.get(), place);
        retireObject (std::move (object));
        notify (onChanged);
    }

    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override
    {
        if (parent != node)
            return;

        // A sort moves many children at once: put the entries in the new order.
        const auto moved = node.getChild (newIndex);
        const int oldPlace = oldIndex != newIndex ? indexOf (moved) : -1;
        std::vector<int> order;

        for (const auto& entry : entries)
            order.push_back (node.indexOf (entry.child));

        if (std::is_sorted (order.begin(), order.end()))
            return;

        {
            const ScopedLock sl (lock);
            std::stable_sort (entries.begin(), entries.end(),
                              [this] (const Entry& a, const Entry& b)
                              { return node.indexOf (a.child) < node.indexOf (b.child); });
        }

        if (oldPlace >= 0)
            notify (onMoved, oldPlace, indexOf (moved));

        notify (onChanged);
    }

    const Takes takes;
    const Create create;
    const Retire retire;

    juce::ValueTree node;
    std::vector<Entry> entries;
    LockType lock;

    JUCE_DECLARE_NON_COPYABLE (TreeObjectList)
};

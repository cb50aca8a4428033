#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

/** Base of every persistent model object and of every device: binds the
    object to one node of the project tree, makes the node conform to the
    properties and child types the class registered, listens to the node's
    whole subtree and rebuilds the object's run-time state from it.

    Message thread only. Subclasses that serve other threads mirror what
    those threads need into atomics of their own. */
class PropertyOwner : public juce::ValueTree::Listener
{
public:
    explicit PropertyOwner (const juce::Identifier& nodeType);
    ~PropertyOwner() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override {}
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}

    /** Registers a stored property with its default; a second call replaces the default.
        Objects of one node type that register the same defaults in the same
        order share one table of them. */
    void addProperty (const juce::Identifier& name, const juce::var& defaultValue);

    /** Registers a stored property whose default is made only for a node that
        lacks it (a fresh identity), at binding, in the registered order. */
    void addPropertyMadeWhenMissing (const juce::Identifier& name, std::function<juce::var()> makeDefault);

    /** Registers a child type that must exist under the bound node. */
    void addRequiredChild (const juce::Identifier& type);

    /** Binds this object to a node: conforms the node to the registry, calls
        prepareTree, starts listening and calls rebuildFromTree. The node's
        type is not checked. */
    void setTree (const juce::ValueTree& node);

    juce::ValueTree& getTree() noexcept { return tree; }
    const juce::ValueTree& getTree() const noexcept { return tree; }
    const juce::Identifier& getNodeType() const noexcept { return nodeType; }

    /** The bound node's value; void when absent or when nothing is bound. */
    juce::var getProperty (const juce::Identifier& name) const;

    /** Writes the bound node's property without undo; listeners hear of it
        only when it changed, a number read from a file as text counting as
        the same number (TreeValues::set). */
    void setProperty (const juce::Identifier& name, const juce::var& value);

    /** The solo bookkeeping listens to the whole project tree but must not
        hear the defaults that binding adds; it registers itself here (and
        registers nullptr when it goes). Message thread only. */
    static void setListenerExcludedFromDefaults (juce::ValueTree::Listener* listener) noexcept;
    static juce::ValueTree::Listener* getListenerExcludedFromDefaults() noexcept;

protected:
    virtual void rebuildFromTree() = 0;

    /** Adds what a freshly bound node needs before this object listens to it. */
    virtual void prepareTree() {}

private:
    void applyDefaults();
    juce::var makeDefault (const juce::Identifier& name, const juce::var& value) const;
    void addRequiredChildren();
    void makeOwnDefaults();
    const juce::NamedValueSet& getDefaults();

    const juce::Identifier nodeType;
    juce::ValueTree tree;
    // Registration follows the table registered first for this node type
    // while it matches (numDefaultsMatched entries so far) and makes a table
    // of its own from the first difference on.
    std::shared_ptr<const juce::NamedValueSet> sharedDefaults;
    std::shared_ptr<juce::NamedValueSet> ownDefaults;
    int numDefaultsMatched = 0;
    std::vector<std::pair<juce::Identifier, std::function<juce::var()>>> defaultMakers;
    juce::Array<juce::Identifier> requiredChildTypes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PropertyOwner)
};

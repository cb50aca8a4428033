/*
 * Binds a model object to a tree node and shares one table of defaults among objects of a node
 * type. Properties and required children are registered first; setTree then conforms the node,
 * lets the subclass prepare it, and only then listens and rebuilds. The shared tables live in a
 * static map behind a mutex.
 */
#include "core/PropertyOwner.h"

#include "core/TreeValues.h"

#include <map>
#include <mutex>

namespace
{
juce::ValueTree::Listener* listenerExcludedFromDefaults = nullptr;

/** The first complete table of defaults bound for each node type. A show
    holds thousands of objects of a few types, each with the same defaults. */
struct DefaultTables
{
    std::shared_ptr<const juce::NamedValueSet> find (const juce::Identifier& type)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto found = tables.find (type);
        return found != tables.end() ? found->second : nullptr;
    }

    std::shared_ptr<const juce::NamedValueSet> offer (const juce::Identifier& type,
                                                      std::shared_ptr<const juce::NamedValueSet> table)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // An existing entry is kept, so the first table offered for a type wins. Later callers get
        // that one back, which tells getDefaults whether its own was taken.
        return tables.emplace (type, std::move (table)).first->second;
    }

    std::mutex mutex;
    std::map<juce::Identifier, std::shared_ptr<const juce::NamedValueSet>> tables;
};

DefaultTables& defaultTables()
{
    static DefaultTables tables;
    return tables;
}
} // namespace

PropertyOwner::PropertyOwner (const juce::Identifier& type)
    : nodeType (type)
    , sharedDefaults (defaultTables().find (type))
{
}

PropertyOwner::~PropertyOwner() = default;

void PropertyOwner::setListenerExcludedFromDefaults (juce::ValueTree::Listener* listener) noexcept
{
    listenerExcludedFromDefaults = listener;
}

juce::ValueTree::Listener* PropertyOwner::getListenerExcludedFromDefaults() noexcept
{
    return listenerExcludedFromDefaults;
}

void PropertyOwner::addProperty (const juce::Identifier& name, const juce::var& defaultValue)
{
    // With a shared table of A, B, C, registering A and B moves the count to 2. Registering D next
    // copies A and B into an own table and adds D; repeating A does the same, and its new default
    // replaces the copied one.
    if (ownDefaults == nullptr)
    {
        if (sharedDefaults != nullptr && numDefaultsMatched < sharedDefaults->size() &&
            sharedDefaults->getName (numDefaultsMatched) == name &&
            sharedDefaults->getValueAt (numDefaultsMatched).equalsWithSameType (defaultValue))
        {
            ++numDefaultsMatched;
        }
        else
        {
            makeOwnDefaults();
        }
    }

    if (ownDefaults != nullptr)
        ownDefaults->set (name, defaultValue);

    // A plain registration cancels an earlier maker for the name. addPropertyMadeWhenMissing
    // registers the name before it adds its maker, so a name has at most one.
    for (auto maker = defaultMakers.begin(); maker != defaultMakers.end(); ++maker)
        if (maker->first == name)
        {
            defaultMakers.erase (maker);
            break;
        }
}

void PropertyOwner::addPropertyMadeWhenMissing (const juce::Identifier& name, std::function<juce::var()> makeDefault)
{
    // The void default holds the name's place in the table; the maker stays with this object, so
    // the table can still be shared.
    addProperty (name, juce::var());
    defaultMakers.emplace_back (name, std::move (makeDefault));
}

juce::var PropertyOwner::makeDefault (const juce::Identifier& name, const juce::var& value) const
{
    for (const auto& [property, maker] : defaultMakers)
        if (property == name)
            return maker();

    return value;
}

void PropertyOwner::makeOwnDefaults()
{
    ownDefaults = std::make_shared<juce::NamedValueSet>();

    // Without a shared table the count is 0, so the null pointer is not touched.
    for (int i = 0; i < numDefaultsMatched; ++i)
        ownDefaults->set (sharedDefaults->getName (i), sharedDefaults->getValueAt (i));

    sharedDefaults = nullptr;
}

const juce::NamedValueSet& PropertyOwner::getDefaults()
{
    // A table that matched only in part becomes this object's own.
    if (ownDefaults == nullptr && (sharedDefaults == nullptr || numDefaultsMatched < sharedDefaults->size()))
    {
        // An object that registered only A and B of a shared A, B, C must not give its node C.
        makeOwnDefaults();
    }

    // The first table complete at binding serves the objects of its type that follow.
    if (ownDefaults != nullptr)
    {
        auto offered = defaultTables().offer (nodeType, ownDefaults);

        if (offered == ownDefaults)
        {
            // Other objects may now read this table, so the writable pointer is given up. A later
            // addProperty finds the count at the table's end and makes a copy.
            sharedDefaults = std::move (offered);
            numDefaultsMatched = sharedDefaults->size();
            ownDefaults = nullptr;
        }
        else
        {
            return *ownDefaults;
        }
    }

    return *sharedDefaults;
}

void PropertyOwner::addRequiredChild (const juce::Identifier& type)
{
    requiredChildTypes.add (type);
}

void PropertyOwner::setTree (const juce::ValueTree& node)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    // Listening stops first and resumes after prepareTree, so conforming the node does not call
    // this object's own callbacks. An invalid node skips the conforming but still reaches
    // prepareTree and rebuildFromTree.
    tree.removeListener (this);
    tree = node;

    if (tree.isValid())
    {
        applyDefaults();
        addRequiredChildren();
    }

    prepareTree();
    tree.addListener (this);
    rebuildFromTree();
}

void PropertyOwner::applyDefaults()
{
    JUCE_ASSERT_MESSAGE_THREAD;
    const auto& defaults = getDefaults();

    for (const auto& entry : defaults)
        if (!tree.hasProperty (entry.name))
            tree.setPropertyExcludingListener (listenerExcludedFromDefaults, entry.name,
                                               makeDefault (entry.name, entry.value), nullptr);

    // Keys no constructor registered are dropped, so the next save omits them.
    for (int i = 0; i < tree.getNumProperties();)
    {
        const auto name = tree.getPropertyName (i);

        // The index moves on only when a property stays, since a removal shifts the next one into
        // its place.
        if (defaults.contains (name))
            ++i;
        else
            tree.removeProperty (name, nullptr);
    }
}

void PropertyOwner::addRequiredChildren()
{
    for (const auto& type : requiredChildTypes)
        if (!tree.getChildWithName (type).isValid())
            tree.appendChild (juce::ValueTree (type), nullptr);
}

juce::var PropertyOwner::getProperty (const juce::Identifier& name) const
{
    return tree.getProperty (name);
}

void PropertyOwner::setProperty (const juce::Identifier& name, const juce::var& value)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    TreeValues::set (tree, name, value, nullptr);
}

#include "core/PropertyOwner.h"

#include "core/TreeValues.h"

namespace
{
juce::ValueTree::Listener* listenerExcludedFromDefaults = nullptr;
}

PropertyOwner::PropertyOwner (const juce::Identifier& type)
    : nodeType (type)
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
    defaults.set (name, defaultValue);

    for (auto maker = defaultMakers.begin(); maker != defaultMakers.end(); ++maker)
        if (maker->first == name)
        {
            defaultMakers.erase (maker);
            break;
        }
}

void PropertyOwner::addPropertyMadeWhenMissing (const juce::Identifier& name, std::function<juce::var()> makeDefault)
{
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

void PropertyOwner::addRequiredChild (const juce::Identifier& type)
{
    requiredChildTypes.add (type);
}

void PropertyOwner::setTree (const juce::ValueTree& node)
{
    JUCE_ASSERT_MESSAGE_THREAD;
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
    for (const auto& entry : defaults)
        if (!tree.hasProperty (entry.name))
            tree.setPropertyExcludingListener (listenerExcludedFromDefaults, entry.name,
                                               makeDefault (entry.name, entry.value), nullptr);

    // Keys no constructor registered are dropped, so the next save omits them.
    for (int i = 0; i < tree.getNumProperties();)
    {
        const auto name = tree.getPropertyName (i);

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

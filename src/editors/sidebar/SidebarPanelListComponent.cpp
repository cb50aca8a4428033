/*
 * Builds the sidebar's panels, stacks them from top to bottom and saves their order and heights.
 * The constructor first makes a panel for each definition and parks it in madePanels with its
 * layout node; once the node list is bound, panels takes them over in the order of the layout. A
 * resized panel makes the list recompute its own height, which lays the stack out again. During a
 * drag the layout nodes are moved at once, so the drop itself only ends the drag.
 */
#include "editors/sidebar/SidebarPanelListComponent.h"

#include "core/SettingsInterface.h"
#include "editors/devices/DeviceInputSelectorComponent.h"
#include "editors/devices/DeviceManagerComponent.h"
#include "editors/sidebar/SceneListComponent.h"
#include "editors/sidebar/SidebarIds.h"
#include "editors/sidebar/TooltipDisplayComponent.h"

#include <algorithm>

namespace
{
constexpr int gap = 2;
// Only this strip across the middle of a panel reacts to a dragged panel.
constexpr int dropBandHeight = 40;

/** The content of a panel whose view the program does not have. */
class EmptyPanelContent : public SidebarPanelComponentChild
{
public:
    explicit EmptyPanelContent (juce::String panelTitle)
        : title (std::move (panelTitle))
    {
    }
    juce::String getTitle() override { return title; }

private:
    const juce::String title;
};

struct PanelDefinition
{
    juce::String name, title;
    int defaultHeight;
    bool withAddButton;
};

// The order here is the order of a new layout, because addPanel appends the nodes that a layout
// lacks.
const std::vector<PanelDefinition>& panelDefinitions()
{
    static const std::vector<PanelDefinition> definitions{
        {SidebarIds::devicesPanel, "Devices", 240, true},
        {SidebarIds::scenesPanel, "Scenes", 140, true},
        {SidebarIds::deviceInputsPanel, "Device Inputs", 160, false},
        {SidebarIds::infoPanel, "Info", 100, false},
    };
    return definitions;
}
} // namespace

const juce::StringArray& SidebarPanelListComponent::getKnownPanelNames()
{
    // Taken from the definitions, so removeUnknownPanels keeps exactly the names that the
    // constructor builds panels for.
    static const juce::StringArray names = []
    {
        juce::StringArray all;

        for (const auto& definition : panelDefinitions())
            all.add (definition.name);

        return all;
    }();
    return names;
}

SidebarPanelListComponent::SidebarPanelListComponent (ContentFactory createContent)
    : PropertyOwner (SidebarIds::SIDEBARPANELLIST)
    , panels ([this] (const juce::ValueTree& child) { return findMadePanel (child) != madePanels.end(); },
              [this] (const juce::ValueTree& child)
              {
                  // Hands over a finished panel instead of making one. The entry must exist, which
                  // the condition above checks, and the panel is moved out before the entry is
                  // erased, or it would be destroyed with it.
                  const auto made = findMadePanel (child);
                  auto panel = std::move (made->second);
                  madePanels.erase (made);
                  return panel;
              })
{
    setSize (SidebarPanelComponent::width, getHeight());

    juce::ValueTree saved;

    // Without settings the layout starts empty and addPanel fills it with the defaults.
    if (auto* settings = SettingsInterface::getInstance())
        saved = settings->getTreeValue (SettingsIds::SidebarState);

    // A node of another type would let a damaged setting pass as the layout.
    auto layout = saved.hasType (SidebarIds::SIDEBARPANELLIST) ? saved : juce::ValueTree (SidebarIds::SIDEBARPANELLIST);

    for (const auto& definition : panelDefinitions())
    {
        SidebarPanelComponentChild* content = nullptr;

        if (definition.name == SidebarIds::devicesPanel)
            content = new DeviceManagerComponent();
        else if (definition.name == SidebarIds::deviceInputsPanel)
            content = new DeviceInputSelectorComponent();
        else if (definition.name == SidebarIds::scenesPanel)
            content = new SceneListComponent();
        else if (definition.name == SidebarIds::infoPanel)
            content = new TooltipDisplayComponent();
        else if (createContent)
            content = createContent (definition.name);

        if (content == nullptr)
            content = new EmptyPanelContent (definition.title);

        addPanel (layout, content, definition.name, definition.defaultHeight, definition.withAddButton);
    }

    removeUnknownPanels (layout);
    setTree (layout);
    panels.setNode (getTree());
    // Each parked panel must have been claimed by its node by now.
    jassert (madePanels.empty());
    resized();
    panels.onChanged = [this] { resized(); };
    // Gives the default panels room for their full height: 240 + 140 + 160 + 100 and four gaps of
    // 2 make 648. updateHeight then fits the list to the real total.
    setBounds (getX(), getY(), SidebarPanelComponent::width, 1000);
    updateHeight();
}

SidebarPanelListComponent::~SidebarPanelListComponent()
{
    // Saved first, while the tree and the panels are still complete.
    saveLayout();

    for (auto* panel : panels)
        panel->removeComponentListener (this);

    // Cleared before the panels go, so that emptying the list cannot call resized on a half
    // destroyed component.
    panels.onChanged = nullptr;
    panels.clear();
}

void SidebarPanelListComponent::saveLayout()
{
    if (auto* settings = SettingsInterface::getInstance())
        settings->setTreeValue (SettingsIds::SidebarState, getTree());
}

SidebarPanelComponent* SidebarPanelListComponent::findPanel (const juce::String& name) const
{
    for (auto* panel : panels)
        if (panel->getProperty (SidebarIds::Name).toString() == name)
            return panel;

    return nullptr;
}

void SidebarPanelListComponent::addPanel (juce::ValueTree& tree, SidebarPanelComponentChild* content,
                                          const juce::String& name, int defaultHeight, bool withAddButton)
{
    // A node found in the saved layout keeps its place and its stored height; defaultHeight is for
    // a node without one.
    auto node = tree.getChildWithProperty (SidebarIds::Name, name);

    if (!node.isValid())
    {
        node = juce::ValueTree (SidebarIds::SIDEBARPANEL);
        tree.appendChild (node, nullptr);
    }

    auto panel = std::make_unique<SidebarPanelComponent> (node, name, content, defaultHeight, withAddButton);
    panel->addComponentListener (this);
    addAndMakeVisible (*panel);
    madePanels.emplace_back (node, std::move (panel));
    updateHeight();
}

// While the constructor runs, panels may still sit in madePanels. Including them lets resized and
// updateHeight work before the layout is bound.
juce::Array<SidebarPanelComponent*> SidebarPanelListComponent::getPanelsInOrder() const
{
    juce::Array<SidebarPanelComponent*> all;

    for (auto* panel : panels)
        all.add (panel);

    for (const auto& made : madePanels)
        all.add (made.second.get());

    return all;
}

SidebarPanelListComponent::MadePanels::iterator SidebarPanelListComponent::findMadePanel (const juce::ValueTree& node)
{
    // ValueTree's == asks whether both refer to the same node, not whether their contents are
    // equal.
    return std::find_if (madePanels.begin(), madePanels.end(), [&] (const auto& made) { return made.first == node; });
}

void SidebarPanelListComponent::removeUnknownPanels (juce::ValueTree& tree)
{
    // Collected first and removed afterwards, because removing children while iterating over them
    // would disturb the loop.
    juce::Array<juce::ValueTree> unknown;

    for (const auto& child : tree)
        if (!getKnownPanelNames().contains (child[SidebarIds::Name].toString()))
            unknown.add (child);

    for (const auto& child : unknown)
        tree.removeChild (child, nullptr);
}

void SidebarPanelListComponent::rebuildFromTree()
{
    // The panel list follows the layout's order itself.
    resized();
}

void SidebarPanelListComponent::resized()
{
    int y = 0;
    int remaining = getHeight();

    for (auto* panel : getPanelsInOrder())
    {
        // Panels take their height until the room runs out. In a list 300 high, a panel of 240 and
        // its gap leave 58, so a second panel of 140 gets 58 and the next ones 0.
        const auto height = juce::jmin (remaining, panel->getHeight());
        const auto spacing = juce::jmin (remaining - height, gap);

        // The dragged panel is hidden, but its height is still added below, which leaves an open
        // space at the place it would take.
        if (panel == draggedPanel)
            panel->setVisible (false);
        else
            panel->setBounds (0, y, getWidth(), height);

        y += height + spacing;
        remaining -= height + spacing;
    }
}

void SidebarPanelListComponent::updateHeight()
{
    int total = 0;

    for (auto* panel : getPanelsInOrder())
        total += panel->getHeight() + gap;

    // Setting an unchanged size does nothing, which ends the round of panel resize, updateHeight
    // and resized.
    setSize (getWidth(), total);
}

void SidebarPanelListComponent::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // Plain moves come from the layout in resized and do not change the total.
    if (wasResized)
        updateHeight();
}

void SidebarPanelListComponent::dragOperationStarted (const SourceDetails& details)
{
    // Null for a drag that does not start from a panel, such as a scene row; itemDragMove then
    // ignores it.
    draggedPanel = dynamic_cast<SidebarPanelComponent*> (details.sourceComponent.get());
    resized();
}

void SidebarPanelListComponent::itemDragMove (const SourceDetails& details)
{
    const auto position = details.localPosition;

    if (draggedPanel == nullptr || !getLocalBounds().contains (position))
        return;

    for (auto* panel : panels)
    {
        const auto bounds = panel->getBounds();
        // For a panel at y 242 with a height of 140 the strip runs from 292 up to, but not
        // including, 332.
        const auto bandTop = bounds.getY() + (bounds.getHeight() - dropBandHeight) / 2;

        if (position.x >= bounds.getX() && position.x < bounds.getRight() && position.y >= bandTop &&
            position.y < bandTop + dropBandHeight)
        {
            panelUnderDrag = panel;
            auto& tree = getTree();
            const auto from = tree.indexOf (draggedPanel->getTree());
            const auto to = tree.indexOf (panel->getTree());

            // Reorders the saved layout itself; the panels follow its order.
            if (from >= 0 && to >= 0)
                tree.moveChild (from, to, nullptr);

            // Leaves at once, since the move may have changed the order of the list this loop runs
            // over.
            return;
        }
    }
}

// Reached from both a drop and the end of the drag, so it may run twice for one drag; the second
// run finds nothing left to reset.
void SidebarPanelListComponent::endPanelDrag()
{
    for (auto* panel : panels)
        panel->setVisible (true);

    // Cleared before resized, which would otherwise hide the panel again and leave its bounds
    // unset.
    draggedPanel = nullptr;
    panelUnderDrag = nullptr;
    resized();
}

void SidebarPanelListComponent::itemDropped (const SourceDetails&)
{
    endPanelDrag();
}

void SidebarPanelListComponent::dragOperationEnded (const SourceDetails&)
{
    endPanelDrag();
}

#pragma once

#include "core/PropertyOwner.h"
#include "core/TreeObjectList.h"
#include "editors/sidebar/SidebarPanelComponent.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

/** The sidebar's column of panels: builds the four panels, keeps their order
    and heights in a "SIDEBARPANELLIST" tree read from the settings key
    "SidebarState" at construction and written back whenever it changes (so a
    program that is killed keeps it) and at destruction, reorders
    panels when a header is dragged over another panel, and grows and shrinks
    with its panels. Message thread only. */
class SidebarPanelListComponent : public juce::Component,
                                  public juce::ComponentListener,
                                  public juce::DragAndDropContainer,
                                  public juce::DragAndDropTarget,
                                  public PropertyOwner
{
public:
    /** Makes the content of the "Devices" and "Device Inputs" panels, whose
        views belong to the device framework, by saved name. Null (or no
        factory) gives an empty panel under the panel's title. */
    using ContentFactory = std::function<SidebarPanelComponentChild*(const juce::String& name)>;

    explicit SidebarPanelListComponent (ContentFactory createContent = {});
    ~SidebarPanelListComponent() override;

    /** The saved names of the panels, in the order they are created. */
    static const juce::StringArray& getKnownPanelNames();

    int getNumPanels() const { return panels.size(); }
    SidebarPanelComponent* getPanel (int index) const { return panels[index]; }
    /** The panel showing the named content, or null. */
    SidebarPanelComponent* findPanel (const juce::String& name) const;

    void resized() override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDragMove (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    void dragOperationStarted (const SourceDetails&) override;
    void dragOperationEnded (const SourceDetails&) override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { saveLayout(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { saveLayout(); }

protected:
    void rebuildFromTree() override;

private:
    void addPanel (juce::ValueTree& layout, SidebarPanelComponentChild* content, const juce::String& name,
                   int defaultHeight, bool withAddButton);
    using MadePanels = std::vector<std::pair<juce::ValueTree, std::unique_ptr<SidebarPanelComponent>>>;
    MadePanels::iterator findMadePanel (const juce::ValueTree& node);
    /** The panels in the layout's order, then those the list has not taken yet. */
    juce::Array<SidebarPanelComponent*> getPanelsInOrder() const;
    void removeUnknownPanels (juce::ValueTree& layout);
    void updateHeight();
    void endPanelDrag();
    void saveLayout();

    /** The panels as made, in the order of their definitions, until the list takes them. */
    MadePanels madePanels;
    SidebarPanelComponent* draggedPanel = nullptr;
    SidebarPanelComponent* panelUnderDrag = nullptr;
    /** The panels in the order of the layout's children. */
    TreeObjectList<SidebarPanelComponent> panels;

    JUCE_DECLARE_NON_COPYABLE (SidebarPanelListComponent)
};

#pragma once

#include "editors/sidebar/SidebarPanelComponentChild.h"

#include <functional>
#include <memory>

/** The "Scenes" panel: one row per scene of the current arrangement, the
    current scene selected and drawn orange, icons for the start-up,
    "Always Active" and "Exclusive" scenes. Clicking a row switches to its
    scene; the panel also adds, renames (double click), reorders (drag),
    copies, cuts, duplicates, deletes (menu, Delete key) and flags scenes.
    None of these edits is undoable. Holds only the arrangement node; the
    list follows "CurrentScene" however it changes (the panel, a scene-switch
    output, remote control). Message thread only. */
class SceneListComponent : public SidebarPanelComponentChild,
                           public juce::ListBoxModel,
                           private juce::ValueTree::Listener,
                           public juce::DragAndDropTarget,
                           private juce::MessageListener
{
public:
    /** Menu results of the row menu. */
    enum MenuItem
    {
        copyItem = 1,
        cutItem,
        duplicateItem,
        deleteItem,
        alwaysActiveItem,
        exclusiveItem,
        startupSceneItem,
        sendInitialisersItem,
        saveAsPresetItem
    };

    SceneListComponent();
    ~SceneListComponent() override;

    // The content of the "Create Preset" window for a scene is the host's
    // (EngineHost::getPresetBuilderMaker); without it "Save As Preset" is greyed out.

    juce::ListBox& getListBox() noexcept { return listBox; }
    const juce::ValueTree& getArrangement() const noexcept { return arrangement; }
    /** The open "Create Preset" window, or null. */
    juce::DialogWindow* getPresetDialog() const noexcept { return presetDialog.getComponent(); }

    // SidebarPanelComponentChild
    void addButtonClicked() override;
    void setCurrentArrangement (juce::ValueTree& arrangementNode) override;
    juce::String getTitle() override { return "Scenes"; }

    void resized() override;

    // juce::ListBoxModel
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void deleteKeyPressed (int lastRowSelected) override;
    void returnKeyPressed (int) override {}
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rowsToDescribe) override;
    juce::String getTooltipForRow (int row) override;

    // juce::DragAndDropTarget
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    /** Carries out a row menu's choice on the scene of the row. */
    void performMenuItem (int row, int menuItem);

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;
    void handleMessage (const juce::Message&) override;

    void selectCurrentScene (bool scrollIntoView);
    void showRowMenu (int row);
    void showRenameWindow (int row);
    void showPresetDialog (const juce::ValueTree& scene);
    int dropRowAt (juce::Point<int> position);
    void toggleFlag (juce::ValueTree scene, const juce::Identifier& flag, const juce::Identifier& otherFlag);

    // The arrangement comes first: the list box may ask for rows as it is made.
    juce::ValueTree arrangement;
    juce::ListBox listBox{{}, this};
    bool dragOver = false;
    int dropRow = -1;
    juce::Component::SafePointer<juce::DialogWindow> presetDialog;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SceneListComponent)
    JUCE_DECLARE_NON_COPYABLE (SceneListComponent)
};

#pragma once

#include "core/EngineHost.h"
#include "editors/toolbars/ArrangementToolbarComponent.h"
#include "editors/toolbars/ToolbarViews.h"
#include "ui/ZarvinTextButton.h"

/** Opens the maker's account page when a newer version is known. */
class NewVersionButton : public juce::TextButton
{
public:
    explicit NewVersionButton (juce::URL accountPage = {});

    void setAccountPage (juce::URL page) { accountPage = std::move (page); }
    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;
    void clicked() override;

private:
    juce::URL accountPage;
};

/** The bar across the top of the main window: the arrangement toolbar,
    "Presets", the editable name of the current scene, the add buttons
    (mapping input, output, connected pair, instrument), scene notes, and the
    clear-solos, Perform Mode and global-mute state buttons, which follow the
    project tree only: a click changes the tree and the tree's notice sets the
    button. Buttons that open a view of another part of the program are
    disabled while that view's maker is not installed. The add-mapping buttons are named undo transactions; the rest
    changes the tree without undo. Message thread only. */
class ToolbarComponent : public juce::Component,
                         private juce::ValueTree::Listener,
                         public juce::Button::Listener,
                         private juce::Value::Listener,
                         private EngineHost::Listener
{
public:
    explicit ToolbarComponent (juce::ValueTree rootNode);
    ~ToolbarComponent() override;

    /** Shows the new-version button while the value is true (it starts hidden). */
    void followNewVersionAvailable (const juce::Value& newVersionAvailable);

    void refreshFromProject();
    /** The scene notes window's close button. */
    void closeSceneNotes();

    ArrangementToolbarComponent& getArrangementToolbar() noexcept { return arrangementToolbar; }
    IconButton& getClearSolosButton() noexcept { return clearSolosButton; }
    IconButton& getGlobalMuteButton() noexcept { return globalMuteButton; }
    IconButton& getPerformModeButton() noexcept { return performModeButton; }
    IconButton& getAddMappingInputButton() noexcept { return addMappingInputButton; }
    IconButton& getAddMappingOutputButton() noexcept { return addMappingOutputButton; }
    IconButton& getAddConnectedMappingButton() noexcept { return addConnectedMappingButton; }
    IconButton& getAddInstrumentButton() noexcept { return addInstrumentButton; }
    IconButton& getSceneNotesButton() noexcept { return sceneNotesButton; }
    juce::Label& getSceneNameLabel() noexcept { return sceneNameLabel; }
    ZarvinTextButton& getPresetsButton() noexcept { return presetsButton; }
    ZarvinTextButton& getFeedbackButton() noexcept { return feedbackButton; }
    NewVersionButton& getNewVersionButton() noexcept { return newVersionButton; }
    juce::DocumentWindow* getSceneNotesWindow() const noexcept { return sceneNotesWindow.get(); }

    void paint (juce::Graphics&) override {}
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;
    void valueChanged (juce::Value&) override;
    void engineHostChanged() override;

    void bindArrangement();
    void bindSceneName();
    void updateSceneNotesButton();
    void updateGlobalMuteButton();
    void updateClearSolosButton();
    void updateSceneNotesWindow();
    void addToScene (const juce::String& transaction, const std::function<void (juce::ValueTree)>& add);
    void showDialog (juce::Component::SafePointer<juce::DialogWindow>& slot, const juce::String& title,
                     const ToolbarViews::Maker& maker);
    void showSceneNotes();
    void showInstrumentSelector();

    juce::ValueTree root;
    juce::ValueTree arrangement;
    ArrangementToolbarComponent arrangementToolbar;
    IconButton clearSolosButton, globalMuteButton, performModeButton, addMappingInputButton, addMappingOutputButton,
        addConnectedMappingButton, addInstrumentButton, sceneNotesButton;
    juce::Label sceneNameLabel;
    ZarvinTextButton feedbackButton, presetsButton;
    NewVersionButton newVersionButton;
    juce::Component::SafePointer<juce::DialogWindow> presetsDialog, feedbackDialog;
    juce::Value emptyText{juce::var (juce::String())};
    juce::Value newVersionAvailable;
    std::unique_ptr<juce::DocumentWindow> sceneNotesWindow;
    SceneNotesView* sceneNotes = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ToolbarComponent)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The scene notes editor the toolbar opens: it shows the notes of the
    current scene and is told when the current scene or arrangement changes. */
class SceneNotesView : public juce::Component
{
public:
    virtual void updateScene() = 0;
};

/** The views the toolbars open whose classes belong to other parts of the
    program (presets, feedback, instruments, scene notes, associated files).
    The program's host answers them (EngineHost::getToolbarViews); a button
    whose maker is missing stays disabled, and the toolbars ask again when a
    host is installed or removed (EngineHost::Listener). Message thread only. */
struct ToolbarViews
{
    using Maker = std::function<std::unique_ptr<juce::Component>()>;

    Maker presetBrowser;
    Maker userFeedback;
    /** The instrument chooser shown in a call-out box by the add-instrument button. */
    Maker instrumentSelector;
    std::function<std::unique_ptr<SceneNotesView>()> sceneNotes;
    /** The associated files of an arrangement node. */
    std::function<std::unique_ptr<juce::Component> (const juce::ValueTree& arrangement)> associatedFiles;

    /** The installed host's views; none when it has none. */
    static const ToolbarViews& get();
    /** Enables a button exactly while its maker is installed; a disabled one is drawn faded. */
    static void enableWhileInstalled (juce::Button&, bool installed);
};

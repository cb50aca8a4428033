#pragma once

#include "core/PropertyOwner.h"
#include "core/TreeObjectList.h"
#include "model/Scene.h"

#include <atomic>
#include <memory>

/** The current arrangement: bound to one "ARRANGEMENT" node, it owns one Scene
    per "SCENE" child, keeps the current scene active and the others inactive,
    keeps "SceneToSwitchTo" targets and "CurrentScene" on the same scenes when
    scenes move or go, hands the solo count to the "DeviceManager" thread and
    keeps the list of associated files. The one object lives in
    ArrangementManager and is re-bound when another arrangement becomes current.

    Threads: switchToScene from any thread (it only posts); getCurrentActivity
    and getCurrentSceneIndex from any thread; everything else on the message thread. */
class Arrangement : public PropertyOwner
{
public:
    Arrangement();
    ~Arrangement() override;

    //==============================================================================
    // Scenes; all writes without undo.

    /** Appends a scene (titled when the title is not empty), sets "NumScenes"
        and makes it current when it is the only one. Returns its node. */
    juce::ValueTree addScene (const juce::String& title);
    void removeScene (int index);
    void moveScene (int from, int to);
    void duplicateScene (const juce::ValueTree& sceneNode, bool prefixTitle, bool switchToCopy);
    void sendInitialisers (int index);
    void clearAllSolos();

    /** Any thread: posts the switch; the message thread then sets "CurrentScene"
        when the index names a scene of the arrangement bound by then. */
    void switchToScene (int index);

    int getNumScenes() const { return scenes.size(); }
    /** Null when out of range. Message thread. */
    Scene* getScene (int index) const { return scenes[index]; }
    Scene* getCurrentScene() const { return scenes[currentSceneIndex.load()]; }
    int getCurrentSceneIndex() const noexcept { return currentSceneIndex.load(); }

    /** Any thread: the current scene's activity, null when there is none. Safe
        while the message thread rebuilds the scenes. */
    std::shared_ptr<const Scene::Activity> getCurrentActivity() const noexcept { return currentScene->get(); }

    /** The "SCENE" node at "CurrentScene" of the arrangement bound in the manager; invalid when none. */
    static juce::ValueTree getCurrentSceneTree();
    /** Adds an untitled scene to the manager's arrangement when the node is invalid or has no children. */
    static void addSceneIfEmpty (const juce::ValueTree& arrangementNode);

    //==============================================================================
    // Start-up scene

    /** Clears the scene's flag, or moves the flag of the arrangement to it. */
    static void toggleStartUpScene (juce::ValueTree sceneNode);
    /** The last flagged scene; -1 when none. */
    int getStartUpSceneIndex() const;
    /** "CurrentScene" := the first flagged scene; nothing when none. */
    static void selectStartUpScene (juce::ValueTree arrangementNode);

    //==============================================================================
    // Associated files ("AssociatedProjectFileList", paths joined by ";")

    juce::StringArray getAssociatedFiles() const;
    void addAssociatedFile (const juce::String& path);
    void removeAssociatedFile (const juce::String& path);
    void replaceAssociatedFile (const juce::String& oldPath, const juce::String& newPath);
    /** Opens every listed document that exists with its default program;
        others, and programs and launchers, are skipped (AssociatedFiles::open). */
    void openAssociatedFiles() const;

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;

protected:
    void rebuildFromTree() override;

private:
    void postSoloCount (int count);
    void activateCurrentScene();
    void publishCurrentScene();
    /** Calls fn (node) on every "SCENESWITCHOUTPUT" of every scene. */
    template <typename Fn>
    void forEachSceneSwitch (Fn fn);

    std::atomic<int> currentSceneIndex{-1};
    const std::shared_ptr<Scene::Activity::CurrentScene> currentScene;
    TreeObjectList<Scene> scenes;
    // Made once on the message thread; other threads only copy it into posted jobs.
    juce::WeakReference<Arrangement> selfReference;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Arrangement)
    JUCE_DECLARE_NON_COPYABLE (Arrangement)
};

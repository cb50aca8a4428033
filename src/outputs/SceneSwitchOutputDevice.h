#pragma once

#include "outputs/OutputDevice.h"

/** The output of a "SCENESWITCHOUTPUT" node: every value that reaches it
    makes scene "SceneToSwitchTo" (counted from 1) of the current arrangement
    current, through Arrangement::switchToScene.
    Threads: sendValue on the "DeviceManager" thread (it only posts to the
    message thread); everything else on the message thread. */
class SceneSwitchOutputDevice : public OutputDevice
{
public:
    explicit SceneSwitchOutputDevice (const juce::ValueTree& node);

    void sendValue (float value) override;

    /** The "Title" of the scene the node names in the current arrangement; empty when there is none. */
    static juce::String getTargetSceneTitle (const juce::ValueTree& sceneSwitchNode);

    /** Message thread: asks the arrangement manager's current arrangement to
        switch to the scene at the index (posted and checked there); nothing
        without an arrangement manager. */
    static void switchToScene (int sceneIndex);

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;

protected:
    void rebuildFromTree() override;

private:
    std::atomic<int> sceneToSwitchTo{1};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SceneSwitchOutputDevice)
};

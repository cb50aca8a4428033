#pragma once

#include "motion/PostureClassifier.h"
#include "ui/Labels.h"
#include "ui/RepeatedTask.h"

#include <memory>

/** One posture of a device in the posture panel: its name (the device's posture-name property,
    editable in place), its number of examples, orange while it is the posture being recognised.
    A click records an example of the posture from the device's current frame; a right click offers
    removing its examples and renaming it, Shift + click renames it.

    Holds the classifier weakly: once the device is gone, clicks do nothing. Message thread only.
*/
class PostureButtonComponent : public juce::Component, public juce::SettableTooltipClient
{
public:
    PostureButtonComponent (int postureIndex, std::weak_ptr<PostureClassifier> classifier);

    /** Recounts the examples and updates the labels. */
    void refresh();
    /** Lights the button while its posture is recognised. */
    void setCurrent (bool current);

    int getPostureIndex() const noexcept { return postureIndex; }
    bool isCurrent() const noexcept { return current; }
    bool hasAnyExamples() const noexcept { return hasExamples; }
    juce::Label& getNameLabel() noexcept { return nameLabel; }
    juce::Label& getCountLabel() noexcept { return countLabel; }

    /** The right-click menu: 1 removes the posture's examples, 2 renames it. */
    static juce::PopupMenu makeMenu();
    void menuItemChosen (int itemId);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    bool mouseOver = false;
    bool mouseIsDown = false;
    bool hasExamples = false;
    bool current = false;
    const int postureIndex;
    std::weak_ptr<PostureClassifier> postureClassifier;
    LightLabel nameLabel;
    LightLabel countLabel;
    RepeatedTask repeatedTask;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PostureButtonComponent)
};

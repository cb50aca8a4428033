/*
 * Holds two small editors that copy a value from a bound ValueTree node into a combo box and write
 * the user's pick back. Until setOutputTree has supplied a valid node, a pick writes nothing. The
 * scene editor's own selection while binding reaches the same handler as a user's pick, so that
 * handler compares with the stored value before it writes; the action editor binds without a
 * notification.
 */
#include "editors/outputs/SceneSwitchOutputComponent.h"

#include "core/HelpText.h"
#include "core/ModelIds.h"
#include "outputs/OutputIds.h"

SceneSwitchOutputComponent::SceneSwitchOutputComponent()
{
    sceneLabel.setText ("Scene", juce::dontSendNotification);
    sceneLabel.setTooltip (HelpText::getText (119));
    sceneBox.setTooltip (HelpText::getText (119));
    addAndMakeVisible (sceneLabel);
    addAndMakeVisible (sceneBox);
    sceneBox.addListener (this);
}

SceneSwitchOutputComponent::~SceneSwitchOutputComponent()
{
    sceneBox.removeListener (this);
}

void SceneSwitchOutputComponent::setOutputTree (const juce::ValueTree& node)
{
    outputTree = node;
    // The list has to be rebuilt before the selection, because the item ids belong to the
    // arrangement around the new node.
    updateSceneList();

    const int position = (int) outputTree[OutputIds::SceneToSwitchTo] - 1;
    // A stored 3 gives position 2 and selects the third scene. A missing value reads as 0, and
    // like a number past the last scene it gives id 0, which selects nothing.
    const int id = position >= 0 && position < sceneBox.getNumItems() ? sceneBox.getItemId (position) : 0;
    sceneBox.setSelectedId (id, juce::sendNotificationAsync);
    resized();
}

void SceneSwitchOutputComponent::updateSceneList()
{
    sceneBox.clear (juce::dontSendNotification);
    // This local handle climbs the parents while outputTree stays put. Without an enclosing
    // arrangement it ends up invalid, has no children and leaves the box empty.
    auto arrangement = outputTree;

    while (arrangement.isValid() && !arrangement.hasType (ModelIds::ARRANGEMENT))
        arrangement = arrangement.getParent();

    for (int i = 0; i < arrangement.getNumChildren(); ++i)
        sceneBox.addItem (arrangement.getChild (i)[ModelIds::Title].toString(), i + 1);
}

void SceneSwitchOutputComponent::comboBoxChanged (juce::ComboBox*)
{
    // The selection made while binding shows the stored value; only a change writes.
    const int scene = juce::jmax (1, sceneBox.getSelectedItemIndex() + 1);

    // The index test is needed because jmax above turns "nothing selected" (-1) into scene 1,
    // which must not overwrite the stored number.
    if (outputTree.isValid() && (int) outputTree[OutputIds::SceneToSwitchTo] != scene &&
        sceneBox.getSelectedItemIndex() >= 0)
        outputTree.setProperty (OutputIds::SceneToSwitchTo, scene, nullptr);
}

void SceneSwitchOutputComponent::resized()
{
    sceneLabel.setBounds (0, 10, 100, 20);
    sceneBox.setBounds (110, 10, 150, 20);
}

//==============================================================================
SystemControlOutputComponent::SystemControlOutputComponent()
{
    actionLabel.setText ("Action", juce::dontSendNotification);
    actionLabel.setTooltip (HelpText::getText (120));
    actionBox.addItem ("Keynote: Next Slide", 1);
    actionBox.addItem ("Keynote: Previous Slide", 2);
    actionBox.setTooltip (HelpText::getText (120));
    actionBox.onChange = [this]
    {
        if (!outputTree.isValid())
            return;

        // The node stores the action's name rather than the item id, so the ids matter just within
        // this component and must match those in setOutputTree.
        const auto id = actionBox.getSelectedId();
        const auto action = id == 1   ? OutputIds::KeynoteNextSlide.toString()
                            : id == 2 ? OutputIds::KeynotePreviousSlide.toString()
                                      : juce::String();

        if (outputTree[OutputIds::Action].toString() != action)
            outputTree.setProperty (OutputIds::Action, action, nullptr);
    };
    addAndMakeVisible (actionLabel);
    addAndMakeVisible (actionBox);
}

void SystemControlOutputComponent::setOutputTree (const juce::ValueTree& node)
{
    outputTree = node;
    const auto action = outputTree[OutputIds::Action].toString();

    if (action == OutputIds::KeynoteNextSlide.toString())
        actionBox.setSelectedId (1, juce::dontSendNotification);
    else if (action == OutputIds::KeynotePreviousSlide.toString())
        actionBox.setSelectedId (2, juce::dontSendNotification);

    resized();
}

void SystemControlOutputComponent::resized()
{
    // At width 200 the label takes 100, the box starts at 110 and gets 90. At width 60 the label
    // takes all 60 and the box shrinks to 0 instead of going negative.
    const int w = juce::jmin (getWidth(), 100);
    const int x = w + juce::jmin (getWidth() - w, 10);
    actionLabel.setBounds (0, 10, w, 20);
    actionBox.setBounds (x, 10, juce::jmax (0, juce::jmin (getWidth() - x, 150)), 20);
}

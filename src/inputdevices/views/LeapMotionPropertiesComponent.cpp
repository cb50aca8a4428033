/*
 * Builds the tracker's inspector page and hands the device's live inputs to its panels. Movement
 * inputs are matched by id and go to the hand-position, orientation or flex panel; drum hits are
 * posted to the drum-hit panel as messages. Name, mute and hand choice take another way: they are
 * bound to properties of the device's tree, so edits go straight into it. The panels are made
 * before listening starts and listening stops before they are destroyed.
 */
#include "inputdevices/views/LeapMotionPropertiesComponent.h"

#include "core/HelpText.h"
#include "devices/DeviceIds.h"
#include "inputdevices/LeapMotion.h"
#include "inputdevices/LeapMotionIds.h"
#include "inputdevices/views/HandPositionPanel.h"
#include "inputdevices/views/LeapMotionFlexPanel.h"
#include "motion/views/PosturePanelComponent.h"
#include "ui/DrumHitPanelComponent.h"
#include "ui/Icons.h"
#include "ui/OrientationPanelComponent.h"
#include "ui/ZarvinLookAndFeel.h"

namespace
{
// The position in this table is the bar number passed to the flex panel, so "Middle1" is bar 5.
// The order must keep each finger's joints together to match the panel's wide gaps after bars 1,
// 4, 7 and 10.
const juce::Identifier flexInputs[LeapMotion::numFlexInputs] = {"Thumb1",  "Thumb2",  "Index1",  "Index2", "Index3",
                                                                "Middle1", "Middle2", "Middle3", "Ring1",  "Ring2",
                                                                "Ring3",   "Little1", "Little2", "Little3"};
} // namespace

LeapMotionInspectorComponent::LeapMotionInspectorComponent (LeapMotion& device)
    : DeviceInputMessageThreadReceiver (device)
    , deviceNode (device.getTree())
{
    flexPanel = addPanel<LeapMotionFlexPanel> (device.getDeviceUniqueId(), deviceNode);
    orientationPanel = addOrientationPanel (false);
    handPositionPanel = addPanel<HandPositionPanel>();
    drumHitPanel = addPanel<DrumHitPanelComponent> (false, false, true, true);
    posturePanel =
        addPanel<PosturePanelComponent> (PosturePanelComponent::classifierOf (device, device.getPostureClassifier()),
                                         LeapMotion::numPostures, "Posture");

    // These values read and write the tree's properties directly. The null undo manager means that
    // edits made through them create no undo step.
    nameValue = deviceNode.getPropertyAsValue (DeviceIds::UserDeviceName, nullptr);
    setNameValue (nameValue, "Device Name");
    setIcon (device.getIconPath());
    muteValue = deviceNode.getPropertyAsValue (DeviceIds::Mute, nullptr);
    showMuteButton (muteValue);

    handLabel.setText ("Hand", juce::dontSendNotification);
    handLabel.setJustificationType (juce::Justification::centredRight);
    handLabel.setColour (juce::Label::textColourId, findColour (ZarvinLookAndFeel::grey2ColourId));
    handLabel.setTooltip (HelpText::getText (59));
    handBox.addItem ("Nearest", 1);
    handBox.addItem ("Left", 2);
    handBox.addItem ("Right", 3);
    handBox.setLightStyle();
    // The box's selected id is itself the stored property, so 1, 2 and 3 above are the values kept
    // in the device's tree. Renumbering the items would change what an already stored choice
    // means.
    handBox.getSelectedIdAsValue().referTo (deviceNode.getPropertyAsValue (LeapMotionIds::HandToUse, nullptr));
    handBox.setTooltip (HelpText::getText (59));
    addAndMakeVisible (handLabel);
    addAndMakeVisible (handBox);

    for (const auto& input : {LeapMotionIds::HeightPosition, LeapMotionIds::LeftToRightPosition,
                              LeapMotionIds::FrontToBackPosition, LeapMotionIds::Pitch, LeapMotionIds::Roll,
                              LeapMotionIds::Yaw, LeapMotionIds::DrumHitDown, LeapMotionIds::DrumHitUp})
        listenToInput (input);

    for (const auto& input : flexInputs)
        listenToInput (input);

    // Comes last because the input callbacks use the panel pointers without a null check.
    startListening();
}

LeapMotionInspectorComponent::~LeapMotionInspectorComponent()
{
    stopListening();
}

// Places the box at the right end and the label to its left. In a header 200 wide starting at x =
// 0, the box gets x = 126 and width 73, and the label x = 90 and width 35. Below 110 the label
// shrinks first; at 75 or less it has no width left.
void LeapMotionInspectorComponent::resizeHeader (juce::Rectangle<int> area)
{
    const int m = juce::jmin (area.getWidth(), 75);
    handBox.setBounds (area.getRight() - m + 1, area.getY() + 1, juce::jmax (0, m - 2),
                       juce::jmax (0, area.getHeight() - 2));
    const int labelWidth = juce::jmin (area.getWidth() - m, 35);
    handLabel.setBounds (area.getRight() - m - labelWidth, area.getY(), labelWidth, area.getHeight());
}

// Finds the input by comparing id strings, trying the flex table last; an id found nowhere changes
// no value. Flex values need no repaint here because their panel redraws on its own timer. The
// hand position is written into plain fields, so that panel must be told to repaint.
void LeapMotionInspectorComponent::movementInputChanged (const juce::String& inputId, float value)
{
    if (inputId == LeapMotionIds::HeightPosition.toString())
        handPositionPanel->height = value;
    else if (inputId == LeapMotionIds::FrontToBackPosition.toString())
        handPositionPanel->frontToBack = value;
    else if (inputId == LeapMotionIds::LeftToRightPosition.toString())
        handPositionPanel->leftToRight = value;
    else if (inputId == LeapMotionIds::Pitch.toString())
        orientationPanel->setPitch (value);
    else if (inputId == LeapMotionIds::Yaw.toString())
        orientationPanel->setYaw (value);
    else if (inputId == LeapMotionIds::Roll.toString())
        orientationPanel->setRoll (value);
    else
        for (int k = 0; k < LeapMotion::numFlexInputs; ++k)
            if (inputId == flexInputs[k].toString())
                flexPanel->setFlexValue (k, value);

    handPositionPanel->repaint();
    orientationPanel->repaint();
}

void LeapMotionInspectorComponent::eventInputTriggered (const juce::String& inputId, float)
{
    // The command number tells the panel the direction: 2 for down, 3 for up. Posting returns at
    // once and the panel handles the message later from the message queue. The strength is not
    // passed on.
    if (inputId == LeapMotionIds::DrumHitDown.toString())
        drumHitPanel->postCommandMessage (2);
    else if (inputId == LeapMotionIds::DrumHitUp.toString())
        drumHitPanel->postCommandMessage (3);
}

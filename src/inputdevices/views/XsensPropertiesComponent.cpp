/*
 * Builds the motion suit's inspector page and feeds its stick figure. The constructor adds the
 * panels, binds name and mute to the device node, registers two position inputs for each followed
 * segment and only then starts listening. Each input name is a segment name plus a suffix;
 * movementInputChanged() takes it apart again to find the point to move. The statistics window is
 * separate from the page, which keeps a safe pointer to it and deletes it on closing.
 */
#include "inputdevices/views/XsensPropertiesComponent.h"

#include "devices/DeviceIds.h"
#include "devices/views/DeviceComponent.h"
#include "diagnostics/views/ConnectionAnalysisComponent.h"
#include "inputdevices/XsensBody.h"
#include "inputdevices/XsensController.h"
#include "inputdevices/views/StickPersonPanel.h"
#include "motion/views/PosturePanelComponent.h"
#include "ui/Icons.h"

namespace
{
// The segments the figure follows, in the order their inputs are listened to.
constexpr std::array<int, StickPersonPanel::numPoints> followedPoints{
    StickPersonPanel::head,          StickPersonPanel::neck,          StickPersonPanel::hips,
    StickPersonPanel::leftShoulder,  StickPersonPanel::leftUpperArm,  StickPersonPanel::leftLowerArm,
    StickPersonPanel::leftHand,      StickPersonPanel::rightShoulder, StickPersonPanel::rightUpperArm,
    StickPersonPanel::rightLowerArm, StickPersonPanel::rightHand,     StickPersonPanel::leftUpperLeg,
    StickPersonPanel::leftLowerLeg,  StickPersonPanel::leftFoot,      StickPersonPanel::rightUpperLeg,
    StickPersonPanel::rightLowerLeg, StickPersonPanel::rightFoot};

// The suit's position inputs are stored in projects with this spelling.
const juce::String xSuffix{"XPostion"}, ySuffix{"YPostion"};
} // namespace

XsensInspectorComponent::XsensInspectorComponent (XsensController& suit)
    : DeviceInputMessageThreadReceiver (suit)
    , deviceUniqueId (suit.getDeviceUniqueId())
    , deviceNode (suit.getTree())
{
    // The panels are added before listening starts, so the figure exists when the first value
    // comes in.
    lowerBodyPosturePanel =
        addPanel<PosturePanelComponent> (PosturePanelComponent::classifierOf (suit, suit.getLowerBodyClassifier()),
                                         XsensController::numPostures, "Lower Body Posture");
    upperBodyPosturePanel =
        addPanel<PosturePanelComponent> (PosturePanelComponent::classifierOf (suit, suit.getUpperBodyClassifier()),
                                         XsensController::numPostures, "Upper Body Posture");
    stickPersonPanel = addPanel<StickPersonPanel>();

    setIcon (Icons::get (Icons::xsensSuit));
    // A value tied to the node's property: an edit on the page goes straight into the node. The
    // null undo manager means such edits are not undoable.
    nameValue = deviceNode.getPropertyAsValue (DeviceIds::UserDeviceName, nullptr);
    setNameValue (nameValue, "Device Name");
    muteValue = deviceNode.getPropertyAsValue (DeviceIds::Mute, nullptr);
    showMuteButton (muteValue);

    connectionInfoButton.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
    connectionInfoButton.onClick = [this] { showConnectionInfo(); };
    addAndMakeVisible (connectionInfoButton);

    for (const auto point : followedPoints)
    {
        // Two lookups: the point gives its segment through pointSegments, and the segment gives
        // its name. The 17 points register 34 inputs.
        const juce::String segment (XsensBody::segmentNames[(size_t) StickPersonPanel::pointSegments[(size_t) point]]);
        listenToInput (segment + xSuffix);
        listenToInput (segment + ySuffix);
    }
    startListening();
}

XsensInspectorComponent::~XsensInspectorComponent()
{
    // Listening ends first, so that no input reaches the page while its members are being
    // destroyed.
    stopListening();
    // The safe pointer is null if the window has already been closed, and deleting null does
    // nothing.
    delete connectionInfoWindow.getComponent();
}

void XsensInspectorComponent::resizeHeader (juce::Rectangle<int> area)
{
    // The button sits at the right end, 90 wide; a header only 60 wide gives it all 60.
    const int width = juce::jmin (90, area.getWidth());
    connectionInfoButton.setBounds (area.getRight() - width, area.getY(), width, area.getHeight());
}

void XsensInspectorComponent::movementInputChanged (const juce::String& inputId, float value)
{
    if (stickPersonPanel == nullptr)
        return;

    // Inputs with neither suffix are no positions of the figure and are dropped.
    const bool isX = inputId.endsWith (xSuffix);
    if (!isX && !inputId.endsWith (ySuffix))
        return;

    // One length serves both suffixes because each has 8 characters; if one changes, this must be
    // adapted.
    const auto segment = inputId.dropLastCharacters (xSuffix.length());
    for (const auto point : followedPoints)
    {
        // Uses the same two lookups as the constructor, so a name registered there is found here.
        // The first match ends the search; an unknown segment changes nothing.
        if (segment == XsensBody::segmentNames[(size_t) StickPersonPanel::pointSegments[(size_t) point]])
        {
            if (isX)
                stickPersonPanel->setX (point, value);
            else
                stickPersonPanel->setY (point, value);
            return;
        }
    }
}

void XsensInspectorComponent::showConnectionInfo()
{
    // The old window goes even when the suit is no longer found; in that case none is open
    // afterwards.
    delete connectionInfoWindow.getComponent();

    // The name in the title is read on opening, so a later rename shows only once the window is
    // opened again.
    if (auto suit = DeviceComponent::findLive<XsensController> (deviceUniqueId, deviceNode))
        connectionInfoWindow =
            DeviceWindow::show (*suit, "Connection Info - " + deviceNode[DeviceIds::UserDeviceName].toString(),
                                std::make_unique<ConnectionAnalysisComponent> (suit->getConnectionAnalyser()), true);
}

/*
 * Builds the phone's inspector page and spreads its input values over the panels. The constructor
 * creates the panels, binds the header to the device's tree, subscribes to the inputs by name and
 * only then starts listening. Values arrive in three callbacks, for movements, events and
 * qualifiers, which choose a panel by the input's name; numbered names give the index as well.
 * Actions go the other way: they look the live phone up first and do nothing to a phone that is
 * gone.
 */
#include "inputdevices/views/PhonePropertiesComponent.h"

#include "core/HelpText.h"
#include "devices/DeviceIds.h"
#include "devices/views/DeviceComponent.h"
#include "diagnostics/views/ConnectionAnalysisComponent.h"
#include "inputdevices/PhoneController.h"
#include "inputdevices/PhoneIds.h"
#include "inputdevices/views/PhoneButtonsPanelComponent.h"
#include "inputdevices/views/PhonePadsPanelComponent.h"
#include "inputdevices/views/PhoneSlidersPanelComponent.h"
#include "ui/DrumHitPanelComponent.h"
#include "ui/Icons.h"
#include "ui/OrientationPanelComponent.h"
#include "ui/ZarvinLookAndFeel.h"

#include <cstring>

namespace
{
constexpr int connectionInfoIcon = 57;
constexpr int connectionInfoHelp = 4;
constexpr int phoneSelectorHelp = 42;

/** The number at the end of an input name ("Pad5" -> 4), when it has the prefix; -1 otherwise. */
int numberedIndex (const juce::String& inputId, const char* prefix)
{
    // Names count from 1 and indexes from 0. "Slider" with no digits and "PadX" give -1, and so
    // does "Pad0", as 0 - 1.
    if (!inputId.startsWith (prefix))
        return -1;

    const auto digits = inputId.substring ((int) std::strlen (prefix));
    return digits.containsOnly ("0123456789") && digits.isNotEmpty() ? digits.getIntValue() - 1 : -1;
}
} // namespace

// The page keeps the id and node for later lookups. The selector gets a pointer from
// weak_from_this().lock(), which is null, not an exception, when no shared_ptr owns the phone.
PhoneInspectorComponent::PhoneInspectorComponent (PhoneController& phone)
    : DeviceInputMessageThreadReceiver (phone)
    , deviceUniqueId (phone.getDeviceUniqueId())
    , deviceNode (phone.getTree())
    , phoneSelector (std::static_pointer_cast<PhoneController> (phone.weak_from_this().lock()))
{
    orientationPanel = addOrientationPanel (true);
    // Capturing this is sound only while the page lives; the button belongs to a panel of this
    // page.
    orientationPanel->getSetForwardsButton().onClick = [this] { setForwards(); };
    drumHitPanel = addDrumHitPanel();
    drumHitPanel->setUseAlternateIcons();
    padsPanel = addPanel<PhonePadsPanelComponent>();
    slidersPanel = addPanel<PhoneSlidersPanelComponent>();
    buttonsPanel = addPanel<PhoneButtonsPanelComponent>();

    connectionInfoButton.setIcon (Icons::get (connectionInfoIcon), 3);
    connectionInfoButton.setColour (juce::TextButton::buttonColourId,
                                    findColour (ZarvinLookAndFeel::blackTintColourId));
    connectionInfoButton.setTooltip (HelpText::getText (connectionInfoHelp));
    connectionInfoButton.onClick = [this] { showConnectionInfo(); };
    addAndMakeVisible (connectionInfoButton);

    addAndMakeVisible (phoneSelector);
    setIcon (Icons::get (Icons::phoneInspector));

    nameValue = deviceNode.getPropertyAsValue (DeviceIds::UserDeviceName, nullptr);
    setNameValue (nameValue, "Device Name");
    muteValue = deviceNode.getPropertyAsValue (DeviceIds::Mute, nullptr);
    showMuteButton (muteValue);

    // Name and device id are bound as a pair, both as Values on the device's node, so a choice is
    // written to the tree.
    phoneSelector.bindValues (deviceNode.getPropertyAsValue (PhoneIds::ConnectedPhoneName, nullptr),
                              deviceNode.getPropertyAsValue (PhoneIds::ConnectedPhoneDeviceId, nullptr));
    phoneSelector.setLightStyle();
    phoneSelector.setColour (juce::ComboBox::arrowColourId, findColour (ZarvinLookAndFeel::grey1ColourId));
    phoneSelector.setTooltip (HelpText::getText (phoneSelectorHelp));

    deviceLabel.setText ("Device", juce::dontSendNotification);
    deviceLabel.setColour (juce::Label::textColourId, findColour (ZarvinLookAndFeel::grey2ColourId));
    deviceLabel.setTooltip (HelpText::getText (phoneSelectorHelp));
    addAndMakeVisible (deviceLabel);

    // These names must match the strings the callbacks below compare with; an input subscribed
    // under another spelling would reach no panel. Numbers start at 1, as numberedIndex() expects.
    for (int i = 1; i <= PhoneController::numSliders; ++i)
        listenToInput ("Slider" + juce::String (i));
    for (int i = 1; i <= PhoneController::numButtons; ++i)
        listenToInput ("Button" + juce::String (i));
    for (int i = 1; i <= PhoneController::numPads; ++i)
        listenToInput ("Pad" + juce::String (i));
    for (const auto* input :
         {"Pitch", "Roll", "Yaw", "DrumHitLeft", "DrumHitRight", "WristFlickLeft", "WristFlickRight", "Slap"})
        listenToInput (input);

    // The sliders start where the phone last left them.
    for (int i = 0; i < PhoneController::numSliders; ++i)
        if (auto* input = phone.getInput (phone.getInputIndex ("Slider" + juce::String (i + 1))))
            slidersPanel->setSliderValue (i, input->getValue());

    // Comes last: the panels exist by now and the sliders hold their starting values, so a live
    // value cannot be overwritten by an older one.
    startListening();
}

PhoneInspectorComponent::~PhoneInspectorComponent()
{
    // The window is opened apart from the page and shows the phone's analyser, so it is closed
    // here. The pointer reads null once the window is gone, and deleting null does nothing.
    delete connectionInfoWindow.getComponent();
    stopListening();
}

std::shared_ptr<PhoneController> PhoneInspectorComponent::findPhone() const
{
    // Finds the phone by id and node at each use; null when there is none, which callers check.
    return DeviceComponent::findLive<PhoneController> (deviceUniqueId, deviceNode);
}

void PhoneInspectorComponent::setForwards()
{
    if (auto phone = findPhone())
        phone->setForwards();
}

void PhoneInspectorComponent::resizeHeader (juce::Rectangle<int> area)
{
    // Label and selector are placed from the left, the info button at the right edge. In a 300 by
    // 24 header they take 50 and 100, and the button is 24 wide and 22 high.
    deviceLabel.setBounds (area.removeFromLeft (juce::jmin (area.getWidth(), 50)));
    phoneSelector.setBounds (area.removeFromLeft (juce::jmin (area.getWidth(), 100)).reduced (1));

    const int infoWidth = juce::jmin (area.getWidth(), area.getHeight());
    connectionInfoButton.setBounds (area.getRight() - infoWidth, area.getY() + 1, infoWidth,
                                    juce::jmax (area.getHeight() - 2, 0));
}

void PhoneInspectorComponent::showConnectionInfo()
{
    // Closes an earlier window first, so the page has at most one. If the phone is gone, the old
    // window still closes and no new one opens.
    delete connectionInfoWindow.getComponent();

    if (auto phone = findPhone())
        connectionInfoWindow =
            DeviceWindow::show (*phone, "Connection Info - " + deviceNode[DeviceIds::UserDeviceName].toString(),
                                std::make_unique<ConnectionAnalysisComponent> (phone->getConnectionAnalyser()), true);
}

//==============================================================================
void PhoneInspectorComponent::movementInputChanged (const juce::String& inputId, float value)
{
    // The three angles are matched by full name before the numbered sliders are tried; a name that
    // fits none of them is ignored.
    if (inputId == "Pitch")
        orientationPanel->setPitch (value);
    else if (inputId == "Yaw")
        orientationPanel->setYaw (value);
    else if (inputId == "Roll")
        orientationPanel->setRoll (value); // shows with the panel's next repaint
    else if (const int slider = numberedIndex (inputId, "Slider"); slider >= 0)
        slidersPanel->setSliderValue (slider, value);
}

void PhoneInspectorComponent::eventInputTriggered (const juce::String& inputId, float)
{
    // Left and right share a command: 0 for a hit, 1 for a flick, 2 for a slap.
    // postCommandMessage() queues the command, so the panel reacts after this callback has
    // returned. The strength is not used.
    if (inputId == "DrumHitLeft" || inputId == "DrumHitRight")
        drumHitPanel->postCommandMessage (0);
    else if (inputId == "WristFlickLeft" || inputId == "WristFlickRight")
        drumHitPanel->postCommandMessage (1);
    else if (inputId == "Slap")
        drumHitPanel->postCommandMessage (2);
}

void PhoneInspectorComponent::qualifierInputChanged (const juce::String& inputId, int state)
{
    // "Button" and "Pad" cannot both match, so the order of the tests does not matter. A number
    // too high for the panel does no harm: "Pad12" gives 11, which setPadState() ignores.
    if (const int button = numberedIndex (inputId, "Button"); button >= 0)
        buttonsPanel->setButtonState (button, state);
    else if (const int pad = numberedIndex (inputId, "Pad"); pad >= 0)
        padsPanel->setPadState (pad, state);
}

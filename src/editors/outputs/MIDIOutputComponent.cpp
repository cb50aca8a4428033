/*
 * Edits one MIDI output node, with the node as the source of what is shown. Port, channel, number
 * and note length are bound to their properties in setOutputTree. A choice of message type takes a
 * longer way: comboBoxChanged writes it to the node, the tree listener calls updateMessageType,
 * and resized then decides which controls are visible, what they are called and where they stand.
 * messageType is the cached copy the layout works from, so it must be read from the node before
 * resized runs.
 */
#include "editors/outputs/MIDIOutputComponent.h"

#include "core/HelpText.h"
#include "editors/outputs/OutputKindViews.h"
#include "outputs/MidiOutputDevice.h"
#include "outputs/OutputIds.h"

namespace
{
/** A white disc with an exclamation mark on a transparent ground, drawn
    once and kept in the image cache. */
juce::Image getWarningImage()
{
    constexpr juce::int64 cacheKey = 0x5a4d4f5741524e31; // unique to this image
    auto image = juce::ImageCache::getFromHashCode (cacheKey);

    if (image.isValid())
        return image;

    image = juce::Image (juce::Image::ARGB, 512, 512, true);
    {
        // The scope ends the Graphics context before the pixels are changed directly.
        juce::Graphics g (image);
        g.setColour (juce::Colour (0xffffffff));
        g.fillEllipse (16.0f, 16.0f, 480.0f, 480.0f);
    }

    // Cut the mark out of the disc, so the ground shows through it.
    for (int y = 96; y < 420; ++y)
        for (int x = 221; x < 291; ++x)
        {
            // The loop covers the box around both shapes. The dot of radius 35 around (256, 385)
            // starts at row 350 and the bar ends at row 315, leaving 34 rows of disc between them.
            const bool inBar = x >= 226 && x < 286 && y >= 96 && y < 316;
            const float dx = (float) x - 256.0f, dy = (float) y - 385.0f;
            const bool inDot = dx * dx + dy * dy <= 35.0f * 35.0f;

            // setPixelAt replaces the pixel; painting a transparent colour through Graphics would
            // blend and leave the disc as it was.
            if (inBar || inDot)
                image.setPixelAt (x, y, juce::Colour (0x00000000));
        }

    juce::ImageCache::addImageToCache (image, cacheKey);
    return image;
}
} // namespace

bool MIDIOutputComponent::isSpecialPurposeController (int n)
{
    return (n >= 0 && n <= 11) || n == 32 || (n >= 64 && n <= 69) || (n >= 96 && n <= 101) || (n >= 120 && n <= 127);
}

MIDIOutputComponent::MIDIOutputComponent()
{
    // Item ids are the type plus 1, since JUCE keeps id 0 for no selection: type 3 has id 4, and
    // comboBoxChanged subtracts the 1 again.
    for (int type = 0; type < 6; ++type)
        messageTypeBox.addItem (MidiOutputDevice::getMessageTypeName (type), type + 1);

    portLabel.setText ("Output Port", juce::dontSendNotification);
    messageTypeLabel.setText ("Message Type", juce::dontSendNotification);
    channelLabel.setText ("Channel", juce::dontSendNotification);
    numberLabel.setText ("Number", juce::dontSendNotification);
    noteLengthLabel.setText ("Note Length (ms)", juce::dontSendNotification);

    channelBox.setRange (1, 16, "MIDI channel values must be between 1 and 16");
    numberBox.setRange (0, 127, "MIDI note values must be between 0 and 127");
    noteLengthBox.setRange (0, 100000, {});

    controllerWarning.setImage (getWarningImage(), juce::RectanglePlacement::centred);
    controllerWarning.setAlpha (0.7f);

    OutputKindViews::setHelpTexts ({{portBox, portLabel, 74},
                                    {messageTypeBox, messageTypeLabel, 75},
                                    {channelBox.label, channelLabel, 76},
                                    {numberBox.label, numberLabel, 77}});
    controllerNameLabel.setTooltip (HelpText::getText (73));
    controllerWarning.setTooltip (HelpText::getText (72));

    for (auto* child : std::initializer_list<juce::Component*>{
             &portBox, &messageTypeBox, &portLabel, &messageTypeLabel, &channelLabel, &numberLabel, &noteLengthLabel,
             &channelBox, &numberBox, &noteLengthBox, &controllerNameLabel, &controllerWarning})
        addAndMakeVisible (child);

    messageTypeBox.addListener (this);
}

MIDIOutputComponent::~MIDIOutputComponent()
{
    messageTypeBox.removeListener (this);
    outputTree.removeListener (this);
}

void MIDIOutputComponent::setOutputTree (const juce::ValueTree& node)
{
    outputTree.removeListener (this);
    outputTree = node;
    outputTree.addListener (this);

    auto port = outputTree.getPropertyAsValue (OutputIds::MidiOutputPort, nullptr);
    portBox.bindValue (port);
    channelBox.value.referTo (outputTree.getPropertyAsValue (OutputIds::Channel, nullptr));
    numberBox.value.referTo (outputTree.getPropertyAsValue (OutputIds::MIDINumber, nullptr));
    noteLengthBox.value.referTo (outputTree.getPropertyAsValue (OutputIds::NoteLength, nullptr));
    updateMessageType();
}

void MIDIOutputComponent::updateMessageType()
{
    messageType = (int) outputTree[OutputIds::MessageType];
    resized();
}

void MIDIOutputComponent::updateControllerName()
{
    const int n = (int) outputTree[OutputIds::MIDINumber];
    // getControllerName gives null for a number with no standard name, which becomes an empty
    // string and hides both the name and the warning.
    const auto name = n >= 0 && n <= 127 ? juce::String (juce::MidiMessage::getControllerName (n)) : juce::String();

    controllerNameLabel.setText (name, juce::dontSendNotification);
    controllerNameLabel.setVisible (name.isNotEmpty());
    controllerWarning.setVisible (name.isNotEmpty() && isSpecialPurposeController (n));
}

void MIDIOutputComponent::resized()
{
    // Types 4 and 5 show no number, 3 a controller number, the others a note number.
    const bool hasNumber = messageType != 4 && messageType != 5;
    numberLabel.setVisible (hasNumber);
    numberBox.setVisible (hasNumber);

    if (messageType == 3)
    {
        numberBox.setRange (0, 127, "MIDI control change values must be between 0 and 127");
        numberLabel.setText ("CC Number", juce::dontSendNotification);
        controllerNameLabel.setVisible (true);
        // May hide the name label again, and sets the warning's visibility, on which the bounds
        // below depend.
        updateControllerName();
    }
    else
    {
        numberBox.setRange (0, 127, "MIDI note values must be between 0 and 127");
        numberLabel.setText ("Note Number", juce::dontSendNotification);
        controllerNameLabel.setVisible (false);
        controllerWarning.setVisible (false);
    }

    // Shows the type; the node already holds it, so nothing new is written.
    messageTypeBox.setSelectedId (messageType + 1, juce::dontSendNotification);

    portLabel.setBounds (0, 10, 100, 20);
    portBox.setBounds (110, 10, 150, 20);
    messageTypeLabel.setBounds (0, 40, 100, 20);
    messageTypeBox.setBounds (110, 40, 150, 20);
    channelLabel.setBounds (0, 70, 100, 20);
    channelBox.setBounds (110, 70, 40, 20);
    numberLabel.setBounds (0, 100, 100, 20);
    numberBox.setBounds (110, 100, 40, 20);

    // numberBox ends at x 150. With the warning, the icon stands at 160 and the name at 180;
    // without it the name starts at 160 and runs to the right edge.
    if (controllerWarning.isVisible())
    {
        controllerWarning.setBounds (numberBox.getRight() + 10, numberBox.getY(), 20, 20);
        controllerNameLabel.setBounds (controllerWarning.getRight(), controllerWarning.getY(), 200, 20);
    }
    else
    {
        controllerNameLabel.setBounds (numberBox.getRight() + 10, numberBox.getY(),
                                       getWidth() - numberBox.getRight() - 10, 20);
    }

    const bool withLength = messageType == 2;
    noteLengthBox.setVisible (withLength);
    noteLengthLabel.setVisible (withLength);

    if (withLength)
    {
        // Uses the space right of the number, free since the controller name is hidden for type 2;
        // the label goes 30 px up, into the channel's row at y 70.
        noteLengthBox.setBounds (numberBox.getRight() + 20, numberBox.getY(), 100, 20);
        noteLengthLabel.setBounds (noteLengthBox.getBounds().translated (0, -30));
    }
}

void MIDIOutputComponent::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier&)
{
    // Any property counts, not just the type: a new MIDINumber has to refresh the controller name
    // too. Setting the type box during the refresh sends no notice, so it doesn't come back as a
    // write.
    if (node == outputTree)
        updateMessageType();
}

void MIDIOutputComponent::comboBoxChanged (juce::ComboBox* box)
{
    // Before setOutputTree the tree is invalid and has no such type, so nothing is written.
    if (box == &messageTypeBox && outputTree.hasType (OutputIds::MIDIOUTPUT))
        outputTree.setProperty (OutputIds::MessageType, messageTypeBox.getSelectedId() - 1, nullptr);
}

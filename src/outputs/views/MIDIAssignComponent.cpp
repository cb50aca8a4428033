/*
 * The field is a view of one property of the arrangement node: double clicks only tell the manager
 * what to learn, and the result comes back as a property change that updates the text and ends the
 * listening state. The same path serves a removal from the menu. While listening, a timer polls
 * whether an input is open, because nothing notifies the field of that. Text and style are both
 * derived from the listening flag and the parsed assignment.
 */
#include "outputs/views/MIDIAssignComponent.h"

#include "core/ModelIds.h"
#include "model/ArrangementManager.h"
#include "outputs/ZarvinMidiControl.h"
#include "ui/ZarvinLookAndFeel.h"

MIDIAssignComponent::MIDIAssignComponent (const juce::ValueTree& arrangementNode)
    : arrangement (arrangementNode)
{
    arrangement.addListener (this);
    assignment.fromString (arrangement[ModelIds::MidiAssignment].toString());
}

MIDIAssignComponent::~MIDIAssignComponent()
{
    // A learn in progress goes on: the manager keeps its target.
    arrangement.removeListener (this);
}

void MIDIAssignComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    auto* manager = ArrangementManager::getInstance();

    if (!listening)
    {
        // The manager has one learn target for all fields, so a learn begun elsewhere is cancelled
        // before this arrangement takes its place.
        if (manager->getMidiLearnTarget().isValid())
            manager->cancelMidiLearn();

        manager->setMidiLearnTarget (arrangement);
        setListening (true);
    }
    else
    {
        manager->cancelMidiLearn();
        setListening (false);
    }
}

void MIDIAssignComponent::setListening (bool shouldListen)
{
    listening = shouldListen;
    // Read before the repaint, so the first text shown is already right and the timer has a value
    // to compare with.
    inputOpen = ZarvinMidiControl::isAnyInputOpen();

    // A controller plugged in (or out) while the field listens changes what it says.
    if (listening)
        startTimer (inputCheckIntervalMs);
    else
        stopTimer();

    repaint();
}

void MIDIAssignComponent::timerCallback()
{
    if (const auto open = ZarvinMidiControl::isAnyInputOpen(); open != inputOpen)
    {
        inputOpen = open;
        repaint();
    }
}

void MIDIAssignComponent::mouseDown (const juce::MouseEvent& event)
{
    if (!event.mods.isPopupMenu())
        return;

    juce::PopupMenu menu;
    // The action captures the node, not the component: a ValueTree copy refers to the same shared
    // data, so the menu may outlive the field.
    menu.addItem ("Remove assignment", [node = arrangement]() mutable
                  { node.setProperty (ModelIds::MidiAssignment, juce::String(), nullptr); });
    menu.showMenuAsync (juce::PopupMenu::Options());
}

// Listeners also hear changes in child nodes, so the value is read from the arrangement itself and
// not from the tree passed in.
void MIDIAssignComponent::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property != ModelIds::MidiAssignment)
        return;

    assignment.fromString (arrangement[ModelIds::MidiAssignment].toString());
    setListening (false);
}

juce::String MIDIAssignComponent::getDisplayText() const
{
    if (listening)
        return inputOpen ? "Listening for MIDI..." : "No MIDI input connected";

    if (!assignment.isValid())
        return "Double-click to assign";

    auto device = assignment.getDeviceName();

    // 21 characters and three dots make 24, so a shortened name is never longer than the longest
    // one shown whole.
    if (device.length() > 24)
        device = device.substring (0, 21) + "...";

    return device + " | " + assignment.getTypeName() + " | " + juce::String (assignment.getChannel()) + " | " +
           juce::String (assignment.getNumber());
}

void MIDIAssignComponent::paint (juce::Graphics& g)
{
    // Clamped so that a field narrower than the margins, say 8 pixels, gets width 0 and not -2.
    const juce::Rectangle<int> area (5, 0, juce::jmax (0, getWidth() - 10), juce::jmax (0, getHeight()));

    // Tests the states in the same order as getDisplayText, so that the style fits the text.
    if (listening)
    {
        g.setFont (ZarvinLookAndFeel::getStrongFont());
        g.setColour (findColour (ZarvinLookAndFeel::tealColourId));
    }
    else if (assignment.isValid())
    {
        g.setFont (ZarvinLookAndFeel::getStrongFont());
        g.setColour (juce::Colours::white);
    }
    else
    {
        g.setFont (juce::Font (12.0f, juce::Font::italic));
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    }

    g.drawText (getDisplayText(), area, juce::Justification::left, true);
}

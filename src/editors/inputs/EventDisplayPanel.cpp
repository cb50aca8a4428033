/*
 * Ties the controls of one mapping input node to its value tree. Number boxes and velocity
 * switches are bound straight to tree properties and need no handler here. The mode button writes
 * ToggleMode into the tree, and the tree listener brings that change back to setMode, which
 * relabels the button and lays the panel out again. The send buttons store nothing and only
 * broadcast a property message on the node. A timer feeds the graph. The layout depends on
 * toggleMode and on the inputs in the combination, so a change to either ends in resized.
 */
#include "editors/inputs/EventDisplayPanel.h"

#include "core/HelpText.h"
#include "core/ModelIds.h"
#include "model/InputCombination.h"
#include "model/MappingInput.h"

namespace
{
// The returned Value holds its own reference to the tree node, so it stays connected after the
// local handle is gone. Without a combination child it reads as void.
juce::Value thresholdOf (const juce::ValueTree& mappingInput)
{
    auto combination = mappingInput.getChildWithName (ModelIds::INPUTCOMBINATION);
    return combination.getPropertyAsValue (ModelIds::InputEventThreshold, nullptr);
}
} // namespace

// The graph is built from the parameter, not from the member mappingInput: eventGraph is declared
// earlier in the class and is therefore constructed before that member exists.
EventDisplayPanel::EventDisplayPanel (const juce::ValueTree& node)
    : InspectorPanelComponent ("Event")
    , eventGraph (thresholdOf (node), true)
    , mappingInput (node)
{
    const auto setUpSend = [this] (ZarvinTextButton& button, int helpId)
    {
        button.setButtonText ("Send");
        button.setTooltip (HelpText::getText (helpId));
        // With toggling off, a click is only an event for buttonClicked and the button never stays
        // down.
        button.setClickingTogglesState (false);
        addAndMakeVisible (button);
    };
    setUpSend (sendButton, 25);
    setUpSend (altSendButton, 26);

    const auto setUpVelocity = [this] (ZarvinTextButton& button, const juce::Identifier& property)
    {
        button.setButtonText ("Velocity Sensitive");
        // The toggle state and the tree property share one value: a click writes the property, and
        // a change made elsewhere moves the switch.
        button.getToggleStateValue().referTo (mappingInput.getPropertyAsValue (property, nullptr));
        button.setTooltip (HelpText::getText (127));
        addAndMakeVisible (button);
    };
    setUpVelocity (velocityButton, ModelIds::OutputVelocitySensitive);
    setUpVelocity (altVelocityButton, ModelIds::AltOutputVelocitySensitive);

    const auto setUpValue =
        [this] (FloatNumberBox& box, LightLabel& label, const juce::Identifier& property, const char* text, int helpId)
    {
        box.label.setTooltip (HelpText::getText (helpId));
        box.value.referTo (mappingInput.getPropertyAsValue (property, nullptr));
        addAndMakeVisible (box);
        label.setText (text, juce::dontSendNotification);
        addAndMakeVisible (label);
    };
    setUpValue (outputValueBox, outputValueLabel, ModelIds::OutputValue, "Output Value", 27);
    setUpValue (altOutputValueBox, altOutputValueLabel, ModelIds::AltOutputValue, "Alt. Output Value", 28);

    addAndMakeVisible (eventGraph);
    sendButton.addListener (this);
    altSendButton.addListener (this);

    modeLabel.setText ("Mode", juce::dontSendNotification);
    addAndMakeVisible (modeLabel);
    modeButton.setButtonText ("Trigger");
    modeButton.setToggleState (false, juce::dontSendNotification);
    modeButton.setClickingTogglesState (false);
    modeButton.setTooltip (HelpText::getText (29));
    modeButton.addListener (this);
    addAndMakeVisible (modeButton);

    mappingInput.addListener (this);
    // The listener reports only later changes, so the stored mode has to be applied once by hand.
    // A missing ToggleMode reads as 0, which is Trigger.
    setMode ((int) mappingInput[ModelIds::ToggleMode]);
    startTimer (50);
}

EventDisplayPanel::~EventDisplayPanel()
{
    stopTimer();
    mappingInput.removeListener (this);
    sendButton.removeListener (this);
    altSendButton.removeListener (this);
    modeButton.removeListener (this);
}

// toggleMode is stored before resized because resizeContent reads it to decide whether the second
// port is shown. A mode outside 0 to 2 leaves the button text as it was.
void EventDisplayPanel::setMode (int mode)
{
    toggleMode = mode;
    resized();

    if (mode == 0)
        modeButton.setButtonText ("Trigger");
    else if (mode == 1)
        modeButton.setButtonText ("Toggle");
    else if (mode == 2)
        modeButton.setButtonText ("Gate");
}

void EventDisplayPanel::buttonClicked (juce::Button* button)
{
    if (button == &modeButton)
    {
        const int m = (int) mappingInput[ModelIds::ToggleMode];
        // Steps through 0, 1, 2 and back to 0: with m = 1 it stores 2, with m = 2 it stores 0. The
        // button text is not touched here; it follows through valueTreePropertyChanged.
        mappingInput.setProperty (ModelIds::ToggleMode, m > 1 ? 0 : m + 1, nullptr);
    }
    else if (button == &sendButton)
    {
        // Notifies the tree's listeners as if the property had changed, without storing a value,
        // so pressing the button repeatedly is reported each time.
        mappingInput.sendPropertyChangeMessage (ModelIds::SendMessageButtonPressed);
    }
    else if (button == &altSendButton)
    {
        mappingInput.sendPropertyChangeMessage (ModelIds::SendAltMessageButtonPressed);
    }
}

void EventDisplayPanel::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // The listener also hears changes in child nodes, so the node is compared too.
    if (property == ModelIds::ToggleMode && node == mappingInput)
        setMode ((int) mappingInput[ModelIds::ToggleMode]);
}

void EventDisplayPanel::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    // A new input can end the state in which the combination holds qualifiers only, and
    // resizeContent decides from that state what is visible.
    if (child.hasType (ModelIds::INPUTIDENTIFIER))
        resized();
}

void EventDisplayPanel::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (child.hasType (ModelIds::INPUTIDENTIFIER))
        resized();
}

void EventDisplayPanel::pushLatestStrength()
{
    // Reads and clears in one step, so a strength is pushed once and one arriving in between is
    // not wiped unseen. A tick without new activity pushes 0, which keeps the graph moving.
    eventGraph.pushValue (currentMappingInputStrength.exchange (0.0f));
}

void EventDisplayPanel::timerCallback()
{
    pushLatestStrength();
    repaint();
}

// Sets visibility first, then hands out space. Each size is capped by what is left, so a panel
// that is too small yields zero-sized controls, not negative ones. At a width of 320 the margins
// leave 310, the column takes 105, the gap 10, and the graph gets 186 of the remaining 195.
void EventDisplayPanel::resizeContent (juce::Rectangle<int> area)
{
    const bool qualifiersOnly =
        InputCombination::containsOnlyQualifiers (mappingInput.getChildWithName (ModelIds::INPUTCOMBINATION));
    const bool portOne = toggleMode > 0;
    eventGraph.setVisible (!qualifiersOnly);
    velocityButton.setVisible (!qualifiersOnly);
    altVelocityButton.setVisible (portOne && !qualifiersOnly);
    altOutputValueBox.setVisible (portOne);
    altOutputValueLabel.setVisible (portOne);
    altSendButton.setVisible (portOne);

    area = juce::Rectangle<int> (area.getX() + 5, area.getY() + 5, juce::jmax (area.getWidth() - 10, 0),
                                 juce::jmax (area.getHeight() - 10, 0));
    const int c = juce::jmin (area.getWidth(), 105);
    auto column = area.removeFromLeft (c);
    auto rest = area;
    // Copied before rows are cut from the column, because removeFromTop moves its top edge and
    // shrinks its height.
    const int x = column.getX(), y = column.getY(), h = column.getHeight();

    // Mode row.
    const int r1 = juce::jmin (h, 25), g = juce::jmin (r1, 5);
    const int labelWidth = juce::jmin (c, 40);
    modeLabel.setBounds (x, y + g, labelWidth, r1 - g);
    modeButton.setBounds (x + labelWidth, y + g, juce::jmin (c - labelWidth, 60), r1 - g);

    // Graph right of the column.
    rest.removeFromLeft (juce::jmin (rest.getWidth(), 10));
    const int top = juce::jmin (rest.getHeight(), 25);
    eventGraph.setBounds (rest.getX(), rest.getY() + top, juce::jmin (rest.getWidth(), 186),
                          juce::jmin (rest.getHeight() - top, 125));

    column.removeFromTop (r1);
    // Controls below the labels are indented by 4, which leaves d = 101 of a full column of 105.
    const int x4 = x + juce::jmin (c, 4), d = c - juce::jmin (c, 4);

    // Lays out one port and cuts its rows from the shared column, so the next call continues
    // below. A port uses 25 + 20 + 25 = 70 pixels. With d = 101 the box gets 48, the gap 4 and the
    // send button 48 of the remaining 49.
    const auto layOutPort =
        [&] (LightLabel& label, FloatNumberBox& box, ZarvinTextButton& send, ZarvinTextButton& velocity)
    {
        const int r2 = juce::jmin (column.getHeight(), 25), g2 = juce::jmin (r2, 5);
        auto row = column.removeFromTop (r2);
        label.setBounds (x, row.getY() + g2, c, r2 - g2);

        const int r3 = juce::jmin (column.getHeight(), 20);
        row = column.removeFromTop (r3);
        const int f = juce::jmin (d, 48), gap = juce::jmin (d - f, 4);
        box.setBounds (x4, row.getY(), f, r3);
        send.setBounds (x4 + f + gap, row.getY(), juce::jmin (d - f - gap, 48), r3);

        const int r4 = juce::jmin (column.getHeight(), 25), g4 = juce::jmin (r4, 5);
        row = column.removeFromTop (r4);
        velocity.setBounds (x4, row.getY() + g4, juce::jmin (d, 102), r4 - g4);
    };

    layOutPort (outputValueLabel, outputValueBox, sendButton, velocityButton);

    // In Trigger mode the second port's controls keep their previous bounds, which does no harm as
    // they were hidden above.
    if (portOne)
        layOutPort (altOutputValueLabel, altOutputValueBox, altSendButton, altVelocityButton);
}

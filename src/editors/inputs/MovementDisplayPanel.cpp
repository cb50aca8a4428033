/*
 * Creates the controls for a movement mapping, ties them to the node and lays them out in four
 * columns. The number boxes, switches and threshold slider share their values with node
 * properties, so edits pass both ways without handler code, while the two "Set" buttons and the
 * type box write through callbacks. The threshold and reset switches also have value listeners
 * that change their text and trigger a new layout. resizeContent() reads the threshold mode from
 * the node and shows either the output range or the onset and release controls.
 */
#include "editors/inputs/MovementDisplayPanel.h"

#include "core/HelpText.h"
#include "core/ModelIds.h"
#include "model/MappingInput.h"

MovementDisplayPanel::MovementDisplayPanel (const juce::ValueTree& node)
    : InspectorPanelComponent ("Movement")
    , signalGraph (node)
    , warpDisplay (node)
    , mappingInput (node)
{
    signalGraph.setTooltip (HelpText::getText (64));
    addAndMakeVisible (signalGraph);
    addAndMakeVisible (warpDisplay);

    const auto bind = [this] (FloatNumberBox& box, const juce::Identifier& property, int helpId)
    {
        // A negative id, such as the -1 passed for the onset and release boxes, means that no
        // tooltip is set.
        if (helpId >= 0)
            box.label.setTooltip (HelpText::getText (helpId));

        // After referTo() the box and the property share one source: typing writes the node, and a
        // change made elsewhere, such as by "Set Min", appears in the box.
        box.value.referTo (mappingInput.getPropertyAsValue (property, nullptr));
        addAndMakeVisible (box);
    };
    const auto label = [this] (LightLabel& l, const char* text, int helpId)
    {
        l.setText (text, juce::dontSendNotification);

        if (helpId >= 0)
            l.setTooltip (HelpText::getText (helpId));

        addAndMakeVisible (l);
    };
    const auto toggle =
        [this] (ZarvinTextButton& button, const char* text, const juce::Identifier& property, int helpId)
    {
        button.setButtonText (text);
        // The toggle state itself is tied to the property, so these switches need no branch in
        // buttonClicked().
        button.getToggleStateValue().referTo (mappingInput.getPropertyAsValue (property, nullptr));
        button.setTooltip (HelpText::getText (helpId));
        addAndMakeVisible (button);
    };

    label (inputLabel, "Input", 46);
    bind (inputMinBox, ModelIds::InputMin, 47);
    bind (inputMaxBox, ModelIds::InputMax, 48);
    bind (outputMinBox, ModelIds::OutputMin, 88);
    bind (outputMaxBox, ModelIds::OutputMax, 89);
    label (outputMinLabel, "Output Min", 88);
    label (outputMaxLabel, "Output Max", 89);
    outputMinLabel.setJustificationType (juce::Justification::right);
    outputMaxLabel.setJustificationType (juce::Justification::right);

    for (auto [button, text, helpId] :
         {std::tuple (&setMinButton, "Set Min", 49), std::tuple (&setMaxButton, "Set Max", 50)})
    {
        button->setButtonText (text);
        button->setTooltip (HelpText::getText (helpId));
        button->setToggleState (false, juce::dontSendNotification);
        // These two buttons perform an action and hold no state, so a click must not leave them
        // switched on.
        button->setClickingTogglesState (false);
        addAndMakeVisible (*button);
    }

    label (thresholdLabel, "Threshold", 122);
    toggle (thresholdButton, "Off", ModelIds::MovementThresholdEnabled, 122);
    // A value listener reports changes only, so the text for the stored state has to be set once
    // by hand.
    updateThresholdButtonText ((bool) mappingInput[ModelIds::MovementThresholdEnabled]);
    thresholdButton.getToggleStateValue().addListener (this);

    thresholdSlider.setSliderStyle (juce::Slider::LinearVertical);
    thresholdSlider.setRange (0.0, 1.0);
    thresholdSlider.getValueObject().referTo (mappingInput.getPropertyAsValue (ModelIds::MovementThreshold, nullptr));
    addAndMakeVisible (thresholdSlider);

    bind (onsetValueBox, ModelIds::ThresholdOnsetValue, -1);
    bind (releaseValueBox, ModelIds::ThresholdReleaseValue, -1);
    toggle (onsetButton, "Onset", ModelIds::ShouldSendValueOnThresholdOnset, 125);
    toggle (releaseButton, "Release", ModelIds::ShouldSendValueOnThresholdRelease, 124);

    // JUCE reserves item id 0 for "nothing selected", so the ids start at 1, but the node stores
    // the zero-based index: "Normal" is 0 and "Change" is 1. Reordering the items would change the
    // meaning of stored mappings.
    typeBox.addItem ("Normal", 1);
    typeBox.addItem ("Change", 2);
    addAndMakeVisible (typeBox);
    setMinButton.addListener (this);
    setMaxButton.addListener (this);
    typeBox.addListener (this);
    typeBox.setTooltip (HelpText::getText (123));

    label (typeLabel, "Type", 123);
    label (resetLabel, "Reset on release", 110);
    toggle (resetButton, "Off", ModelIds::ShouldSendResetMessages, 110);
    resetButton.getToggleStateValue().addListener (this);
    updateResetButtonText ((bool) mappingInput[ModelIds::ShouldSendResetMessages]);

    bind (resetValueBox, ModelIds::ResetMessageValue, 111);
    label (warpLabel, "Warp", -1);
    warpDisplay.setTooltip (HelpText::getText (128));

    // The asynchronous notification makes comboBoxChanged() run later and write the index back. A
    // node without the property reads as 0, so "Normal" is selected and 0 is then stored.
    typeBox.setSelectedItemIndex ((int) mappingInput[ModelIds::InputValueMode], juce::sendNotificationAsync);
}

MovementDisplayPanel::~MovementDisplayPanel()
{
    thresholdButton.getToggleStateValue().removeListener (this);
    resetButton.getToggleStateValue().removeListener (this);
    setMinButton.removeListener (this);
    setMaxButton.removeListener (this);
    typeBox.removeListener (this);
}

void MovementDisplayPanel::setLiveDisplaysRunning (bool shouldRun)
{
    // The two displays are of different classes; casting to their common timer base lets one loop
    // handle both.
    for (auto* timer : {static_cast<juce::Timer*> (&signalGraph), static_cast<juce::Timer*> (&warpDisplay)})
    {
        if (shouldRun)
            timer->startTimer (50);
        else
            timer->stopTimer();
    }
}

void MovementDisplayPanel::updateThresholdButtonText (bool on)
{
    thresholdButton.setButtonText (on ? "On" : "Off");
    // resizeContent() reads the mode from the node and not from the argument, so the property must
    // already hold the new state when this runs.
    resized();
}

void MovementDisplayPanel::updateResetButtonText (bool on)
{
    resetButton.setButtonText (on ? "On" : "Off");
    resized();
}

void MovementDisplayPanel::valueChanged (juce::Value& value)
{
    // JUCE may pass a copy of the registered value, so the shared sources are compared and not the
    // object addresses.
    if (value.refersToSameSourceAs (thresholdButton.getToggleStateValue()))
        updateThresholdButtonText ((bool) value.getValue());
    else if (value.refersToSameSourceAs (resetButton.getToggleStateValue()))
        updateResetButtonText ((bool) value.getValue());
}

void MovementDisplayPanel::buttonClicked (juce::Button* button)
{
    // Takes the live movement as it is at the moment of the click; the bound number box then
    // follows the property by itself.
    if (button == &setMinButton)
        mappingInput.setProperty (ModelIds::InputMin, (double) currentMappingInputMovement.load(), nullptr);
    else if (button == &setMaxButton)
        mappingInput.setProperty (ModelIds::InputMax, (double) currentMappingInputMovement.load(), nullptr);
}

void MovementDisplayPanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &typeBox)
        mappingInput.setProperty (ModelIds::InputValueMode, typeBox.getSelectedItemIndex(), nullptr);
}

void MovementDisplayPanel::resizeContent (juce::Rectangle<int> area)
{
    const bool threshold = (bool) mappingInput[ModelIds::MovementThresholdEnabled];

    // The output range controls and the onset and release controls occupy the same two rows above
    // and below the graph, so one set must be hidden whenever the other is shown.
    for (auto* c :
         std::initializer_list<juce::Component*>{&outputMinBox, &outputMaxBox, &outputMinLabel, &outputMaxLabel})
        c->setVisible (!threshold);

    for (auto* c : std::initializer_list<juce::Component*>{&thresholdSlider, &onsetButton, &onsetValueBox,
                                                           &releaseButton, &releaseValueBox})
        c->setVisible (threshold);

    // Cuts a slice off the left or top and shrinks the rectangle, so the order of the calls is the
    // order on screen. A request is limited to what is left: asking for 50 when 30 remain gives 30
    // and leaves 0, so a small panel yields empty bounds instead of negative ones.
    const auto take = [] (juce::Rectangle<int>& r, int px, bool fromLeft)
    {
        px = juce::jlimit (0, fromLeft ? r.getWidth() : r.getHeight(), px);
        return fromLeft ? r.removeFromLeft (px) : r.removeFromTop (px);
    };
    const auto takeBottom = [] (juce::Rectangle<int>& r, int px)
    { return r.removeFromBottom (juce::jlimit (0, r.getHeight(), px)); };

    area = juce::Rectangle<int> (area.getX() + 5, area.getY() + 5, juce::jmax (area.getWidth() - 10, 0),
                                 juce::jmax (area.getHeight() - 10, 0));

    // Input column.
    auto input = take (area, 50, true);
    inputLabel.setBounds (take (input, 30, false));
    take (input, 3, true);
    inputMaxBox.setBounds (take (input, 20, false));
    take (input, 5, false);
    setMaxButton.setBounds (take (input, 20, false));
    // The lower pair is cut from the bottom upwards, so the minimum box ends at the column's
    // bottom edge and its button sits above it; spare height falls in the middle.
    inputMinBox.setBounds (takeBottom (input, 20));
    takeBottom (input, 5);
    setMinButton.setBounds (takeBottom (input, 20));

    take (area, 10, true);
    // The distance from the top of the maximum box to the bottom of "Set Min" sizes the next two
    // columns. With an inner height of 200 the box starts at 30 and the button ends at 175, so
    // span is 145.
    const int span = setMinButton.getBottom() - inputMaxBox.getY();

    // Warp column.
    auto warp = take (area, span + 3, true);
    warpLabel.setBounds (take (warp, 30, false));
    take (warp, 3, true);
    // The extra 3 pixels of the column are used up as a margin, so the width is span again when
    // there is room, and limiting the height to it keeps a tall area square: 145 x 145 in the
    // example above.
    warpDisplay.setBounds (warp.getX(), warp.getY(), warp.getWidth(), juce::jmin (warp.getHeight(), warp.getWidth()));

    // Output column with the graph.
    take (area, 10, true);
    auto output = take (area, (int) (span * 1.5), true);
    const int x = output.getX(), y = output.getY(), C = output.getWidth(), H = output.getHeight();
    // t and b reserve the rows above and below the graph. At height 200 they are 30 and 20,
    // leaving 150, of which the graph takes the span of 145.
    const int t = juce::jmin (H, 30), b = juce::jmin (H - t, 20);
    signalGraph.setBounds (x, y + t, C, juce::jmin (H - t - b, span));
    // v is the width of the value boxes at the right edge and k is what remains to their left: a
    // column of 217 gives 47 and 170.
    const int v = juce::jmin (C, 47), k = C - v;
    const int upperY = y + (t - 20) / 2, lowerY = y + H - b;

    if (!threshold)
    {
        const int n = juce::jmin (k, 100);
        outputMaxBox.setBounds (x + k, upperY, v, 20);
        outputMaxLabel.setBounds (x + k - n, upperY, n, 20);
        outputMinBox.setBounds (x + k, lowerY, v, b);
        outputMinLabel.setBounds (x + k - n, lowerY, n, b);
    }
    else
    {
        // The buttons end just before the value boxes: with k = 170 the gap is 2 and the width 50,
        // so they run from x + 118 to x + 168.
        const int gap = juce::jmin (k, 2), m = juce::jmin (k - gap, 50);
        onsetValueBox.setBounds (x + k, upperY, v, 20);
        onsetButton.setBounds (x + k - gap - m, upperY, m, 20);
        releaseValueBox.setBounds (x + k, lowerY, v, b);
        releaseButton.setBounds (x + k - gap - m, lowerY, m, b);
    }

    // Threshold, type and reset column.
    take (area, 10, true);
    auto column = take (area, 100, true);
    const int S = column.getWidth(), cx = column.getX();
    // Centres the 20 pixel controls in the 30 pixel header row, 5 below the top, which lines them
    // up with the upper row of the output column.
    const int headerY = column.getY() + (juce::jmin (column.getHeight(), 30) - 20) / 2;
    const int labelW = juce::jmin (S, 65);
    thresholdLabel.setBounds (cx, headerY, labelW, 20);
    // The label is served first: in a column 100 wide it takes 65, so the button gets 35 instead
    // of its full 43.
    const int buttonW = juce::jmin (S - labelW, 43);
    thresholdButton.setBounds (cx + S - buttonW, headerY, buttonW, 20);

    // The header controls were placed from saved coordinates, so their row and the gap below it
    // still have to be cut off before the type row.
    take (column, 30, false);
    take (column, 5, false);
    auto typeRow = take (column, 20, false);
    const int typeLabelW = juce::jmin (S, 37);
    typeLabel.setBounds (cx, typeRow.getY(), typeLabelW, typeRow.getHeight());
    const int c = juce::jmin (S - typeLabelW, 67);
    typeBox.setBounds (cx + S - c + 1, typeRow.getY() + 1, juce::jmax (c - 2, 0),
                       juce::jmax (typeRow.getHeight() - 2, 0));

    auto bottom = takeBottom (column, 20);
    const int indent = juce::jmin (S, 3);
    const int resetW = juce::jmin (S - indent, 43);
    resetButton.setBounds (cx + indent, bottom.getY(), resetW, bottom.getHeight());
    // The box is aligned to the right edge and gets at most what indent and button leave: in a
    // width of 100 that is 54, so it has its full 47 and starts at cx + 53.
    const int e = juce::jmin (S - indent - resetW, 47);
    resetValueBox.setBounds (cx + S - e, bottom.getY(), e, bottom.getHeight());
    // The reset row has already been cut off the bottom, so this second cut puts the label
    // directly above it.
    resetLabel.setBounds (takeBottom (column, 20).withX (cx).withWidth (S));
}

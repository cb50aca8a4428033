/*
 * Builds one row from an output's ValueTree node and keeps it in step with that node. A mouse-down
 * on the row goes to overviewClicked, which the canvas row answers with focus, a menu or a
 * selection message and the inspector row by passing the event to its parent. The solo and mute
 * buttons share their toggle state with the node's properties, and a property change re-runs both
 * layout and painting. The layout step also renews the text and decides whether the label or a
 * device's own component fills the text area, so it has to run after changes of content as well as
 * of size.
 */
#include "editors/outputs/OutputOverviewComponent.h"

#include "core/HelpText.h"
#include "editors/canvas/PlainNodeFace.h"
#include "editors/outputs/OutputKindViews.h"
#include "outputs/OutputIds.h"
#include "ui/Icons.h"
#include "ui/ZarvinLookAndFeel.h"

OutputOverviewComponent::OutputOverviewComponent (const juce::ValueTree& outputNode, bool isSceneViewable)
    : output (outputNode)
    , sceneViewable (isSceneViewable)
{
    setInterceptsMouseClicks (true, true);

    const auto slot = OutputKindViews::getIconSlot (output.getType());

    // A negative slot stands for no icon; the row is still built and keeps the icon's space.
    if (slot >= 0)
        kindIcon.setIcon (Icons::get (slot));

    const auto buttonColour = findColour (ZarvinLookAndFeel::whiteTint1ColourId);
    soloButton.setColour (juce::TextButton::buttonColourId, buttonColour);
    // referTo makes the button and the property one shared value: a click writes the node, and a
    // change of the node moves the button. With a null undo manager the toggles are not undoable.
    soloButton.getToggleStateValue().referTo (output.getPropertyAsValue (OutputIds::Solo, nullptr));
    muteButton.setColour (juce::TextButton::buttonColourId, buttonColour);
    muteButton.getToggleStateValue().referTo (output.getPropertyAsValue (OutputIds::Mute, nullptr));

    // The label and the icon let clicks fall through to the row; otherwise a mouse-down on them
    // would not reach mouseDown below.
    label.setInterceptsMouseClicks (false, false);
    kindIcon.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
    addAndMakeVisible (kindIcon);
    addAndMakeVisible (muteButton);
    addAndMakeVisible (soloButton);

    // JUCE keeps listeners per ValueTree object, not per underlying node, so the destructor must
    // remove this one from the same member.
    output.addListener (this);
    setTooltip (HelpText::getText (71));
}

OutputOverviewComponent::~OutputOverviewComponent()
{
    output.removeListener (this);
}

void OutputOverviewComponent::mouseDown (const juce::MouseEvent& e)
{
    overviewClicked (e);
}

void OutputOverviewComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    auto inner = juce::Rectangle<int> (4, 4, juce::jmax (w - 8, 0), juce::jmax (h - 8, 0));
    inner.removeFromLeft (juce::jmin (5, inner.getWidth()));
    const auto iconSide = juce::jmax (h - 8, 0);
    kindIcon.setBounds (inner.getX(), 4, juce::jmin (inner.getWidth(), iconSide), iconSide);

    label.setText (OutputKindViews::getText (output), juce::dontSendNotification);

    // The replacement is tried just for outputs that have a device summary, and a false result
    // turns the text set above into "Feedback". This has to come before the placement below, which
    // asks deviceOutputEditor which component gets the text area.
    if (OutputKindViews::hasDeviceSummary (output) &&
        !OutputKindViews::replaceFeedbackSummary (*this, deviceOutputEditor, output))
        label.setText ("Feedback", juce::dontSendNotification);

    const int y = (h - 18) / 2;
    auto row = juce::Rectangle<int> (4, y, juce::jmax (w - 8, 0), h - 2 * y);
    // Each call cuts a strip off the right end of row, so the calls read from the right edge
    // inwards: margin, mute, gap, solo, gap. What remains is the space for the text.
    const auto takeRight = [&row] (int px) { return row.removeFromRight (juce::jmin (px, row.getWidth())); };
    takeRight (5);
    muteButton.setBounds (takeRight (18));
    takeRight (3);
    soloButton.setBounds (takeRight (18));
    takeRight (3);

    juce::Component* text = &label;

    if (deviceOutputEditor != nullptr)
    {
        label.setVisible (false);
        text = deviceOutputEditor.get();
    }
    else
    {
        label.setVisible (true);
    }

    const int rest = row.getWidth();
    // The text keeps clear of the icon and ends where the buttons' strip begins. In a 200 by 30
    // row the icon spans x 9 to 31 and 145 pixels remain, so width is 145 - 31 - 10 = 104 and the
    // text runs from x 45 to 149. In a narrow row the width stops at 0.
    const int width = juce::jmax (0, juce::jmin (rest, rest - kindIcon.getRight() - 10));
    text->setBounds (4 + rest - width, row.getY(), width, row.getHeight());
}

void OutputOverviewComponent::paint (juce::Graphics& g)
{
    auto fill = findColour (ZarvinLookAndFeel::whiteTint2ColourId);
    const auto parent = output.getParent();

    // An output that has been taken out of its parent has no node colour to borrow, so it keeps
    // the neutral tint.
    if (sceneViewable && parent.isValid())
    {
        fill = OutputKindViews::lighter (PlainNodeFace::getLabelColour (parent));
    }

    // The one-pixel inset leaves room for the outer half of the two-pixel focus outline, which is
    // drawn centred on this edge.
    const auto area = juce::Rectangle<float> (1.0f, 1.0f, (float) juce::jmax (getWidth() - 2, 0),
                                              (float) juce::jmax (getHeight() - 2, 0));
    g.setColour (fill);
    g.fillRoundedRectangle (area, 6.0f);

    if (hasKeyboardFocus (false))
    {
        g.setColour (juce::Colour (0xffffc0cb));
        g.drawRoundedRectangle (area, 6.0f, 2.0f);
    }

    // Drawn last so that the red border lies over the focus outline when both apply.
    if (OutputKindViews::isInvalidFeedback (output))
    {
        g.setColour (juce::Colour (0xffff0000));
        g.drawRoundedRectangle (getLocalBounds().toFloat(), 6.0f, 3.0f);
    }
}

// Any property may affect the text, the colours or the feedback state, so the arguments are
// ignored. resized() renews the text, and the explicit repaint is needed because unchanged bounds
// trigger none.
void OutputOverviewComponent::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    resized();
    repaint();
}

//==============================================================================
SceneViewableOutputOverviewComponent::SceneViewableOutputOverviewComponent (const juce::ValueTree& outputNode)
    : OutputOverviewComponent (outputNode, true)
{
}

void SceneViewableOutputOverviewComponent::removeOutput()
{
    // The mapping output node deletes this row while the child goes.
    auto parent = output.getParent();
    // This row may be gone when the call returns, so neither this method nor its callers may touch
    // a member afterwards.
    parent.removeChild (output, nullptr);
}

void SceneViewableOutputOverviewComponent::overviewClicked (const juce::MouseEvent& e)
{
    // Backspace and the pink outline both depend on this row holding the keyboard focus, so it is
    // asked for on left and right clicks alike.
    grabKeyboardFocus();

    if (e.mods.isPopupMenu())
    {
        juce::PopupMenu menu;
        menu.addItem (1, "Delete");
        // The menu returns at once and reports later, by which time the row may have been deleted;
        // the SafePointer is then null. Dismissing the menu gives result 0 and deletes nothing.
        menu.showMenuAsync (
            juce::PopupMenu::Options(),
            [safeThis = juce::Component::SafePointer<SceneViewableOutputOverviewComponent> (this)] (int result)
            {
                if (result == 1 && safeThis != nullptr)
                    safeThis->removeOutput();
            });
        return;
    }

    // A property-change message without a stored value.
    output.sendPropertyChangeMessage (OutputIds::Select);
}

bool SceneViewableOutputOverviewComponent::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::backspaceKey && !key.getModifiers().isShiftDown() &&
        !key.getModifiers().isCtrlDown() && !key.getModifiers().isAltDown())
    {
        removeOutput();
        return true;
    }

    // Unhandled keys, Backspace with one of these modifiers included, are reported as unused so
    // that a parent can take them.
    return false;
}

//==============================================================================
InspectorOutputOverviewComponent::InspectorOutputOverviewComponent (const juce::ValueTree& outputNode)
    : OutputOverviewComponent (outputNode, false)
{
}

void InspectorOutputOverviewComponent::overviewClicked (const juce::MouseEvent& e)
{
    // The list selects the row the click came from.
    if (auto* list = getParentComponent())
        list->mouseDown (e);
}

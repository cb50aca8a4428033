/*
 * Shows a glove's state on a hand outline that scales with the panel, and turns clicks into calls
 * to the virtual functions a subclass fills in. Layout places refer to a fixed 240 x 238 drawing;
 * getDrawingTransform maps them onto the outline as drawn. Placing and painting both rest on
 * getOutlineBounds, which keeps the controls on the hand at each size. The hand number selects the
 * drawing, so changing it needs both a repaint and a new layout. The colour chooser lives in its
 * own call-out box and reports back through changeListenerCallback.
 */
#include "gloves/views/GlovePanelComponent.h"

#include "core/HelpText.h"
#include "ui/Icons.h"

namespace
{
// Pi / 180: the layouts give degrees, JUCE's rotation takes radians.
constexpr float degreesToRadians = 0.017453292f;
// In pixels, not scaled with the hand. With it columnWidth is 5 + 22 + 5 + 3 = 35: the buttons
// cover 27 to 5 px from the inner area's right edge, which leaves 8 px between them and the hand.
constexpr int buttonSide = 22;
constexpr int buttonGap = 2;
// The button column's buttons and the space between them and the hand.
constexpr int columnWidth = 5 + buttonSide + 5 + 3;
// The inner area the layouts' places were drawn on.
constexpr float designWidth = 240.0f;
constexpr float designHeight = 238.0f;

// The position in this list is the behaviour's number, as makeBehaviourMenu and the menu's
// callback rely on.
const char* const behaviourNames[] = {"No Behaviour", "Link to Set Forwards", "Link to Set Forwards with Feedback"};
} // namespace

GlovePanelComponent::GlovePanelComponent (const Layout& panelLayout, int initialHand)
    : InspectorPanelComponent ("Glove")
    , layout (panelLayout)
    , hand (initialHand)
{
    for (int i = 0; i < numFlexDisplays; ++i)
    {
        auto* display = flexDisplays.add (new juce::Slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox));
        display->setRange (0.0, 1.0);
        display->setColour (juce::Slider::thumbColourId, juce::Colour (0xffffa500));
        addAndMakeVisible (display);
    }

    ledButton.setTooltip (HelpText::getText (36));
    addAndMakeVisible (ledButton);

    buttonIndicator.setIcon (Icons::get (24), 2);
    buttonIndicator.setTooltip (HelpText::getText (34));
    addAndMakeVisible (buttonIndicator);

    vibrationButton.setIcon (Icons::get (36), layout.vibrationPadding);
    if (layout.vibrationHelp != 0)
        vibrationButton.setTooltip (HelpText::getText (layout.vibrationHelp));
    addAndMakeVisible (vibrationButton);

    // The casts give the list one element type; the pointers have different types, from which auto
    // could not deduce one.
    for (auto* button :
         {(juce::Button*) &vibrationButton, (juce::Button*) &ledButton, (juce::Button*) &buttonIndicator})
        button->addListener (this);

    setTooltip (HelpText::getText (37));

    calibrateButton.setTooltip (HelpText::getText (38));
    calibrateButton.setIcon (Icons::get (56), 2);
    calibrateButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffffa500));
    calibrateButton.addListener (this);
    addAndMakeVisible (calibrateButton);

    // The button is a member in any case, but without this flag it is neither shown nor listened
    // to.
    if (layout.hasConnectionButton)
    {
        connectionButton.addListener (this);
        addAndMakeVisible (connectionButton);
    }
}

GlovePanelComponent::~GlovePanelComponent()
{
    // The colour box edits this panel's glove: it closes with the panel (the
    // glove removed, or another item inspected).
    if (colourSelector != nullptr)
    {
        // The box may take a moment to close after dismiss, so the chooser can outlive this panel
        // and must no longer call it.
        colourSelector->removeChangeListener (this);

        if (auto* box = colourSelector->findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
    }
}

void GlovePanelComponent::setFlexValue (int i, float value)
{
    // The slider limits the value to its 0 to 1 range, so 1.2 shows as 1.
    if (juce::isPositiveAndBelow (i, numFlexDisplays))
        flexDisplays[i]->setValue (value, juce::sendNotificationAsync);
}

void GlovePanelComponent::setButtonState (bool isDown)
{
    // With a notification, JUCE would report the new state as a click and buttonClicked would run
    // for a press on the glove itself.
    buttonIndicator.setToggleState (isDown, juce::dontSendNotification);
}

void GlovePanelComponent::setLedColour (juce::Colour colour)
{
    // The button's colour is also where the current LED colour is kept: showColourSelector starts
    // from it.
    ledButton.setColour (juce::TextButton::buttonColourId, colour);
}

void GlovePanelComponent::setHand (int newHand)
{
    // Set first, since both the painting and the layout read it.
    hand = newHand;
    repaint();
    resized();
}

const GlovePanelComponent::HandLayout* GlovePanelComponent::getHandLayout() const
{
    if (hand == 0)
        return &layout.left;

    return hand == 1 ? &layout.right : nullptr;
}

juce::PopupMenu GlovePanelComponent::makeBehaviourMenu (int currentBehaviour)
{
    juce::PopupMenu menu;

    // Item ids start at 1 because a menu returns 0 when it is dismissed: behaviour 2 is item 3. A
    // number outside 0 to 2 ticks nothing.
    for (int i = 0; i < 3; ++i)
        menu.addItem (i + 1, behaviourNames[i], true, currentBehaviour == i);

    return menu;
}

juce::Path GlovePanelComponent::getOutline() const
{
    const auto* handLayout = getHandLayout();
    // A hand that is neither 0 nor 1 is still drawn, with the right hand's outline.
    return Icons::get (handLayout != nullptr ? handLayout->outlineIcon : layout.right.outlineIcon);
}

juce::Rectangle<int> GlovePanelComponent::getInnerArea() const
{
    const auto c = getContentArea();
    // The margin is 5 px, or half the side when there is less room: a width of 8 loses 4 on each
    // side and ends at 0, not below.
    return c.reduced (juce::jmin (5, c.getWidth() / 2), juce::jmin (5, c.getHeight() / 2));
}

juce::Rectangle<float> GlovePanelComponent::getOutlineBounds() const
{
    const auto outline = getOutline();
    // The whole hand is drawn, left of the button column, so that no button lies over a finger.
    const auto hand = getInnerArea().withTrimmedRight (juce::jmin (getInnerArea().getWidth(), columnWidth)).toFloat();

    if (outline.isEmpty() || hand.isEmpty())
        return {};

    return outline.getBoundsTransformed (outline.getTransformToScaleToFit (hand, true));
}

juce::AffineTransform GlovePanelComponent::getDrawingTransform() const
{
    const auto outline = getOutline();
    // The box repeats the fit the layouts were drawn with: 360 x 357, and for an outlineShift of
    // 0.25 its left edge is at -60.
    const juce::Rectangle<float> box (-designWidth * layout.outlineShift, 0.0f, designWidth * 1.5f,
                                      designHeight * 1.5f);
    const auto designed = outline.getBoundsTransformed (outline.getTransformToScaleToFit (box, true));
    const auto drawn = getOutlineBounds();

    // Without a size there is no scale to compute; a scale of 0 shrinks the places to nothing
    // instead of dividing by zero.
    if (designed.isEmpty() || drawn.isEmpty())
        return juce::AffineTransform::scale (0.0f);

    // Moves the designed outline's corner to the origin, scales, then moves it to the drawn
    // corner; the order matters. Both fits keep the proportions, so the ratio of the widths serves
    // for both axes: 300 designed and 200 drawn give 2/3.
    return juce::AffineTransform::translation (-designed.getX(), -designed.getY())
        .scaled (drawn.getWidth() / designed.getWidth())
        .translated (drawn.getX(), drawn.getY());
}

void GlovePanelComponent::placeFlexDisplay (int i, const FlexPlace& place, const juce::AffineTransform& toPanel)
{
    const auto designed = juce::Rectangle<float> (designWidth * place.fx, designHeight * place.fy, designWidth * 0.04f,
                                                  designHeight * 0.26f);
    const auto bounds = designed.transformedBy (toPanel).toNearestInt();
    auto* display = flexDisplays[i];
    display->setTransform ({});
    display->setBounds (bounds);
    // The display turns about the middle of its top edge, so that point stays where the layout put
    // it, whatever the tilt. The bounds set above are those of the upright display.
    display->setTransform (juce::AffineTransform::rotation (place.degrees * degreesToRadians,
                                                            (float) bounds.getX() + (float) bounds.getWidth() / 2.0f,
                                                            (float) bounds.getY()));
}

void GlovePanelComponent::resizeContent (juce::Rectangle<int>)
{
    const auto* handLayout = getHandLayout();

    // For an unknown hand the controls stay where they were.
    if (handLayout == nullptr)
        return;

    const auto toPanel = getDrawingTransform();

    for (int i = 0; i < numFlexDisplays; ++i)
        placeFlexDisplay (i, handLayout->flex[(size_t) i], toPanel);

    const auto ledSide = designHeight * 0.1f;
    ledButton.setBounds (
        juce::Rectangle<float> (designWidth * handLayout->ledFx, designHeight * layout.ledFy, ledSide, ledSide)
            .transformedBy (toPanel)
            .toNearestInt());

    const auto a = getInnerArea();
    auto b = a.reduced (juce::jmin (5, a.getWidth() / 2), juce::jmin (5, a.getHeight() / 2));
    // The buttons shrink below 22 px when the area is smaller than that.
    const int side = juce::jmin (buttonSide, b.getWidth(), b.getHeight());

    // The layout's list gives the order from the top down.
    for (auto column : handLayout->buttonColumn)
    {
        juce::Component* button = nullptr;

        switch (column)
        {
            case Column::connection:
                button = &connectionButton;
                break;
            case Column::indicator:
                button = &buttonIndicator;
                break;
            case Column::vibration:
                button = &vibrationButton;
                break;
            case Column::calibrate:
                button = &calibrateButton;
                break;
        }

        button->setBounds (b.getRight() - side, b.getY(), side, juce::jmin (side, b.getHeight()));
        // Each button uses up 24 px, so the tops are at 0, 24, 48 and 72. When the height runs
        // out, the remaining buttons get a height of 0.
        b.removeFromTop (juce::jmin (b.getHeight(), side + buttonGap));
    }
}

void GlovePanelComponent::paintContent (juce::Graphics& g, juce::Rectangle<int>)
{
    auto outline = getOutline();
    const auto bounds = getOutlineBounds();

    if (outline.isEmpty() || bounds.isEmpty())
        return;

    g.setColour (juce::Colours::black);
    // The bounds already have the outline's proportions, so this fit fills them exactly and
    // matches getDrawingTransform.
    g.fillPath (outline, outline.getTransformToScaleToFit (bounds, true));
}

void GlovePanelComponent::showColourSelector()
{
    auto selector = std::make_unique<juce::ColourSelector> (juce::ColourSelector::showColourAtTop |
                                                            juce::ColourSelector::showColourspace);
    selector->setName ("background");
    selector->setCurrentColour (ledButton.findColour (juce::TextButton::buttonColourId));
    selector->setColour (juce::ColourSelector::backgroundColourId, juce::Colours::transparentBlack);
    selector->setSize (300, 300);
    selector->addChangeListener (this);
    // Taken before the box receives ownership below; this safe pointer turns null when the box
    // deletes the chooser.
    colourSelector = selector.get();

    // The box gets no parent component, so its target must be in screen coordinates.
    const auto target = ledButton.getScreenBounds().translated (0, -30);
    juce::CallOutBox::launchAsynchronously (std::move (selector), target, nullptr);
}

void GlovePanelComponent::buttonClicked (juce::Button* button)
{
    if (button == &ledButton)
    {
        showColourSelector();
    }
    else if (button == &buttonIndicator)
    {
        // A plain click on the indicator does nothing; only Ctrl + click opens the menu.
        if (!juce::ModifierKeys::currentModifiers.isCtrlDown())
            return;

        // The menu answers later, when the panel may be gone, so the callback holds a safe pointer
        // instead of this.
        juce::Component::SafePointer<GlovePanelComponent> self (this);
        makeBehaviourMenu (getButtonBehaviour())
            .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&buttonIndicator),
                            [self] (int choice)
                            {
                                if (self != nullptr && choice > 0)
                                    self->setButtonBehaviour (choice - 1);
                            });
    }
    else if (button == &vibrationButton)
    {
        vibrate();
    }
    else if (button == &calibrateButton)
    {
        calibrate();
    }
    else if (button == &connectionButton)
    {
        connectionButtonClicked();
    }
}

void GlovePanelComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (colourSelector == nullptr || source != colourSelector.getComponent())
        return;

    // The LED colour is passed on opaque, whatever alpha the chooser holds.
    const auto colour = colourSelector->getCurrentColour().withAlpha ((juce::uint8) 0xff);
    ledButton.setColour (juce::TextButton::buttonColourId, colour);
    ledColourChosen (colour);
}

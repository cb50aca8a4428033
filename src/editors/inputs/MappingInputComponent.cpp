/*
 * Draws a mapping input node on the canvas and keeps its face in step with the node's value tree.
 * Updates arrive mainly through valueTreePropertyChanged: some properties act as messages that
 * light or dim the indicators, others refresh cached copies such as toggleMode, type and
 * labelColour, from which ports, icon and colours are set. When the second port comes or goes, the
 * parent is laid out again too. Mouse events update the selection and inspector or go to the
 * enclosing SceneComponent, and without one the canvas actions are skipped.
 */
#include "editors/inputs/MappingInputComponent.h"

#include "core/HelpText.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "editors/canvas/Clipboard.h"
#include "editors/canvas/PlainNodeFace.h"
#include "editors/canvas/SceneComponent.h"
#include "editors/inputs/MappingInputPropertiesComponent.h"
#include "editors/outputs/OutputKindViews.h"
#include "model/MappingInput.h"
#include "model/SignalHistory.h"
#include "ui/Icons.h"
#include "ui/PropertiesContainerComponent.h"

namespace
{
constexpr int nodeHelp = 61;
} // namespace

MappingInputComponent::MappingInputComponent (const juce::ValueTree& node)
    : mainPortHighlight (*this, node, 0)
    , altPortHighlight (*this, node, 1)
    , tree (node)
{
    setWantsKeyboardFocus (true);
    setTooltip (HelpText::getText (nodeHelp));

    // A single click does not edit the name, a double click does, and losing focus keeps the typed
    // text.
    nameLabel.setEditable (false, true, false);
    nameLabel.setTooltip (HelpText::getText (nodeHelp));
    addAndMakeVisible (nameLabel);

    addAndMakeVisible (mainPort);
    addAndMakeVisible (altPort);

    typeIcon.setIcon (Icons::get (eventIconSlot));
    // Has to name the icon just set, because updateIcon compares against it and skips loading when
    // they match.
    shownIconSlot = eventIconSlot;
    addAndMakeVisible (typeIcon);

    nameLabel.addListener (this);
    nameLabel.setFont (juce::Font (12.0f, juce::Font::bold));

    altIndicator.setTooltip (HelpText::getText (1));
    addAndMakeVisible (mainIndicator);
    addAndMakeVisible (altIndicator);

    tree.addListener (this);
    refreshFromTree();
    // A newly made node becomes the only selected one; the destructor takes it out again so that
    // the selection keeps no pointer to it.
    Clipboard::selectOnly (this);
}

MappingInputComponent::~MappingInputComponent()
{
    tree.removeListener (this);
    nameLabel.removeListener (this);
    Clipboard::deselect (this);
}

// Making an inspector has side effects: the shared signal history is emptied first, then listeners
// of the tree are told that this input is the current one. Both happen before the inspector
// exists, so it starts with a cleared history.
InspectorComponent* MappingInputComponent::createInspector()
{
    SignalHistory::getInstance().clear();
    tree.sendPropertyChangeMessage (ModelIds::selectedAsCurrentMappingInput);
    return new MappingInputInspectorComponent (tree);
}

//==============================================================================
void MappingInputComponent::refreshFromTree()
{
    labelColour = PlainNodeFace::getLabelColour (tree);
    updateColours();
    uniqueId = (juce::int64) tree[ModelIds::UniqueId];
    toggleMode = (int) tree[ModelIds::ToggleMode];
    // A node without a type counts as 1 and shows the movement icon; a stored 0 shows the event
    // icon.
    type = tree.hasProperty (ModelIds::Type) ? (int) tree[ModelIds::Type] : 1;
    updateIcon();
    MappingInput::updateGeneratedName (tree);
    // Comes last because it reads what was set above: the mode for the ports, the colour for the
    // icon, and the name, which the line before may have renewed.
    resized();
}

void MappingInputComponent::updateColours()
{
    const auto contrast = labelColour.contrasting (1.0f);
    nameLabel.setColour (juce::Label::textColourId, contrast);
    typeIcon.setColour (contrast);
    // Ports are black on a label that is exactly white and white on every other colour, while text
    // and icon use the computed contrast.
    mainPort.colour = altPort.colour =
        labelColour == juce::Colour (0xffffffff) ? juce::Colour (0xff000000) : juce::Colour (0xffffffff);
    mainPort.repaint();
    altPort.repaint();
}

void MappingInputComponent::updateIcon()
{
    // Other values of "Type" keep the icon shown.
    const int slot = type == 0 ? eventIconSlot : type == 1 ? movementIconSlot : shownIconSlot;

    if (slot != shownIconSlot)
    {
        shownIconSlot = slot;
        typeIcon.setIcon (Icons::get (slot));
    }
}

bool MappingInputComponent::showsInvalidOutline() const
{
    // A missing combination or a missing property reads as false, so the node counts as invalid
    // until Valid is set to true.
    return !(bool) tree.getChildWithName (ModelIds::INPUTCOMBINATION)[ModelIds::Valid];
}

//==============================================================================
PatchCordPortComponent* MappingInputComponent::getPort (int port) noexcept
{
    // Port 0 is the main one and 1 the second; other numbers give null, which the callers here
    // check for.
    return port == 0 ? &mainPort : port == 1 ? &altPort : nullptr;
}

PortHighlightComponent* MappingInputComponent::getPortHighlight (int port) noexcept
{
    return port == 0 ? &mainPortHighlight : port == 1 ? &altPortHighlight : nullptr;
}

juce::Array<MappingOutputComponent*>* MappingInputComponent::getLinks (int port) noexcept
{
    return port == 0 ? &mainLinks : port == 1 ? &altLinks : nullptr;
}

juce::Point<int> MappingInputComponent::getPortAnchor (int port)
{
    const auto* p = getPort (port);
    // A port is 4 wide and 11 high, so the offset gives its right edge at middle height, relative
    // to this node.
    return p != nullptr ? p->getPosition() + juce::Point<int> (4, 5) : juce::Point<int>();
}

void MappingInputComponent::addLink (int port, MappingOutputComponent* output)
{
    // The list stores plain pointers without owning the outputs, and holds each output once per
    // port.
    if (auto* links = getLinks (port))
        links->addIfNotAlreadyThere (output);
}

void MappingInputComponent::removeLink (int port, MappingOutputComponent* output)
{
    if (auto* links = getLinks (port))
        links->removeFirstMatchingValue (output);
}

void MappingInputComponent::setPortHighlighted (int port, bool highlighted)
{
    if (auto* p = getPort (port))
        p->setHighlighted (highlighted);
}

//==============================================================================
void MappingInputComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setGradientFill (
        juce::ColourGradient (OutputKindViews::darker (labelColour), 0.0f, 0.0f, labelColour, w, h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 6.0f);

    if (Clipboard::isSelected (this))
    {
        g.setColour (juce::Colour (0xffffa500));
        g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f), 4.0f, 2.0f);
    }

    // Drawn after the selection frame, so an invalid node shows red even while selected. The line
    // is centred on the edge, so its outer half falls outside the component.
    if (showsInvalidOutline())
    {
        g.setColour (juce::Colour (0xffff0000));
        g.drawRoundedRectangle (0.0f, 0.0f, w, h, 6.0f, 3.0f);
    }
}

// With a height of 40 two ports stand at y = 5 and y = 25, and a single one at y = 15. Each
// indicator is 10 wide and starts 14 left of its port, which leaves a gap of 4.
void MappingInputComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    const bool twoPorts = showsAltPort();
    altPort.setVisible (twoPorts);
    altIndicator.setVisible (twoPorts);

    if (twoPorts)
    {
        mainPort.setBounds (w - 4, h / 4 - 5, 4, 11);
        altPort.setBounds (w - 4, 3 * h / 4 - 5, 4, 11);
        mainIndicator.setBounds (mainPort.getX() - 14, mainPort.getY() + 1, 10, 10);
        altIndicator.setBounds (altPort.getX() - 14, altPort.getY() + 1, 10, 10);
    }
    else
    {
        mainPort.setBounds (w - 4, h / 2 - 5, 4, 11);
        mainIndicator.setBounds (mainPort.getX() - 14, mainPort.getY(), 10, 10);
    }

    typeIcon.setColour (labelColour.contrasting (1.0f));
    typeIcon.setBounds (6, 3, h - 6, h - 6);
    // Sent without notification, as otherwise labelTextChanged would treat the stored name as
    // typed and switch automatic naming off.
    nameLabel.setText (tree[ModelIds::Name].toString(), juce::dontSendNotification);
    nameLabel.setBounds (h + 5, 7, 170, 15);
}

//==============================================================================
void MappingInputComponent::labelTextChanged (juce::Label* label)
{
    if (label != &nameLabel)
        return;

    // A typed name stops the automatic naming.
    tree.setProperty (ModelIds::ShouldAutoGenerateName, false, nullptr);
    // Written after the flag, so listeners told of the new name already find automatic naming off.
    tree.setProperty (ModelIds::Name, nameLabel.getText(), nullptr);
}

void MappingInputComponent::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // The lamp stays lit until the end message starts its timer; at 100 ms a tick it is dark after
    // four ticks, about 400 ms. A new message in between stops the fade and lights it fully.
    if (property == ModelIds::InputMessageSent)
        mainIndicator.flash();
    else if (property == ModelIds::InputMessageEnd)
        mainIndicator.startTimer (100);
    else if (property == ModelIds::AltInputMessageSent)
        altIndicator.flash();
    else if (property == ModelIds::AltInputMessageEnded)
        altIndicator.startTimer (100);
    else if (property == ModelIds::ToggleMode || property == ModelIds::Type)
    {
        // Taken before the cached fields change, to be compared with the state afterwards.
        const bool hadAltPort = showsAltPort();

        if (property == ModelIds::ToggleMode)
            toggleMode = (int) node[property];
        else
        {
            type = (int) node[property];
            updateIcon();
        }

        repaint();

        if (showsAltPort() == hadAltPort)
            return;

        // Moves this node's own ports first, because the parent's layout below works from their
        // positions.
        resized();

        // The canvas lays out the port highlights and the cords from the
        // ports, which move only when the second port comes or goes.
        if (auto* parent = getParentComponent())
        {
            parent->resized();
            parent->repaint();
        }
    }
    else if (property == ModelIds::LabelColour)
    {
        labelColour = PlainNodeFace::getLabelColour (tree);
        updateColours();
        repaint();
        resized();
    }
    else if (property == ModelIds::Name)
        nameLabel.setText (tree[ModelIds::Name].toString(), juce::dontSendNotification);
    else if (property == ModelIds::Valid)
    {
        // Valid is read from the combination child; its change arrives here because a tree
        // listener also hears its descendants.
        refreshFromTree();
        repaint();
    }
    else if (property == DeviceIds::DeviceUniqueId)
        repaint();
}

void MappingInputComponent::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)
{
    // If this alters the name, the new text reaches the label through the Name branch of
    // valueTreePropertyChanged.
    MappingInput::updateGeneratedName (tree);
}

void MappingInputComponent::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int)
{
    MappingInput::updateGeneratedName (tree);
}

//==============================================================================
void MappingInputComponent::mouseDown (const juce::MouseEvent& e)
{
    if (updateSelection (e))
        InspectorContainerComponent::getInstance()->showInspectorFor (this);

    auto* canvas = findParentComponentOfClass<SceneComponent>();

    // Tested before Alt, so a popup click with Alt held opens the menu and does not isolate the
    // node.
    if (e.mods.isPopupMenu())
    {
        if (canvas != nullptr)
            canvas->selectIfNotSelected (this);

        showMenu();
    }
    else if (canvas != nullptr && e.mods.isAltDown())
    {
        canvas->isolateMappingInput (*this);
    }
}

void MappingInputComponent::showMenu()
{
    const ColourItems colours (5);
    juce::PopupMenu menu;
    addEditItems (menu);
    menu.addSeparator();
    colours.addTo (menu);

    // The menu returns at once and answers later, when the node may be gone, hence the safe
    // pointer and the copy of the colour items. A result of 0 means it was dismissed; what the
    // edit items do not handle is tried as a colour.
    menu.showMenuAsync (juce::PopupMenu::Options(),
                        [safeThis = juce::Component::SafePointer<MappingInputComponent> (this), colours] (int result)
                        {
                            if (safeThis != nullptr && result != 0 && !safeThis->performEditItem (result))
                                safeThis->performColourItem (result, colours);
                        });
}

void MappingInputComponent::mouseDrag (const juce::MouseEvent& e)
{
    auto* canvas = findParentComponentOfClass<SceneComponent>();

    if (canvas == nullptr || e.eventComponent == &mainPort)
        return;

    // A drag from the second port pulls a cord, with 1 as the port number. Elsewhere the node
    // itself is dragged; as this method runs for every mouse move, an active drag is checked for
    // so that it is not started twice.
    if (e.eventComponent == &altPort)
        canvas->dragPatchCord (e, tree, 1);
    else if (!canvas->isDragAndDropActive() && e.mouseWasDraggedSinceMouseDown())
        canvas->startDragging ("MappingInputComponent", this);
}

void MappingInputComponent::mouseUp (const juce::MouseEvent& e)
{
    if (auto* canvas = findParentComponentOfClass<SceneComponent>())
    {
        if (e.mods.isAltDown())
            canvas->setNodeAlpha (1.0f);

        // The event is passed on unconverted, so its position still refers to the component that
        // received it.
        canvas->mouseUp (e);
    }
}

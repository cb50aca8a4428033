#include "editors/outputs/MappingOutputComponent.h"

#include "core/HelpText.h"
#include "core/Icons.h"
#include "core/ModelIds.h"
#include "editors/canvas/Clipboard.h"
#include "editors/canvas/PlainNodeFace.h"
#include "editors/canvas/SceneComponent.h"
#include "editors/outputs/MappingOutputInspectorComponent.h"
#include "editors/outputs/OutputKindViews.h"
#include "model/MappingOutput.h"
#include "outputs/OutputIds.h"
#include "ui/InspectorContainerComponent.h"
#include "ui/ZarvinLookAndFeel.h"

#include <cmath>

namespace
{
juce::Font boldFont()
{
    return juce::Font (12.0f, juce::Font::bold);
}
} // namespace

MappingOutputComponent::MappingOutputComponent (const juce::ValueTree& node)
    : tree (node)
{
    setWantsKeyboardFocus (true);

    expandButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00ffffff));
    expandButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00ffffff));
    expandButton.setIcon (Icons::get (Icons::mappingOutputView), 0);
    expandButton.getToggleStateValue().referTo (tree.getPropertyAsValue (ModelIds::ViewIsExpanded, nullptr));
    expandButton.setClickingTogglesState (true);
    addChildComponent (expandButton);

    const auto buttonColour = findColour (ZarvinLookAndFeel::whiteTint2ColourId);
    muteButton.setColour (juce::TextButton::buttonColourId, buttonColour);
    muteButton.getToggleStateValue().referTo (tree.getPropertyAsValue (ModelIds::Mute, nullptr));
    addAndMakeVisible (muteButton);
    soloButton.setColour (juce::TextButton::buttonColourId, buttonColour);
    soloButton.setTooltip (HelpText::getText (114));
    soloButton.getToggleStateValue().referTo (tree.getPropertyAsValue (ModelIds::Solo, nullptr));
    addAndMakeVisible (soloButton);

    addAndMakeVisible (inputPort);

    emptyLabel.setText ("Empty Mapping Output", juce::dontSendNotification);
    emptyLabel.setEditable (false, false, false);
    emptyLabel.setTooltip (HelpText::getText (65));
    emptyLabel.setFont (boldFont());
    addAndMakeVisible (emptyLabel);

    descriptionLabel.setInterceptsMouseClicks (false, false);
    descriptionLabel.setTooltip (HelpText::getText (65));
    addAndMakeVisible (descriptionLabel);

    uniqueId = (juce::int64) tree[ModelIds::UniqueId];
    isInitialiser = (bool) tree[ModelIds::Initialiser];
    isExitMessage = (bool) tree[ModelIds::ExitMessage];

    for (const auto& output : tree)
        addOverview (output);

    nameLabel.setEditable (false, true, false);
    nameLabel.getTextValue().referTo (tree.getPropertyAsValue (ModelIds::Name, nullptr));
    nameLabel.setFont (boldFont());
    nameLabel.setTooltip (HelpText::getText (65));
    addAndMakeVisible (nameLabel);

    labelColour = PlainNodeFace::getLabelColour (tree);
    updateLabelColour();

    tree.addListener (this);
    Clipboard::selectOnly (this);
}

MappingOutputComponent::~MappingOutputComponent()
{
    tree.removeListener (this);
    Clipboard::deselect (this);
}

InspectorComponent* MappingOutputComponent::createInspector()
{
    return new MappingOutputInspectorComponent (tree);
}

IconComponent* MappingOutputComponent::getKindIcon (const juce::Identifier& outputType)
{
    const auto kind = MappingOutput::getKindOfNodeType (outputType);

    if (kind < 0 || kind >= MappingOutput::numKinds)
        return nullptr;

    // Made when first shown: most nodes only ever show one kind.
    auto& icon = kindIcons[kind];

    if (icon == nullptr)
    {
        icon = std::make_unique<IconComponent>();
        icon->setIcon (Icons::get (OutputKindViews::getIconSlot (outputType)));
        icon->setInterceptsMouseClicks (false, false);
        addChildComponent (*icon, 0); // behind the node's other parts
    }

    return icon.get();
}

void MappingOutputComponent::hideKindIcons()
{
    for (auto& icon : kindIcons)
        if (icon != nullptr)
            icon->setVisible (false);
}

void MappingOutputComponent::addOverview (const juce::ValueTree& output)
{
    auto* row = overviews.add (std::make_unique<SceneViewableOutputOverviewComponent> (output));
    row->setWantsKeyboardFocus (true);
}

juce::String MappingOutputComponent::getBadgeText() const
{
    if (isInitialiser && isExitMessage)
        return "i|x";
    if (isInitialiser)
        return "i";
    if (isExitMessage)
        return "x";
    return {};
}

//==============================================================================
void MappingOutputComponent::updateLabelColour()
{
    nameLabel.setColour (juce::Label::textColourId, labelColour.contrasting (1.0f));
    inputPort.colour = labelColour == juce::Colour (0xffffffff) ? juce::Colour (0xff000000) : juce::Colour (0xffffffff);
    inputPort.repaint();
}

void MappingOutputComponent::updateSingleOutputDisplay()
{
    hideKindIcons();

    expandButton.setVisible (false);
    descriptionLabel.setColour (juce::Label::textColourId, labelColour.contrasting (1.0f));

    const auto output = tree.getChild (0);

    if (auto* icon = getKindIcon (output.getType()))
    {
        currentKindIcon = icon;
        descriptionLabel.setText (OutputKindViews::getText (output), juce::dontSendNotification);
    }

    // The summary only shows the stored value; it is edited in the inspector.
    if (output.hasType (OutputIds::DEVICEFEEDBACKOUTPUT))
        OutputKindViews::replaceFeedbackSummary (*this, deviceOutputEditor, output);
    else
    {
        deviceOutputEditor.reset();
    }

    if (currentKindIcon != nullptr)
        currentKindIcon->setVisible (true);
}

void MappingOutputComponent::resized()
{
    const int w = getWidth(), h = getHeight();

    nameLabel.setVisible (false);
    descriptionLabel.setVisible (false);
    expandButton.setVisible (false);
    emptyLabel.setVisible (false);

    if (deviceOutputEditor != nullptr)
        deviceOutputEditor->setVisible (false);

    inputPort.setBounds (0, h / 2 - 5, juce::jmin (w, 4), 11);

    auto row = juce::Rectangle<int> (4, 0, juce::jmax (w - 4, 0), h);
    const auto takeRight = [&row] (int px) { return row.removeFromRight (juce::jmin (px, row.getWidth())); };
    takeRight (5);
    muteButton.setBounds (takeRight (18).withY (6).withHeight (18));
    takeRight (3);
    soloButton.setBounds (takeRight (18).withY (6).withHeight (18));
    int r = row.getWidth();

    const int numOutputs = tree.getNumChildren();

    if (numOutputs == 0)
    {
        if (currentKindIcon != nullptr)
            currentKindIcon->setVisible (false);

        emptyLabel.setBounds (9, 4, juce::jmax (r - 10, 0), juce::jmax (h - 8, 0));
        emptyLabel.setVisible (true);
        return;
    }

    const auto contrast = labelColour.contrasting (1.0f);

    if (numOutputs == 1)
    {
        descriptionLabel.setVisible (true);
        updateSingleOutputDisplay();
        r -= juce::jmin (3, r);

        const int iconWidth = juce::jmax (0, juce::jmin (r, h - 6));
        if (currentKindIcon != nullptr)
        {
            currentKindIcon->setColour (contrast);
            currentKindIcon->setBounds (7, 0, iconWidth, h);
        }

        const int x1 = 7 + iconWidth;
        const int rest = r - iconWidth;
        const int bw = juce::jmax (rest - 6, 0), bh = juce::jmax (h - 6, 0);
        const int x = x1 + 3, y = (bh - 18) / 2 + 3;
        const auto type = tree.getChild (0).getType();

        if (type == OutputIds::DEVICEFEEDBACKOUTPUT)
        {
            if (deviceOutputEditor != nullptr)
            {
                deviceOutputEditor->setBounds (x, 7, juce::jmin (bw, 120), juce::jmax (bh - 8, 0));
                deviceOutputEditor->setVisible (true);
                descriptionLabel.setVisible (false);
            }
            else
            {
                descriptionLabel.setBounds (x, y, juce::jmin (bw, 120), 18);
            }
        }
        else if (type == OutputIds::SPEECHOUTPUT)
        {
            descriptionLabel.setBounds (x, y, bw - juce::jmin (bw, 10), 18);
        }
        else
        {
            const bool wide = type == OutputIds::OSCOUTPUT || type == OutputIds::SCENESWITCHOUTPUT;
            const int d = wide ? 200 : 60, c = wide ? 100 : 140;
            // The output's text takes the room it needs, when the node has it, before the name.
            const auto textWidth =
                (int) std::ceil (
                    getLookAndFeel().getLabelFont (descriptionLabel).getStringWidthFloat (descriptionLabel.getText())) +
                descriptionLabel.getBorderSize().getLeftAndRight() + 1;
            const int descriptionWidth = juce::jmin (bw, juce::jmax (d, textWidth));
            descriptionLabel.setBounds (x, y, descriptionWidth, 18);
            nameLabel.setVisible (true);
            nameLabel.setBounds (x + descriptionWidth, y, juce::jmin (bw - descriptionWidth, c), 18);
        }

        return;
    }

    // Two or more outputs.
    hideKindIcons();

    if (deviceOutputEditor != nullptr)
        removeChildComponent (deviceOutputEditor.get());

    deviceOutputEditor.reset();
    expandButton.setVisible (true);

    shownKindIcons.clear();

    for (const auto& output : tree)
        if (auto* icon = getKindIcon (output.getType()))
            shownKindIcons.add (icon);

    const int s = h - 6;
    int x = 7;
    int rest = juce::jmax (r - 6, 0);
    const auto take = [&rest] (int px)
    {
        const auto taken = juce::jmax (0, juce::jmin (rest, px));
        rest -= taken;
        return taken;
    };

    expandButton.setIconColour (contrast);
    const int expandWidth = take (s / 2);
    const auto expandBounds = juce::Rectangle<int> (7, (h - 6) / 4 + 3, expandWidth, juce::jmax (s / 2, 0));
    expandButton.setTransform ({});
    expandButton.setBounds (expandBounds);

    if ((bool) tree[ModelIds::ViewIsExpanded])
        expandButton.setTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi,
                                                                    expandBounds.toFloat().getCentreX(),
                                                                    expandBounds.toFloat().getCentreY()));

    x += expandWidth + take (5);

    if (shownKindIcons.size() <= 2)
    {
        for (auto* icon : shownKindIcons)
        {
            icon->setColour (contrast);
            icon->setVisible (true);
            const int iconWidth = take (s);
            icon->setBounds (x, 3, iconWidth, juce::jmax (s, 0));
            x += iconWidth + take (3);
        }
    }
    else
    {
        int columnX = x, columnHeight = 0, columnUsed = 0;

        for (int i = 0; i < shownKindIcons.size(); ++i)
        {
            auto* icon = shownKindIcons.getUnchecked (i);
            icon->setColour (contrast);
            icon->setVisible (true);

            if (i % 2 == 0)
            {
                columnX = x;
                const int columnWidth = take (s / 2);
                columnHeight = juce::jmax (s, 0);
                x += columnWidth + take (3);
                const int cell = juce::jmin (columnHeight, s / 2);
                icon->setBounds (columnX, 3, columnWidth, cell);
                columnUsed = cell;
            }
            else
            {
                const auto above = shownKindIcons.getUnchecked (i - 1);
                const int cell = juce::jmax (0, juce::jmin (columnHeight - columnUsed, s / 2));
                icon->setBounds (columnX, 3 + columnUsed, above->getWidth(), cell);
            }
        }
    }

    nameLabel.setVisible (true);
    nameLabel.setBounds (x, 7, juce::jmax (rest, 0), juce::jmax (s - 8, 0));
}

void MappingOutputComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setGradientFill (
        juce::ColourGradient (labelColour, 0.0f, 0.0f, OutputKindViews::darker (labelColour), w, h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 6.0f);

    if (Clipboard::isSelected (this))
    {
        g.setColour (juce::Colour (0xffffa500));
        g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f), 4.0f, 2.0f);
    }

    const auto badge = getBadgeText();

    if (badge.isNotEmpty())
    {
        const auto side = (float) (getHeight() - 14);
        const auto area = juce::Rectangle<float> (227.0f, 7.0f, side, side);
        g.setColour (findColour (ZarvinLookAndFeel::whiteTint2ColourId));
        g.fillRoundedRectangle (area, 10.0f);
        g.setColour (juce::Colour (0xffffffff));
        g.drawFittedText (badge, area.toNearestInt(), juce::Justification::centred, 1);
    }

    for (const auto& output : tree)
    {
        if (OutputKindViews::isInvalidFeedback (output))
        {
            g.setColour (juce::Colour (0xffff0000));
            g.drawRoundedRectangle (0.0f, 0.0f, w, h, 6.0f, 3.0f);
            break;
        }
    }
}

//==============================================================================
void MappingOutputComponent::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (property == OutputIds::Select)
    {
        auto* host = InspectorContainerComponent::getInstance();

        if (!host->isShowing (this))
        {
            host->showInspectorFor (this);
            // Again, so that the new page's output list sees it.
            node.sendPropertyChangeMessage (OutputIds::Select);
        }

        return;
    }

    if (node == tree)
    {
        if (property == ModelIds::Initialiser)
            isInitialiser = (bool) tree[ModelIds::Initialiser];
        else if (property == ModelIds::ExitMessage)
            isExitMessage = (bool) tree[ModelIds::ExitMessage];
        else if (property == ModelIds::LabelColour)
        {
            labelColour = PlainNodeFace::getLabelColour (tree);
            updateLabelColour();
        }
    }

    resized();
    repaint();
}

void MappingOutputComponent::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent == tree)
        addOverview (child);

    resized();
    repaint();
}

void MappingOutputComponent::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int index)
{
    if (parent == tree)
    {
        if (auto* row = overviews[index])
        {
            if (auto* canvas = row->getParentComponent())
                canvas->removeChildComponent (row);

            overviews.remove (index);
        }

        if (tree.getNumChildren() <= 1)
            tree.setProperty (ModelIds::ViewIsExpanded, false, nullptr);
    }

    resized();
    repaint();
}

//==============================================================================
void MappingOutputComponent::mouseDown (const juce::MouseEvent& e)
{
    if (updateSelection (e))
        InspectorContainerComponent::getInstance()->showInspectorFor (this);

    if (e.mods.isPopupMenu())
        showMenu();
}

void MappingOutputComponent::showMenu()
{
    auto* canvas = findParentComponentOfClass<SceneComponent>();
    const bool canGroup = canvas != nullptr && canvas->canGroupSelection();
    const bool onlySelected = canvas != nullptr && canvas->isOnlySelected (this);

    if (canvas != nullptr)
        canvas->addToSelection (this);

    const ColourItems colours (9);
    juce::PopupMenu menu;
    addEditItems (menu);
    menu.addSeparator();
    menu.addItem (5, "Initialiser", true, isInitialiser);
    menu.addItem (6, "Exit Message", true, isExitMessage);
    menu.addSeparator();

    if (onlySelected)
    {
        if (tree.getNumChildren() > 1)
        {
            menu.addItem (7, "Ungroup");
            menu.addSeparator();
        }
    }
    else if (canGroup)
    {
        menu.addItem (8, "Group");
        menu.addSeparator();
    }

    colours.addTo (menu);

    menu.showMenuAsync (juce::PopupMenu::Options(),
                        [safeThis = juce::Component::SafePointer<MappingOutputComponent> (this), colours] (int result)
                        {
                            if (safeThis == nullptr || result == 0 || safeThis->performEditItem (result) ||
                                safeThis->performColourItem (result, colours))
                                return;

                            auto& self = *safeThis;
                            auto* scene = self.findParentComponentOfClass<SceneComponent>();

                            switch (result)
                            {
                                case 5:
                                    OutputKindViews::toggleMappingOutputFlag (self.tree, ModelIds::Initialiser);
                                    break;
                                case 6:
                                    OutputKindViews::toggleMappingOutputFlag (self.tree, ModelIds::ExitMessage);
                                    break;
                                case 7:
                                    if (scene != nullptr)
                                        scene->ungroupMappingOutput (self.tree);
                                    break;
                                case 8:
                                    if (scene != nullptr)
                                        scene->groupSelectedMappingOutputs();
                                    break;
                                default:
                                    break;
                            }
                        });
}

void MappingOutputComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isCtrlDown() && e.mods.isShiftDown())
        tree.sendPropertyChangeMessage (ModelIds::SendMessageButtonPressed);
}

void MappingOutputComponent::mouseDrag (const juce::MouseEvent& e)
{
    auto* canvas = findParentComponentOfClass<SceneComponent>();

    if (canvas != nullptr && e.eventComponent != &inputPort && !canvas->isDragAndDropActive() &&
        e.mouseWasDraggedSinceMouseDown())
        canvas->startDragging ("MappingOutputComponent", this);
}

void MappingOutputComponent::mouseUp (const juce::MouseEvent& e)
{
    if (auto* canvas = findParentComponentOfClass<SceneComponent>())
        canvas->mouseUp (e);
}

/*
 * Draws a mapping output's node on the canvas and handles its mouse input, with the ValueTree
 * holding the state. The buttons, the name label and the menu write to the tree; its listener
 * callbacks copy the flags back into buttons and fields and then run update(). update() picks the
 * visible parts by the number of outputs (none, one or several), and resized() places them by the
 * same count, so the two must agree on what is shown. labelColour has to be set before the first
 * update(), because new parts take their colours from it.
 */
#include "editors/outputs/MappingOutputComponent.h"

#include "core/HelpText.h"
#include "core/ModelIds.h"
#include "editors/canvas/Clipboard.h"
#include "editors/canvas/PlainNodeFace.h"
#include "editors/canvas/SceneComponent.h"
#include "editors/outputs/MappingOutputPropertiesComponent.h"
#include "editors/outputs/OutputKindView.h"
#include "editors/outputs/OutputKindViews.h"
#include "model/MappingOutput.h"
#include "outputs/OutputIds.h"
#include "outputs/OutputKind.h"
#include "ui/Icons.h"
#include "ui/PropertiesContainerComponent.h"
#include "ui/ZarvinLookAndFeel.h"

#include <cmath>

namespace
{
juce::Font boldFont()
{
    return juce::Font (12.0f, juce::Font::bold);
}

/** Shows or hides a part made on first show; hiding one never made makes nothing. */
template <typename Part, typename SetUp>
Part* showPart (std::unique_ptr<Part>& part, bool shouldShow, SetUp&& setUp)
{
    if (part == nullptr && shouldShow)
    {
        part = std::make_unique<Part>();
        setUp (*part);
    }

    if (part != nullptr)
        part->setVisible (shouldShow);

    // Null only while the part has never been shown. A caller that passes true can therefore use
    // the result at once, as the placing methods do.
    return part.get();
}

// How a node holding only this output places it; a type of no kind as MIDI.
OutputKindView::NodeRow nodeRowOf (const juce::ValueTree& output)
{
    const auto* view = OutputKindView::find (output.getType());
    return view != nullptr ? view->nodeRow : OutputKindView::NodeRow{OutputKindView::NodeRow::textBesideName, 60, 140};
}
} // namespace

// The first function given to overviews accepts every child of the node, the second makes the row
// for it. kindIcons gets its full size here, so that a kind's number can serve directly as its
// index.
MappingOutputComponent::MappingOutputComponent (const juce::ValueTree& node)
    : overviews ([] (const juce::ValueTree&) { return true; },
                 [] (const juce::ValueTree& output)
                 {
                     // Not a child: the canvas shows it, and deleting it takes it off there.
                     auto row = std::make_unique<SceneViewableOutputOverviewComponent> (output);
                     row->setWantsKeyboardFocus (true);
                     return row;
                 })
    , kindIcons ((size_t) OutputKind::count())
    , tree (node)
{
    setWantsKeyboardFocus (true);

    // The buttons write the node's flags; the node's changes reach them in
    // valueTreePropertyChanged.
    const auto buttonColour = findColour (ZarvinLookAndFeel::whiteTint2ColourId);
    muteButton.setColour (juce::TextButton::buttonColourId, buttonColour);
    // Set without notification: the state comes from the tree and must not be written back to it
    // as if it were a click.
    muteButton.setToggleState ((bool) tree[ModelIds::Mute], juce::dontSendNotification);
    muteButton.onClick = [this] { tree.setProperty (ModelIds::Mute, muteButton.getToggleState(), nullptr); };
    addAndMakeVisible (muteButton);
    soloButton.setColour (juce::TextButton::buttonColourId, buttonColour);
    soloButton.setTooltip (HelpText::getText (114));
    soloButton.setToggleState ((bool) tree[ModelIds::Solo], juce::dontSendNotification);
    soloButton.onClick = [this] { tree.setProperty (ModelIds::Solo, soloButton.getToggleState(), nullptr); };
    addAndMakeVisible (soloButton);

    addAndMakeVisible (inputPort);

    descriptionLabel.setInterceptsMouseClicks (false, false);
    descriptionLabel.setTooltip (HelpText::getText (65));
    addAndMakeVisible (descriptionLabel);

    // uniqueId is read once, here. The two flags are copies as well, but valueTreePropertyChanged
    // refreshes them, and the badge and the menu's ticks read the copies instead of the tree.
    uniqueId = (juce::int64) tree[ModelIds::UniqueId];
    isInitialiser = (bool) tree[ModelIds::Initialiser];
    isExitMessage = (bool) tree[ModelIds::ExitMessage];

    labelColour = PlainNodeFace::getLabelColour (tree);
    updateLabelColour();

    // JUCE registers a listener with the ValueTree object it is called on, so the destructor has
    // to remove it from this same member.
    tree.addListener (this);
    update();
    Clipboard::selectOnly (this);
}

MappingOutputComponent::~MappingOutputComponent()
{
    tree.removeListener (this);
    Clipboard::deselect (this);
}

// The page works on the same tree as the node, so edits made in either reach the other through the
// tree. No pointer to the page is kept here; the caller gets a new object to own.
InspectorComponent* MappingOutputComponent::createInspector()
{
    return new MappingOutputInspectorComponent (tree);
}

IconComponent* MappingOutputComponent::getKindIcon (const juce::Identifier& outputType)
{
    const auto kind = OutputKind::getNumber (outputType);

    // A type of no kind has a negative number, which must not reach the index below.
    if (kind < 0)
        return nullptr;

    // Made when first shown: most nodes only ever show one kind.
    auto& icon = kindIcons[(size_t) kind];

    if (icon == nullptr)
    {
        icon = std::make_unique<IconComponent>();
        icon->setIcon (Icons::get (OutputKindViews::getIconSlot (outputType)));
        // Clicks fall through to the node, so that pressing on an icon still selects or drags it.
        icon->setInterceptsMouseClicks (false, false);
        addChildComponent (*icon, 0); // behind the node's other parts
    }

    return icon.get();
}

// Hides the icons without deleting them. kindIcons goes on owning them, so the plain pointers in
// currentKindIcon and shownKindIcons stay valid, and an icon shown again needs no new set-up.
void MappingOutputComponent::hideKindIcons()
{
    for (auto& icon : kindIcons)
        if (icon != nullptr)
            icon->setVisible (false);
}

juce::String MappingOutputComponent::getBadgeText() const
{
    // Both flags have to be tested first; otherwise a node with both would already return "i" at
    // the next test.
    if (isInitialiser && isExitMessage)
        return "i|x";
    if (isInitialiser)
        return "i";
    if (isExitMessage)
        return "x";
    return {};
}

NameLabel* MappingOutputComponent::showNameLabel (bool shouldShow)
{
    return showPart (nameLabel, shouldShow,
                     [this] (NameLabel& label)
                     {
                         // Editing starts with a double click, not a single one, which is left for
                         // selecting. Losing the focus keeps the typed text.
                         label.setEditable (false, true, false);
                         // Binds the text to the Name property in both directions: typing writes
                         // the tree, and a name changed elsewhere appears here without further
                         // code.
                         label.getTextValue().referTo (tree.getPropertyAsValue (ModelIds::Name, nullptr));
                         label.setFont (boldFont());
                         label.setTooltip (HelpText::getText (65));
                         // Needed here because updateLabelColour() skips a label that has not been
                         // made yet.
                         label.setColour (juce::Label::textColourId, labelColour.contrasting (1.0f));
                         addChildComponent (label);
                     });
}

NameLabel* MappingOutputComponent::showEmptyLabel (bool shouldShow)
{
    return showPart (emptyLabel, shouldShow,
                     [this] (NameLabel& label)
                     {
                         label.setText ("Empty Mapping Output", juce::dontSendNotification);
                         label.setEditable (false, false, false);
                         label.setTooltip (HelpText::getText (65));
                         label.setFont (boldFont());
                         addChildComponent (label);
                     });
}

IconButton* MappingOutputComponent::showExpandButton (bool shouldShow)
{
    return showPart (expandButton, shouldShow,
                     [this] (IconButton& button)
                     {
                         button.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00ffffff));
                         button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00ffffff));
                         button.setIcon (Icons::get (Icons::mappingOutputView), 0);
                         button.setClickingTogglesState (true);
                         // The tree may have changed before this button existed, and
                         // valueTreePropertyChanged updates only an existing one, so the first
                         // state is read here.
                         button.setToggleState ((bool) tree[ModelIds::ViewIsExpanded], juce::dontSendNotification);
                         // A click only writes the property. The rows and the turned arrow follow
                         // when the change comes back through valueTreePropertyChanged and
                         // update().
                         button.onClick = [this]
                         { tree.setProperty (ModelIds::ViewIsExpanded, expandButton->getToggleState(), nullptr); };
                         addChildComponent (button, 0);
                     });
}

//==============================================================================
void MappingOutputComponent::updateLabelColour()
{
    if (nameLabel != nullptr)
        nameLabel->setColour (juce::Label::textColourId, labelColour.contrasting (1.0f));
    // The port is black on exactly opaque white and white on every other label colour.
    inputPort.colour = labelColour == juce::Colour (0xffffffff) ? juce::Colour (0xff000000) : juce::Colour (0xffffffff);
    inputPort.repaint();
}

// Hides first and shows afterwards, so nothing is left over from the previous set of outputs. With
// one output, the name label is hidden here and may be shown again by showSingleOutput(), if the
// kind's layout puts the name beside the text.
void MappingOutputComponent::update()
{
    updateRows();
    const int numOutputs = tree.getNumChildren();

    hideKindIcons();
    showEmptyLabel (numOutputs == 0);
    descriptionLabel.setVisible (false);
    showNameLabel (numOutputs > 1);
    showExpandButton (numOutputs > 1);

    if (numOutputs == 1)
        showSingleOutput (tree.getChild (0));
    else
        deviceOutputEditor.reset();

    if (numOutputs > 1)
        showKindIcons();

    // Called directly because the parts can change while the node keeps its size, and JUCE calls
    // resized() by itself only for a new size.
    resized();
    repaint();
}

void MappingOutputComponent::updateRows()
{
    // Most nodes are never expanded: their rows would cost memory and time at every load.
    const bool expanded = (bool) tree[ModelIds::ViewIsExpanded];

    // The list's node doubles as the record of whether the rows exist: valid means they have been
    // made. update() runs after nearly every change in the tree, so without this return each of
    // them would set or clear the list again.
    if (expanded == overviews.getNode().isValid())
        return;

    if (expanded)
        overviews.setNode (tree);
    else
        overviews.clear();
}

// Collects the icons in child order for placeOutputs(), which lays them out from this list; a type
// of no kind adds nothing. The list is emptied first, since it still holds the icons of the last
// update.
void MappingOutputComponent::showKindIcons()
{
    const auto contrast = labelColour.contrasting (1.0f);
    shownKindIcons.clear();

    for (const auto& output : tree)
        if (auto* icon = getKindIcon (output.getType()))
            shownKindIcons.add (icon);

    for (auto* icon : shownKindIcons)
    {
        icon->setColour (contrast);
        icon->setVisible (true);
    }

    // The button is already visible at this point; passing true guarantees a pointer that is not
    // null.
    showExpandButton (true)->setIconColour (contrast);
}

void MappingOutputComponent::showSingleOutput (const juce::ValueTree& output)
{
    const auto contrast = labelColour.contrasting (1.0f);
    descriptionLabel.setColour (juce::Label::textColourId, contrast);

    if (auto* icon = getKindIcon (output.getType()))
    {
        currentKindIcon = icon;
        descriptionLabel.setText (OutputKindViews::getText (output), juce::dontSendNotification);
    }

    // The summary only shows the stored value; it is edited in the inspector.
    if (OutputKindViews::hasDeviceSummary (output))
        OutputKindViews::replaceFeedbackSummary (*this, deviceOutputEditor, output);
    else
        deviceOutputEditor.reset();

    // The pointer decides, not hasDeviceSummary(): the text stands in whenever there is no summary
    // component. placeSingleOutput() makes the same choice, so the part that is shown is the part
    // that gets bounds.
    descriptionLabel.setVisible (deviceOutputEditor == nullptr);
    showNameLabel (nodeRowOf (output).layout == OutputKindView::NodeRow::textBesideName);

    if (currentKindIcon != nullptr)
    {
        currentKindIcon->setColour (contrast);
        currentKindIcon->setVisible (true);
    }
}

// Takes the fixed parts from the right edge and leaves the rest to the outputs. At a width of 260
// the row is 256 wide; 5, 18, 3 and 18 go for margins and buttons, which puts mute at x 237, solo
// at x 216 and leaves right at 212. That value is a width counted from x 4, not a coordinate. Each
// piece is limited to what is left, so a narrow node gives empty parts, not negative sizes.
void MappingOutputComponent::resized()
{
    const int w = getWidth(), h = getHeight();

    // The port is 11 high and centred, and getPortAnchor() adds 5 to its top to reach the middle.
    // At a height of 40 the top is 15 and cords end at 20.
    inputPort.setBounds (0, h / 2 - 5, juce::jmin (w, 4), 11);

    auto row = juce::Rectangle<int> (4, 0, juce::jmax (w - 4, 0), h);
    const auto takeRight = [&row] (int px) { return row.removeFromRight (juce::jmin (px, row.getWidth())); };
    takeRight (5);
    muteButton.setBounds (takeRight (18).withY (6).withHeight (18));
    takeRight (3);
    soloButton.setBounds (takeRight (18).withY (6).withHeight (18));
    const int right = row.getWidth();

    const int numOutputs = tree.getNumChildren();

    if (numOutputs == 0)
        showEmptyLabel (true)->setBounds (9, 4, juce::jmax (right - 10, 0), juce::jmax (h - 8, 0));
    else if (numOutputs == 1)
        placeSingleOutput (right);
    else
        placeOutputs (right);
}

// Lays out icon, text and name from left to right. With right 212 and height 30, r is 209, the
// icon is 24 wide, bw is 179, and the text starts at x 34 and y 6. The content then ends at x 213,
// three pixels before the solo button.
void MappingOutputComponent::placeSingleOutput (int right)
{
    const int h = getHeight();
    const int r = right - juce::jmin (3, right);
    const int iconWidth = juce::jmax (0, juce::jmin (r, h - 6));

    if (currentKindIcon != nullptr)
        currentKindIcon->setBounds (7, 0, iconWidth, h);

    const int rest = r - iconWidth;
    const int bw = juce::jmax (rest - 6, 0), bh = juce::jmax (h - 6, 0);
    const int x = 7 + iconWidth + 3, y = (bh - 18) / 2 + 3;

    using Row = OutputKindView::NodeRow;
    const auto layout = nodeRowOf (tree.getChild (0));

    if (layout.layout == Row::deviceSummary)
    {
        if (deviceOutputEditor != nullptr)
            deviceOutputEditor->setBounds (x, 7, juce::jmin (bw, layout.textWidth), juce::jmax (bh - 8, 0));
        else
            descriptionLabel.setBounds (x, y, juce::jmin (bw, layout.textWidth), 18);
    }
    else if (layout.layout == Row::textAlone)
    {
        // Keeps 10 pixels free at the end; the inner jmin stops the width from going below zero.
        descriptionLabel.setBounds (x, y, bw - juce::jmin (bw, 10), 18);
    }
    else
    {
        // The output's text takes the room it needs, when the node has it, before the name.
        const auto textWidth =
            (int) std::ceil (
                getLookAndFeel().getLabelFont (descriptionLabel).getStringWidthFloat (descriptionLabel.getText())) +
            descriptionLabel.getBorderSize().getLeftAndRight() + 1;
        // layout.textWidth is a minimum and bw the limit. With bw 179, a layout width of 60 and a
        // measured text of 90, the text gets 90 and the name the remaining 89, even if nameWidth
        // allows 140.
        const int descriptionWidth = juce::jmin (bw, juce::jmax (layout.textWidth, textWidth));
        descriptionLabel.setBounds (x, y, descriptionWidth, 18);
        showNameLabel (true)->setBounds (x + descriptionWidth, y, juce::jmin (bw - descriptionWidth, layout.nameWidth),
                                         18);
    }
}

// Lays out expand button, kind icons and name, in that order of priority: take() grants at most
// what is left, so the name shrinks first. Each grant moves x by the amount that rest loses, which
// keeps the right end fixed. With right 212 and height 30, s is 24 and rest starts at 206; after
// the button and its gap x is 24 and rest 189.
void MappingOutputComponent::placeOutputs (int right)
{
    const int h = getHeight();
    const int s = h - 6;
    int x = 7;
    int rest = juce::jmax (right - 6, 0);
    const auto take = [&rest] (int px)
    {
        const auto taken = juce::jmax (0, juce::jmin (rest, px));
        rest -= taken;
        return taken;
    };

    const int expandWidth = take (s / 2);
    const auto expandBounds = juce::Rectangle<int> (7, (h - 6) / 4 + 3, expandWidth, juce::jmax (s / 2, 0));
    auto& expand = *showExpandButton (true);
    // The old rotation turned about the centre of the old bounds, so it is cleared before new
    // bounds are set. The new one needs its centre in the node's coordinates, because JUCE applies
    // a component's transform in its parent's space.
    expand.setTransform ({});
    expand.setBounds (expandBounds);

    if ((bool) tree[ModelIds::ViewIsExpanded])
        expand.setTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi,
                                                              expandBounds.toFloat().getCentreX(),
                                                              expandBounds.toFloat().getCentreY()));

    x += expandWidth + take (5);

    // Up to two icons stand side by side at full height. With s 24 and x 24 they start at 24 and
    // 51, and the name follows at 78.
    if (shownKindIcons.size() <= 2)
    {
        for (auto* icon : shownKindIcons)
        {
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

            // From three on, icons stack in pairs at half size. An even index opens a column and
            // pays for its width; the odd one goes below it. With s 24 and x 24, the first three
            // land at (24, 3), (24, 15) and (39, 3), each 12 by 12.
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
                // The width comes from the icon above, which may have been squeezed, and the
                // height is limited to what that icon left of the column.
                const int cell = juce::jmax (0, juce::jmin (columnHeight - columnUsed, s / 2));
                icon->setBounds (columnX, 3 + columnUsed, above->getWidth(), cell);
            }
        }
    }

    showNameLabel (true)->setBounds (x, 7, juce::jmax (rest, 0), juce::jmax (s - 8, 0));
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
        // A 2 pixel line is centred on its path, so the inset of 1 keeps the outline inside the
        // node.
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

    // Drawn last, so that the red outline lies over the selection's. One such output is enough,
    // hence the break.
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
            // The repeated message also comes back to this method, nested in this call. It ends
            // there only because the host already shows this node, so the page must be opened
            // before the message is sent.
            host->showInspectorFor (this);
            // Again, so that the new page's output list sees it.
            node.sendPropertyChangeMessage (OutputIds::Select);
        }

        return;
    }

    // The listener also hears changes in the outputs below the node. Those skip the flags, but
    // still reach update(), since they can alter the text or the summary.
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
        else if (property == ModelIds::Mute)
            muteButton.setToggleState ((bool) tree[ModelIds::Mute], juce::dontSendNotification);
        else if (property == ModelIds::Solo)
            soloButton.setToggleState ((bool) tree[ModelIds::Solo], juce::dontSendNotification);
        else if (property == ModelIds::ViewIsExpanded && expandButton != nullptr)
            expandButton->setToggleState ((bool) tree[ModelIds::ViewIsExpanded], juce::dontSendNotification);
    }

    update();
}

void MappingOutputComponent::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)
{
    update();
}

void MappingOutputComponent::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int)
{
    // JUCE calls this after the removal, so the count is already the new one. Going from two
    // outputs to one hides the expand button, and a node left expanded could then no longer be
    // folded from the canvas.
    if (parent == tree && tree.getNumChildren() <= 1)
        tree.setProperty (ModelIds::ViewIsExpanded, false, nullptr);

    update();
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
    // Both answers are taken before addToSelection() below, so the menu describes the selection as
    // it was when the menu was asked for.
    const bool canGroup = canvas != nullptr && canvas->canGroupSelection();
    const bool onlySelected = canvas != nullptr && canvas->isOnlySelected (this);

    if (canvas != nullptr)
        canvas->addToSelection (this);

    const ColourItems colours (9);
    juce::PopupMenu menu;
    addEditItems (menu);
    menu.addSeparator();
    // Ids 5 to 8 are handled in the switch below. The edit and colour handlers are asked first, so
    // a new item must not use an id that one of them accepts.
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

    // The call returns at once and the node may be gone when an item is picked. The SafePointer
    // then turns null, which has to be tested before anything else; colours is copied because the
    // local one no longer exists. A result of 0 means the menu was dismissed.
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
    // Sends a change message without changing a value: the property serves as a signal to the
    // tree's listeners, just as for the inspector's "Send Value" button.
    if (e.mods.isCtrlDown() && e.mods.isShiftDown())
        tree.sendPropertyChangeMessage (ModelIds::SendMessageButtonPressed);
}

void MappingOutputComponent::mouseDrag (const juce::MouseEvent& e)
{
    auto* canvas = findParentComponentOfClass<SceneComponent>();

    // Runs for every mouse movement, so a drag already under way must not be started again. Drags
    // from the input port start no node drag, and neither does the slight movement of an ordinary
    // click.
    if (canvas != nullptr && e.eventComponent != &inputPort && !canvas->isDragAndDropActive() &&
        e.mouseWasDraggedSinceMouseDown())
        canvas->startDragging ("MappingOutputComponent", this);
}

void MappingOutputComponent::mouseUp (const juce::MouseEvent& e)
{
    // The event is passed on unconverted; its position is still relative to this node, not to the
    // canvas.
    if (auto* canvas = findParentComponentOfClass<SceneComponent>())
        canvas->mouseUp (e);
}

/*
 * Shows the child nodes of a mapping output as selectable rows and lets the user add and delete
 * them. The tree leads: addOutput and keyPressed change the tree, the rows follow it, and the
 * listener callbacks then repair the selection and the layout. selectedIndex serves both as row
 * index and as child index, so rows and children must stay in the same order.
 * OutputFormatSelectorModel supplies the kind numbers for addOutput, directly on a double click or
 * as the description of a drag.
 */
#include "editors/outputs/OutputListPanel.h"

#include "core/DialogService.h"
#include "core/HelpText.h"
#include "core/ModelIds.h"
#include "model/MappingOutput.h"
#include "outputs/OutputIds.h"
#include "outputs/OutputKind.h"
#include "ui/Icons.h"
#include "ui/ZarvinLookAndFeel.h"

namespace
{
// With Shift, Ctrl or Alt held the key is not taken, and keyPressed leaves it to the parent
// components.
bool isPlainBackspace (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    return key.getKeyCode() == juce::KeyPress::backspaceKey && !mods.isShiftDown() && !mods.isCtrlDown() &&
           !mods.isAltDown();
}
} // namespace

//==============================================================================
OutputListComponent::OutputListComponent (const juce::ValueTree& node, juce::Component* receiver,
                                          OutputListPanel* owningPanel)
    : panel (owningPanel)
    , mappingOutput (node)
    , selectionReceiver (receiver)
    , rows ([] (const juce::ValueTree&) { return true; },
            [this] (const juce::ValueTree& output)
            {
                auto row = std::make_unique<InspectorOutputOverviewComponent> (output);
                addAndMakeVisible (*row); // ~Component takes it off again
                return row;
            })
{
    setTooltip (HelpText::getText (71));
    rows.onChanged = [this] { update(); };
    // Following the node before this list listens to it: the rows change before the list acts on a change.
    rows.setNode (mappingOutput);
    mappingOutput.addListener (this);
    setWantsKeyboardFocus (true);
}

OutputListComponent::~OutputListComponent()
{
    mappingOutput.removeListener (this);
}

void OutputListComponent::postSelection()
{
    // The receiver can be deleted before this list; the SafePointer is then null. The message
    // carries the index as it is now, even if the selection changes before delivery.
    if (selectionReceiver != nullptr)
        selectionReceiver->postCommandMessage (selectedIndex);
}

void OutputListComponent::update()
{
    // The panel goes first because the list's height depends on the number of rows (see
    // OutputListPanel::resizeContent). The rows are then placed explicitly, since setting
    // unchanged bounds would not call resized.
    if (panel != nullptr)
        panel->resized();

    resized();
    repaint();
}

void OutputListComponent::addOutput (int kind)
{
    // A scene switch and either flag exclude each other; OutputKindViews::toggleMappingOutputFlag
    // keeps the same rule from the other side.
    if (kind == OutputKind::sceneSwitch &&
        ((bool) mappingOutput[ModelIds::Initialiser] || (bool) mappingOutput[ModelIds::ExitMessage]))
    {
        DialogService::showNotice ("Scene Switches Can't Be Initialisers or Exit Messages",
                                   "The mapping output you are trying to add this scene switch to is either an "
                                   "initialiser or an exit message.",
                                   DialogService::Icon::NoIcon);
    }
    else if (kind >= 0 && kind < OutputKind::count())
    {
        juce::ValueTree output (OutputKind::getNodeType (kind));
        // appendChild calls the listeners before it returns, so the new row is there when its
        // output is selected.
        mappingOutput.appendChild (output, nullptr);
        selectOutput (output);
    }

    update();
}

void OutputListComponent::selectOutput (const juce::ValueTree& output)
{
    // indexOf gives -1 for a node that is not a direct child, which is also the value for no
    // selection.
    selectedIndex = mappingOutput.indexOf (output);
    postSelection();
}

void OutputListComponent::resized()
{
    // Rows shrink to nothing rather than run past the bottom margin. At 280 by 130 a row is 220
    // wide and rest starts at 90: the first row takes 35 and a gap of 10, the second the same at y
    // 65, and a third would get height 0.
    const int w = getWidth(), h = getHeight();
    const int inner = juce::jmax (w - 40, 0);
    const int rowWidth = inner - juce::jmin (inner, 20);
    int rest = juce::jmax (h - 40, 0);
    int y = 20;

    for (auto* row : rows)
    {
        const int rowHeight = juce::jmin (rest, 35);
        row->setBounds (20, y, rowWidth, rowHeight);
        rest -= rowHeight;
        y += rowHeight;
        const int gap = juce::jmin (rest, 10);
        rest -= gap;
        y += gap;
    }
}

void OutputListComponent::paint (juce::Graphics& g)
{
    if (!rows.isEmpty())
        return;

    g.setColour (juce::Colour (0xffd3d3d3));
    g.setFont (juce::Font (12.0f));
    g.drawFittedText ("Drop outputs here", getLocalBounds(), juce::Justification::centred, 1);
}

void OutputListComponent::paintOverChildren (juce::Graphics& g)
{
    // Drawn over the children because the 2 pixel line is centred on the row's edge, where the row
    // could cover its inner half. Without a selection the index is -1 and there is no row to
    // outline.
    if (auto* row = rows[selectedIndex])
    {
        g.setColour (juce::Colour (0xffffa500));
        g.drawRoundedRectangle (row->getBounds().toFloat(), 6.0f, 2.0f);
    }
}

void OutputListComponent::mouseDown (const juce::MouseEvent& e)
{
    selectedIndex = -1;

    // The click may have hit a row or something inside it. A click beside the rows leaves -1 and
    // so clears the selection.
    for (int i = 0; i < rows.size(); ++i)
    {
        auto* row = rows[i];

        if (e.eventComponent == row || row->isParentOf (e.eventComponent))
        {
            selectedIndex = i;
            break;
        }
    }

    // Backspace reaches keyPressed only while this list has the keyboard focus.
    grabKeyboardFocus();
    postSelection();
    update();
}

bool OutputListComponent::keyPressed (const juce::KeyPress& key)
{
    if (!isPlainBackspace (key))
        return false;

    if (selectedIndex >= 0 && selectedIndex < mappingOutput.getNumChildren())
    {
        // valueTreeChildRemoved runs within this call and settles the selection. With three
        // outputs and index 1 selected, index 1 stays selected and now means the former third;
        // with index 2 selected, the selection becomes -1.
        mappingOutput.removeChild (selectedIndex, nullptr);

        if (selectedIndex == mappingOutput.getNumChildren())
            selectedIndex = -1;

        update();
    }

    // Backspace counts as handled even with nothing selected, so it does not travel on to a
    // parent.
    return true;
}

void OutputListComponent::itemDropped (const SourceDetails& details)
{
    addOutput ((int) details.description);
}

void OutputListComponent::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // Changes of the mapping output's own properties do not concern the rows.
    if (node == mappingOutput || !node.isAChildOf (mappingOutput))
        return;

    // Either property works as a signal to select the output, whatever value it was given.
    if (property == OutputIds::Select || property == OutputIds::Display)
        selectOutput (node);

    resized();
    repaint();
}

void OutputListComponent::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&)
{
    if (parent == mappingOutput)
        update();
}

void OutputListComponent::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int index)
{
    if (parent != mappingOutput)
        return;

    // The child is already gone, so the same index now names the one that followed it. It is
    // reported again although the number is unchanged, because it stands for another output.
    if (index == selectedIndex)
    {
        if (index < mappingOutput.getNumChildren())
        {
            selectOutput (mappingOutput.getChild (index));
        }
        else
        {
            selectedIndex = -1;
            postSelection();
        }
    }

    update();
}

//==============================================================================
OutputListPanel::OutputListPanel (const juce::ValueTree& mappingOutput, juce::Component* selectionReceiver)
    : InspectorPanelComponent ("Outputs")
    , list (mappingOutput, selectionReceiver, this)
{
    viewport.setScrollBarsShown (false, false, true, false);
    // The viewport must not delete the list, which is a member of this panel.
    viewport.setViewedComponent (&list, false);
    addAndMakeVisible (viewport);
    setTooltip (HelpText::getText (71));
    titleLabel.setTooltip (HelpText::getText (71));
}

OutputListPanel::~OutputListPanel()
{
    // Members are destroyed in reverse order, the list before the viewport, so the viewport lets
    // go of it first.
    viewport.setViewedComponent (nullptr, false);
}

void OutputListPanel::resizeContent (juce::Rectangle<int> area)
{
    // 45 is a row of 35 and its gap of 10, 40 the margins above and below: three rows need 175. In
    // a taller area the list fills it, so that outputs can be dropped anywhere there.
    list.setBounds (0, 0, area.getWidth(), juce::jmax (area.getHeight(), 45 * list.getNumRows() + 40));
    viewport.setBounds (area);
}

//==============================================================================
OutputFormatSelectorModel::OutputFormatSelectorModel (OutputListComponent& listToAddTo)
    : list (&listToAddTo)
{
    // The kinds offered come first, so that a row is its kind's number.
    for (int kind = 0; kind < OutputKind::count() && OutputKind::at (kind)->offered; ++kind)
        names.add (OutputKind::getName (kind));
}

void OutputFormatSelectorModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    auto colour = juce::Colour (0xffffffff);

    if (selected)
    {
        g.fillAll (juce::Colour (0xff5b5b5b));
        colour = juce::Colour (0xffffa500);
    }

    g.setColour (colour);
    g.setFont (ZarvinLookAndFeel::getStrongFont());
    g.drawFittedText (names[row], juce::Rectangle<int> (5, 0, width, height), juce::Justification::centredLeft, 1);

    // A copy of the path, since it is transformed below. At width 200 and height 22 its area
    // starts at x 188 and is 12 wide, ending at the right edge; a height of 10 or less leaves no
    // area and draws nothing.
    auto handle = Icons::get (Icons::rowMark);
    const auto area =
        juce::Rectangle<float> ((float) (width - height + 10), 5.0f, (float) (height - 10), (float) (height - 10));

    if (!handle.isEmpty() && !area.isEmpty())
    {
        handle.applyTransform (handle.getTransformToScaleToFit (area, true, juce::Justification::centred));
        g.fillPath (handle);
    }
}

void OutputFormatSelectorModel::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    // The row can be passed as a kind because the constructor lists the offered kinds from 0
    // without gaps.
    list->addOutput (row);
}

juce::var OutputFormatSelectorModel::getDragSourceDescription (const juce::SparseSet<int>& selectedRows)
{
    // OutputListComponent::itemDropped turns this number back into the kind to add; of several
    // selected rows the first counts.
    return selectedRows.isEmpty() ? 0 : selectedRows[0];
}

juce::String OutputFormatSelectorModel::getTooltipForRow (int)
{
    return HelpText::getText (98);
}

//==============================================================================
OutputFormatSelectorPanel::OutputFormatSelectorPanel (OutputListComponent& list)
    : InspectorPanelComponent ("Output Type")
    , model (list)
{
    listBox.setColour (juce::ListBox::backgroundColourId, findColour (ZarvinLookAndFeel::grey1ColourId));
    listBox.setColour (juce::ListBox::textColourId, juce::Colour (0xffffffff));
    listBox.setModel (&model);
    addAndMakeVisible (listBox);
}

OutputFormatSelectorPanel::~OutputFormatSelectorPanel()
{
    // The model is declared after the list box and destroyed before it, so the list box must drop
    // its pointer first.
    listBox.setModel (nullptr);
}

/*
 * Shows the children of one arrangement node as rows and turns clicks, menu choices, keys and
 * drags into edits. Edits go through the Arrangement object of ArrangementManager or straight into
 * a scene's properties; the tree then calls back the ValueTree listener methods, which refresh the
 * list box. A change of the current scene takes a longer way: it is posted as a message, and
 * handleMessage moves the selection. Selecting a row also switches scenes, so the selection and
 * CurrentScene drive each other. Row n stands for child n of the node.
 */
#include "editors/sidebar/SceneListComponent.h"

#include "core/DialogService.h"
#include "core/EngineHost.h"
#include "core/HelpText.h"
#include "core/ModelIds.h"
#include "editors/canvas/Clipboard.h"
#include "model/ArrangementManager.h"
#include "ui/Icons.h"
#include "ui/ZarvinLookAndFeel.h"

namespace
{
const juce::Colour orange{0xffffa500};
constexpr int sceneListHelpText = 116;

/** Tells the panel, after the tree has announced the change to everyone, that
    an arrangement property changed. */
struct ArrangementListBoxUpdateMessage : public juce::Message
{
    // The identifier is copied into the message, which is delivered after the tree's callback has
    // returned.
    explicit ArrangementListBoxUpdateMessage (const juce::Identifier& changed)
        : property (changed)
    {
    }
    const juce::Identifier property;
};

// Asked for anew at each edit, so no reference is kept across a switch of arrangement. Row numbers
// counted in the panel's own node are passed to this object, so both must stand for the same
// arrangement.
Arrangement& currentArrangement()
{
    return ArrangementManager::getInstance()->getArrangement();
}
} // namespace

SceneListComponent::SceneListComponent()
    : arrangement (ArrangementManager::getInstance()->getCurrentArrangementTree())
{
    arrangement.addListener (this);
    addAndMakeVisible (listBox);
    listBox.setColour (juce::ListBox::backgroundColourId, findColour (ZarvinLookAndFeel::grey1ColourId));
    listBox.setColour (juce::ListBox::textColourId, juce::Colours::white);
    listBox.setTooltip (HelpText::getText (sceneListHelpText));
    // The list box has to know the row count before a row can be selected: a row beyond the count
    // it last fetched is treated as out of range.
    listBox.updateContent();
    selectCurrentScene (false);
}

SceneListComponent::~SceneListComponent()
{
    arrangement.removeListener (this);
    // The preset window is a window of its own, not a child of the panel, so it would stay open
    // without this. The safe pointer is null if the window has already closed, and deleting null
    // does nothing.
    delete presetDialog.getComponent();
}

void SceneListComponent::addButtonClicked()
{
    // No refresh here: valueTreeChildAdded updates the rows when the scene's node arrives in the
    // tree.
    currentArrangement().addScene ({});
}

void SceneListComponent::setCurrentArrangement (juce::ValueTree& arrangementNode)
{
    // The listener leaves the old node before the member is replaced and then joins the new one,
    // so the panel hears only the arrangement it shows.
    arrangement.removeListener (this);
    arrangement = arrangementNode;
    arrangement.addListener (this);
    listBox.updateContent();
    selectCurrentScene (false);
    repaint();
}

void SceneListComponent::resized()
{
    listBox.setBounds (getLocalBounds());
}

int SceneListComponent::getNumRows()
{
    // Counts every child without looking at its type; the rest of the panel relies on this when it
    // uses a row number as a child index. An invalid node gives an empty list.
    return arrangement.isValid() ? arrangement.getNumChildren() : 0;
}

void SceneListComponent::selectCurrentScene (bool scrollIntoView)
{
    // The second argument of selectRow means "don't scroll", hence the negation; the third
    // deselects the other rows. If this selects a new row, the list box calls selectedRowsChanged,
    // just as it does for a click.
    listBox.selectRow (arrangement[ModelIds::CurrentScene], !scrollIntoView, true);
}

void SceneListComponent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // The icons are squares with 4 px free above and below. In a row 22 px high s is 14: the
    // start-up icon covers x 6 to 20, the second icon 20 to 34, and the title begins at 2 * 14 +
    // 12 = 40.
    const auto s = listBox.getRowHeight() - 8;

    if (rowIsSelected)
        g.fillAll (findColour (ZarvinLookAndFeel::grey3ColourId));

    // dropRow is -1 while no row is under the drag, which matches no row here.
    if (dragOver && row == dropRow)
    {
        g.setColour (orange);
        g.drawRect (0, 0, width, height, 1);
    }

    // getChild gives an invalid node for a row or index out of range, and its flags then read as
    // false and its title as empty, so painting needs no extra check.
    const auto scene = arrangement.getChild (row);
    const auto current = arrangement.getChild (arrangement[ModelIds::CurrentScene]);

    g.setColour (juce::Colours::white);
    const auto fillIcon = [&g] (int icon, juce::Rectangle<int> square)
    {
        const auto& path = Icons::get (icon);
        g.fillPath (path, path.getTransformToScaleToFit (square.toFloat(), true));
    };

    if ((bool) scene[ModelIds::IsStartUpScene])
        fillIcon (Icons::startupScene, {6, 4, s, s});
    // These two icons share one place. That works because toggleFlag switches one flag off when it
    // switches the other on.
    if ((bool) scene[ModelIds::IsGlobal])
        fillIcon (Icons::globalScene, {s + 6, 4, s, s});
    if ((bool) scene[ModelIds::IgnoreGlobalScenes])
        fillIcon (Icons::exclusiveScene, {s + 6, 4, s, s});

    // The current scene is orange and an ordinary one white. An always active scene is orange too,
    // but grey while the current scene has IgnoreGlobalScenes set.
    if (row == (int) arrangement[ModelIds::CurrentScene])
        g.setColour (orange);
    else if (!(bool) scene[ModelIds::IsGlobal])
        g.setColour (juce::Colours::white);
    else
        g.setColour ((bool) current[ModelIds::IgnoreGlobalScenes] ? juce::Colour (0xff808080) : orange);

    g.setFont (ZarvinLookAndFeel::getStrongFont());
    const auto x = 2 * s + 12;
    g.drawText (scene[ModelIds::Title].toString(), x, 0, width - 5 - x, height, juce::Justification::centredLeft,
                false);
}

void SceneListComponent::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    // Other clicks need nothing here: the list box selects the row itself and reports it through
    // selectedRowsChanged.
    if (event.mods.isPopupMenu())
        showRowMenu (row);
}

void SceneListComponent::showRowMenu (int row)
{
    const auto scene = arrangement.getChild (row);

    if (!scene.isValid())
        return;

    juce::PopupMenu menu;
    menu.addItem (copyItem, "Copy");
    menu.addItem (cutItem, "Cut");
    menu.addItem (duplicateItem, "Duplicate");
    menu.addItem (deleteItem, "Delete");
    menu.addSeparator();
    menu.addItem (alwaysActiveItem, "Always Active", true, scene[ModelIds::IsGlobal]);
    menu.addItem (exclusiveItem, "Exclusive", true, scene[ModelIds::IgnoreGlobalScenes]);
    menu.addItem (startupSceneItem, "Make Startup Scene", true, scene[ModelIds::IsStartUpScene]);
    menu.addSeparator();
    menu.addItem (sendInitialisersItem, "Send Initialisers");
    menu.addSeparator();
    menu.addItem (saveAsPresetItem, "Save As Preset", EngineHost::get().getPresetBuilderMaker() != nullptr);

    // The choice acts on the scene of the clicked row, wherever it is by then.
    menu.showMenuAsync (juce::PopupMenu::Options(),
                        [self = juce::WeakReference<SceneListComponent> (this), scene] (int result)
                        {
                            // Result 0 means the menu was dismissed. The menu is answered later,
                            // so the panel may be gone, which the weak reference shows. If the
                            // scene was removed meanwhile, indexOf gives -1 and performMenuItem
                            // finds no valid child.
                            if (self != nullptr && result != 0)
                                self->performMenuItem (self->arrangement.indexOf (scene), result);
                        });
}

void SceneListComponent::toggleFlag (juce::ValueTree scene, const juce::Identifier& flag,
                                     const juce::Identifier& otherFlag)
{
    // A flag that was never set reads as false. With "Exclusive" on, choosing "Always Active" sets
    // IsGlobal to true and then IgnoreGlobalScenes to false; choosing it again only clears
    // IsGlobal.
    const bool wasOn = scene[flag];
    scene.setProperty (flag, !wasOn, nullptr);

    // "Always Active" and "Exclusive" never stay on together.
    if (!wasOn)
        scene.setProperty (otherFlag, false, nullptr);

    // valueTreePropertyChanged answers only to Title and CurrentScene, so a changed flag shows up
    // only through this repaint.
    repaint();
}

void SceneListComponent::performMenuItem (int row, int menuItem)
{
    auto scene = arrangement.getChild (row);

    if (!scene.isValid())
        return;

    switch (menuItem)
    {
        case copyItem:
            Clipboard::copyTree (scene);
            break;
        case cutItem:
            Clipboard::copyTree (scene);
            currentArrangement().removeScene (row);
            break;
        case duplicateItem:
            currentArrangement().duplicateScene (scene, true, false);
            break;
        case deleteItem:
            currentArrangement().removeScene (row);
            break;
        case alwaysActiveItem:
            toggleFlag (scene, ModelIds::IsGlobal, ModelIds::IgnoreGlobalScenes);
            break;
        case exclusiveItem:
            toggleFlag (scene, ModelIds::IgnoreGlobalScenes, ModelIds::IsGlobal);
            break;
        case startupSceneItem:
            Arrangement::toggleStartUpScene (scene);
            repaint();
            break;
        case sendInitialisersItem:
            currentArrangement().sendInitialisers (row);
            break;
        case saveAsPresetItem:
            showPresetDialog (scene);
            break;
        default:
            break;
    }
}

void SceneListComponent::showPresetDialog (const juce::ValueTree& scene)
{
    const auto makeBuilder = EngineHost::get().getPresetBuilderMaker();

    // The menu greys the item out in this case, but performMenuItem is public and can be called
    // without the menu.
    if (makeBuilder == nullptr)
        return;

    // Keeps at most one preset window open: a new request replaces the old window and its content.
    delete presetDialog.getComponent();

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Create Preset";
    // The window takes ownership of the content, so the builder's smart pointer has to let go of
    // it.
    options.content.setOwned (makeBuilder (scene).release());
    options.dialogBackgroundColour = juce::Colour (0xffd3d3d3);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    // The launched window deletes itself when closed, and the safe pointer then turns null by
    // itself.
    presetDialog = options.launchAsync();
}

void SceneListComponent::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    showRenameWindow (row);
}

void SceneListComponent::showRenameWindow (int row)
{
    // The callback below keeps this node, not the row number, so the name goes to the same scene
    // even if rows move while the window is open.
    auto scene = arrangement.getChild (row);

    if (!scene.isValid())
        return;

    const auto background = findColour (ZarvinLookAndFeel::accent4ColourId);
    auto* window = new juce::AlertWindow ("Rename Scene", "Please enter the new name for the scene",
                                          juce::MessageBoxIconType::NoIcon);
    window->setColour (juce::AlertWindow::backgroundColourId, background);
    window->setColour (juce::AlertWindow::textColourId, juce::Colours::white);
    window->addTextEditor ("SceneName", scene[ModelIds::Title].toString());

    if (auto* editor = window->getTextEditor ("SceneName"))
    {
        editor->setColour (juce::TextEditor::backgroundColourId, background);
        editor->setColour (juce::TextEditor::textColourId, juce::Colours::white);
        editor->setColour (juce::TextEditor::outlineColourId, juce::Colours::white);
        editor->setColour (juce::TextEditor::focusedOutlineColourId, orange);
        editor->setSize (300, 30);
    }

    // The numbers are the results handed to the callback: Escape or "Cancel" gives 0 and leaves
    // the title alone, Return or "OK" gives 1 and stores the text.
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));

    // Modal, answered through a callback; the window deletes itself when it closes.
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [window, scene] (int result) mutable
                                 {
                                     if (result != 0)
                                         scene.setProperty (ModelIds::Title,
                                                            window->getTextEditorContents ("SceneName"), nullptr);
                                 }),
                             true);

    // The name is ready to be typed over.
    if (auto* editor = window->getTextEditor ("SceneName"))
        editor->grabKeyboardFocus();
}

void SceneListComponent::selectedRowsChanged (int lastRowSelected)
{
    // -1 means that nothing is selected any more; the current scene then stays as it is.
    if (lastRowSelected != -1)
        currentArrangement().switchToScene (lastRowSelected);
}

void SceneListComponent::deleteKeyPressed (int row)
{
    const auto answer = DialogService::askQuestion (
        {"Delete Scene", "Are you sure you want to delete this scene?", {"OK", "Cancel"}, DialogService::Icon::NoIcon});

    // Answer 0 leaves the scene in place; any other answer goes on to delete it.
    if (answer == 0)
        return;

    currentArrangement().removeScene (row);

    // True when the deleted row was the last one. With four scenes and row 3 deleted, getNumRows()
    // is now 3, so scene 2 becomes the current one.
    if (row == getNumRows())
        currentArrangement().switchToScene (row - 1);
}

juce::var SceneListComponent::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    // An empty description keeps the list box from starting a drag.
    if (rows.isEmpty())
        return {};

    // Built by adding: Array's (pointer, count) constructor would take {"Scene", 0}.
    juce::Array<juce::var> description;
    // The result is a pair such as {"Scene", 2}: isInterestedInDragSource checks the first element
    // and itemDropped reads the second as the row to move.
    description.add ("Scene");
    description.add (rows[0]);
    return description;
}

juce::String SceneListComponent::getTooltipForRow (int)
{
    // The rows ask for their tooltip here, while the one set on the list box serves the space
    // below them; both show the same text.
    return HelpText::getText (sceneListHelpText);
}

bool SceneListComponent::isInterestedInDragSource (const SourceDetails& details)
{
    // A dragged sidebar panel carries a plain string, which has no array, so it is turned down
    // here.
    const auto* array = details.description.getArray();
    return array != nullptr && !array->isEmpty() && array->getFirst().toString() == "Scene" &&
           array->getFirst().isString();
}

int SceneListComponent::dropRowAt (juce::Point<int> position)
{
    auto* viewport = listBox.getViewport();

    if (viewport == nullptr || listBox.getWidth() <= 0)
        return -1;

    // Turns a point in the panel into a row of the scrolled content. With 22 px rows, a view
    // scrolled by 44 and a viewport at the top, y 30 gives (44 + 30) / 22 = row 3. Below the last
    // row the result is -1.
    const auto row = (viewport->getViewPositionY() + position.y - viewport->getY()) / listBox.getRowHeight();
    return juce::isPositiveAndBelow (row, getNumRows()) ? row : -1;
}

void SceneListComponent::itemDragMove (const SourceDetails& details)
{
    // Scrolls near the edges first, so that the row below is worked out from the new scroll
    // position.
    if (auto* viewport = listBox.getViewport())
        viewport->autoScroll (details.localPosition.x, details.localPosition.y, 50, 2);

    dropRow = dropRowAt (details.localPosition);
    dragOver = true;
    listBox.repaint();
}

void SceneListComponent::itemDragExit (const SourceDetails&)
{
    // This alone removes the outline; dragOver stays set until a drop.
    dropRow = -1;
    listBox.repaint();
}

void SceneListComponent::itemDropped (const SourceDetails& details)
{
    if (const auto* array = details.description.getArray(); array != nullptr && array->size() > 1)
    {
        // The size was checked above because isInterestedInDragSource looks only at the first
        // element.
        const int from = (*array)[1];
        const auto to = dropRowAt (details.localPosition);

        if (to != -1 && to != from)
            currentArrangement().moveScene (from, to);
    }

    // Done even when nothing moved, since dropRow still holds the last row under the drag and
    // would keep its outline.
    dragOver = false;
    listBox.updateContent();
    listBox.repaint();
}

void SceneListComponent::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // The listener also hears changes in nodes below the arrangement, which is how a scene's new
    // title gets here.
    if (property == ModelIds::Title)
        listBox.repaint();
    else if (property == ModelIds::CurrentScene)
        postMessage (new ArrangementListBoxUpdateMessage (property));
}

void SceneListComponent::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    // Nodes deeper in the tree are reported here as well; only a scene changes the number of rows.
    if (child.hasType (ModelIds::SCENE))
        listBox.updateContent();

    listBox.repaint();
}

void SceneListComponent::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (!child.hasType (ModelIds::SCENE))
        return;

    // Read before updateContent, which drops selected rows beyond the new end.
    const auto last = listBox.getLastRowSelected();
    const auto r = listBox.isRowSelected (last) ? last : -1;

    // The child is already out of the tree. If row 4 of five scenes was selected and a scene goes,
    // getNumRows() is 4 and equals r, so scene 3 becomes current. With no scenes left there is
    // nothing to switch to.
    if (r == getNumRows() && getNumRows() > 0)
        currentArrangement().switchToScene (r - 1);

    listBox.updateContent();
    listBox.repaint();
}

void SceneListComponent::valueTreeChildOrderChanged (juce::ValueTree&, int, int)
{
    // A move keeps the number of rows, so only the selection has to be brought back to
    // CurrentScene.
    selectCurrentScene (false);
}

void SceneListComponent::handleMessage (const juce::Message& message)
{
    if (auto* update = dynamic_cast<const ArrangementListBoxUpdateMessage*> (&message);
        update != nullptr && update->property == ModelIds::CurrentScene)
    {
        // Reads CurrentScene as it is now, not as it was when the message was posted, so several
        // quick switches all end at the latest scene. Unlike the other callers, this one scrolls
        // the row into view.
        selectCurrentScene (true);
        listBox.updateContent();
        listBox.repaint();
    }
}

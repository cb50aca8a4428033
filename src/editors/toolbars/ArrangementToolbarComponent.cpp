/*
 * Lets the user pick, rename, add and delete arrangements and open the associated files dialog.
 * User actions change the arrangement manager or its tree; the toolbar does not update its list
 * directly but waits for the tree callbacks on root, which rebuild it. Rebuilding selects the
 * current arrangement with an asynchronous notification, which comes back through
 * comboBoxChanged(). The selector box renames through its own text label, apart from the toolbar's
 * combo box listener.
 */
#include "editors/toolbars/ArrangementToolbarComponent.h"

#include "core/DialogService.h"
#include "core/HelpText.h"
#include "core/ModelIds.h"
#include "model/ArrangementManager.h"
#include "ui/Icons.h"

namespace
{
const juce::Colour orange{0xffffa500};
} // namespace

//==============================================================================
ArrangementSelectorComboBox::ArrangementSelectorComboBox()
{
    comboBox.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0x00ffffff));
    comboBox.setColour (juce::ComboBox::outlineColourId, juce::Colour (0x00ffffff));
    comboBox.setColour (juce::ComboBox::buttonColourId, juce::Colour (0xff000000));
    comboBox.setColour (juce::ComboBox::textColourId, juce::Colours::white);
    // Makes the combo box build its text label through createComboBoxTextBox() below, which is how
    // this class gets to listen to the label.
    comboBox.setLookAndFeel (this);
    comboBox.setEditableText (true);
    addAndMakeVisible (comboBox);
}

ArrangementSelectorComboBox::~ArrangementSelectorComboBox()
{
    // The combo box must not keep this object as its look and feel while it is being destroyed.
    comboBox.setLookAndFeel (nullptr);
}

void ArrangementSelectorComboBox::resized()
{
    comboBox.setBounds (getLocalBounds());
}

// The combo box takes ownership of the returned label. The pointer kept in textLabel serves to
// recognise the label and is replaced whenever the combo box asks for a new one.
juce::Label* ArrangementSelectorComboBox::createComboBoxTextBox (juce::ComboBox&)
{
    textLabel = new juce::Label();
    textLabel->setColour (juce::Label::outlineWhenEditingColourId, orange);
    textLabel->addListener (this);
    return textLabel;
}

// Text typed into the box renames the current arrangement; it does not search for or select
// another one. The change is written without an undo manager.
void ArrangementSelectorComboBox::labelTextChanged (juce::Label* label)
{
    if (label != textLabel)
        return;

    auto current = ArrangementManager::getInstance()->getCurrentArrangementTree();

    if (current.isValid())
        current.setProperty (ModelIds::Name, label->getText(), nullptr);
}

//==============================================================================
ArrangementToolbarComponent::ArrangementToolbarComponent (juce::ValueTree rootNode)
    : root (std::move (rootNode))
    , arrangement (ArrangementManager::getInstance()->getCurrentArrangementTree())
{
    const struct
    {
        IconButton& button;
        int icon, padding, helpText;
    } buttons[] = {
        {newArrangementButton, Icons::add, 5, 78},
        {deleteArrangementButton, Icons::remove, 5, 19},
        {associatedFilesButton, Icons::associatedFiles, 3, 0},
    };

    for (const auto& b : buttons)
    {
        b.button.setIcon (Icons::get (b.icon), b.padding);
        b.button.setTooltip (HelpText::getText (b.helpText));
        b.button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        b.button.addListener (this);
        addAndMakeVisible (b.button);
    }

    addAndMakeVisible (selector);
    selector.getComboBox().addListener (this);
    root.addListener (this);
    EngineHost::addListener (this);
    // Listeners hear only of later changes, so the button state and the list are set once by hand.
    engineHostChanged();
    refreshArrangementList();
}

ArrangementToolbarComponent::~ArrangementToolbarComponent()
{
    // Unregistering comes first, so that no host change reaches a half-destroyed toolbar. The
    // dialog pointer is null once the dialog has closed, and deleting null does nothing.
    EngineHost::removeListener (this);
    delete associatedFilesDialog.getComponent();
    root.removeListener (this);
}

// A host installed or removed: the buttons follow which of its views exist.
void ArrangementToolbarComponent::engineHostChanged()
{
    ToolbarViews::enableWhileInstalled (associatedFilesButton, ToolbarViews::get().associatedFiles != nullptr);
}

void ArrangementToolbarComponent::updateCurrentArrangement()
{
    // The stored handle still points to the previous arrangement after a switch, so it is fetched
    // again before the list is rebuilt.
    arrangement = ArrangementManager::getInstance()->getCurrentArrangementTree();
    refreshArrangementList();
}

void ArrangementToolbarComponent::refreshArrangementList()
{
    auto& comboBox = selector.getComboBox();
    // The notification is asynchronous, so comboBoxChanged() does not run in the middle of the
    // rebuild but after the items and the selection are in place.
    comboBox.clear (juce::sendNotificationAsync);

    const auto manager = root.getChildWithName (ModelIds::ARRANGEMENTMANAGER);

    // Ids start at 1 because a combo box reserves 0 for no selection, and it takes no items with
    // empty text. For the names A, empty and C the ids are 1 and 3.
    for (int i = 0; i < manager.getNumChildren(); ++i)
        if (const auto name = manager.getChild (i)[ModelIds::Name].toString(); name.isNotEmpty())
            comboBox.addItem (name, i + 1);

    // Items carry the arrangement index + 1, so an unnamed arrangement left out
    // of the list does not shift the others.
    const int current = manager[ModelIds::CurrentArrangement];

    // CurrentArrangement is a 0-based index: 2 selects id 3. An unnamed current arrangement has no
    // item, so no selection is made for it.
    if (comboBox.indexOfItemId (current + 1) >= 0)
        comboBox.setSelectedId (current + 1, juce::sendNotificationAsync);
}

void ArrangementToolbarComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::whiteTint1ColourId));
}

void ArrangementToolbarComponent::resized()
{
    auto area = getLocalBounds().reduced (5);
    area.setSize (juce::jmax (getWidth() - 10, 0), juce::jmax (getHeight() - 10, 0));
    const auto side = area.getHeight();

    // Buttons are cut from the right edge in this order, each a square of the inner height after a
    // gap of 1 px. In a 200 by 30 toolbar delete starts at x 174, associated files at 153 and new
    // at 132, and the selector gets the 126 px from x 5. The minimum with the remaining width
    // stops a narrow toolbar from giving out more than it has.
    for (auto* button : {&deleteArrangementButton, &associatedFilesButton, &newArrangementButton})
    {
        area.removeFromRight (1);
        button->setBounds (area.removeFromRight (juce::jmin (area.getWidth(), side)));
    }

    area.removeFromRight (1);
    selector.setBounds (area);
}

void ArrangementToolbarComponent::comboBoxChanged (juce::ComboBox* comboBox)
{
    if (comboBox != &selector.getComboBox())
        return;

    // The selected id is 0 when the text matches no item, as while a new name is being typed; that
    // gives -1 and is ignored.
    const auto index = comboBox->getSelectedId() - 1;
    const auto manager = root.getChildWithName (ModelIds::ARRANGEMENTMANAGER);

    // The notification may arrive after an arrangement has been removed, so the index is checked
    // against the children that exist now.
    if (index >= 0 && index < manager.getNumChildren())
        ArrangementManager::getInstance()->switchToArrangement (index);
}

void ArrangementToolbarComponent::buttonClicked (juce::Button* button)
{
    if (button == &newArrangementButton)
        askForNewArrangement();
    else if (button == &deleteArrangementButton)
        deleteCurrentArrangement();
    else if (button == &associatedFilesButton)
        showAssociatedFiles();
}

void ArrangementToolbarComponent::askForNewArrangement()
{
    auto* window = new juce::AlertWindow ("New Arrangement", "Enter Name", juce::MessageBoxIconType::NoIcon);
    window->addTextEditor ("NewArrangementName", "New Arrangement");
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // Modal, answered through a callback; the window deletes itself when it closes.
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [window] (int result)
                                 {
                                     // Cancel returns 0. The callback runs before the window is
                                     // deleted, so its text can still be read here; it captures
                                     // only the window, so it does not depend on the toolbar still
                                     // being there.
                                     if (result != 0)
                                         ArrangementManager::getInstance()->addArrangement (
                                             window->getTextEditorContents ("NewArrangementName"));
                                 }),
                             true);

    // The name is ready to be typed over.
    if (auto* editor = window->getTextEditor ("NewArrangementName"))
        editor->grabKeyboardFocus();
}

void ArrangementToolbarComponent::deleteCurrentArrangement()
{
    auto* manager = ArrangementManager::getInstance();

    // At least one arrangement has to remain, so the last one is refused before any question is
    // asked.
    if (manager->getTree().getNumChildren() <= 1)
    {
        DialogService::showAlert ("Error", "You can't delete the last Arrangement", DialogService::Icon::NoIcon);
        return;
    }

    const auto answer = DialogService::askQuestion ({"Delete Arrangement",
                                                     "Are you sure you want to delete the current arrangement?",
                                                     {"OK", "Cancel"},
                                                     DialogService::Icon::NoIcon});

    // The current arrangement is looked up again after the answer instead of being remembered from
    // before the question. Its removal reaches valueTreeChildRemoved(), which updates the list.
    if (answer != 0)
        manager->getTree().removeChild (manager->getCurrentArrangementTree(), nullptr);
}

void ArrangementToolbarComponent::showAssociatedFiles()
{
    const auto& maker = ToolbarViews::get().associatedFiles;

    if (maker == nullptr)
        return;

    // At most one of these dialogs is open: an earlier one is deleted, and its successor is built
    // for the arrangement current at this moment.
    delete associatedFilesDialog.getComponent();

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Associated Files";
    // The maker returns an owning pointer; release() hands the content over to the dialog, which
    // deletes it.
    options.content.setOwned (maker (ArrangementManager::getInstance()->getCurrentArrangementTree()).release());
    options.dialogBackgroundColour = findColour (ZarvinLookAndFeel::grey1ColourId);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    // The launched window deletes itself when closed, so the toolbar keeps only a pointer that
    // turns null by then.
    associatedFilesDialog = options.launchAsync();
}

// Callbacks arrive for root and all nodes below it, and the changed node is not checked: a new
// Name on a node of another type rebuilds the list as well.
void ArrangementToolbarComponent::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property == ModelIds::Name)
    {
        refreshArrangementList();
        resized();
    }
    else if (property == ModelIds::CurrentArrangement)
    {
        updateCurrentArrangement();
    }
}

void ArrangementToolbarComponent::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    // Removals of other node types below root also arrive here and do not affect the list.
    if (child.hasType (ModelIds::ARRANGEMENT))
        refreshArrangementList();
}

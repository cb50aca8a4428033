/*
 * Builds the main window's content and turns changes of the project tree into an unsaved mark in
 * the title and a cleared saved flag. A property change posts its title and is finished in
 * handleMessage, while a child added, removed or moved takes effect at once. A change of the
 * current arrangement also runs switchArrangement, which may open associated files, hands the new
 * node to the arrangement area and the sidebar, and then posts the start-up scene. The tree
 * listener is attached near the end of construction and detached first in the destructor.
 */
#include "app/ZarvinComponent.h"
#include "devices/ThreadJobs.h"

#include "app/ZarvinWindow.h"
#include "core/DialogService.h"
#include "core/ModelIds.h"
#include "core/SettingsInterface.h"
#include "core/TreeValues.h"
#include "devices/DeviceIds.h"
#include "editors/canvas/Clipboard.h"
#include "model/Arrangement.h"
#include "model/ArrangementManager.h"
#include "model/ProjectFiles.h"
#include "outputs/InstrumentIds.h"
#include "outputs/OutputIds.h"
#include "ui/PropertiesContainerComponent.h"
#include "ui/ZarvinLookAndFeel.h"

/** A new window title, posted so that it is set on the message loop, after the change. */
class ZarvinComponent::NewTitle final : public juce::Message
{
public:
    explicit NewTitle (juce::String newTitle)
        : title (std::move (newTitle))
    {
    }

    const juce::String title;
};

namespace
{
/** A project may come from someone else, and its flags open files with other
    programs: the first automatic opening of each project file on this machine
    asks, and the answer is kept. An unsaved project asks once a run. */
bool projectMayOpenFilesByItself()
{
    static juce::StringArray answeredThisRun;
    const auto project = ProjectFiles::getCurrentProjectFile().getFullPathName();
    auto* settings = SettingsInterface::getInstance();

    const auto listed = [settings, &project] (const juce::Identifier& key)
    {
        return settings != nullptr &&
               juce::StringArray::fromLines (settings->getPropertiesFile().getValue (key.toString()))
                   .contains (project);
    };

    // The allowed list has to be read before answeredThisRun: a project that was just allowed is
    // in both, and would be refused the next time if the order were reversed.
    if (listed (SettingsIds::AutoLoadAllowedProjects))
        return true;

    if (listed (SettingsIds::AutoLoadRefusedProjects) || answeredThisRun.contains (project))
        return false;

    // Only the result 1 counts as consent; whatever else the dialog returns is treated, and
    // stored, as a refusal.
    const auto open = DialogService::askQuestion (
                          {"Open Associated Files",
                           "This project opens its arrangements' associated files with other programs in Perform Mode. "
                           "Allow it to open them?",
                           {"Open", "Don't Open"}}) == 1;

    answeredThisRun.add (project);

    if (settings != nullptr && project.isNotEmpty())
    {
        // Paths are kept one per line, the form that the lambda above splits again. The list is
        // read afresh and extended, so the answers for other projects survive.
        const auto key = open ? SettingsIds::AutoLoadAllowedProjects : SettingsIds::AutoLoadRefusedProjects;
        auto projects = juce::StringArray::fromLines (settings->getPropertiesFile().getValue (key.toString()));
        projects.removeEmptyStrings();
        projects.add (project);
        settings->setValue (key, projects.joinIntoString ("\n"));
    }

    return open;
}

/** A message on the tree that stores nothing (a view's or the model's
    announcement, a mapping's activity, the device list's notices): the
    project does not change. */
bool isAnnouncement (const juce::Identifier& property)
{
    static const juce::Identifier announcements[] = {
        ModelIds::NODECREATED,
        ModelIds::SendInitialisers,
        ModelIds::SendMessageButtonPressed,
        ModelIds::SendAltMessageButtonPressed,
        ModelIds::selectedAsCurrentMappingInput,
        ModelIds::InputMessageSent,
        ModelIds::InputMessageEnd,
        ModelIds::AltInputMessageSent,
        ModelIds::AltInputMessageEnded,
        ModelIds::SCENE,
        ModelIds::INPUTCOMBINATION,
        DeviceIds::DeviceAdded,
        DeviceIds::DeviceInputsUpdated,
        OutputIds::Select,
        OutputIds::Display,
        InstrumentIds::ChordPlayed,
        InstrumentIds::SendChord,
        InstrumentIds::StopAllChords,
    };

    return std::find (std::begin (announcements), std::end (announcements), property) != std::end (announcements);
}

// Gives an invalid tree when no manager exists, and does not create one, so what the constructor
// passes to the showArrangement callbacks may be invalid.
juce::ValueTree currentArrangementNode()
{
    auto* manager = ArrangementManager::getInstanceWithoutCreating();
    return manager != nullptr ? manager->getCurrentArrangementTree() : juce::ValueTree();
}
} // namespace

// Members are initialised in the order of their declaration, not of this list. The three areas
// must stay declared before projectTree, because projectTreeToUse is moved into it and would be an
// invalid tree for any area made afterwards.
ZarvinComponent::ZarvinComponent (juce::ValueTree projectTreeToUse, ZarvinWindow* windowToUse,
                                  juce::ApplicationCommandManager* commandManagerToUse)
    : ZarvinCommandTarget (commandManagerToUse)
    , toolbar (MainAreas::makeToolbar (projectTreeToUse))
    , sidebar (MainAreas::makeSidebar (projectTreeToUse))
    , arrangementArea (MainAreas::makeArrangementArea (projectTreeToUse))
    , menuBar (this)
    , projectTree (std::move (projectTreeToUse))
    , window (windowToUse)
{
    setProjectTree (projectTree);

    if (arrangementArea.showArrangement)
        arrangementArea.showArrangement (currentArrangementNode());

    addAndMakeVisible (*toolbar.view);
    addAndMakeVisible (*sidebar.view);
    addAndMakeVisible (*arrangementArea.view);
    addAndMakeVisible (InspectorContainerComponent::getInstance());
    addAndMakeVisible (menuBar);

    if (sidebar.showArrangement)
        sidebar.showArrangement (currentArrangementNode());

    // Listeners belong to this ValueTree object, not to the data it shares with copies, so the
    // destructor must remove this one from the same member. Attached here, it misses whatever the
    // areas write while they are being built, which therefore does not mark the project as
    // changed.
    projectTree.addListener (this);
    // Calls resized() at once, which uses the three views and the inspector, so the size is set
    // after they have been added.
    setSize (defaultWidth, defaultHeight);
}

ZarvinComponent::~ZarvinComponent()
{
    projectTree.removeListener (this);

    // The inspector is shared by the whole program and not owned here: it is emptied and taken out
    // of this component, but not deleted. Asking without creating avoids making a new one just to
    // remove it.
    if (auto* inspector = InspectorContainerComponent::getInstanceWithoutCreating())
    {
        inspector->clearInspector();
        removeChildComponent (inspector);
    }

    Clipboard::clearSelectionAndClipboard();
    menuBar.setModel (nullptr);
}

juce::Component& ZarvinComponent::getInspectorHost() noexcept
{
    return *InspectorContainerComponent::getInstance();
}

//==============================================================================
void ZarvinComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::accent4ColourId));
}

void ZarvinComponent::resized()
{
    // At the default 1240 x 685 the menu bar takes 20 and the toolbar 40, so top is 60 and r is
    // 625. The sidebar is 350 wide, the arrangement area gets 887 x 385 (685 - 300), and the
    // inspector starts at y 448 with height 234, leaving 3 pixels below it. The jmin and jmax
    // calls shrink the strips in a small window.
    const int w = getWidth(), h = getHeight();

    const int m = juce::jmin (h, 20);
    menuBar.setBounds (0, 0, w, m);

    const int t = juce::jmin (h - m, 40);
    toolbar.view->setBounds (3, m, juce::jmax (0, w - 6), t);

    const int top = m + t, r = h - top;
    const int s = juce::jmin (w, 350);
    sidebar.view->setBounds (0, top, s, r);

    const int a = juce::jmin (r, h - 300);
    arrangementArea.view->setBounds (s, top, juce::jmax (0, w - s - 3), a);

    getInspectorHost().setBounds (s, top + a + 3, juce::jmax (0, w - s - 3), juce::jmax (0, r - a - 6));
}

//==============================================================================
juce::String ZarvinComponent::titleOfSavedProject()
{
    return "[" + ProjectFiles::getProjectName() + "]";
}

juce::String ZarvinComponent::titleOfUnsavedProject()
{
    return titleOfSavedProject() + " *";
}

void ZarvinComponent::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (isAnnouncement (property))
        return;

    // The title text is fixed now but shown later, and the saved flag is cleared with it in
    // handleMessage. The message loop owns the message, and drops it if this component is gone by
    // then.
    postMessage (new NewTitle (titleOfUnsavedProject()));

    if (property == ModelIds::CurrentArrangement)
        switchArrangement();
}

void ZarvinComponent::projectChildrenChanged()
{
    setWindowTitle (titleOfUnsavedProject());
    ProjectFiles::setProjectSaved (false);
}

void ZarvinComponent::handleMessage (const juce::Message& message)
{
    if (const auto* newTitle = dynamic_cast<const NewTitle*> (&message))
    {
        setWindowTitle (newTitle->title);
        ProjectFiles::setProjectSaved (false);
    }
}

void ZarvinComponent::setWindowTitle (const juce::String& title)
{
    if (window != nullptr)
        window->setName (title);
}

//==============================================================================
void ZarvinComponent::switchArrangement()
{
    auto* manager = ArrangementManager::getInstanceWithoutCreating();

    if (manager == nullptr)
        return;

    auto node = manager->getCurrentArrangementTree();

    // The order of the tests matters: projectMayOpenFilesByItself comes last because it can show a
    // question and store the answer, which must not happen when the files would not be opened
    // anyway, such as outside Perform Mode or while muted.
    if ((bool) node.getProperty (ModelIds::AutoLoadAssociatedFiles, false) &&
        (bool) projectTree.getProperty (ModelIds::PerformMode, false) &&
        !(bool) projectTree.getProperty (ModelIds::GlobalMute, false) &&
        !manager->getArrangement().getAssociatedFiles().isEmpty() && projectMayOpenFilesByItself())
        manager->getArrangement().openAssociatedFiles();

    if (arrangementArea.showArrangement)
        arrangementArea.showArrangement (node);

    if (sidebar.showArrangement)
        sidebar.showArrangement (node);

    // A negative index means no start-up scene. The change is posted, so it runs after both areas
    // have been given the node, and the lambda holds its own reference to that node instead of
    // this component. Scenes may have gone in the meantime, so the index is checked again: index 2
    // needs at least three children. The null argument keeps the change out of undo.
    if (const int startUpScene = manager->getArrangement().getStartUpSceneIndex(); startUpScene >= 0)
        ThreadJobs::postToMessageThread (
            [node, startUpScene]() mutable
            {
                if (startUpScene < node.getNumChildren())
                    TreeValues::set (node, ModelIds::CurrentScene, startUpScene, nullptr);
            });
}

#include "editors/toolbars/ToolbarComponent.h"

#include "core/GlobalUndoManager.h"
#include "core/HelpText.h"
#include "core/ModelIds.h"
#include "model/ArrangementManager.h"
#include "model/Scene.h"
#include "ui/Icons.h"

namespace
{
const juce::Colour orange{0xffffa500};

/** The scene notes window: closing it asks the toolbar to let it go. */
class SceneNotesWindow : public juce::DocumentWindow
{
public:
    SceneNotesWindow (ToolbarComponent& owner, std::unique_ptr<SceneNotesView> notes)
        : juce::DocumentWindow ("Scene Notes", juce::Colours::black, juce::DocumentWindow::allButtons)
        , toolbar (owner)
    {
        setUsingNativeTitleBar (true);
        setResizable (true, true);
        setContentOwned (notes.release(), true);
        setSize (500, 400);
    }

    void closeButtonPressed() override { toolbar.closeSceneNotes(); }

private:
    ToolbarComponent& toolbar;
};
} // namespace

//==============================================================================
NewVersionButton::NewVersionButton (juce::URL page)
    : juce::TextButton ("NEW VERSION AVAILABLE")
    , accountPage (std::move (page))
{
}

void NewVersionButton::paintButton (juce::Graphics& g, bool isHighlighted, bool)
{
    const auto bounds = getLocalBounds();

    if (isHighlighted)
    {
        g.fillAll (orange);
        g.setColour (juce::Colours::black);
    }
    else
    {
        g.setColour (orange);
    }

    g.setFont (juce::Font (12.0f));
    g.drawFittedText (getButtonText(), bounds, juce::Justification::centred, 1);
    g.setColour (orange);
    g.drawRect (bounds, 1);
}

void NewVersionButton::clicked()
{
    if (accountPage.isWellFormed())
        accountPage.launchInDefaultBrowser();
}

//==============================================================================
ToolbarComponent::ToolbarComponent (juce::ValueTree rootNode)
    : root (std::move (rootNode))
    , arrangementToolbar (root)
{
    const auto dim = juce::Colours::white.withAlpha ((juce::uint8) 0x66);
    const struct
    {
        IconButton& button;
        int icon, padding, helpText;
        juce::Colour normal, toggled;
        bool transparent;
    } buttons[] = {
        {clearSolosButton, Icons::solo, 4, 33, juce::Colours::white, orange, true},
        {globalMuteButton, Icons::soundOn, 4, 32, findColour (ZarvinLookAndFeel::greenColourId),
         juce::Colour (0xffff0000), true},
        {performModeButton, Icons::performMode, 4, 99, juce::Colours::white.withAlpha ((juce::uint8) 0x33),
         findColour (ZarvinLookAndFeel::pinkColourId), true},
        {addMappingInputButton, Icons::addMappingInput, 4, 79, dim, dim, false},
        {addMappingOutputButton, Icons::addMappingOutput, 3, 82, dim, dim, false},
        {addConnectedMappingButton, Icons::addMappingInputAndOutput, 3, 80, dim, dim, false},
        {addInstrumentButton, Icons::addInstrument, 3, 81, dim, dim, false},
        {sceneNotesButton, Icons::sceneNotes, 3, 121, dim, juce::Colours::white, false},
    };

    for (const auto& b : buttons)
    {
        b.button.setIcon (Icons::get (b.icon), b.padding);
        b.button.setTooltip (HelpText::getText (b.helpText));
        b.button.setIconColours (b.normal, b.toggled);
        b.button.setTransparentBackground (b.transparent);
        b.button.addListener (this);
        addAndMakeVisible (b.button);
    }

    // With notes the white symbol stands on the bar itself, not on a filled square.
    sceneNotesButton.setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);

    sceneNameLabel.setFont (juce::Font (20.0f));
    sceneNameLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    sceneNameLabel.setColour (juce::Label::outlineColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    sceneNameLabel.setColour (juce::Label::outlineWhenEditingColourId, orange);
    sceneNameLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    sceneNameLabel.setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
    sceneNameLabel.setMinimumHorizontalScale (1.0f);
    sceneNameLabel.setTooltip (HelpText::getText (5));
    sceneNameLabel.setEditable (true, true, false);
    addAndMakeVisible (sceneNameLabel);

    presetsButton.setButtonText ("Presets");
    presetsButton.setClickingTogglesState (false);
    feedbackButton.setClickingTogglesState (false);
    presetsButton.setTooltip (HelpText::getText (109));
    feedbackButton.setButtonText ("Feedback");
    feedbackButton.setTooltip (HelpText::getText (126));
    presetsButton.addListener (this);
    feedbackButton.addListener (this);
    addAndMakeVisible (arrangementToolbar);
    addAndMakeVisible (presetsButton);
    // "Feedback" keeps its place in the layout but is not shown.

    addChildComponent (newVersionButton);
    root.addListener (this);
    EngineHost::addListener (this);
    engineHostChanged();
    bindArrangement();
    refreshFromProject();
}

ToolbarComponent::~ToolbarComponent()
{
    EngineHost::removeListener (this);
    newVersionAvailable.removeListener (this);
    root.removeListener (this);
    arrangement.removeListener (this);
    sceneNotesWindow.reset();
    delete feedbackDialog.getComponent();
    delete presetsDialog.getComponent();
}

void ToolbarComponent::followNewVersionAvailable (const juce::Value& value)
{
    newVersionAvailable.removeListener (this);
    newVersionAvailable.referTo (value);
    newVersionAvailable.addListener (this);
}

void ToolbarComponent::valueChanged (juce::Value& value)
{
    if (value.refersToSameSourceAs (newVersionAvailable))
    {
        newVersionButton.setVisible ((bool) newVersionAvailable.getValue());
        resized();
    }
}

void ToolbarComponent::bindArrangement()
{
    // The root listener hears the current arrangement too: only re-bind the node.
    arrangement = ArrangementManager::getInstance()->getCurrentArrangementTree();
}

void ToolbarComponent::refreshFromProject()
{
    performModeButton.setToggleState (root[ModelIds::PerformMode], juce::dontSendNotification);
    bindArrangement();
    bindSceneName();
    updateSceneNotesButton();
    updateGlobalMuteButton();
    updateClearSolosButton();
    arrangementToolbar.updateCurrentArrangement();
    resized();
}

void ToolbarComponent::updateGlobalMuteButton()
{
    // The state shows by shape as well as colour: a speaker with waves while
    // the outputs sound, struck through while they are muted.
    const bool muted = root[ModelIds::GlobalMute];
    globalMuteButton.setToggleState (muted, juce::dontSendNotification);
    globalMuteButton.setIcon (Icons::get (muted ? Icons::globalMute : Icons::soundOn), 4);
}

void ToolbarComponent::updateClearSolosButton()
{
    const bool anySolo = (int) arrangement[ModelIds::SoloCount] > 0;
    clearSolosButton.setToggleState (anySolo, juce::dontSendNotification);
    clearSolosButton.setInterceptsMouseClicks (anySolo, anySolo);
}

void ToolbarComponent::bindSceneName()
{
    auto scene = arrangement.getChild (arrangement.getProperty (ModelIds::CurrentScene, -1));

    // Without a current scene the field shows nothing and takes no typing:
    // the scene it showed before may belong to another arrangement.
    if (!scene.isValid())
    {
        sceneNameLabel.hideEditor (true);
        sceneNameLabel.getTextValue().referTo (emptyText);
        sceneNameLabel.setEditable (false, false, false);
        resized();
        return;
    }

    sceneNameLabel.setEditable (true, true, false);
    sceneNameLabel.getTextValue().referTo (scene.getPropertyAsValue (ModelIds::Title, nullptr));
    resized();
}

void ToolbarComponent::updateSceneNotesButton()
{
    const auto scene = arrangement.getChild (arrangement[ModelIds::CurrentScene]);

    if (scene.isValid())
        sceneNotesButton.setToggleState (scene[ModelIds::Description].toString().isNotEmpty(),
                                         juce::dontSendNotification);
}

void ToolbarComponent::updateSceneNotesWindow()
{
    if (sceneNotes != nullptr)
        sceneNotes->updateScene();
}

void ToolbarComponent::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (node.hasType (ModelIds::ARRANGEMENT) && node == arrangement)
    {
        if (property == ModelIds::SoloCount)
            updateClearSolosButton();
        else if (property == ModelIds::CurrentScene)
        {
            bindSceneName();
            updateSceneNotesButton();
            updateSceneNotesWindow();
        }
    }
    else if (node.hasType (ModelIds::ZARVIN))
    {
        if (property == ModelIds::GlobalMute)
            updateGlobalMuteButton();
        else if (property == ModelIds::PerformMode)
            performModeButton.setToggleState (node[property], juce::dontSendNotification);
    }
    else if (node.hasType (ModelIds::ARRANGEMENTMANAGER) && property == ModelIds::CurrentArrangement)
    {
        refreshFromProject();
        updateSceneNotesWindow();
    }
    else if (node.hasType (ModelIds::SCENE) && property == ModelIds::Description)
    {
        updateSceneNotesButton();
    }
}

void ToolbarComponent::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // The current scene's index may now name the new scene, or another one.
    if (child.hasType (ModelIds::SCENE) && parent == arrangement)
        bindSceneName();
}

void ToolbarComponent::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (child.hasType (ModelIds::SCENE) && parent == arrangement)
        bindSceneName();
}

void ToolbarComponent::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    if (parent.hasType (ModelIds::ARRANGEMENTMANAGER))
        refreshFromProject();
}

//==============================================================================
void ToolbarComponent::resized()
{
    const auto w = getWidth();
    const auto hh = juce::jmax (getHeight() - 10, 0);
    const auto place = [hh] (juce::Component& c, int x, int width) { c.setBounds (x, 5, juce::jmax (width, 0), hh); };

    place (arrangementToolbar, 0, juce::jmin (w, 250));
    int x = arrangementToolbar.getRight();
    auto rest = w - x;
    x += juce::jmin (rest, 3);
    rest = w - x;
    place (presetsButton, x, juce::jmin (rest, 90));

    // Everything else is laid out from the area 5 px in from both ends.
    int left = 5;
    const int right = w - 5;
    const auto take = [&] (int wanted) { return juce::jmax (0, juce::jmin (right - left, wanted)); };

    left += take (342);
    place (sceneNameLabel, left, take (300));
    left += take (300);

    for (auto* button : {&addMappingInputButton, &addMappingOutputButton, &addConnectedMappingButton,
                         &addInstrumentButton, &sceneNotesButton})
    {
        left += take (5);
        const auto side = take (hh);
        place (*button, left, side);
        left += side;
    }

    left += take (5);
    place (feedbackButton, left, take (80));
    left += take (80);

    int end = right;
    const auto fromRight = [&] (juce::Component& c, int wanted, int gapAfter)
    {
        const auto width = juce::jmax (0, juce::jmin (end - left, wanted));
        end -= width;
        place (c, end, width);
        end -= juce::jmax (0, juce::jmin (end - left, gapAfter));
    };

    fromRight (globalMuteButton, hh, 3);
    fromRight (performModeButton, hh, 3);
    fromRight (clearSolosButton, hh, 6);
    fromRight (newVersionButton, 135, 0);
}

//==============================================================================
void ToolbarComponent::buttonClicked (juce::Button* button)
{
    if (button == &clearSolosButton)
    {
        if ((int) arrangement[ModelIds::SoloCount] > 0)
            ArrangementManager::getInstance()->getArrangement().clearAllSolos();
    }
    else if (button == &globalMuteButton)
        root.setProperty (ModelIds::GlobalMute, !(bool) root[ModelIds::GlobalMute], nullptr);
    else if (button == &performModeButton)
        root.setProperty (ModelIds::PerformMode, !(bool) root[ModelIds::PerformMode], nullptr);
    else if (button == &addMappingInputButton)
        addToScene ("Add Mapping Input",
                    [] (juce::ValueTree scene) { Scene::createMappingInput (scene, getGlobalUndoManager()); });
    else if (button == &addMappingOutputButton)
        addToScene ("Add Mapping Output",
                    [] (juce::ValueTree scene) { Scene::createMappingOutput (scene, getGlobalUndoManager()); });
    else if (button == &addConnectedMappingButton)
        addToScene ("Add Mapping Input and Output",
                    [] (juce::ValueTree scene) { Scene::createConnectedMapping (scene, getGlobalUndoManager()); });
    else if (button == &addInstrumentButton)
        showInstrumentSelector();
    else if (button == &sceneNotesButton)
        showSceneNotes();
    else if (button == &presetsButton)
        showDialog (presetsDialog, "Presets", ToolbarViews::get().presetBrowser);
    else if (button == &feedbackButton)
        showDialog (feedbackDialog, "User Feedback", ToolbarViews::get().userFeedback);

    // The state buttons follow the tree, never the click.
    if (button == &clearSolosButton || button == &globalMuteButton || button == &performModeButton ||
        button == &sceneNotesButton)
    {
        performModeButton.setToggleState (root[ModelIds::PerformMode], juce::dontSendNotification);
        updateGlobalMuteButton();
        updateClearSolosButton();
        updateSceneNotesButton();
    }
}

// A host installed or removed: the buttons follow which of its views exist.
void ToolbarComponent::engineHostChanged()
{
    const auto& views = ToolbarViews::get();
    ToolbarViews::enableWhileInstalled (presetsButton, views.presetBrowser != nullptr);
    ToolbarViews::enableWhileInstalled (feedbackButton, views.userFeedback != nullptr);
    ToolbarViews::enableWhileInstalled (addInstrumentButton, views.instrumentSelector != nullptr);
    ToolbarViews::enableWhileInstalled (sceneNotesButton, views.sceneNotes != nullptr);
}

void ToolbarComponent::addToScene (const juce::String& transaction, const std::function<void (juce::ValueTree)>& add)
{
    // A scene made here is not part of the transaction: undo keeps it.
    Arrangement::addSceneIfEmpty (arrangement);

    if (auto* undoManager = getGlobalUndoManager())
        undoManager->beginNewTransaction (transaction);

    if (const auto scene = Arrangement::getCurrentSceneTree(); scene.isValid())
        add (scene);
}

void ToolbarComponent::showDialog (juce::Component::SafePointer<juce::DialogWindow>& slot, const juce::String& title,
                                   const ToolbarViews::Maker& maker)
{
    if (maker == nullptr)
        return;

    delete slot.getComponent();

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = title;
    options.content.setOwned (maker().release());
    options.dialogBackgroundColour = juce::Colour (0xffd3d3d3);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    slot = options.launchAsync();
}

void ToolbarComponent::showInstrumentSelector()
{
    const auto& maker = ToolbarViews::get().instrumentSelector;

    if (maker == nullptr)
        return;

    juce::CallOutBox::launchAsynchronously (maker(), addInstrumentButton.getScreenBounds(), nullptr);
}

void ToolbarComponent::showSceneNotes()
{
    const auto& maker = ToolbarViews::get().sceneNotes;

    if (sceneNotesWindow == nullptr)
    {
        if (maker == nullptr)
            return;

        auto notes = maker();
        sceneNotes = notes.get();
        sceneNotesWindow = std::make_unique<SceneNotesWindow> (*this, std::move (notes));
        sceneNotesWindow->centreAroundComponent (getParentComponent(), 500, 400);
        sceneNotesWindow->setVisible (true);
    }

    sceneNotesWindow->addToDesktop();
    sceneNotesWindow->toFront (true);
}

void ToolbarComponent::closeSceneNotes()
{
    sceneNotes = nullptr;
    sceneNotesWindow.reset();
}

/*
 * Drives a posture classifier from a panel and mirrors its state back. Clicks on the icon buttons
 * become calls on the classifier, which answers through callbacks installed in the constructor;
 * these update the train button, the status line and the posture buttons. A timer polls the
 * recognised posture, lights its button and passes it to the recognition test, which takes over
 * the content area while the test mode is 1. Saving and loading go through a file chooser and tie
 * the training set to the device's type and posture names.
 */
#include "motion/views/PosturePanelComponent.h"

#include "core/DialogService.h"
#include "core/HelpText.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "motion/PostureDataFile.h"
#include "ui/Icons.h"
#include "ui/ZarvinLookAndFeel.h"

#include <cmath>

namespace
{
constexpr int iconSize = 23;
constexpr int iconGap = 5;

juce::File desktop()
{
    return juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
}
} // namespace

// A negative number of postures counts as zero and gives a panel without posture buttons.
PosturePanelComponent::PosturePanelComponent (std::weak_ptr<PostureClassifier> classifier, int numPosturesToUse,
                                              const juce::String& title)
    : InspectorPanelComponent (title)
    , postureClassifier (classifier)
    , testComponent (classifier, numPosturesToUse)
    , numPostures (juce::jmax (0, numPosturesToUse))
{
    clearButton.setIcon (Icons::get (42), 4);
    clearButton.setTooltip (HelpText::getText (103));
    trainButton.setIcon (Icons::get (43), 4);
    trainButton.setTooltip (HelpText::getText (104));
    removeLastButton.setIcon (Icons::get (55), 4);
    removeLastButton.setTooltip (HelpText::getText (104));

    for (auto* button : {&clearButton, &trainButton, &removeLastButton})
        addAndMakeVisible (*button);

    statusLabel.setText ("", juce::dontSendNotification);
    addAndMakeVisible (statusLabel);

    // A button's place in the array is its posture index, which showCurrentPosture() relies on.
    // The array owns the buttons.
    for (int i = 0; i < numPostures; ++i)
        addAndMakeVisible (postureButtons.add (new PostureButtonComponent (i, classifier)));

    // Hidden until setTestMode() is called with 1.
    addChildComponent (testComponent);
    testComponent.setExitAction (
        [this]
        {
            // The test goes back to its instructions before it is hidden, so that the next start
            // begins there.
            testComponent.setState (PostureRecognitionTestComponent::instructionsShown);
            setTestMode (0);
        });

    // The classifier may have been trained before this panel was opened, so the button takes on
    // its present state at once.
    updateTrainButton();

    if (auto c = postureClassifier.lock())
    {
        // The classifier outlives no panel it calls into: every callback checks the panel is still there.
        juce::Component::SafePointer<PosturePanelComponent> self (this);

        // Training can end long after buttonClicked() has returned, so the button and the status
        // line are brought up to date from here as well.
        c->onTrained = [self]
        {
            if (self != nullptr)
            {
                self->updateTrainButton();
                self->updateStatusLabel();
            }
        };
        c->onReset = [self]
        {
            if (self != nullptr)
            {
                self->updateTrainButton();
                self->updateStatusLabel();
                self->refreshPostureButtons();
            }
        };
        c->onExamplesCleared = [self]
        {
            if (self != nullptr)
            {
                self->updateStatusLabel();
                self->refreshPostureButtons();
            }
        };
        c->onExampleRemoved = [self]
        {
            if (self != nullptr)
            {
                self->updateTrainButton();
                self->updateStatusLabel();
                self->refreshPostureButtons();
            }
        };
        // The colour of the train button and the status text both depend on the number of
        // untrained examples, which a new example can change.
        c->onExampleAdded = [self]
        {
            if (self != nullptr)
            {
                self->updateStatusLabel();
                self->updateTrainButton();
            }
        };
    }

    for (auto* button : {&trainButton, &clearButton, &removeLastButton})
        button->addListener (this);

    setTooltip (HelpText::getText (106));
    startTimer (100);
}

PosturePanelComponent::~PosturePanelComponent()
{
    // The classifier's callbacks stay: each finds this panel gone, and a newer panel of the same
    // device may already have set its own.
    stopTimer();

    for (auto* button : {&trainButton, &clearButton, &removeLastButton})
        button->removeListener (this);
}

int PosturePanelComponent::getPanelWidth()
{
    // Allows 120 pixels for every three buttons begun: 12 buttons give 480, 7 give 360 because 7 /
    // 3 rounds up to 3, and none give 0.
    return (int) std::ceil ((double) postureButtons.size() / 3.0) * 120;
}

void PosturePanelComponent::resizeContent (juce::Rectangle<int> area)
{
    if (testMode == 1)
    {
        testComponent.setBounds (area);
        return;
    }

    auto top = area.reduced (10, 15);
    // Only the horizontal part of each slice below is used. The row's top and the heights are
    // fixed, so the icons keep their height in a low panel.
    const int rowY = area.getY() + 15;
    const auto place = [&top, rowY] (juce::Component& c, bool fromRight, int width, int height)
    {
        const int w = juce::jmin (width, top.getWidth());
        const auto slot = fromRight ? top.removeFromRight (w) : top.removeFromLeft (w);
        c.setBounds (slot.getX(), rowY, w, height);
    };

    // The calls run inwards from the right edge, so their order is the order on screen. In an area
    // 360 wide, 340 remain after the margins; the icons and gaps take 79, and the status label
    // gets 140 of the other 261.
    place (trainButton, true, iconSize, iconSize);
    top.removeFromRight (juce::jmin (iconGap, top.getWidth()));
    place (clearButton, true, iconSize, iconSize);
    top.removeFromRight (juce::jmin (iconGap, top.getWidth()));
    place (removeLastButton, true, iconSize, iconSize);
    place (statusLabel, false, 140, iconSize);

    auto grid = area.reduced (10, 5);
    // The icons end 38 below the top of the area (15 + 23); the grid starts at 58 (5 + 53), clear
    // of them.
    grid.removeFromTop (juce::jmin (iconSize + 30, grid.getHeight()));

    const int count = postureButtons.size();
    if (count == 0)
        return;

    // 12 buttons make three rows of four, 9 make three rows of three, 6 make three rows of two.
    // With four columns in a grid 460 wide, each is (460 - 15) / 4 = 111 pixels wide.
    const int columns = count >= 10 ? 4 : count >= 7 ? 3 : 2;
    const int columnWidth = juce::jmax (0, (grid.getWidth() - iconGap * (columns - 1)) / columns);

    for (int i = 0; i < count; i += columns)
    {
        // Rows are 40 apart and buttons 30 high, which leaves 10 between rows.
        auto row = grid.removeFromTop (juce::jmin (40, grid.getHeight()));

        // The last row may be short: with 10 buttons in four columns it holds only 8 and 9.
        for (int j = i; j < juce::jmin (count, i + columns); ++j)
        {
            const auto cell = row.removeFromLeft (juce::jmin (columnWidth, row.getWidth()));
            postureButtons[j]->setBounds (cell.getX(), row.getY(), cell.getWidth(), 30);
            row.removeFromLeft (juce::jmin (iconGap, row.getWidth()));
        }
    }
}

void PosturePanelComponent::setTestMode (int mode)
{
    // resizeContent() chooses its layout by this value, so it is set before resized() is called
    // below.
    testMode = mode;
    const bool training = mode == 0;

    for (auto* button : {&trainButton, &clearButton, &removeLastButton})
        button->setVisible (training);

    for (auto* button : postureButtons)
        button->setVisible (training);

    testComponent.setVisible (!training);
    resized();
}

void PosturePanelComponent::buttonClicked (juce::Button* button)
{
    // The locked pointer keeps the classifier alive through the calls below and the callbacks they
    // make on the way.
    auto classifier = postureClassifier.lock();
    if (classifier == nullptr)
        return;

    if (button == &trainButton)
    {
        // If the training is still running when this returns, updateStatusLabel() shows
        // "Training..." at once, and onTrained replaces the text at the end.
        classifier->train();
        updateTrainButton(); // a training without examples calls back onReset only
        updateStatusLabel();
    }
    else if (button == &clearButton)
    {
        // Resetting and clearing the examples are separate calls, each with its own callback set
        // in the constructor.
        classifier->reset();
        classifier->clearExamples();
    }
    else if (button == &removeLastButton)
    {
        // Nothing is updated here, as onExampleRemoved does that.
        classifier->removeLastExample();
    }
}

void PosturePanelComponent::updateTrainButton()
{
    const auto classifier = postureClassifier.lock();
    const bool trained = classifier != nullptr && classifier->isTrained();
    const int untrained = classifier != nullptr ? classifier->getNumUntrainedExamples() : 0;

    // This is the colour of the toggled-on state, so toggle and colour tell two things: on means
    // trained, green means no example is waiting, and orange means that some were added since.
    trainButton.setColour (juce::TextButton::buttonOnColourId,
                           untrained <= 0 ? findColour (ZarvinLookAndFeel::greenColourId) : juce::Colour (0xffffa500));
    // A notification here would count as a click and reach buttonClicked(), which would start a
    // training.
    trainButton.setToggleState (trained, juce::dontSendNotification);
    trainButton.repaint();
}

// A running training takes precedence over the count. After that, 5 untrained examples on a
// trained classifier read "5 new postures added...", while on one not yet trained the line stays
// empty.
void PosturePanelComponent::updateStatusLabel()
{
    const auto classifier = postureClassifier.lock();
    const int untrained = classifier != nullptr ? classifier->getNumUntrainedExamples() : 0;
    const bool trained = classifier != nullptr && classifier->isTrained();

    // Thousands of examples take seconds to train, away from the window.
    if (classifier != nullptr && classifier->isTraining())
        statusLabel.setText ("Training...", juce::dontSendNotification);
    else
        statusLabel.setText (trained && untrained > 0 ? juce::String (untrained) + " new postures added..."
                                                      : juce::String(),
                             juce::dontSendNotification);
}

void PosturePanelComponent::refreshPostureButtons()
{
    for (auto* button : postureButtons)
        button->refresh();
}

void PosturePanelComponent::showCurrentPosture (int posture)
{
    for (int i = 0; i < postureButtons.size(); ++i)
    {
        auto* button = postureButtons.getUnchecked (i);
        // This runs at every timer tick, so only buttons whose state changes are touched.
        if (button->isCurrent() != (i == posture))
            button->setCurrent (i == posture);
    }

    // The range check keeps out -1, and the comparison keeps a posture held over many ticks from
    // being logged at each of them. The test mode is not consulted, so postures are passed on
    // outside the test too.
    if (juce::isPositiveAndBelow (posture, numPostures) && posture != testComponent.getLastLoggedPosture())
        testComponent.logPosture (posture);
}

void PosturePanelComponent::timerCallback()
{
    if (auto classifier = postureClassifier.lock())
        showCurrentPosture (classifier->getCurrentPosture());
}

juce::PopupMenu PosturePanelComponent::makeMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, "Start Posture Recognition Test");
    menu.addItem (2, "Save posture data to file");
    menu.addItem (3, "Load posture data from file");
    return menu;
}

void PosturePanelComponent::mouseDown (const juce::MouseEvent& e)
{
    if (!e.mods.isRightButtonDown())
        return;

    // The menu answers after this method has returned, when the panel may be gone. A choice of 0
    // means it was dismissed.
    juce::Component::SafePointer<PosturePanelComponent> self (this);
    makeMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                              [self] (int choice)
                              {
                                  if (self != nullptr && choice > 0)
                                      self->menuItemChosen (choice);
                              });
}

void PosturePanelComponent::menuItemChosen (int itemId)
{
    if (itemId == 1)
        setTestMode (1);
    else if (itemId == 2)
        savePostureData();
    else if (itemId == 3)
        loadPostureData();
}

// Gives an empty string at the first link that is missing: the classifier, its owner, a state of
// the device type, or the property itself. savePostureData() stops on that, while
// loadPostureData() passes it on to the reader.
juce::String PosturePanelComponent::getOwnDeviceType() const
{
    const auto classifier = postureClassifier.lock();
    auto* owner = classifier != nullptr ? classifier->getOwner() : nullptr;
    if (owner == nullptr)
        return {};

    const auto& state = owner->getDeviceState();
    if (!state.hasType (ModelIds::DEVICE) || !state.hasProperty (DeviceIds::DeviceType))
        return {};

    return state[DeviceIds::DeviceType].toString();
}

void PosturePanelComponent::savePostureData()
{
    const auto deviceType = getOwnDeviceType();
    if (deviceType.isEmpty())
        return;

    // A type was found only by way of a classifier and its owner, and the dereferences below rest
    // on that.
    auto classifier = postureClassifier.lock();
    auto& owner = *classifier->getOwner();

    // The position in this list is the posture index, and loadPostureData() assigns names by the
    // same index.
    juce::StringArray names;
    for (int i = 0; i < numPostures; ++i)
        names.add (owner.getPostureNameValue (classifier.get(), i).toString());

    // Built before the chooser opens, so the file holds the examples as they were when saving was
    // chosen.
    const auto data = PostureDataFile::create (classifier->getTrainingSet(), deviceType, names);
    // The device name may contain characters a file name must not, so createLegalFileName()
    // removes them from the suggestion.
    const auto deviceName = owner.getDeviceState()[DeviceIds::UserDeviceName].toString();
    const auto file = DialogService::chooseFileToSave (
        "Save Posture Data", desktop().getChildFile (juce::File::createLegalFileName (deviceName + ".postures")),
        "*.postures");

    // An empty File means no file was chosen, which ends the save without a notice.
    if (file != juce::File() && !PostureDataFile::write (file, data))
        DialogService::showNotice ("Save Posture Data", "The posture data could not be written to the chosen file.",
                                   DialogService::Icon::NoIcon);
}

void PosturePanelComponent::loadPostureData()
{
    const auto deviceType = getOwnDeviceType();
    const auto file = DialogService::chooseFileToOpen ("Load Posture Data", desktop(), "*.postures");
    if (file == juce::File())
        return;

    // Locked only after the chooser has closed: the device may be removed while it is open, and
    // the panel should not keep it alive meanwhile.
    auto classifier = postureClassifier.lock();
    if (classifier == nullptr)
        return;

    // The device type, the number of features and the number of classes are handed over for the
    // reader to check the file against.
    const auto result =
        PostureDataFile::read (file, deviceType, classifier->getNumFeatures(), PostureClassifier::numPostureClasses);

    if (result.error != PostureDataFile::Error::none)
    {
        DialogService::showAlert (
            "Load Posture Data",
            result.error == PostureDataFile::Error::notLoadable
                ? "Could not load posture data as the file could not be loaded"
                : "Could not load posture data as the data you are trying to load is for a different device, or is "
                  "otherwise corrupted.",
            DialogService::Icon::NoIcon);
        // Leaving here keeps the present training set and names, as neither has been touched yet.
        return;
    }

    classifier->loadTrainingSet (result.contents.trainingSet);

    // Stops at the shorter of the two lists: 12 names in the file and 8 postures in the panel set
    // the first 8. An entry without a value leaves that posture's present name.
    if (auto* owner = classifier->getOwner())
        for (int i = 0; i < juce::jmin (numPostures, (int) result.contents.names.size()); ++i)
            if (const auto& name = result.contents.names[(size_t) i])
                owner->getPostureNameValue (classifier.get(), i).setValue (*name);

    // Updated directly, without counting on loadTrainingSet() to call back.
    updateTrainButton();
    updateStatusLabel();
    refreshPostureButtons();
}

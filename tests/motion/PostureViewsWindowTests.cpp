// The posture panel, its buttons, the recognition test and the capture tool as a performer meets
// them: a real window under Xvfb, clicks and keys from xdotool, a classifier fed frames as a
// device's data thread would, and the classifier, the device's properties and the written files
// checked after each step. Screenshots go to the gallery.

#include "MotionTestSupport.h"

#include "core/DialogService.h"
#include "motion/PostureDataFile.h"
#include "motion/views/PostureButtonComponent.h"
#include "motion/views/PostureCaptureComponent.h"
#include "motion/views/PosturePanelComponent.h"
#include "motion/views/PostureRecognitionTestComponent.h"
#include "support/DesktopInput.h"
#include "support/MessageLoop.h"
#include "support/PopupMenuInput.h"
#include "ui/UiTestSupport.h"

#include "ui/ZarvinLookAndFeel.h"
#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

#include <set>

using namespace zarvin::test;

namespace
{
namespace input = DesktopInput;

// Plays the user's part in dialogs: each question gets the answer 1, alerts and notices are kept
// as "title: message", and a file request is noted and answered with the member file. A test sets
// that member before the click that opens the chooser; the same path serves for saving and for
// loading.
struct Answers : DialogService::Answerer
{
    int answerQuestion (const DialogService::Question&) override { return 1; }
    void alertShown (const juce::String& title, const juce::String& message, DialogService::Icon) override
    {
        alerts.add (title + ": " + message);
    }
    void noticeShown (const juce::String& title, const juce::String& message, DialogService::Icon) override
    {
        notices.add (title + ": " + message);
    }
    juce::File chooseFile (const DialogService::FileRequest& request) override
    {
        requests.add (request.title + " | " + request.initialLocation.getFileName() + " | " + request.patterns);
        return file;
    }

    juce::StringArray alerts, notices, requests;
    juce::File file;
};

/** The texts between the NUL bytes of a file, and what follows the last. */
juce::StringArray splitAtNul (const juce::MemoryBlock& bytes)
{
    juce::StringArray parts;
    const auto* data = static_cast<const char*> (bytes.getData());
    size_t start = 0;

    // Runs one step past the last byte to add what follows the last NUL, and tests for the end
    // first so that this step reads nothing. Two lines that each end in a NUL give three parts,
    // the last one empty; an empty file gives one empty part.
    for (size_t i = 0; i <= bytes.getSize(); ++i)
        if (i == bytes.getSize() || data[i] == 0)
        {
            parts.add (juce::String::fromUTF8 (data + start, (int) (i - start)));
            start = i + 1;
        }

    return parts;
}

struct Backdrop : juce::Component
{
    Backdrop() { setName ("Zarvin Posture Views Test"); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff303030)); }
};

/** A device of the given type: its state node and posture names, a classifier of 8 features. */
struct FakeDevice
{
    // The type is written to the state as DeviceType; posture files carry a type too, and one with
    // another type is refused on loading.
    explicit FakeDevice (const juce::String& type = "NgimuGloveDevice")
    {
        owner.state = juce::ValueTree ("DEVICE");
        owner.state.setProperty ("DeviceType", type, nullptr);
        owner.state.setProperty ("UserDeviceName", "Right Glove", nullptr);
        const juce::StringArray names{"Fist", "Open Hand", "Puppet Hand"};
        // Property numbers start at 1: index 1 is PostureName2, "Open Hand". From index 3 on the
        // names are "Posture 4" to "Posture 9".
        for (int i = 0; i < 9; ++i)
            owner.state.setProperty ("PostureName" + juce::String (i + 1),
                                     i < names.size() ? names[i] : "Posture " + juce::String (i + 1), nullptr);
    }

    /** Frames of posture p, classified as the data thread would: twice, so the vote settles. */
    void hold (int posture)
    {
        // Seeded by the posture, so each hold() of one posture gives the same two frames. The
        // second one stays set as the current features, which is what an example recorded
        // afterwards takes.
        juce::Random random (posture + 100);
        for (int i = 0; i < 2; ++i)
        {
            classifier->setFeatures (postureFrame (8, levelOf (posture), random));
            classifier->classifyCurrentFeatures();
        }
    }

    // Gives 0.1, 0.5 and 0.9 for postures 0 to 2, the ones these tests hold; they lie far enough
    // apart to be told from each other after a few examples.
    static float levelOf (int posture) { return 0.1f + 0.4f * (float) posture; }

    // Comes before the classifier because that is built with its address.
    RecordingPostureOwner owner;
    std::shared_ptr<PostureClassifier> classifier = std::make_shared<PostureClassifier> (8, &owner);
};

// Puts one view at a time into a real window, sends it clicks and keys, and answers the dialogs it
// opens. The helpers that wait do so by pumping the message loop, so clicks, timers and finished
// trainings are handled between the steps of a test.
class PostureViews : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Input is released and pumped through while the window still exists to take it. The
        // window goes next; it does not own the view inside it, so the panel is left to its own
        // pointer.
        input::release();
        pumpFor (50);
        window.reset();
        folder.deleteRecursively();
    }

    void show (juce::Component& view, int width, int height)
    {
        // Replaces the window of an earlier call. The view is added as a child without a change of
        // owner, so the caller keeps it alive for as long as it is shown.
        window = std::make_unique<Backdrop>();
        window->addAndMakeVisible (view);
        view.setBounds (0, 0, width, height);
        ASSERT_TRUE (input::showWindow (*window, {30, 30, width, height}));
    }

    PosturePanelComponent& showPanel (FakeDevice& device, int numPostures = 9)
    {
        // The reference returned below is good until the next showPanel() or panel.reset(); tests
        // that switch devices take a new one each time.
        panel = std::make_unique<PosturePanelComponent> (device.classifier, numPostures, "Posture");
        show (*panel, panel->getPanelWidth(), 270);
        return *panel;
    }

    /** Right-clicks the area and picks the entry until done() holds (a loaded display may close
        the menu before the click arrives). */
    void chooseFromMenu (juce::Component& c, juce::Rectangle<int> area, int entryPosition,
                         const std::function<bool()>& done)
    {
        // Since the menu may be opened and the entry picked more than once, done() has to turn
        // true through the entry's effect and stay true. Positions count from 0, and 3 is the
        // right mouse button.
        ASSERT_TRUE (chooseFromMenuUntil ([&] { input::clickIn (c, area, 3); }, entryPosition, done));
    }

    /** Clicks the posture's button n times while the device holds it. */
    void train (FakeDevice& device, int posture, int times)
    {
        // Despite its name this just records examples; a model comes with the train button. The
        // frame is set once, so all clicks store the same features.
        device.hold (posture);
        for (int i = 0; i < times; ++i)
        {
            // Without the pause two quick clicks would reach the button as a double click.
            input::click (*panel->getPostureButton (posture));
            input::waitOutDoubleClick();
        }
        // Compares with the number of clicks, not with an increase, so the posture must have no
        // examples when this is called.
        ASSERT_TRUE (pumpUntil ([&] { return device.classifier->getNumExamples (posture) == times; }));
    }

    /** Finishes the label's open editor with the text. */
    static void enterName (juce::Label& label, const juce::String& text)
    {
        ASSERT_NE (label.getCurrentTextEditor(), nullptr);
        label.getCurrentTextEditor()->setText (text);
        // False keeps the text: the editor closes as if the user had confirmed the name. True
        // would throw it away.
        label.hideEditor (false);
    }

    void screenshot (juce::Component& c, const juce::String& name)
    {
        // Gives pending repaints time to reach the window. The picture is not compared with
        // anything; the check is that its file was written.
        pumpFor (150);
        EXPECT_TRUE (input::saveToGallery (c, name, juce::File (ZARVIN_GALLERY_DIR)).existsAsFile());
    }

    ScopedZarvinLookAndFeel lookAndFeel;
    Answers answers;
    // Declared after the answers it refers to, so that it is taken down before they go.
    DialogService::ScopedAnswerer dialogScope{answers};
    std::unique_ptr<PosturePanelComponent> panel;
    std::unique_ptr<juce::Component> window;
    // This is an unused path and nothing more: no folder exists until a test creates it or writes
    // a file below it.
    juce::File folder = juce::File::createTempFile ("posture-views");
};
} // namespace

TEST_F (PostureViews, ButtonLabelsSitWhereTheButtonsSizeSaysAndShowItsThreeLooks)
{
    FakeDevice device;

    struct Case
    {
        int width, height;
        juce::Rectangle<int> name, count;
    };

    // The name keeps 12 pixels free at each side and 7 above and below: 110 - 24 = 86, and a
    // button 20 wide leaves 0, not -4. The count takes 30 pixels at the right edge, or the whole
    // width if there is less, and half the height rounded up: 31 gives 16.
    for (const auto& c :
         {Case{110, 30, {12, 7, 86, 16}, {80, 0, 30, 15}}, Case{20, 31, {12, 7, 0, 17}, {0, 0, 20, 16}}})
    {
        PostureButtonComponent button (0, device.classifier);
        button.setSize (c.width, c.height);
        EXPECT_EQ (button.getNameLabel().getBounds(), c.name);
        EXPECT_EQ (button.getCountLabel().getBounds(), c.count);
    }

    PostureButtonComponent button (1, device.classifier);
    button.setSize (110, 30);
    EXPECT_EQ (button.getNameLabel().getText(), "Open Hand"); // the device's PostureName2
    const auto empty = render (button);

    // Sets a frame first, so that the example added next has features of its own posture.
    device.hold (1);
    device.classifier->addExample (1);
    // Brings the button up to date at once, without waiting for the message loop.
    button.refresh();
    EXPECT_EQ (button.getCountLabel().getText(), "1");
    EXPECT_EQ (button.getNameLabel().findColour (juce::Label::textColourId), juce::Colour (0xffffffff));
    const auto withExamples = render (button);

    button.setCurrent (true);
    EXPECT_EQ (button.getNameLabel().findColour (juce::Label::textColourId), juce::Colour (0xff000000));
    // The point lies above the name label, which starts at y = 7, and left of the count label,
    // which starts at x = 80, so it shows the bare button colour.
    EXPECT_EQ (render (button).getPixelAt (55, 3), juce::Colour (0xffffa500));
    EXPECT_TRUE (imagesDiffer (empty, withExamples));
}

TEST_F (PostureViews, PanelLaysOutItsButtonsInColumnsByTheirNumber)
{
    FakeDevice device;
    auto& p = showPanel (device);
    EXPECT_EQ (p.getPanelWidth(), 360);
    // The three icon buttons are 23 wide with gaps of 5, set from the right: 327 + 23 leaves a
    // margin of 10 in the width of 360, and each further one lies 28 to the left.
    EXPECT_EQ (p.getTrainButton().getBounds(), juce::Rectangle<int> (327, 37, 23, 23));
    EXPECT_EQ (p.getClearButton().getBounds(), juce::Rectangle<int> (299, 37, 23, 23));
    EXPECT_EQ (p.getRemoveLastButton().getBounds(), juce::Rectangle<int> (271, 37, 23, 23));
    EXPECT_EQ (p.getStatusLabel().getBounds(), juce::Rectangle<int> (10, 37, 140, 23));

    // Rows are filled from left to right. Button 4 is in column 1 and row 1, so it sits at x = 125
    // and y = 120.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (p.getPostureButton (i)->getBounds(),
                   juce::Rectangle<int> (10 + 115 * (i % 3), 80 + 40 * (i / 3), 110, 30))
            << i;

    struct Case
    {
        int postures, width, columns;
    };

    // Each column adds 120 to the width. Six, nine and twelve postures take two, three and four
    // columns, so there are three rows each time.
    for (const auto& c : {Case{6, 240, 2}, Case{12, 480, 4}})
    {
        PosturePanelComponent other (device.classifier, c.postures, "Posture");
        other.setSize (other.getPanelWidth(), 270);
        EXPECT_EQ (other.getPanelWidth(), c.width);
        // The number of different x positions is the number of columns.
        std::set<int> xs;
        for (int i = 0; i < c.postures; ++i)
            xs.insert (other.getPostureButton (i)->getX());
        EXPECT_EQ ((int) xs.size(), c.columns) << c.postures;
    }
}

TEST_F (PostureViews, ClickingButtonsRecordsExamplesAndTheIconButtonsTrainForgetAndClear)
{
    FakeDevice device;
    auto& p = showPanel (device);

    train (device, 0, 3);
    EXPECT_EQ (p.getPostureButton (0)->getCountLabel().getText(), "3");
    EXPECT_FALSE (p.getTrainButton().getToggleState()); // recorded, never trained
    EXPECT_EQ (p.getStatusLabel().getText(), "");

    // A click with Ctrl held records nothing.
    input::click (*p.getPostureButton (0), 1, {"ctrl"});
    input::waitOutDoubleClick();
    // A wrongly recorded example would need a moment to show, so the loop runs on before the count
    // is checked.
    pumpFor (100);
    EXPECT_EQ (device.classifier->getNumExamples (0), 3);

    train (device, 1, 3);
    train (device, 2, 3);
    input::click (p.getTrainButton());
    ASSERT_TRUE (pumpUntil ([&] { return device.classifier->isTrained(); }));
    EXPECT_TRUE (p.getTrainButton().getToggleState());
    // Green stands for a model that covers all examples; with untrained ones waiting the same
    // button turns orange, as checked further down.
    EXPECT_EQ (p.getTrainButton().findColour (juce::TextButton::buttonOnColourId),
               p.findColour (ZarvinLookAndFeel::greenColourId));
    EXPECT_EQ (device.owner.getStoredTrainingSet(), device.classifier->getTrainingSet());

    // The recognised posture lights its button.
    device.hold (1);
    // The panel learns of the new posture while the loop runs, not inside hold().
    ASSERT_TRUE (pumpUntil ([&] { return p.getPostureButton (1)->isCurrent(); }));
    EXPECT_FALSE (p.getPostureButton (0)->isCurrent());

    // The device still holds posture 1, so this stores a fourth example of it. The model stays in
    // use, but one example is now untrained, and the status says so.
    input::click (*p.getPostureButton (1));
    input::waitOutDoubleClick();
    ASSERT_TRUE (pumpUntil ([&] { return p.getStatusLabel().getText() == "1 new postures added..."; }));
    EXPECT_EQ (p.getTrainButton().findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xffffa500));
    screenshot (p, "posture-panel-training");

    input::click (p.getRemoveLastButton());
    ASSERT_TRUE (pumpUntil ([&] { return device.classifier->getNumExamples (1) == 3; }));
    // The example taken away was the untrained one, so nothing is left to announce.
    EXPECT_EQ (p.getStatusLabel().getText(), "");

    input::click (p.getClearButton());
    ASSERT_TRUE (pumpUntil ([&] { return device.classifier->getNumExamples() == 0; }));
    EXPECT_FALSE (p.getTrainButton().getToggleState());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (p.getPostureButton (i)->getCountLabel().getText(), "");
    screenshot (p, "posture-panel-cleared");
}

TEST_F (PostureViews, AButtonsMenuRemovesItsExamplesAndRenamesIt)
{
    FakeDevice device;
    auto& p = showPanel (device);
    train (device, 0, 2);
    train (device, 2, 2);
    input::click (p.getTrainButton());
    ASSERT_TRUE (pumpUntil ([&] { return device.classifier->isTrained(); }));

    chooseFromMenu (*p.getPostureButton (2), p.getPostureButton (2)->getLocalBounds(), 0,
                    [&] { return device.classifier->getNumExamples (2) == 0; });
    // chooseFromMenu() can fail without ending the test, because its ASSERT just returns from the
    // helper. The condition is checked again here, as after the other menu calls that the test
    // depends on.
    ASSERT_TRUE (pumpUntil ([&] { return device.classifier->getNumExamples (2) == 0; }));
    EXPECT_EQ (device.classifier->getNumExamples (0), 2);
    EXPECT_TRUE (pumpUntil ([&] { return device.classifier->isTrained(); })); // trained again on what is left
    EXPECT_EQ (p.getPostureButton (2)->getCountLabel().getText(), "");

    // Entry 1 opens the editor on the button's label, and the new name reaches the device's state
    // once the editor closes.
    chooseFromMenu (*p.getPostureButton (0), p.getPostureButton (0)->getLocalBounds(), 1,
                    [&] { return p.getPostureButton (0)->getNameLabel().isBeingEdited(); });
    ASSERT_TRUE (pumpUntil ([&] { return p.getPostureButton (0)->getNameLabel().isBeingEdited(); }));
    enterName (p.getPostureButton (0)->getNameLabel(), "Rock");
    ASSERT_TRUE (pumpUntil ([&] { return device.owner.state["PostureName1"].toString() == "Rock"; }));

    // A second button bound to the same property shows the new name at once.
    PostureButtonComponent other (0, device.classifier);
    EXPECT_EQ (other.getNameLabel().getText(), "Rock");

    // Shift + click renames directly; it records nothing.
    input::click (*p.getPostureButton (1), 1, {"shift"});
    ASSERT_TRUE (pumpUntil ([&] { return p.getPostureButton (1)->getNameLabel().isBeingEdited(); }));
    // The device's state is changed by closing the editor, so the wait on the next line is for
    // that property and not for the label.
    enterName (p.getPostureButton (1)->getNameLabel(), "Paper");
    ASSERT_TRUE (pumpUntil ([&] { return device.owner.state["PostureName2"].toString() == "Paper"; }));
    EXPECT_EQ (device.classifier->getNumExamples (1), 0);
    screenshot (p, "posture-buttons-renamed");
}

TEST_F (PostureViews, PostureDataSavedFromOneDeviceLoadsIntoAnotherOfItsTypeOnly)
{
    FakeDevice device;
    auto& p = showPanel (device);
    train (device, 0, 3);
    train (device, 1, 3);
    input::click (p.getTrainButton());
    ASSERT_TRUE (pumpUntil ([&] { return device.classifier->isTrained(); }));

    // The folder "saved" does not exist yet; saving has to create it.
    answers.file = folder.getChildFile ("saved/Right Glove.postures");
    // This spot lies below the last row of buttons, which ends at y = 190, so the click opens the
    // panel's own menu and not that of a button. Its entries are the recognition test at 0, saving
    // at 1 and loading at 2.
    chooseFromMenu (p, {60, 240, 4, 4}, 1, [&] { return answers.file.existsAsFile(); });
    ASSERT_TRUE (pumpUntil ([&] { return answers.file.existsAsFile(); }));
    // The suggested file name matches the UserDeviceName of the device.
    EXPECT_EQ (answers.requests[0], "Save Posture Data | Right Glove.postures | *.postures");

    // Another glove of the same type with its own names and nothing trained.
    FakeDevice second;
    // A name that differs from the one in the file, so that "Fist" below can have come from
    // loading alone.
    second.owner.state.setProperty ("PostureName1", "Other", nullptr);
    // Ends the first panel, and with it the reference p; from here on the new panel is reached
    // through q.
    panel.reset();
    auto& q = showPanel (second);
    chooseFromMenu (q, {60, 240, 4, 4}, 2, [&] { return second.classifier->isTrained(); });
    ASSERT_TRUE (pumpUntil ([&] { return second.classifier->isTrained(); }));
    EXPECT_EQ (second.classifier->getTrainingSet(), device.classifier->getTrainingSet());
    EXPECT_EQ (second.owner.state["PostureName1"].toString(), "Fist");
    EXPECT_EQ (q.getPostureButton (0)->getCountLabel().getText(), "3");
    // The training set alone could match without a working model, so the loaded one also has to
    // recognise a held posture.
    second.hold (1);
    EXPECT_EQ (second.classifier->getCurrentPosture(), 1);

    // Refused files change nothing and say why.
    struct Case
    {
        juce::String content;
        const char* expectedAlert;
    };

    // Complete and well formed, with a training set that loads elsewhere; the device type is the
    // one thing that does not fit.
    const auto wrongDevice = PostureDataFile::toText (
        PostureDataFile::create (device.classifier->getTrainingSet(), "XoscGloveDevice", {"A"}));
    // The text begins with its byte count, so a 9 in front of it claims far more than is there.
    // Six examples of eight features make 233 bytes, which turns into a claim of 9233.
    const auto truncated = answers.file.loadFileAsString().replace ("postureData=\"", "postureData=\"9");
    // The table below keeps raw pointers into this string, so it has to live at least as long as
    // the table.
    const juce::String corrupted =
        "Load Posture Data: Could not load posture data as the data you are trying to load is for a different device, "
        "or is otherwise corrupted.";

    const std::vector<Case> cases = {
        {"plain text, not XML", "Load Posture Data: Could not load posture data as the file could not be loaded"},
        {wrongDevice, corrupted.toRawUTF8()},
        {truncated, corrupted.toRawUTF8()},
    };

    FakeDevice third;
    panel.reset();
    auto& r = showPanel (third);
    third.owner.state.setProperty ("PostureName1", "Kept", nullptr);

    for (const auto& c : cases)
    {
        // The wait below is for exactly one alert, so those of the case before have to go first.
        answers.alerts.clear();
        answers.file = folder.getChildFile ("refused.postures");
        ASSERT_TRUE (answers.file.replaceWithText (c.content));
        chooseFromMenu (r, {60, 240, 4, 4}, 2, [&] { return answers.alerts.size() == 1; });
        EXPECT_EQ (answers.alerts[0], juce::String (c.expectedAlert));
        // Examples, model and names are checked together: a refused file must not leave a part of
        // itself behind.
        EXPECT_EQ (third.classifier->getNumExamples(), 0);
        EXPECT_FALSE (third.classifier->isTrained());
        EXPECT_EQ (third.owner.state["PostureName1"].toString(), "Kept");
    }
}

TEST_F (PostureViews, TheRecognitionTestPromptsStoresAndScores)
{
    FakeDevice device;
    // Three postures make a test of 90 prompts, 30 for each.
    auto& p = showPanel (device, 3);
    for (int posture = 0; posture < 3; ++posture)
        train (device, posture, 3);
    input::click (p.getTrainButton());
    ASSERT_TRUE (pumpUntil ([&] { return device.classifier->isTrained(); }));

    chooseFromMenu (p, {60, 240, 4, 4}, 0, [&] { return p.getTestMode() == 1; });
    ASSERT_EQ (p.getTestMode(), 1);
    auto& test = p.getTestComponent();
    EXPECT_TRUE (test.isVisible());
    EXPECT_FALSE (p.getPostureButton (0)->isVisible());
    screenshot (p, "posture-recognition-test-instructions");

    input::click (test.getBeginButton());
    ASSERT_TRUE (pumpUntil ([&] { return test.getState() == PostureRecognitionTestComponent::running; }));
    EXPECT_EQ (test.getProgressLabel().getText(), "0 / 90");

    // Hold each prompted posture and store it, by button and by space bar in turn; the third
    // prompt is answered with the wrong posture.
    for (int i = 0; i < 4; ++i)
    {
        const int prompt = test.getSequence()[(size_t) i];
        // Adding 1 and wrapping at 3 gives a posture that differs from the prompt whichever one is
        // asked for.
        const int held = i == 2 ? (prompt + 1) % 3 : prompt;
        EXPECT_EQ (test.getPromptLabel().getText(),
                   device.owner.state["PostureName" + juce::String (prompt + 1)].toString());
        // Every posture's name shows whole on one line in the narrow panel.
        EXPECT_TRUE (textFitsOnOneLine (test.getPromptLabel())) << test.getPromptLabel().getText();
        device.hold (held);
        // Storing scores the posture logged last, so the click has to wait until the held one has
        // arrived there.
        ASSERT_TRUE (pumpUntil ([&] { return test.getLastLoggedPosture() == held; }));

        // Prompts 0 and 2 are stored by the button, 1 and 3 by the space bar.
        if (i % 2 == 0)
            input::click (test.getStoreButton());
        else
            input::pressKeys ({"space"});

        ASSERT_TRUE (pumpUntil ([&] { return test.getPromptIndex() == i + 1; }));
        input::waitOutDoubleClick();
    }

    // Four were stored and the third was wrong on purpose.
    EXPECT_EQ (test.getCorrectCount(), 3);
    EXPECT_EQ (test.getProgressLabel().getText(), "4 / 90");
    screenshot (p, "posture-recognition-test-running");

    // Shift + space stores nothing.
    input::pressKeys ({"shift+space"});
    pumpFor (200);
    EXPECT_EQ (test.getPromptIndex(), 4);

    // The remaining prompts, stored directly, finish the test with the score.
    while (test.getState() == PostureRecognitionTestComponent::running)
        test.store();

    // The remaining prompts were all stored with the posture logged last, so how many were right
    // depends on the sequence. That is why the label and the report are compared with the
    // component's own numbers and not with fixed ones.
    EXPECT_EQ (test.getResultLabel().getText(), juce::String (test.getScore(), 2) + "%");
    EXPECT_TRUE (textFitsOnOneLine (test.getResultLabel())) << test.getResultLabel().getText();
    EXPECT_TRUE (test.getReport().contains (juce::String (test.getCorrectCount()) + " correct from 90 tests"));
    screenshot (p, "posture-recognition-test-results");

    answers.file = folder.getChildFile ("results/test.txt");
    input::click (test.getSaveButton());
    ASSERT_TRUE (pumpUntil ([&] { return answers.file.existsAsFile(); }));
    const auto saved = answers.file.loadFileAsString();
    // The report uses plain line feeds in memory and carriage return plus line feed in the file.
    EXPECT_EQ (saved, test.getReport().replace ("\n", "\r\n"));

    // The first line is the digest of the text after the blank line.
    const auto text = saved.replace ("\r\n", "\n");
    // The digest was taken over text with plain line feeds, so the line ends have to be turned
    // back before it can be checked. A SHA-256 digest is 64 hexadecimal characters.
    const auto digest = text.upToFirstOccurrenceOf ("\n", false, false);
    EXPECT_EQ (digest.length(), 64);
    EXPECT_EQ (juce::SHA256 (text.fromFirstOccurrenceOf ("\n\n", false, false).toUTF8()).toHexString(), digest);
}

TEST_F (PostureViews, StoringWithoutAnyRecognisedPostureWarnsAndLeavesTheTest)
{
    FakeDevice device;
    auto& p = showPanel (device, 3);
    // The classifier has no examples and no model here, so the test can begin but no posture is
    // ever logged.
    chooseFromMenu (p, {60, 240, 4, 4}, 0, [&] { return p.getTestMode() == 1; });
    auto& test = p.getTestComponent();
    input::click (test.getBeginButton());
    ASSERT_TRUE (pumpUntil ([&] { return test.getState() == PostureRecognitionTestComponent::running; }));

    input::click (test.getStoreButton());
    ASSERT_TRUE (pumpUntil ([&] { return p.getTestMode() == 0; }));
    ASSERT_EQ (answers.alerts.size(), 1);
    EXPECT_TRUE (answers.alerts[0].startsWith ("No Postures Received: You are storing posture data"));
    // The component is back at its first page, so the test can be started anew from the menu.
    EXPECT_EQ (test.getState(), PostureRecognitionTestComponent::instructionsShown);
    EXPECT_TRUE (p.getPostureButton (0)->isVisible());
}

TEST (PostureRecognitionTest, EveryPassHoldsEachPostureOnceAndPassesMeetWithoutARepeat)
{
    // Twenty sequences make it unlikely that a fault in the shuffling slips through by luck.
    for (int round = 0; round < 20; ++round)
    {
        const auto sequence = PostureRecognitionTestComponent::makeSequence (9, 30);
        ASSERT_EQ (sequence.size(), 270u);

        for (size_t pass = 0; pass < 30; ++pass)
        {
            // Nine entries that form a set of nine different numbers hold each posture exactly
            // once.
            std::set<int> seen (sequence.begin() + (long) (pass * 9), sequence.begin() + (long) (pass * 9 + 9));
            EXPECT_EQ (seen, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
            // Inside a pass no posture comes twice, so a repeat could just happen where two passes
            // meet: the last entry of one and the first of the next.
            if (pass > 0)
                EXPECT_NE (sequence[pass * 9 - 1], sequence[pass * 9]);
        }
    }

    // With one posture a repeat cannot be avoided and has to be let through; with none there is
    // nothing to ask for.
    EXPECT_EQ (PostureRecognitionTestComponent::makeSequence (1, 30), std::vector<int> (30, 0));
    EXPECT_TRUE (PostureRecognitionTestComponent::makeSequence (0, 30).empty());
}

TEST (PostureRecognitionTest, ReportCountsScoreDurationChangesAndConfusions)
{
    const auto nameOf = [] (int p) { return juce::StringArray{"Fist", "Open Hand", "Pinch"}[p]; };
    // JUCE counts months from 0, so 11 is December, as the expected text shows.
    const juce::int64 start = juce::Time (2026, 11, 15, 9, 5, 7).toMilliseconds();
    const juce::int64 end = start + 150 * 1000; // 2.5 minutes

    std::vector<PostureRecognitionTestComponent::LoggedPosture> log;
    // Forty entries, one each second, going round the three names. Over 2.5 minutes they make 40 /
    // 2.5 = 16 changes per minute.
    for (int i = 0; i < 40; ++i)
        log.push_back ({i % 3, start + i * 1000});

    const auto report = PostureRecognitionTestComponent::buildReport (
        start, end, 268, 270, {{"Fist recognised as Open Hand", 2}}, log, nameOf);

    const auto text = report.fromFirstOccurrenceOf ("\n\n", false, false);
    // The digest covers what follows the first blank line, so it does not include itself.
    EXPECT_EQ (juce::SHA256 (text.toUTF8()).toHexString(), report.substring (0, 64));
    // The end is 9:07:37, and the seconds are left out here; the list of postures further down
    // shows them.
    EXPECT_TRUE (text.startsWith ("-------\nSTART TIME: 15 Dec 2026 9:05am\nEND TIME: 15 Dec 2026 9:07am\n"));
    EXPECT_TRUE (text.contains ("DURATION: 2.50 minutes\n\n"));
    // 268 / 270 is 99.259 percent, rounded to two decimals.
    EXPECT_TRUE (text.contains ("SCORE: 99.26%\n268 correct from 270 tests\n\n"));
    EXPECT_TRUE (text.contains ("POSTURE CHANGES PER MINUTE: 16.00\n\n"));
    EXPECT_TRUE (text.contains ("-*- POSTURE RECOGNITION ERRORS -*-\n\nFist recognised as Open Hand (2)\n"));
    EXPECT_TRUE (text.contains ("\n9:05:07am - Fist\n9:05:08am - Open Hand\n"));
    EXPECT_TRUE (text.endsWith ("--END--"));

    const auto perfect = PostureRecognitionTestComponent::buildReport (start, end, 270, 270, {}, {}, nameOf);
    EXPECT_TRUE (perfect.contains ("SCORE: 100.00%\n270 correct from 270 tests"));
    // Without errors the heading stays, with an empty section under it.
    EXPECT_TRUE (perfect.contains ("-*- POSTURE RECOGNITION ERRORS -*-\n\n\n-*- ALL POSTURES"));

    // A test of no measurable length reports no changes per minute rather than dividing by zero.
    EXPECT_TRUE (PostureRecognitionTestComponent::buildReport (start, start, 0, 270, {}, log, nameOf)
                     .contains ("POSTURE CHANGES PER MINUTE: 0.00\n"));
}

TEST_F (PostureViews, TheCaptureToolRecordsUndoesAndSavesCommaSeparatedLines)
{
    int frame = 0;
    // The order to capture is posture 1, 0, 1. The tool asks the lambda for the features at each
    // capture, and as it holds the counter by reference, each line of the file shows which frame
    // it was made from.
    PostureCaptureComponent tool ({1, 0, 1}, [&frame] { return juce::Array<float>{(float) frame, 0.5f}; });
    show (tool, 600, 620);
    EXPECT_EQ (tool.getProgressLabel().getText(), "0 out of 3 postures captured  (0.00%)");
    screenshot (tool, "posture-capture-tool");

    for (int i = 0; i < 2; ++i)
    {
        // Frame 1 goes to posture 1 and frame 2 to posture 0.
        frame = i + 1;
        input::click (tool.getCaptureButton());
        input::waitOutDoubleClick();
    }
    ASSERT_TRUE (pumpUntil ([&] { return tool.getCapturedCount() == 2; }));
    EXPECT_EQ (tool.getProgressLabel().getText(), "2 out of 3 postures captured  (66.67%)");

    // Takes back the capture of frame 2, so posture 0 is the next to be captured again.
    input::click (tool.getUndoButton());
    ASSERT_TRUE (pumpUntil ([&] { return tool.getCapturedCount() == 1; }));
    input::waitOutDoubleClick();

    for (int i = 0; i < 2; ++i)
    {
        // Frame 7 now goes to posture 0 and frame 8 to the second round of posture 1, which
        // completes the three.
        frame = 7 + i;
        input::click (tool.getCaptureButton());
        input::waitOutDoubleClick();
    }
    ASSERT_TRUE (pumpUntil ([&] { return tool.getCapturedCount() == 3; }));
    EXPECT_TRUE (tool.getSaveButton().isVisible());
    EXPECT_FALSE (tool.getCaptureButton().isVisible());
    EXPECT_EQ (tool.getProgressBar().findColour (juce::ProgressBar::foregroundColourId), juce::Colour (0xff32cd32));
    screenshot (tool, "posture-capture-tool-done");

    // The older file has to be there before saving, so the folder is created by hand in this test.
    ASSERT_TRUE (folder.createDirectory());
    answers.file = folder.getChildFile ("captures.txt");
    ASSERT_TRUE (answers.file.replaceWithText ("an older file, replaced whole"));
    input::click (tool.getSaveButton());
    // The tool asks for a name before it writes; the wait is for that window to be on screen.
    ASSERT_TRUE (pumpUntil ([&] { return tool.getNameWindow() != nullptr && tool.getNameWindow()->isShowing(); }));
    pumpFor (200);
    screenshot (*tool.getNameWindow(), "posture-capture-tool-name");
    tool.getNameWindow()->getTextEditor ("Name")->setText ("Ada");
    // Ends the window with result 1, as its confirming button would, so the name set above is
    // used.
    tool.getNameWindow()->exitModalState (1);
    ASSERT_TRUE (pumpUntil ([&] { return answers.file.loadFileAsString().startsWith ("Ada,"); }));

    juce::MemoryBlock bytes;
    answers.file.loadFileAsData (bytes);
    const auto lines = splitAtNul (bytes);
    ASSERT_EQ (lines.size(), 5); // four lines, each followed by its NUL
    EXPECT_TRUE (lines[0].endsWith ("\n"));
    // The lines are sorted by posture, not by time: posture 0 was captured second but comes first,
    // and the two captures of posture 1 keep their order. Frame 2 is missing because it was
    // undone.
    EXPECT_EQ (lines[1], "0,Fist,7,0.5\n");
    EXPECT_EQ (lines[2], "1,Open Hand,1,0.5\n");
    EXPECT_EQ (lines[3], "1,Open Hand,8,0.5\n");
    EXPECT_EQ (lines[4], "");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1); // no temporary left
}

TEST (PostureCapture, FixedNamesAndTheFileOfNoCaptures)
{
    EXPECT_EQ (PostureCaptureComponent::postureName (0), "Fist");
    EXPECT_EQ (PostureCaptureComponent::postureName (11), "Secret Thumb");
    EXPECT_EQ (PostureCaptureComponent::postureName (12), "POSTURE NAME ERROR!");
    EXPECT_EQ (PostureCaptureComponent::postureName (-1), "POSTURE NAME ERROR!");

    const auto time = juce::Time (2026, 11, 15, 9, 5, 7);
    // Line breaks are taken out of the name, since they would split the heading line. With no
    // captures the file is that one line and its NUL, which splits into two parts.
    const auto content = PostureCaptureComponent::makeFileContent ({}, "Ada\r\nLovelace", time);
    juce::StringArray expected;
    expected.add ("AdaLovelace," + time.toString (true, true) + "\n");
    expected.add ("");
    EXPECT_EQ (splitAtNul (content), expected);
}

// Thousands of examples loaded from a file train on a worker: the panel says so
// meanwhile, and the window goes on answering.
TEST_F (PostureViews, ALargePostureFileTrainsWhileThePanelSaysSo)
{
    FakeDevice source;
    juce::Random random (3);
    for (int i = 0; i < PatternClassifier::maxExamplesRead; ++i)
    {
        // Nine postures held loosely: they overlap, and take seconds to train.
        const int posture = i % 9;
        juce::Array<float> frame;
        // The postures are 0.05 apart while the noise reaches up to 1, so the classes lie almost
        // on top of each other, which makes the training slow.
        for (int f = 0; f < 8; ++f)
            frame.add (0.05f * (float) posture + random.nextFloat());
        source.classifier->setFeatures (frame);
        source.classifier->addExample (posture);
    }
    answers.file = folder.getChildFile ("many.postures");
    ASSERT_TRUE (PostureDataFile::write (
        answers.file, PostureDataFile::create (source.classifier->getTrainingSet(), "NgimuGloveDevice", {"Fist"})));

    FakeDevice device;
    auto& p = showPanel (device);
    // Waits for the examples and not for the model: they are there as soon as the file is read,
    // and a wait for the model would pick the entry again during the training.
    chooseFromMenu (p, {60, 240, 4, 4}, 2,
                    [&] { return device.classifier->getNumExamples() == PatternClassifier::maxExamplesRead; });
    ASSERT_TRUE (pumpUntil ([&] { return device.classifier->getNumExamples() == PatternClassifier::maxExamplesRead; }));
    // Holds because the worker needs much longer for this set than the menu and the pumping take;
    // with a set that trains quickly the status text could not be seen.
    EXPECT_TRUE (device.classifier->isTraining());
    EXPECT_EQ (p.getStatusLabel().getText(), "Training...");
    screenshot (p, "posture-panel-training-many");

    // Made after the loading and the screenshot, so that it measures just the time in which the
    // worker trains and the message loop should keep turning.
    MessageLoopGaps gaps;
    ASSERT_TRUE (pumpUntil ([&] { return device.classifier->isTrained(); }, 120000));
    EXPECT_EQ (p.getStatusLabel().getText(), "");
    EXPECT_TRUE (p.getTrainButton().getToggleState());
    // A training done on the message thread would show as one gap of its full length.
    EXPECT_LT (gaps.getLongestGapMs(), 2000.0); // seconds of training, held on the message thread
}

// The NGIMU glove's tile, inspector and connection window as a performer meets
// them: a real window under Xvfb, real clicks and keys from xdotool, and a fake
// glove board on 127.0.0.37 streaming the board's own OSC. Screenshots go to
// the gallery.

#include "FakeBoardGloveFixture.h"
#include "FakeNgimuBoard.h"
#include "GloveViewsFixture.h"
#include "core/DialogService.h"
#include "core/ModelIds.h"
#include "devices/DeviceManager.h"
#include "devices/views/DeviceComponentContainer.h"
#include "diagnostics/views/ConnectionAnalysisComponent.h"
#include "editors/devices/DeviceManagerComponent.h"
#include "gloves/NgimuGlove.h"
#include "gloves/NgimuGloveChooser.h"
#include "gloves/NgimuGloveIds.h"
#include "gloves/NgimuGloveScanner.h"
#include "gloves/views/NgimuGloveComponent.h"
#include "gloves/views/NgimuGloveListComponent.h"
#include "gloves/views/NgimuGlovePanelComponent.h"
#include "gloves/views/NgimuGlovePropertiesComponent.h"
#include "support/DesktopInput.h"
#include "support/EngineTestHost.h"
#include "support/MessageLoop.h"
#include "support/PopupMenuInput.h"
#include "ui/BatteryMeterComponent.h"
#include "ui/PropertiesContainerComponent.h"
#include "ui/UiTestSupport.h"

#include <cmath>
#include <iostream>

using namespace zarvin::test;

namespace
{
namespace input = DesktopInput;

struct Answers : DialogService::Answerer
{
    int answerQuestion (const DialogService::Question&) override { return 1; }
    void noticeShown (const juce::String& title, const juce::String& message, DialogService::Icon) override
    {
        notices.add (title + ": " + message);
    }
    juce::File chooseFile (const DialogService::FileRequest& request) override
    {
        requests.add (request.title);
        return request.forFolder ? folder : fileToSave;
    }

    juce::StringArray notices, requests;
    juce::File folder, fileToSave;
};

/** The glove's board messages: orientation and bend in turn, as its stream sends them. */
std::vector<OscMessage> boardStream (int count)
{
    std::vector<OscMessage> messages;

    for (int i = 0; i < count; ++i)
    {
        const float t = (float) i * 0.05f;
        if (i % 2 == 0)
            messages.push_back (GloveMessages::quaternion (std::cos (t), std::sin (t), 0.0f, 0.0f));
        else
            messages.push_back (
                GloveMessages::bend ({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.5f + 0.4f * std::sin (t)}));
    }

    return messages;
}

class NgimuGloveViews : public FakeBoardGloveFixture
{
protected:
    NgimuGloveViews()
        : FakeBoardGloveFixture ("NGIMU 0037", 20002)
    {
    }

    void TearDown() override
    {
        FakeBoardGloveFixture::TearDown();
        folder.deleteRecursively();
    }

    void closeViews() override { views.reset(); }

    /** A project with one right glove that the finder connects to the fake board (or finds nowhere). */
    void openWithGlove (bool boardFound)
    {
        std::optional<NgimuGloveHelpers::GloveInfo> found;

        if (boardFound)
        {
            found.emplace();
            found->serialNumber = "0037-TEST";
        }

        addGlove (found);
        ASSERT_FALSE (HasFatalFailure());

        views = std::make_unique<GloveViewsWindow>();
        views->open (1);

        if (boardFound)
            ASSERT_TRUE (waitUntilConnected());
    }

    /** A project with one right glove, which no scan found, then a scan that finds these gloves. */
    void openWithGloveFinding (const std::vector<NgimuGloveHelpers::GloveInfo>& found)
    {
        openWithGlove (false);
        ASSERT_FALSE (HasFatalFailure());
        glove()->connectToOneOf (found);
    }

    NgimuGloveComponent& tile()
    {
        return dynamic_cast<NgimuGloveComponent&> (*views->panel->getContainer().getTile (0));
    }

    juce::Image snapshot (juce::Component& c) { return c.createComponentSnapshot (c.getLocalBounds()); }

    void screenshot (juce::Component& c, const juce::String& name)
    {
        pumpFor (100);
        EXPECT_TRUE (input::saveToGallery (c, name, juce::File (ZARVIN_GALLERY_DIR)).existsAsFile());
    }

    void startStreaming() { streamer = std::make_unique<BoardStreamer> (*board, boardStream (3000), 100.0); }

    NgimuGloveInspectorComponent& openInspector()
    {
        return views->openInspector<NgimuGloveInspectorComponent> (tile());
    }

    Answers answers;
    DialogService::ScopedAnswerer dialogScope{answers};
    std::unique_ptr<GloveViewsWindow> views;
    juce::File folder = juce::File::createTempFile ("glove-views");
};
} // namespace

TEST_F (NgimuGloveViews, AGloveThatIsNotFoundShowsADisconnectedTile)
{
    openWithGlove (false);
    EXPECT_EQ ((int) glove()->getConnectionState().getValue(), 0);
    EXPECT_TRUE (tile().showsRightHand());
    pumpFor (300);
    EXPECT_EQ (tile().getPostureLabel().getText(), "No Posture");
    EXPECT_EQ (tile().getConnectionButton().getConnectionQuality(), 0.0f);
    screenshot (tile(), "ngimu-glove-tile-disconnected");
}

TEST_F (NgimuGloveViews, AStreamingGloveMovesTheTilesMeters)
{
    openWithGlove (true);
    pumpFor (1200); // a first rate of 0
    const auto before = snapshot (tile());

    startStreaming();
    board->sendToComputer (GloveMessages::battery (80.0f, 200.0f, 4.0f, -90.0f, true));

    // 100 messages a second fill the connection button; the battery shows its level and charging.
    ASSERT_TRUE (pumpUntil ([this] { return tile().getConnectionButton().getConnectionQuality() > 0.5f; }, 20000));
    ASSERT_TRUE (pumpUntil ([this] { return tile().getBatteryMeter().getLevel() > 0.0f; }));
    EXPECT_TRUE (tile().getBatteryMeter().isCharging());
    EXPECT_EQ (tile().getDirectionLabel().getText().isNotEmpty(), true);
    EXPECT_TRUE (imagesDiffer (before, snapshot (tile())));
    screenshot (tile(), "ngimu-glove-tile-connected");

    // A click on a connected glove's button disconnects it and changes no property.
    const auto node = glove()->getTree().createCopy();
    streamer.reset();
    input::click (tile().getConnectionButton());
    ASSERT_TRUE (pumpUntil ([this] { return (int) glove()->getConnectionState().getValue() == 0; }));
    EXPECT_TRUE (node.isEquivalentTo (glove()->getTree()));
}

TEST_F (NgimuGloveViews, TheInspectorShowsTheLiveGloveAndItsConnectionWindowFollowsTheStream)
{
    openWithGlove (true);
    auto& inspector = openInspector();
    ASSERT_NE (inspector.getGlovePanel(), nullptr);
    EXPECT_EQ (inspector.getGlovePanel()->getPanelWidth(), 250);
    EXPECT_EQ (inspector.getGlovePanel()->getHand(), 1);

    startStreaming();
    ASSERT_TRUE (pumpUntil ([&] { return inspector.getGlovePanel()->getFlexDisplay (7).getValue() > 0.0; }, 20000));
    screenshot (GloveViewsWindow::inspectorHost(), "ngimu-glove-inspector");
    expectWholeHandBesideItsButtons (*inspector.getGlovePanel());

    input::click (inspector.getConnectionInfoButton());
    ASSERT_TRUE (pumpUntil ([&] { return inspector.getConnectionInfoWindow() != nullptr; }));
    auto* infoWindow = dynamic_cast<juce::DialogWindow*> (inspector.getConnectionInfoWindow());
    ASSERT_NE (infoWindow, nullptr);
    EXPECT_EQ (infoWindow->getName(), "Connection Info - Right Glove");
    auto* content = dynamic_cast<ConnectionAnalysisComponent*> (infoWindow->getContentComponent());
    ASSERT_NE (content, nullptr);

    // The analyser samples once a second and the window repaints every 500 ms: frames differ.
    pumpFor (1200);
    const auto first = snapshot (*content);
    ASSERT_TRUE (pumpUntil ([&] { return imagesDiffer (first, snapshot (*content)); }, 20000));
    screenshot (*content, "ngimu-connection-analysis");

    // Export writes the history to the folder the user chose.
    ASSERT_TRUE (folder.createDirectory());
    answers.folder = folder;
    input::click (content->getExportButton());
    ASSERT_TRUE (pumpUntil ([&] { return folder.getNumberOfChildFiles (juce::File::findFiles) == 1; }));
    EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false)[0].getFileName().startsWith ("Right_Glove_"));

    // Removing the device closes its window and its tile.
    juce::Component::SafePointer<juce::Component> windowPointer (infoWindow);
    streamer.reset();
    ASSERT_TRUE (manager->removeCurrentDevice());
    ASSERT_TRUE (pumpUntil ([&] { return windowPointer == nullptr; }));
    ASSERT_TRUE (pumpUntil ([&] { return views->panel->getContainer().getNumTiles() == 0; }));
}

TEST_F (NgimuGloveViews, TheBatteryMetersMenuSavesTheBatteryReport)
{
    openWithGlove (true);
    board->sendToComputer (GloveMessages::battery (64.0f, 200.0f, 3.8f, -90.0f, false));
    ASSERT_TRUE (pumpUntil ([this] { return glove()->getBatteryLog().getSamples().size() == 1; }));

    ASSERT_TRUE (folder.createDirectory());
    answers.fileToSave = folder.getChildFile ("battery.zip");
    input::click (tile().getBatteryMeter(), 3);
    ASSERT_TRUE (pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
    pumpFor (300);
    input::pressKeys ({"Down", "Return"});
    ASSERT_TRUE (pumpUntil ([&] { return answers.fileToSave.existsAsFile(); }, 20000));
    EXPECT_EQ (juce::ZipFile (answers.fileToSave).getNumEntries(), 2);
}

namespace
{
/** The bend of one synthetic posture: every finger at its own level, as the board lists them. */
std::vector<OscMessage> postureStream (int posture)
{
    std::vector<OscMessage> messages;
    const float level = 0.15f + 0.35f * (float) posture;

    for (int i = 0; i < 200; ++i)
    {
        const float wobble = 0.01f * (float) (i % 5);
        messages.push_back (
            GloveMessages::bend ({level + wobble, level, level + wobble, level, level, level + wobble, level, level}));
    }

    return messages;
}

/** Right-clicks the panel below its buttons and clicks the menu entry at the position until
    done() holds (a loaded display may close the menu before the click arrives). */
void chooseFromMenu (juce::Component& c, int entryPosition, const std::function<bool()>& done)
{
    ASSERT_TRUE (chooseFromMenuUntil (
        [&] {
            DesktopInput::clickIn (c, {c.getWidth() / 2, c.getHeight() - 12, 4, 4}, 3);
        },
        entryPosition, done));
}
} // namespace

TEST_F (NgimuGloveViews, PosturesTrainedThroughThePanelAreSavedAndRecognisedByANewGlove)
{
    openWithGlove (true);
    auto* panel = openInspector().getPosturePanel();
    ASSERT_NE (panel, nullptr);
    auto& classifier = glove()->getPostureClassifier();

    const auto hold = [&] (int posture)
    {
        streamer = std::make_unique<BoardStreamer> (*board, postureStream (posture), 100.0);
        const float level = 0.15f + 0.35f * (float) posture;
        return pumpUntil (
            [&, level]
            {
                const auto features = glove()->getPostureClassifier().getCurrentFeatures();
                return std::abs (features[1] - level) < 0.001f;
            });
    };

    // Hold each posture and click its button five times, then train.
    for (int posture = 0; posture < 3; ++posture)
    {
        ASSERT_TRUE (hold (posture));

        // One example per click; a click a loaded display lost is made again, as a person would.
        for (int i = 1; i <= 5; ++i)
        {
            bool taken = false;

            for (int attempt = 0; attempt < 3 && !taken; ++attempt)
            {
                input::click (*panel->getPostureButton (posture));
                input::waitOutDoubleClick();
                taken = pumpUntil ([&] { return classifier.getNumExamples (posture) >= i; }, 5000);
            }

            ASSERT_TRUE (taken) << "posture " << posture << ", example " << i;
        }

        ASSERT_EQ (classifier.getNumExamples (posture), 5);
    }

    input::click (panel->getTrainButton());
    ASSERT_TRUE (pumpUntil ([&] { return classifier.isTrained(); }));
    EXPECT_EQ (glove()->getTree()[NgimuGloveIds::PostureTrainingSet].toString(), classifier.getTrainingSet());

    ASSERT_TRUE (hold (1));
    ASSERT_TRUE (pumpUntil ([&] { return panel->getPostureButton (1)->isCurrent(); }));
    screenshot (views->inspectorHost(), "ngimu-glove-posture-panel-trained");

    ASSERT_TRUE (folder.createDirectory());
    answers.fileToSave = folder.getChildFile ("Right Glove.postures");
    chooseFromMenu (*panel, 1, [&] { return answers.fileToSave.existsAsFile(); });

    // A new project with a glove that knows no postures loads the file.
    streamer.reset();
    views.reset();
    DeviceManager::deleteInstance();
    pumpFor (50);
    manager = DeviceManager::getInstance();
    root = juce::ValueTree (ModelIds::ZARVIN);
    openWithGlove (true);
    ASSERT_FALSE (glove()->getPostureClassifier().isTrained());

    panel = openInspector().getPosturePanel();
    ASSERT_NE (panel, nullptr);
    chooseFromMenu (*panel, 2, [&] { return glove()->getPostureClassifier().isTrained(); });
    EXPECT_EQ (panel->getPostureButton (2)->getCountLabel().getText(), "5");

    for (int posture : {2, 0, 1})
    {
        ASSERT_TRUE (hold (posture));
        ASSERT_TRUE (pumpUntil ([&] { return glove()->getCurrentPosture() == posture; })) << posture;
        ASSERT_TRUE (pumpUntil ([&] { return panel->getPostureButton (posture)->isCurrent(); }));
    }

    // The recognition test compares its prompt with the posture the glove recognises.
    chooseFromMenu (*panel, 0, [&] { return panel->getTestMode() == 1; });
    auto& test = panel->getTestComponent();
    input::click (test.getBeginButton());
    ASSERT_TRUE (pumpUntil ([&] { return test.getState() == PostureRecognitionTestComponent::running; }));

    const int prompt = test.getSequence()[0];
    if (prompt < 3)
    {
        ASSERT_TRUE (hold (prompt));
        ASSERT_TRUE (pumpUntil ([&] { return test.getLastLoggedPosture() == prompt; }));
    }

    screenshot (views->inspectorHost(), "ngimu-glove-posture-recognition-test");
    input::click (test.getStoreButton());
    ASSERT_TRUE (pumpUntil ([&] { return test.getPromptIndex() == 1; }));
    EXPECT_EQ (test.getCorrectCount(), prompt < 3 ? 1 : 0);
}

namespace
{
NgimuGloveHelpers::GloveInfo foundGlove (const char* name, const char* serial, const char* hand, int transport)
{
    NgimuGloveHelpers::GloveInfo glove;
    glove.name = name;
    glove.serialNumber = serial;
    glove.hand = hand;
    glove.firmware = glove.hardware = glove.bootloader = glove.wifiFirmware = glove.gloveFirmware = "v1";
    glove.settings.type = transport;
    return glove;
}

/** The chooser's list once its dialog shows and has been painted; null when none opened. */
NgimuGloveHelpers::DeviceListComponent* waitForChooser()
{
    NgimuGloveHelpers::DeviceListComponent* list = nullptr;
    const auto found = [&list]
    {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                if (dialog->isShowing())
                    if ((list = dynamic_cast<NgimuGloveHelpers::DeviceListComponent*> (dialog->getContentComponent())))
                        return true;
        return false;
    };

    if (!pumpUntil (found))
        return nullptr;

    pumpFor (300);
    return found() ? list : nullptr;
}

/** Installs the program's chooser and keeps what it told; closes a chooser a
    failed test left open while the answer can still be taken. */
struct ChooserAnswer
{
    explicit ChooserAnswer (zarvin::test::EngineStandIns& hostToUse)
        : host (hostToUse)
    {
        host.gloveChooserWindow = &NgimuGloveHelpers::DeviceListComponent::choose;
    }

    ~ChooserAnswer()
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpFor (100);
        host.gloveChooserWindow = {};
    }

    NgimuGloveHelpers::GloveChosen taker()
    {
        return [this] (const NgimuGloveHelpers::GloveInfo& glove)
        {
            chosen = glove;
            ++told;
        };
    }

    zarvin::test::EngineStandIns& host;
    NgimuGloveHelpers::GloveInfo chosen;
    int told = 0;
};

/** Two right gloves a scan found: one on USB, and the fake board. */
std::vector<NgimuGloveHelpers::GloveInfo> twoRightGloves (const NgimuHelpers::ConnectionSettings& fakeBoard)
{
    auto boardGlove = foundGlove ("NGIMU 0037", "0037-TEST", "right", 0);
    boardGlove.settings = fakeBoard;
    boardGlove.settings.receivePort = 0; // learnt by retargeting
    return {foundGlove ("NGIMU A", "0001", "right", 1), boardGlove};
}

bool hasInk (const juce::Image& image, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                return true;

    return false;
}
} // namespace

TEST (NgimuGloveChooserWindow, EachRowShowsTheHandTheTransportAndTheGloveAndAClickTakesIt)
{
    ScopedZarvinLookAndFeel lookAndFeel;
    zarvin::test::EngineTestHost host;
    ChooserAnswer answer (host);

    const std::vector<NgimuGloveHelpers::GloveInfo> gloves = {foundGlove ("NGIMU A", "0001", "left", 1),
                                                              foundGlove ("NGIMU B", "0002", "right", 0)};

    // The dialog is modal but runs no loop of its own: the answer comes later.
    NgimuGloveHelpers::chooseGlove (gloves, nullptr, answer.taker());
    EXPECT_EQ (answer.told, 0);
    auto* list = waitForChooser();
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getTopLevelComponent()->getName(), "Scanning for gloves...");
    EXPECT_TRUE (juce::ModalComponentManager::getInstance()->isModal (list->getTopLevelComponent()));

    // Made 400 x 300 (a window manager's frame comes around it; without one the
    // dialog's own border space falls to it), the list leaving 20 px below; rows of 50 px.
    EXPECT_EQ (NgimuGloveHelpers::DeviceListComponent (gloves).getBounds(), juce::Rectangle<int> (0, 0, 400, 300));
    EXPECT_EQ (list->getListBox().getBounds(), juce::Rectangle<int> (0, 0, list->getWidth(), list->getHeight() - 20));
    EXPECT_EQ (list->getListBox().getRowHeight(), 50);

    // Away from the rows, none is lit.
    const auto moveTo = [] (juce::Point<int> screen) {
        input::runTool ({"xdotool", "mousemove", juce::String (screen.x), juce::String (screen.y)});
    };
    moveTo (list->localPointToGlobal (juce::Point<int> (200, 290)));
    ASSERT_TRUE (pumpUntil ([&] { return list->getListBox().getSelectedRows().isEmpty(); }));
    pumpFor (200);

    GloveViewsWindow::screenshot (*list->getTopLevelComponent(), "ngimu-glove-chooser");
    const auto rows = GloveViewsWindow::snapshot (*list);
    const auto firstRow = rows.getClippedImage ({0, 0, rows.getWidth(), 50});
    const auto otherHandRow = rows.getClippedImage ({0, 50, rows.getWidth(), 50});

    // The row under the pointer follows it, drawn white with its hand, transport and text in black.
    moveTo (list->localPointToGlobal (juce::Point<int> (155, 75)));
    ASSERT_TRUE (pumpUntil ([&] { return list->getListBox().isRowSelected (1); }));
    pumpFor (200);
    GloveViewsWindow::screenshot (*list->getTopLevelComponent(), "ngimu-glove-chooser-row-under-pointer");
    const auto lit = GloveViewsWindow::snapshot (*list).getClippedImage ({0, 50, rows.getWidth(), 50});
    EXPECT_EQ (lit.getPixelAt (2, 2), juce::Colours::white);
    EXPECT_EQ (answer.told, 0) << "moving over a row chooses nothing";

    input::clickAndHold (list->localPointToGlobal (juce::Point<int> (155, 75)));

    ASSERT_TRUE (pumpUntil ([&] { return answer.told == 1; }));
    EXPECT_EQ (answer.chosen.serialNumber, "0002");
    EXPECT_TRUE (answer.chosen.isComplete());
    EXPECT_TRUE (pumpUntil ([] { return !modalWindowIsOpen(); }));

    // Unselected rows are black with the hand at the left, the transport at
    // the right and the text between, all in white; the two rows differ in
    // hand, transport and text.
    EXPECT_EQ (firstRow.getPixelAt (2, 2), juce::Colours::black);
    EXPECT_TRUE (hasInk (firstRow, {15, 10, 30, 30})) << "hand";
    EXPECT_TRUE (hasInk (firstRow, {firstRow.getWidth() - 50, 10, 30, 30})) << "transport";
    EXPECT_TRUE (hasInk (firstRow, {120, 15, 160, 20})) << "name and serial number";

    bool rowsDiffer = false;
    for (int x = 15; x < firstRow.getWidth() - 20 && !rowsDiffer; ++x)
        for (int y = 10; y < 40 && !rowsDiffer; ++y)
            rowsDiffer = firstRow.getPixelAt (x, y) != otherHandRow.getPixelAt (x, y);
    EXPECT_TRUE (rowsDiffer);

    // Escape closes the dialog without a choice: nothing to connect to.
    NgimuGloveHelpers::chooseGlove (gloves, nullptr, answer.taker());
    ASSERT_NE (waitForChooser(), nullptr);
    input::pressKeys ({"Escape"});
    ASSERT_TRUE (pumpUntil ([&] { return answer.told == 2; }));
    EXPECT_FALSE (answer.chosen.isComplete());
    EXPECT_TRUE (pumpUntil ([] { return !modalWindowIsOpen(); }));
}

TEST_F (NgimuGloveViews, RemovingTheGloveClosesItsBatteryMenuAndSavesNoReport)
{
    openWithGlove (true);
    board->sendToComputer (GloveMessages::battery (64.0f, 200.0f, 3.8f, -90.0f, false));
    ASSERT_TRUE (pumpUntil ([this] { return glove()->getBatteryLog().getSamples().size() == 1; }));

    manager->selectDevice (glove()->getTree());
    input::click (tile().getBatteryMeter(), 3);
    ASSERT_TRUE (pumpUntil (modalWindowIsOpen));
    pumpFor (200);

    ASSERT_TRUE (manager->removeCurrentDevice());
    ASSERT_TRUE (pumpUntil ([] { return !modalWindowIsOpen(); }));
    ASSERT_TRUE (pumpUntil ([&] { return views->panel->getContainer().getNumTiles() == 0; }));
    pumpFor (300);
    EXPECT_TRUE (answers.requests.isEmpty());
}

TEST_F (NgimuGloveViews, AGloveChosenFromSeveralFoundIsConnected)
{
    ChooserAnswer closing (host);
    openWithGloveFinding (twoRightGloves (settings));

    auto* list = waitForChooser();
    ASSERT_NE (list, nullptr);

    input::clickAndHold (list->localPointToGlobal (juce::Point<int> (155, 75)));
    ASSERT_TRUE (pumpUntil ([this] { return (int) glove()->getConnectionState().getValue() == 1; }, 20000));
    EXPECT_EQ (glove()->getTree()[NgimuGloveIds::SerialNumber].toString(), "0037-TEST");
}

TEST_F (NgimuGloveViews, TheChooserClosesWithNoChoiceWhenItsGloveIsRemoved)
{
    ChooserAnswer closing (host);
    openWithGloveFinding (twoRightGloves (settings));

    auto* list = waitForChooser();
    ASSERT_NE (list, nullptr);
    juce::Component::SafePointer<juce::Component> dialog (list->getTopLevelComponent());
    const auto removed = glove();
    const auto before = removed->getTree().createCopy();

    // Removed while the dialog is up (the dialog is modal: not from the devices panel).
    manager->selectDevice (removed->getTree());
    ASSERT_TRUE (manager->removeCurrentDevice());
    ASSERT_TRUE (pumpUntil ([&] { return dialog == nullptr; }));
    EXPECT_FALSE (modalWindowIsOpen());
    ASSERT_TRUE (pumpUntil ([&] { return views->panel->getContainer().getNumTiles() == 0; }));

    // No glove was taken for the removed device: its node is as it was and it connects nowhere.
    pumpFor (500);
    EXPECT_TRUE (before.isEquivalentTo (removed->getTree()));
    EXPECT_NE ((int) removed->getConnectionState().getValue(), 1);
}

//==============================================================================
// A glove the program finds for the first time is asked what it is (nine queries)
// and which hand it is: a board that takes its time over each answer once held
// the window for seconds. The window keeps answering now.
TEST_F (NgimuGloveViews, FindingAGloveThatAnswersSlowlyNeverHoldsTheWindow)
{
    // The board answers discovery on the network, then every query 150 ms late (its
    // name and serial number only at the sixth try): seconds of waiting in all.
    const auto ports = findFreeUdpPorts (2);
    network.ahoyPort = ports[0];
    network.ahoyAnswerPort = ports[1];
    network.listSerialPorts = [] { return std::vector<std::string>(); };
    host.boardNetwork = network;
    NgimuGloveHelpers::Scanner::releaseInstance();
    // Broadcasts to other networks reach 127.0.0.1 in loopback-only runs; the board's
    // /24 network is the one of 127.0.0.1.
    ScopedAdapters adapters{{"127.0.0.1", "192.168.1.20"}};
    FakeBoardNetwork discovery (network.ahoyPort, network.ahoyAnswerPort);
    discovery.addBoard (boardAddress, computerPort, board->getBoardPort(), "NGIMU 0037");

    const char* const queries[] = {"/name",       "/serialnumber",  "/firmware",       "/hardware",
                                   "/bootloader", "/wifi/firmware", "/glove/firmware", "/glove/left"};
    for (const auto* address : queries)
    {
        if (std::string (address) != "/glove/left")
            board->setAnswer (address, OscMessage (address, std::string ("0037-") + (address + 1)));
        board->setAnswerDelay (address, 150);
    }
    board->ignoreFirst ("/name", 5);
    board->ignoreFirst ("/serialnumber", 5);

    // The window is up before the glove is added to the project; from then on every gap counts.
    manager->loadDevices (root);
    views = std::make_unique<GloveViewsWindow>();
    views->open (0);
    ASSERT_FALSE (HasFatalFailure());
    MessageLoopGaps gaps;

    manager->createDevice (makeGloveNode());
    ASSERT_TRUE (pumpUntil ([this] { return manager->getNumDevices() == 1; }));
    ASSERT_TRUE (waitUntilConnected());
    ASSERT_TRUE (pumpUntil ([this] { return glove()->getGloveInfo().isComplete(); }));
    EXPECT_EQ (glove()->getTree()[NgimuGloveIds::SerialNumber].toString(), "0037-serialnumber");
    ASSERT_TRUE (pumpUntil ([this] { return views->panel->getContainer().getNumTiles() == 1; }));

    // The message loop ran while the board was being asked (it could not, when the
    // queries ran on it), and never stopped for long.
    const auto asked = board->getReceived ("/name");
    const auto told = board->getReceived ("/glove/firmware");
    ASSERT_FALSE (asked.empty());
    ASSERT_FALSE (told.empty());
    EXPECT_TRUE (gaps.tickedBetween (asked.front().timeMs, told.back().timeMs));
    EXPECT_LT (gaps.getLongestGapMs(), 2000.0);
    std::cout << "longest message-loop gap while the glove was found and connected: "
              << juce::String (gaps.getLongestGapMs(), 1) << " ms (queries from "
              << juce::String (told.back().timeMs - asked.front().timeMs, 0) << " ms of answers)" << std::endl;
    screenshot (tile(), "ngimu-glove-tile-found-by-scan");
}

//==============================================================================
// The connection window read as a person reads it: the rates the board's stream
// makes, the scale of each graph, where its lines lie and what its time axis says.
namespace
{
/** The hue of a line's colour, whatever share of a 1 px antialiased line covers a pixel. */
enum class Hue
{
    orange,
    teal,
    magenta
};

bool hasHue (juce::Colour pixel, Hue hue)
{
    const int r = pixel.getRed(), g = pixel.getGreen(), b = pixel.getBlue();

    switch (hue)
    {
        case Hue::orange:
            return r > g + 20 && g > b + 20;
        case Hue::teal:
            return g > r + 30 && b > r + 30;
        case Hue::magenta:
            return r > g + 40 && b > g + 30;
    }

    return false;
}

/** Whether a pixel of the hue lies within rows of y in the columns. */
bool lineNear (const juce::Image& image, juce::Range<int> columns, float y, int rows, Hue hue)
{
    for (int x = columns.getStart(); x < columns.getEnd(); ++x)
        for (int row = juce::roundToInt (y) - rows; row <= juce::roundToInt (y) + rows; ++row)
            if (hasHue (image.getPixelAt (x, row), hue))
                return true;

    return false;
}

/** The time axis the Part asks for at a graph width and zoom: labels from the right. */
juce::StringArray expectedTimeAxis (int width, double zoom)
{
    const int samples = (int) std::ceil ((double) (width / 2) * 100.0 / zoom);
    int remaining = juce::jmax (width - 20, 0);
    const int minute = (int) ((juce::int64) remaining * 60 / samples);
    const bool longForm = minute > juce::roundToInt (width * 0.1);
    juce::StringArray labels ("Now");
    remaining -= juce::jmin (remaining, minute);

    for (int n = 1; remaining >= minute / 2; ++n, remaining -= juce::jmin (remaining, minute))
        labels.add (juce::String (n) +
                    (longForm ? (n == 1 ? " min ago" : " mins ago") : (n == 1 ? "m ago" : " m ago")));

    return labels;
}

juce::StringArray textsFrom (const std::vector<GraphText>& texts, size_t first)
{
    juce::StringArray result;
    for (size_t i = first; i < texts.size(); ++i)
        result.add (texts[i].text);
    return result;
}
} // namespace

TEST_F (NgimuGloveViews, TheConnectionWindowShowsTheStreamsRatesToScaleAndItsTimeAxis)
{
    openWithGlove (true);
    auto* content = GloveViewsWindow::openConnectionInfo<ConnectionAnalysisComponent> (openInspector());
    ASSERT_NE (content, nullptr);
    auto& analyser = glove()->getConnectionAnalyser();
    ASSERT_EQ (analyser.getNumStreams(), 2);

    // The board streams its sensors and bend in turn, 100 messages a second: 50 a second each.
    std::vector<OscMessage> messages;
    for (int i = 0; i < 3000; ++i)
        messages.push_back (i % 2 == 0 ? GloveMessages::sensors ({0, 0, 0, 0, 0, 1, 0, 0, 0})
                                       : GloveMessages::bend ({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f}));
    streamer = std::make_unique<BoardStreamer> (*board, std::move (messages), 100.0);
    const auto newestRate = [&] (int stream)
    {
        return analyser.getStream (stream)
            ->getBuffer (ConnectionAnalyser::packetRate)
            .get (ConnectionAnalyser::historySize - 1);
    };
    // Six seconds of it, so that the newest part of each line is level.
    const auto level = [&]
    {
        for (int age = 0; age < 6; ++age)
            for (int stream = 0; stream < 2; ++stream)
            {
                const auto rate = analyser.getStream (stream)
                                      ->getBuffer (ConnectionAnalyser::packetRate)
                                      .get (ConnectionAnalyser::historySize - 1 - age);
                if (rate < 35.0f || rate > 65.0f)
                    return false;
            }
        return true;
    };
    ASSERT_TRUE (pumpUntil (level, 40000));

    // Texts and pixels from one moment: the analyser samples on the message thread.
    auto& rates = content->getGraph (0);
    const int width = rates.getWidth();
    EXPECT_EQ (width, content->getWidth() - 40);
    const auto picture = GloveViewsWindow::snapshot (rates);
    const auto texts = rates.getTexts();
    const auto newest = ConnectionAnalyser::historySize - 1;
    const auto orientation = newestRate (0), flex = newestRate (1);
    const auto total = analyser.getTotalBuffer (ConnectionAnalyser::packetRate).get (newest);
    const int samples = rates.getSamplesInView();
    const auto fullScale =
        analyser.getTotalBuffer (ConnectionAnalyser::packetRate).getMaximum (newest - samples, newest);

    // The title, each stream's rate in its colour from the right, the total in orange, the scale.
    ASSERT_GE (texts.size(), 5u);
    EXPECT_EQ (texts[0].text, "Packet Rate");
    EXPECT_EQ (texts[1].text, "Orientation: " + juce::String (orientation, 1) + "Hz");
    EXPECT_EQ (texts[1].area, juce::Rectangle<int> (width - 130, texts[1].area.getY(), 120, texts[1].area.getHeight()));
    EXPECT_EQ (texts[1].colour, juce::Colour (0xff25cfc2));
    EXPECT_EQ (texts[2].text, "Flex Sensors: " + juce::String (flex, 1) + "Hz");
    EXPECT_EQ (texts[2].area.getRight(), width - 130);
    EXPECT_EQ (texts[2].colour, juce::Colour (0xfffc26ad));
    EXPECT_NEAR (total, orientation + flex, 0.01f);
    EXPECT_EQ (texts[3].text, "Total: " + juce::String (total, 1) + "Hz");
    EXPECT_EQ (texts[3].colour, juce::Colour (0xffffa500));
    EXPECT_EQ (texts[4].text, juce::String (fullScale, 1));
    EXPECT_FLOAT_EQ (rates.getFullScale(), fullScale);
    EXPECT_EQ (textsFrom (texts, 5), expectedTimeAxis (width, 100.0));

    // The newest samples lie at the right edge, each as high as its share of the scale;
    // samples from before the stream lie on the bottom.
    const auto plot = rates.getPlotArea();
    const auto heightOf = [&] (float value)
    { return (float) plot.getBottom() - value / fullScale * (float) plot.getHeight(); };
    const juce::Range<int> newestColumns (width - 6, width - 1);
    EXPECT_TRUE (lineNear (picture, newestColumns, heightOf (total), 2, Hue::orange));
    EXPECT_TRUE (lineNear (picture, newestColumns, heightOf (orientation), 2, Hue::teal) ||
                 lineNear (picture, newestColumns, heightOf (flex), 2, Hue::magenta));
    EXPECT_FALSE (lineNear (picture, newestColumns, heightOf (total / 2.0f), 2, Hue::orange))
        << "the total is not at half";
    EXPECT_TRUE (lineNear (picture, {plot.getX() + 2, plot.getX() + 6}, (float) plot.getBottom(), 2, Hue::orange));
    EXPECT_FALSE (lineNear (picture, {plot.getX() + 2, plot.getX() + 6}, heightOf (total), 2, Hue::orange));
    screenshot (*content, "ngimu-connection-analysis-rates");

    // Jitter is averaged and never scaled below 50.
    const auto jitterTexts = content->getGraph (1).getTexts();
    ASSERT_GE (jitterTexts.size(), 5u);
    EXPECT_TRUE (jitterTexts[3].text.startsWith ("Average: "));
    EXPECT_GE (content->getGraph (1).getFullScale(), 50.0f);
    EXPECT_EQ (jitterTexts[4].text, juce::String (content->getGraph (1).getFullScale(), 1));

    // The zoom slider dragged to its ends: fewer samples and long labels, then more and short ones.
    auto& slider = content->getZoomSlider();
    for (const auto& end : {std::pair (true, 300.0), std::pair (false, 50.0)})
    {
        const bool toRight = end.first;
        const double zoom = end.second;
        const auto from = slider.localPointToGlobal (slider.getLocalBounds().getCentre());
        const auto to = slider.localPointToGlobal (
            juce::Point<int> (toRight ? slider.getWidth() + 40 : -40, slider.getHeight() / 2));
        input::drag (from, to);
        ASSERT_TRUE (pumpUntil ([&] { return slider.getValue() == zoom; })) << slider.getValue();
        EXPECT_EQ (rates.getSamplesInView(), (int) std::ceil ((double) (width / 2) * 100.0 / zoom));
        const auto zoomed = rates.getTexts();
        EXPECT_EQ (textsFrom (zoomed, 5), expectedTimeAxis (width, zoom)) << zoom;
    }
    EXPECT_EQ (expectedTimeAxis (760, 50.0)[1], "1m ago") << "the short form, at zoom 50 on the standard width";
    screenshot (*content, "ngimu-connection-analysis-zoomed-out");

    // Two graphs hidden with their buttons: 40 px each, the third takes the rest.
    input::click (content->getGraph (0).getToggleButton());
    input::waitOutDoubleClick();
    input::click (content->getGraph (2).getToggleButton());
    ASSERT_TRUE (pumpUntil ([&] { return content->getGraph (0).isHidden() && content->getGraph (2).isHidden(); }));
    EXPECT_EQ (content->getGraph (0).getHeight(), 40);
    EXPECT_EQ (content->getGraph (2).getHeight(), 40);
    EXPECT_EQ (content->getGraph (1).getHeight(), content->getHeight() - 40 - 20 - 20 - 40 - 40 - 40);
    EXPECT_EQ (content->getGraph (0).getToggleButton().getButtonText(), "Show");
    EXPECT_EQ (content->getGraph (0).getTexts().size(), 1u) << "a hidden graph shows its title only";
    screenshot (*content, "ngimu-connection-analysis-collapsed");

    streamer.reset();
}
